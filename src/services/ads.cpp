/*
 * Turns per-provider share settings into three weighted lists of provider codes, then draws from
 * them when an ad may be shown. initAdProviders has to run first: it zeroes the shares of unusable
 * providers, builds the lists and starts the networks that have a share. Each possiblyShow method
 * passes its gates (latency, chance, and for interstitials two time limits) before drawing a code
 * and handing it to showAd. Views and lastAdTime are recorded either in showAd or in onAdEvent,
 * depending on what the network reports back, and lastAdTime in turn holds back the next
 * interstitial.
 */
#include "services/ads.h"

#include <algorithm>
#include <cmath>

#include "app/device_profile.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "platform/advertising_id.h"
#include "platform/analytics.h"
#include "server/bsi.h"
#include "server/ltv.h"
#include "server/requests.h"
#include "server/settings.h"
#include "services/offers.h"

namespace quibbly {

namespace {

// rfind with position 0 can match only at the very start, so this is a prefix test that does not
// search the rest of the text.
bool startsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes) {
        if (text.rfind(p, 0) == 0) return true;
    }
    return false;
}

// These words form the middle of the share keys and must match the ones buildLists passes to
// shareOf; otherwise an unusable provider would keep its share.
const char* const kKinds[] = {"startup", "interstitial", "exit"};

}  // namespace

// ---------------------------------------------------------------------------------------
// ProviderList

void ProviderList::clear() {
    m_runs.clear();
    m_size = 0;
}

// Dropping counts of 0 or less keeps every run positive, so m_size is 0 exactly when there are no
// runs, and positions can be found by plain subtraction.
void ProviderList::add(int code, int64_t times) {
    if (times <= 0) return;
    m_runs.emplace_back(code, times);
    m_size += times;
}

// Walks the runs, taking each run's length off the index until it falls inside one. With runs (1,
// 3) and (5, 2), index 3 is past the first run, becomes 0 and yields code 5. The 0 for an outside
// position is no provider code, so showAd refuses it.
int ProviderList::at(int64_t index) const {
    if (index < 0) return 0;
    for (const auto& [code, times] : m_runs) {
        if (index < times) return code;
        index -= times;
    }
    return 0;
}

int64_t ProviderList::count(int code) const {
    int64_t n = 0;
    for (const auto& [c, times] : m_runs) {
        if (c == code) n += times;
    }
    return n;
}

std::vector<int> ProviderList::toVector() const {
    std::vector<int> out;
    for (const auto& [code, times] : m_runs) out.insert(out.end(), static_cast<size_t>(times), code);
    return out;
}

// ---------------------------------------------------------------------------------------
// Ads

Ads::Ads(engine::Engine& engine, const DeviceProfile& device, Settings& settings, Bsi& bsi, Ltv& ltv,
         Analytics& analytics, Offers& offers, ServerRequests& requests, AdNetworks networks,
         AdvertisingIdService& advertisingId)
    : m_engine(engine),
      m_device(device),
      m_settings(settings),
      m_bsi(bsi),
      m_ltv(ltv),
      m_analytics(analytics),
      m_offers(offers),
      m_networks(networks) {
    // The game's one random generator is seeded here and nowhere else.
    m_engine.random().seed(static_cast<uint64_t>(m_engine.epochSeconds()));

    // Stays null on other platforms, which is what makes isUsable refuse APPLOVIN there.
    if (m_device.platform.android || m_device.platform.ios) m_applovin = &m_networks.applovin;

    Ad_Id = advertisingId.getAdvertisingId();
    // The tracking flag is asked for only when there is an id; without one it stays false.
    if (Ad_Id) Ad_Tracking_Enabled = advertisingId.isTrackingEnabled();
    // The server parameter string carries them from now on.
    requests.adId = Ad_Id;
    requests.adTrackingEnabled = Ad_Tracking_Enabled;
}

