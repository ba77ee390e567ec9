#include "shell/platform_services.h"

#include "engine/engine.h"
#include "shell/device_profile.h"

namespace quibbly {

PlatformServices PlatformServices::sandbox(engine::Engine& engine, const DeviceProfile& device) {
    PlatformServices s;
    s.fillMissing(engine, device);
    return s;
}

void PlatformServices::fillMissing(engine::Engine& engine, const DeviceProfile& device) {
    std::shared_ptr<SandboxAnalyticsFile> file;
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
}

}  // namespace quibbly
