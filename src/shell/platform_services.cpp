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
}

}  // namespace quibbly