// shareOf and initAdProviders both build their share keys from this prefix, so a changed spelling
// here changes which server settings are read and zeroed.
const char* Ads::prefixFor(int provider) {
    switch (provider) {
        case APPLOVIN:
            return "applovin";
        case VUNGLE:
            return "vungle";
        case PLAYHAVEN:
            return "playhaven";
        case ADBUDDIZ:
            return "adbuddiz";
        case OFFERS:
            return "offers";
        case CHARTBOOST:
            return "chartboost";
        case APPNEXT:
            return "appnext";
        default:
            return "";
    }
}

bool Ads::isPlaceholderId(const std::string& id) { return id.empty() || id.rfind("xxxxxx", 0) == 0; }

// Version "2.1.3" on Android rules out VUNGLE through "2.1" but not ADBUDDIZ, whose prefixes stop
// at "2.0". False means only that the version is no obstacle; isUsable still applies the id tests.
bool Ads::versionRulesOut(int provider, bool android, bool ios, const std::string& version) {
    // Text prefixes, as the platform reports its version: "10" begins with "1".
    switch (provider) {
        case VUNGLE:
            return android && startsWithAny(version, {"1", "2.0", "2.1"});
        case ADBUDDIZ:
            return android && startsWithAny(version, {"1", "2.0"});
        case CHARTBOOST:
            return android && startsWithAny(version, {"1", "2.0", "2.1", "2.2"});
        case APPNEXT:
            return (android && startsWithAny(version, {"1", "2.0", "2.1"})) ||
                   (ios && startsWithAny(version, {"3", "4", "5"}));
        default:
            return false;
    }
}

// The id setting of the running platform; the simulator and other platforms read the iOS
// keys, as the simulator stands in for a phone.
std::string Ads::platformSetting(const std::string& prefix) const {
    // The empty fallback makes a missing or wrongly typed id count as a placeholder in
    // isPlaceholderId.
    return m_settings.getString(prefix + (m_device.platform.android ? "_android" : "_ios"), "");
}

// Reads the live settings, so the answer can change once the server's values are in. Off Android
// and iOS neither the version nor the id tests refuse anything, so VUNGLE, ADBUDDIZ, CHARTBOOST
// and APPNEXT count as usable there, while APPLOVIN does not.
bool Ads::isUsable(int provider) const {
    const bool android = m_device.platform.android, ios = m_device.platform.ios;
    const std::string& version = m_device.platform.version;
    // The id tests apply on Android and iOS only.
    auto idMissing = [&](const char* prefix) { return (android || ios) && isPlaceholderId(platformSetting(prefix)); };
    switch (provider) {
        case APPLOVIN:
            return m_applovin != nullptr;
        case VUNGLE:
            return !versionRulesOut(VUNGLE, android, ios, version) && !idMissing("vungle_appid");
        case PLAYHAVEN:
            return false;  // this build never loads its plug-in
        case ADBUDDIZ:
            return !versionRulesOut(ADBUDDIZ, android, ios, version) && !idMissing("adbuddiz_apppublisherkey");
        case OFFERS: {
            // An offers value that is not a list holds no offer either.
            auto it = m_settings.t.find("offers");
            return it != m_settings.t.end() && it->is_array() && !it->empty();
        }
        case CHARTBOOST:
            return !versionRulesOut(CHARTBOOST, android, ios, version) && !idMissing("chartboost_appid");
        case APPNEXT:
            return !versionRulesOut(APPNEXT, android, ios, version) && !idMissing("appnext_placementid");
        default:
            return false;
    }
}

int64_t Ads::shareOf(int provider, const char* kind) const {
    // Shares come from the server: anything but a number counts as 0, a fraction as its
    // whole part, a negative share as 0.
    double d = m_settings.getNumber(std::string(prefixFor(provider)) + "_" + kind + "_share", 0);
    // Written as a negation so that NaN, which fails every comparison, also ends as 0.
    if (!(d > 0)) return 0;
    // The cap is tested before the cast, because converting a double too large for int64_t is
    // undefined. So 2.9 gives 2, 0.5 gives 0 and 5e12 gives 1000000000.
    if (d >= static_cast<double>(kMaxShare)) return kMaxShare;
    return static_cast<int64_t>(std::floor(d));
}

