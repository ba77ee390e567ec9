#pragma once
// The ad networks as the game reaches them: AppLovin, Chartboost and AdBuddiz through their
// own plug-ins, Vungle and AppNext through the engine's ad-provider library. Each network
// reports through a listener when an ad was displayed, clicked or closed; the ad mediation
// (services/ads) decides what a report means for the game.
//
// Backends:
// - a desktop sandbox: one full-screen test ad at a time in the engine's system layer,
//   clearly labelled "Test ad" with the network's name, a close button and a tappable body.
//   It reports displayed, clicked and closed as the real plug-ins do (on a later frame, never
//   from inside the call that showed it), caches AdBuddiz and Chartboost ads after a short
//   delay, and gives the library's "showed" result;
// - a test double per network that keeps every call and through which a test picks every
//   outcome (AdBuddiz readiness, the library's result, each listener report).
//
// Everything runs on the game thread. The sandbox objects hold their timers weakly, so a
// sandbox destroyed before the engine leaves nothing behind.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace engine {
class Engine;
class Group;
}  // namespace engine

namespace quibbly {

// One listener report of a network.
struct AdEvent {
    enum class Kind {
        displayed,     // the ad is on screen (Vungle: "adStart")
        clicked,       // the player tapped the ad
        closed,        // the ad went away (Vungle: "adEnd")
        failedToShow,  // asked to show, nothing to show
        cached,        // an ad is ready to be shown
    };
    std::string provider;  // "applovin", "vungle", "adbuddiz", "chartboost", "appnext"
    Kind kind = Kind::displayed;
    bool isError = false;
};
const char* adEventKindName(AdEvent::Kind kind);
using AdListener = std::function<void(const AdEvent&)>;

class AppLovinPlugin {
public:
    virtual ~AppLovinPlugin() = default;
    virtual void init(const std::string& sdkKey, AdListener listener) = 0;
    virtual void show() = 0;
};

// Options of one show of the ad-provider library.
struct AdShowOptions {
    bool soundOn = false;  // Vungle plays the ad's sound
};

// The engine's ad-provider library: named providers initialised with an id, one current
// provider, and a show call that tells whether an ad showed.
class AdProviderLibrary {
public:
    virtual ~AdProviderLibrary() = default;
    // listener may be empty.
    virtual void init(const std::string& providerName, const std::string& appId, AdListener listener) = 0;
    virtual void setCurrentProvider(const std::string& providerName) = 0;
    // Shows an ad of the current provider; true when one showed.
    virtual bool show(const std::string& adType, const AdShowOptions& options) = 0;
};

class AdBuddizPlugin {
public:
    virtual ~AdBuddizPlugin() = default;
    virtual void setPublisherKey(const std::string& key) = 0;
    virtual void cacheAds() = 0;
    virtual bool isReadyToShowAd() = 0;
    virtual void showAd() = 0;
    virtual void setListener(AdListener listener) = 0;
};

class ChartboostPlugin {
public:
    virtual ~ChartboostPlugin() = default;
    virtual void init(const std::string& appId, const std::string& signature, AdListener listener) = 0;
    virtual void cacheInterstitial() = 0;
    virtual void showInterstitial() = 0;
};

// The set of networks one game uses; the owner keeps the objects alive.
struct AdNetworks {
    AppLovinPlugin& applovin;
    AdProviderLibrary& library;
    AdBuddizPlugin& adbuddiz;
    ChartboostPlugin& chartboost;
};

// ---------------------------------------------------------------------------------------
// Desktop sandbox

// The full-screen test ad shared by the sandbox networks. At most one is up at a time.
class SandboxAdScreen {
public:
    explicit SandboxAdScreen(engine::Engine& engine);
    ~SandboxAdScreen();
    SandboxAdScreen(const SandboxAdScreen&) = delete;
    SandboxAdScreen& operator=(const SandboxAdScreen&) = delete;

