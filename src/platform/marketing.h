#pragma once
// The outside marketing services as their plug-ins offer them: GameThrive push notifications
// (`PushService`), AppsFlyer install attribution (`AttributionService`) and Kiip rewards
// (`RewardsService`). What the services do with tags, events and moments is theirs; the game
// relies only on these calls and outcomes. Outcomes arrive on the game thread.
//
// Backends: desktop sandboxes that append what they would send as JSON lines to
// "analytics.log" in the documents directory (tags, events, moments; never a key, secret or
// token: the lines only say whether one was given), and test doubles that keep every call and
// play each outcome.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace engine {
class Engine;
}

namespace quibbly {

using Json = nlohmann::json;

class SandboxAnalyticsFile;

// A push notification as the handler receives it.
struct PushNotification {
    std::string message;
    Json additionalData = Json::object();
    bool isActive = false;  // the app was in front when it arrived
};
using PushHandler = std::function<void(const PushNotification&)>;

class PushService {
public:
    virtual ~PushService() = default;
    virtual void init(const std::string& appKey, const std::string& googleProjectNumber, PushHandler handler) = 0;
    virtual void sendTag(const std::string& key, const Json& value) = 0;
    virtual void sendTags(const Json& tags) = 0;
    // A purchase, in dollars.
    virtual void sendPurchase(double amount) = 0;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    // Loads the plug-in; false when it cannot be loaded.
    virtual bool load() = 0;
    virtual void init(const std::string& devKey, const std::string& appleAppId) = 0;
    virtual void setCurrencyCode(const std::string& code) = 0;
    virtual void setUseHTTPS(bool useHTTPS, bool allowHTTPFallback) = 0;
    virtual void trackLaunch() = 0;
    virtual void trackEvent(const std::string& name, const std::string& value) = 0;
};

class RewardsService {
public:
    virtual ~RewardsService() = default;
    // status and response of the initialisation ("valid" when it worked).
    using InitListener = std::function<void(const std::string& status, const std::string& response)>;
    // outcome: "rewardShown", "error" or anything else (nothing was shown).
    using MomentListener = std::function<void(const std::string& outcome)>;
    virtual bool load() = 0;
    virtual void init(bool testMode, const std::string& appKey, const std::string& appSecret,
                      InitListener listener) = 0;
    virtual void saveMoment(const std::string& name, double value, MomentListener listener) = 0;
};

// Desktop sandboxes.
class SandboxPush : public PushService {
public:
    explicit SandboxPush(std::shared_ptr<SandboxAnalyticsFile> file) : m_file(std::move(file)) {}
    void init(const std::string& appKey, const std::string& googleProjectNumber, PushHandler handler) override;
    void sendTag(const std::string& key, const Json& value) override;
    void sendTags(const Json& tags) override;
    void sendPurchase(double amount) override;

private:
    std::shared_ptr<SandboxAnalyticsFile> m_file;
    PushHandler m_handler;
};

class SandboxAttribution : public AttributionService {
public:
    explicit SandboxAttribution(std::shared_ptr<SandboxAnalyticsFile> file) : m_file(std::move(file)) {}
    bool load() override { return true; }
    void init(const std::string& devKey, const std::string& appleAppId) override;
    void setCurrencyCode(const std::string& code) override;
    void setUseHTTPS(bool useHTTPS, bool allowHTTPFallback) override;
    void trackLaunch() override;
    void trackEvent(const std::string& name, const std::string& value) override;

private:
    std::shared_ptr<SandboxAnalyticsFile> m_file;
};

// Kiip's sandbox accepts any initialisation (answering "valid" on the next frame) and never
// shows a reward: every moment is answered "noReward".
class SandboxRewards : public RewardsService {
public:
    SandboxRewards(engine::Engine& engine, std::shared_ptr<SandboxAnalyticsFile> file);
    bool load() override { return true; }
    void init(bool testMode, const std::string& appKey, const std::string& appSecret, InitListener listener) override;
    void saveMoment(const std::string& name, double value, MomentListener listener) override;

private:
    engine::Engine& m_engine;
    std::shared_ptr<SandboxAnalyticsFile> m_file;
    engine::Lifetime m_lifetime;
};

// Test doubles.
class TestPush : public PushService {
public:
    void init(const std::string& appKey, const std::string& googleProjectNumber, PushHandler handler) override {
        inits.push_back(Json{{"appKey", appKey}, {"googleProjectNumber", googleProjectNumber}});
        m_handler = std::move(handler);
    }
    void sendTag(const std::string& key, const Json& value) override { tags.push_back(Json{{key, value}}); }
    void sendTags(const Json& t) override { tags.push_back(t); }
    void sendPurchase(double amount) override { purchases.push_back(amount); }
    // Delivers a notification to the handler; false before init.
    bool notify(const PushNotification& n) {
        if (!m_handler) return false;
        m_handler(n);
        return true;
    }
    std::vector<Json> inits;
    std::vector<Json> tags;  // one record per call
    std::vector<double> purchases;

private:
    PushHandler m_handler;
};

class TestAttribution : public AttributionService {
public:
    bool load() override {
        ++loads;
        return loadable;
    }
    void init(const std::string& devKey, const std::string& appleAppId) override {
        calls.push_back("init " + devKey + " " + appleAppId);
    }
    void setCurrencyCode(const std::string& code) override { calls.push_back("currency " + code); }
    void setUseHTTPS(bool useHTTPS, bool allowHTTPFallback) override {
        calls.push_back(std::string("https ") + (useHTTPS ? "on" : "off") + (allowHTTPFallback ? " fallback" : ""));
    }
    void trackLaunch() override { calls.push_back("launch"); }
    void trackEvent(const std::string& name, const std::string& value) override { events.push_back({name, value}); }
    bool loadable = true;
    int loads = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> events;
};

class TestRewards : public RewardsService {
public:
    bool load() override {
        ++loads;
        return loadable;
    }
    void init(bool testMode, const std::string& appKey, const std::string& appSecret, InitListener listener) override {
        inits.push_back(Json{{"testMode", testMode}, {"appKey", appKey}, {"appSecret", appSecret}});
        initListener = std::move(listener);
    }
    void saveMoment(const std::string& name, double value, MomentListener listener) override {
        moments.push_back({name, value});
        momentListener = std::move(listener);
    }
    bool loadable = true;
    int loads = 0;
    std::vector<Json> inits;
    std::vector<std::pair<std::string, double>> moments;
    InitListener initListener;      // the test calls it to answer the initialisation
    MomentListener momentListener;  // and this to answer the last moment
};

}  // namespace quibbly