// Clearing first lets a repeated call rebuild the lists instead of appending to them. Start-up
// shares of 3 for APPLOVIN and 1 for OFFERS give the list 1, 1, 1, 5.
void Ads::buildLists() {
    startupProviders.clear();
    interstitialProviders.clear();
    exitProviders.clear();
    for (int code = 1; code <= kNumProviders; ++code) {
        startupProviders.add(code, shareOf(code, "startup"));
        interstitialProviders.add(code, shareOf(code, "interstitial"));
        exitProviders.add(code, shareOf(code, "exit"));
    }
}

void Ads::initAdProviders() {
    // 1. Unusable providers get their three shares set to 0 in the live table.
    for (int code = 1; code <= kNumProviders; ++code) {
        if (isUsable(code)) continue;
        // The zeros must be written before buildLists, which reads the shares back from this same
        // table.
        for (const char* kind : kKinds) m_settings.t[std::string(prefixFor(code)) + "_" + kind + "_share"] = 0;
    }
    // 2. The three code lists.
    buildLists();
    m_initialised = true;
    // 3. Every provider with a share above 0 for any kind.
    for (int code = 1; code <= kNumProviders; ++code) {
        if (startupProviders.count(code) || interstitialProviders.count(code) || exitProviders.count(code))
            initProvider(code);
    }
}

// The listener captures this and may be called long after the show call, so it is bound through
// m_lifetime. One listener serves several networks; onAdEvent tells them apart by the event's
// provider name.
void Ads::initProvider(int provider) {
    auto listener = m_lifetime.bind([this](const AdEvent& ev) { onAdEvent(ev); });
    switch (provider) {
        case APPLOVIN:
            if (m_applovin) m_applovin->init(engine::getString(m_engine.config(), "APPLOVIN_SDK_KEY"), listener);
            break;
        case VUNGLE:
            m_networks.library.init("vungle", platformSetting("vungle_appid"), listener);
            break;
        case ADBUDDIZ:
            m_networks.adbuddiz.setPublisherKey(platformSetting("adbuddiz_apppublisherkey"));
            m_networks.adbuddiz.cacheAds();
            m_networks.adbuddiz.setListener(listener);
            break;
        case OFFERS:
            m_offers.init();
            break;
        case CHARTBOOST:
            m_networks.chartboost.init(platformSetting("chartboost_appid"), platformSetting("chartboost_signature"),
                                       listener);
            m_networks.chartboost.cacheInterstitial();
            break;
        case APPNEXT:
            // Without a listener no event comes back from this network, so showAd records its view
            // itself.
            m_networks.library.init("appnext", platformSetting("appnext_placementid"), nullptr);
            break;
        default:
            break;
    }
}

// Before a reply the latency reads 9999999, which fails this test. A reply after 4200 ms has
// missed the 3500 ms check-in time-out but still permits ads.
bool Ads::latencyOk() const { return m_settings.getInternetLatency() <= kMaxLatencyMs; }

// The setting is a percentage compared with a draw that starts at 1: 0 never passes, 25 passes for
// draws 1 to 25, and 100 always passes. Each call uses up one number of the shared generator,
// whatever the chance.
bool Ads::chancePasses(const char* chanceKey) {
    const double chance = m_settings.getNumber(chanceKey, 0);
    return static_cast<double>(m_engine.random().range(1, 100)) <= chance;
}

// The time limits come before the chance, so a call made too early takes no random number.
bool Ads::possiblyShowInterstitial() {
    if (!latencyOk()) return false;
    const int64_t now = m_engine.epochSeconds();
    // Both limits refuse only when less time has passed.
    if (static_cast<double>(now - m_bsi.getTimeOfThisSessionStartup()) <
        m_settings.getNumber("ads_min_seconds_into_session_before_interstitial", 90))
        return false;
    // With the default of 180, 179 seconds since the last ad refuses and 180 passes. Before the
    // first ad lastAdTime is 0, so the difference is the whole epoch time and this limit does not
    // hold.
    if (static_cast<double>(now - lastAdTime) < m_settings.getNumber("ads_min_seconds_between_interstitials", 180))
        return false;
    if (!chancePasses("ads_interstitial_chance")) return false;
    if (interstitialProviders.empty()) return false;
    // The draw is 1-based and the list 0-based, hence the - 1. Each entry is equally likely, so a
    // provider's odds are its share of the list size; the empty test above keeps the range valid.
    const int provider = interstitialProviders.at(m_engine.random().range(1, interstitialProviders.size()) - 1);
    return showAd(provider, "interstitial");
}