    struct Handlers {
        std::function<void()> displayed, clicked, closed;
    };
    // Draws the ad for the network (its display name, "AppLovin") with an optional note
    // ("Sound on"). False, and nothing drawn, while another ad is up. The handlers run on
    // later frames: displayed on the next one, clicked and closed when the player acts.
    bool show(const std::string& networkName, const std::string& note, Handlers handlers);
    bool isShowing() const { return m_group != nullptr; }
    // Closes the ad as the close button does.
    void close();
    const std::shared_ptr<engine::Group>& view() const { return m_group; }
    // Runs fn after delayMs on the engine's timers, unless this screen is gone by then.
    void later(int64_t delayMs, std::function<void()> fn);

private:
    void finish(bool clicked);
    engine::Engine& m_engine;
    std::shared_ptr<engine::Group> m_group;
    Handlers m_handlers;
    engine::Lifetime m_lifetime;
};

class SandboxAppLovin : public AppLovinPlugin {
public:
    explicit SandboxAppLovin(SandboxAdScreen& screen) : m_screen(screen) {}
    void init(const std::string& sdkKey, AdListener listener) override;
    void show() override;

private:
    SandboxAdScreen& m_screen;
    AdListener m_listener;
    bool m_initialised = false;
};

class SandboxAdProviderLibrary : public AdProviderLibrary {
public:
    SandboxAdProviderLibrary(engine::Engine& engine, SandboxAdScreen& screen) : m_engine(engine), m_screen(screen) {}
    void init(const std::string& providerName, const std::string& appId, AdListener listener) override;
    void setCurrentProvider(const std::string& providerName) override;
    bool show(const std::string& adType, const AdShowOptions& options) override;

private:
    engine::Engine& m_engine;
    SandboxAdScreen& m_screen;
    std::map<std::string, AdListener> m_providers;
    std::string m_current;
};

class SandboxAdBuddiz : public AdBuddizPlugin {
public:
    static constexpr int64_t kCacheMs = 1000;
    explicit SandboxAdBuddiz(SandboxAdScreen& screen) : m_screen(screen) {}
    void setPublisherKey(const std::string& key) override { m_key = key; }
    void cacheAds() override;
    bool isReadyToShowAd() override { return m_ready && !m_screen.isShowing(); }
    void showAd() override;
    void setListener(AdListener listener) override { m_listener = std::move(listener); }

private:
    void report(AdEvent::Kind kind);
    SandboxAdScreen& m_screen;
    std::string m_key;
    AdListener m_listener;
    bool m_ready = false;
    bool m_caching = false;
};

class SandboxChartboost : public ChartboostPlugin {
public:
    static constexpr int64_t kCacheMs = 1000;
    SandboxChartboost(engine::Engine& engine, SandboxAdScreen& screen) : m_engine(engine), m_screen(screen) {}
    void init(const std::string& appId, const std::string& signature, AdListener listener) override;
    void cacheInterstitial() override;
    void showInterstitial() override;

private:
    void report(AdEvent::Kind kind);
    engine::Engine& m_engine;
    SandboxAdScreen& m_screen;
    AdListener m_listener;
    bool m_initialised = false;
    bool m_cached = false;
    bool m_caching = false;
};

// ---------------------------------------------------------------------------------------
// Test doubles: every call is kept; report() plays a listener report.

class TestAppLovin : public AppLovinPlugin {
public:
    void init(const std::string& sdkKey, AdListener listener) override {
        inits.push_back(sdkKey);
        m_listener = std::move(listener);
    }
    void show() override { ++shows; }
    void report(AdEvent::Kind kind, bool isError = false) {
        if (m_listener) m_listener(AdEvent{"applovin", kind, isError});
    }
    std::vector<std::string> inits;
    int shows = 0;

private:
    AdListener m_listener;
};

class TestAdProviderLibrary : public AdProviderLibrary {
public:
    struct Init {
        std::string provider, appId;
    };
    struct Show {
        std::string provider, adType;
        bool soundOn = false;
    };
    void init(const std::string& providerName, const std::string& appId, AdListener listener) override {
        inits.push_back({providerName, appId});
        m_listeners[providerName] = std::move(listener);
    }
    void setCurrentProvider(const std::string& providerName) override { current = providerName; }
    bool show(const std::string& adType, const AdShowOptions& options) override {
        shows.push_back({current, adType, options.soundOn});
        return showResult;
    }
    void report(const std::string& provider, AdEvent::Kind kind, bool isError = false) {
        auto it = m_listeners.find(provider);
        if (it != m_listeners.end() && it->second) it->second(AdEvent{provider, kind, isError});
    }
    bool showResult = true;  // what show() answers
    std::string current;
    std::vector<Init> inits;
    std::vector<Show> shows;

private:
    std::map<std::string, AdListener> m_listeners;
};

class TestAdBuddiz : public AdBuddizPlugin {
public:
    void setPublisherKey(const std::string& key) override { publisherKey = key; }
    void cacheAds() override { ++cacheCalls; }
    bool isReadyToShowAd() override { return ready; }
    void showAd() override { ++shows; }
    void setListener(AdListener listener) override { m_listener = std::move(listener); }
    void report(AdEvent::Kind kind, bool isError = false) {
        if (m_listener) m_listener(AdEvent{"adbuddiz", kind, isError});
    }
    bool ready = true;
    std::string publisherKey;
    int cacheCalls = 0;
    int shows = 0;

private:
    AdListener m_listener;
};

class TestChartboost : public ChartboostPlugin {
public:
    struct Init {
        std::string appId, signature;
    };
    void init(const std::string& appId, const std::string& signature, AdListener listener) override {
        inits.push_back({appId, signature});
        m_listener = std::move(listener);
    }
    void cacheInterstitial() override { ++cacheCalls; }
    void showInterstitial() override { ++shows; }
    void report(AdEvent::Kind kind, bool isError = false) {
        if (m_listener) m_listener(AdEvent{"chartboost", kind, isError});
    }
    std::vector<Init> inits;
    int cacheCalls = 0;
    int shows = 0;

private:
    AdListener m_listener;
};

}  // namespace quibbly
