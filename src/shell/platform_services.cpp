/*
 * Completes a set of platform services by giving each service pointer that is still null a desktop
 * sandbox, leaving the ones already set alone. sandbox() is this same filling applied to an empty
 * set. Some sandboxes share a helper: one log object, one drawn sheet or one full-screen ad. Small
 * lambdas create a helper the first time a missing service needs it, so a caller who supplies all
 * the services in a group gets no helper for it.
 */
#include "shell/platform_services.h"

#include "app/device_profile.h"
#include "engine/engine.h"

namespace quibbly {

PlatformServices PlatformServices::sandbox(engine::Engine& engine, const DeviceProfile& device) {
    PlatformServices s;
    s.fillMissing(engine, device);
    return s;
}

void PlatformServices::fillMissing(engine::Engine& engine, const DeviceProfile& device) {
    std::shared_ptr<SandboxAnalyticsFile> file;
    // The log object is local to one call and shared by the sandboxes created in it, through
    // shared_ptr copies. If flurry, gameAnalytics, push, attribution and rewards are all set
    // beforehand, it is never created.
    auto analyticsFile = [&] {
        if (!file) file = std::make_shared<SandboxAnalyticsFile>(engine.files());
        return file;
    };
    if (!flurry) flurry = std::make_unique<SandboxFlurry>(analyticsFile());
    if (!gameAnalytics) gameAnalytics = std::make_unique<SandboxGameAnalytics>(analyticsFile());
    if (!gameNetwork)
        gameNetwork = std::make_unique<SandboxGameNetwork>(engine, device.platform.ios || device.platform.android);
    auto sheet = [&]() -> SandboxSheet& {
        if (!sandboxSheet) sandboxSheet = std::make_unique<SandboxSheet>(engine);
        return *sandboxSheet;
    };
    if (!mail) mail = std::make_unique<SandboxMail>(sheet());
    if (!sms) sms = std::make_unique<SandboxSms>(sheet());
    if (!shareSheet) shareSheet = std::make_unique<SandboxShareSheet>(sheet());
    // Like the sheet above, the ad screen is kept in a member rather than a local, because the
    // sandboxes are handed a reference to it; a later call reuses the same one.
    auto adScreen = [&]() -> SandboxAdScreen& {
        if (!sandboxAdScreen) sandboxAdScreen = std::make_unique<SandboxAdScreen>(engine);
        return *sandboxAdScreen;
    };
    if (!applovin) applovin = std::make_unique<SandboxAppLovin>(adScreen());
    if (!adProviderLibrary) adProviderLibrary = std::make_unique<SandboxAdProviderLibrary>(engine, adScreen());
    if (!adbuddiz) adbuddiz = std::make_unique<SandboxAdBuddiz>(adScreen());
    if (!chartboost) chartboost = std::make_unique<SandboxChartboost>(engine, adScreen());
    if (!advertisingId) advertisingId = std::make_unique<SandboxAdvertisingId>(engine.device());
    if (!webView) webView = std::make_unique<SandboxWebView>(engine);
    if (!socialNetwork)
        socialNetwork = std::make_unique<SandboxSocialNetwork>(engine, sandboxPlayerName, socialGraphBaseURL);
    if (!push) push = std::make_unique<SandboxPush>(analyticsFile());
    if (!attribution) attribution = std::make_unique<SandboxAttribution>(analyticsFile());
    if (!rewards) rewards = std::make_unique<SandboxRewards>(engine, analyticsFile());
    if (!store) {
        // The sandbox's catalogue: the game's one product under its packaged id.
        store = std::make_unique<SandboxStore>(engine, device.platform.ios || device.platform.android,
                                               std::map<std::string, SandboxStore::Product>{
                                                   {"com.orvanta.quibbly.extra_lives", {"Extra Lives", "$0.99"}}});
    }
}

}  // namespace quibbly
