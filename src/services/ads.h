#pragma once
// `ads`: the ad mediation. It decides whether a full-screen ad is shown at three moments
// (start-up, interstitial, exit) and which network shows it, from the settings table only,
// so the server can switch ads on, tune their frequency and share them out between networks.
// With the built-in defaults (every chance 0) no ad is ever attempted.
//
// When it loads it seeds the game's one random generator with the wall clock in whole
// seconds (nothing else seeds it), and reads the advertising id and tracking flag into
// Ad_Id / Ad_Tracking_Enabled, which every server call then carries.
//
// It loads before the settings, ltv and offers modules: the constructor stores references
// to them and uses none. initAdProviders runs once per run, when the check-in reply has
// arrived; until then every show is refused by the latency test.
//
// Everything runs on the game thread; network reports arrive as events through the
// listeners, possibly long after the show call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/lifetime.h"
#include "platform/ad_networks.h"
#include "server/service_hooks.h"

namespace engine {
class Engine;
}

namespace quibbly {

class AdvertisingIdService;
class Analytics;
class Bsi;
class DeviceProfile;
class Ltv;
class Offers;
class ServerRequests;
class Settings;

// A list of provider codes, each code repeated as many times as its share, providers in
// code order. Kept as runs of one code, so a huge share from the server costs no memory;
// entry i of the list is the same as in the written-out list.
class ProviderList {
public:
    void clear();
    void add(int code, int64_t times);
    int64_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Entry at a 0-based position (0 for a position outside the list).
    int at(int64_t index) const;
    int64_t count(int code) const;
    // The written-out list; for small lists (tests, diagnostics).
    std::vector<int> toVector() const;

private:
    std::vector<std::pair<int, int64_t>> m_runs;
    int64_t m_size = 0;
};

class Ads : public AdMediation {
public:
    // Provider codes, in the order of the code lists.
    static constexpr int APPLOVIN = 1;
    static constexpr int VUNGLE = 2;
    static constexpr int PLAYHAVEN = 3;
    static constexpr int ADBUDDIZ = 4;
    static constexpr int OFFERS = 5;
    static constexpr int CHARTBOOST = 6;
    static constexpr int APPNEXT = 7;
    static constexpr int kNumProviders = 7;
    // A share above this counts as this: no ratio a server means needs more, and the sum of
    // seven shares stays far inside a whole number.
    static constexpr int64_t kMaxShare = 1000000000;
    static constexpr int64_t kMaxLatencyMs = 5000;
    static constexpr int64_t kStartupAdDelayMs = 1000;

    Ads(engine::Engine& engine, const DeviceProfile& device, Settings& settings, Bsi& bsi, Ltv& ltv,
        Analytics& analytics, Offers& offers, ServerRequests& requests, AdNetworks networks,
        AdvertisingIdService& advertisingId);
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    void initAdProviders() override;
    // True when an ad was shown.
    bool possiblyShowInterstitial();
    void possiblyShowStartupAd() override;
    void possiblyShowExitAd() override;
    // Shows an ad of the provider for the kind ("interstitial", "startup", "exit").
    bool showAd(int provider, const std::string& kind);

    ProviderList interstitialProviders;
    ProviderList startupProviders;
    ProviderList exitProviders;
    // Whole seconds when an ad was last shown; 0 at start (not saved).
    int64_t lastAdTime = 0;

    // Read from the advertising-id service when the module loaded.
    std::optional<std::string> Ad_Id;
    bool Ad_Tracking_Enabled = false;

    // Settings-key prefix and display name of each provider code.
    static const char* prefixFor(int provider);
    // Whether a provider can be used on this platform with the current settings (the
    // usability table); PlayHaven never can.
    bool isUsable(int provider) const;
    // The OS-version part of the usability rules alone: the prefixes of the platform's
    // version text that rule the provider out.
    static bool versionRulesOut(int provider, bool android, bool ios, const std::string& version);
    // A provider id setting that counts as absent: missing, not a text, empty, or a
    // placeholder beginning "xxxxxx".
    static bool isPlaceholderId(const std::string& id);
    bool initialised() const { return m_initialised; }

    // Listener of every network.
    void onAdEvent(const AdEvent& event);

private:
    bool latencyOk() const;
    bool chancePasses(const char* chanceKey);
    int64_t shareOf(int provider, const char* kind) const;
    std::string platformSetting(const std::string& prefix) const;
    void initProvider(int provider);
    void buildLists();
    void markShown();

    engine::Engine& m_engine;
    const DeviceProfile& m_device;
    Settings& m_settings;
    Bsi& m_bsi;
    Ltv& m_ltv;
    Analytics& m_analytics;
    Offers& m_offers;
    AdNetworks m_networks;
    // AppLovin's plug-in is loaded only on Android and iOS.
    AppLovinPlugin* m_applovin = nullptr;
    bool m_initialised = false;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
