#pragma once
// The simulated device: what the platform reports about itself. The game's device profile
// derives its process-wide values from this.
#include <string>

namespace engine {

struct DeviceInfo {
    std::string platformName;        // as the platform reports it: "Android", "iPhone OS", "Linux"...
    std::string platformVersion;     // "4.4.2", "8.1", ...
    std::string model;               // "Nexus 5", "iPhone", "Desktop"
    std::string architecture;        // "iPhone5,2", "armeabi-v7a", "x86_64"
    std::string country;             // locale country code, "" when unknown
    std::string language;            // locale language code, "" when unknown
    std::string deviceId;            // "" when none
    std::string ifa;                 // advertising id, "" when none
    std::string ifaTrackingEnabled;  // "true", "false" or "" when not reported
    std::string ifv;                 // identifier for vendor, "" when none
    double displayInches = 0;        // diagonal of the display
    int displayPixelsWide = 0, displayPixelsHigh = 0;
    bool simulator = false;  // the engine's desktop simulator
};

// Profiles selected by --device: "desktop" (the default), "ios", "android". Nothing for an
// unknown name.
bool deviceByName(const std::string& name, DeviceInfo& out);

}  // namespace engine
