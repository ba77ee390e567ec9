#pragma once
// The outside services the game reaches through the platform: analytics, the game network,
// mail, text messages, the share sheet, the ad networks and the advertising id, the web view,
// the store, the social network, push, attribution and rewards.
// main builds the desktop sandboxes; tests build doubles and keep pointers to them. The Game
// owns the services for its whole life; modules get them by reference.
#include <functional>
#include <memory>
#include <string>

#include "platform/ad_networks.h"
#include "platform/advertising_id.h"
#include "platform/analytics.h"
#include "platform/game_network.h"
#include "platform/mail.h"
#include "platform/marketing.h"
#include "platform/share_sheet.h"
#include "platform/sms.h"
#include "platform/social_network.h"
#include "platform/store.h"
#include "platform/web_view.h"

namespace engine {
class Engine;
}

namespace quibbly {

class DeviceProfile;

struct PlatformServices {
    std::unique_ptr<FlurryService> flurry;
    std::unique_ptr<GameAnalyticsService> gameAnalytics;
    std::unique_ptr<GameNetwork> gameNetwork;
    // The sheet the mail, text-message and share sandboxes draw (before them: it outlives them).
    std::unique_ptr<SandboxSheet> sandboxSheet;
    std::unique_ptr<Mail> mail;
    std::unique_ptr<Sms> sms;
    std::unique_ptr<ShareSheet> shareSheet;
    // The ad networks; the full-screen test ad of their sandboxes comes first (it outlives them).
    std::unique_ptr<SandboxAdScreen> sandboxAdScreen;
    std::unique_ptr<AppLovinPlugin> applovin;
    std::unique_ptr<AdProviderLibrary> adProviderLibrary;
    std::unique_ptr<AdBuddizPlugin> adbuddiz;
    std::unique_ptr<ChartboostPlugin> chartboost;
    std::unique_ptr<AdvertisingIdService> advertisingId;
    std::unique_ptr<WebView> webView;
    // The purchase store (the sandbox sells on the simulated iOS and Android devices).
    std::unique_ptr<Store> store;
    // The social network; its sandbox logs in as sandboxPlayerName on the network that
    // socialGraphBaseURL names at the time of each call (set by the Game).
    std::unique_ptr<SocialNetwork> socialNetwork;
    std::string sandboxPlayerName;
    std::function<std::string()> socialGraphBaseURL;
    // Push notifications, install attribution and rewards.
    std::unique_ptr<PushService> push;
    std::unique_ptr<AttributionService> attribution;
    std::unique_ptr<RewardsService> rewards;

    AdNetworks adNetworks() { return AdNetworks{*applovin, *adProviderLibrary, *adbuddiz, *chartboost}; }

    // Every service as its desktop sandbox for the simulated device (analytics lines in
    // "analytics.log", a game network that signs in on the simulated iOS and Android devices...).
    static PlatformServices sandbox(engine::Engine& engine, const DeviceProfile& device);
    // Fills every service still missing with its sandbox.
    void fillMissing(engine::Engine& engine, const DeviceProfile& device);
};

}  // namespace quibbly