void Ads::possiblyShowStartupAd() {
    if (!latencyOk()) return;
    if (!chancePasses("ads_startup_chance")) return;
    if (startupProviders.empty()) return;
    // Latency and chance are settled now, but the provider is drawn when the timer fires. The list
    // is tested again because it may have been rebuilt during the delay.
    m_engine.timers().after(
        kStartupAdDelayMs,
        [this] {
            if (startupProviders.empty()) return;
            const int provider = startupProviders.at(m_engine.random().range(1, startupProviders.size()) - 1);
            showAd(provider, "startup");
        },
        m_lifetime.owner());
}

// Shows at once, without the start-up delay, and ignores session age and lastAdTime as the
// start-up ad does.
void Ads::possiblyShowExitAd() {
    if (!latencyOk()) return;
    if (!chancePasses("ads_exit_chance")) return;
    if (exitProviders.empty()) return;
    const int provider = exitProviders.at(m_engine.random().range(1, exitProviders.size()) - 1);
    showAd(provider, "exit");
}

void Ads::markShown() { lastAdTime = m_engine.epochSeconds(); }

// The event is logged before the attempt, so it also counts attempts that are then refused. For
// CHARTBOOST true means the request was made; its view and time are recorded only when the
// displayed event arrives, as for ADBUDDIZ.
bool Ads::showAd(int provider, const std::string& kind) {
    m_analytics.logEvent("showAd " + kind);
    switch (provider) {
        case APPLOVIN:
            if (m_applovin) m_applovin->show();
            markShown();
            return true;
        case VUNGLE:
            // VUNGLE and APPNEXT share one library object, so the current provider is selected
            // before each show.
            m_networks.library.setCurrentProvider("vungle");
            return m_networks.library.show("interstitial",
                                           AdShowOptions{m_settings.getBool("vungle_enable_sound", false)});
        case ADBUDDIZ:
            if (!m_networks.adbuddiz.isReadyToShowAd()) return false;
            m_networks.adbuddiz.showAd();
            return true;
        case OFFERS:
            if (!m_offers.showAd()) return false;
            // Offers are not given the ad listener, so the view and time are recorded here, and
            // only after showAd succeeded.
            m_ltv.recordAdView();
            markShown();
            return true;
        case CHARTBOOST:
            m_networks.chartboost.showInterstitial();
            return true;
        case APPNEXT:
            m_networks.library.setCurrentProvider("appnext");
            m_networks.library.show("interstitial", AdShowOptions{});
            m_ltv.recordAdView();
            markShown();
            return true;
        default:
            return false;
    }
}

// Records what showAd could not know at the time of the call. Events naming other providers are
// ignored, so OFFERS and APPNEXT views, already counted in showAd, are not counted twice.
void Ads::onAdEvent(const AdEvent& event) {
    const bool ownListener =
        event.provider == "applovin" || event.provider == "adbuddiz" || event.provider == "chartboost";
    if (ownListener) {
        if (event.kind == AdEvent::Kind::displayed) {
            m_ltv.recordAdView();
            markShown();
        } else if (event.kind == AdEvent::Kind::clicked) {
            m_ltv.recordAdClick();
        }
    } else if (event.provider == "vungle") {
        // Here a displayed event can carry an error, and then it counts as neither a view nor a
        // shown ad.
        if (event.kind == AdEvent::Kind::displayed && !event.isError) {
            m_ltv.recordAdView();
            markShown();
        }
    }
}

}  // namespace quibbly
