#pragma once
// The device profile: process-wide values that describe the platform, the model, the locale
// and the device's identifiers, derived once from what the engine reports (DeviceInfo)
// before any game module loads. Read-only after construction; every module may read it.
//
// The system's names begin with an underscore (_MODEL, _FPS, ...). In C++ such names are
// reserved, so the fields carry the same names without it.
#include <string>

#include "engine/device.h"

namespace quibbly {

struct PlatformRecord {
    std::string name;      // the platform's name, lower case
    std::string version;   // as reported
    bool android = false;  // "android"
    bool ios = false;      // "iphone os"
    bool win = false;      // "win"
    bool mac = false;      // "mac os x"
};

class DeviceProfile {
public:
    explicit DeviceProfile(const engine::DeviceInfo& info);

    PlatformRecord platform;
    std::string MODEL;
    std::string ARCH;
    std::string COUNTRY;   // "none" when the locale gives none
    std::string LANGUAGE;  // "none" when the locale gives none
    bool SIMULATOR = false;
    std::string UUID;
    std::string IFA;
    std::string IFATE;  // "true", "false" or "" when not reported
    std::string IFV;
    bool KINDLE = false;  // no Kindle edition in this build
    bool NOOK = false;    // no Nook edition in this build
    bool isIpad = false;
    bool isIphone = false;
    bool isGear = false;
    int iVersion = 0;
    bool isSlow = false;
    bool isFast = false;
    int FPS = 60;
    double displayInches = 0;

    // Speed classes and the Apple device generation from an architecture text.
    struct SpeedClass {
        int iVersion = 0;
        bool isSlow = false;
        bool isFast = false;
    };
    static SpeedClass speedClassFor(const std::string& arch, bool android);
};

}  // namespace quibbly
