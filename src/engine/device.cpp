#include "device.h"

namespace engine {

namespace {

// The desktop simulator: this machine, reporting itself as the simulator does. No
// advertising or vendor ids exist on a desktop.
DeviceInfo desktopProfile() {
    DeviceInfo d;
    d.platformName = "Linux";
    d.platformVersion = "6.1";
    d.model = "Desktop";
    d.architecture = "x86_64";
    d.country = "US";
    d.language = "en";
    d.deviceId = "d3c0a1f2e4b5968778695a4b3c2d1e0f";
    d.displayInches = 15.6;
    d.displayPixelsWide = 640;
    d.displayPixelsHigh = 960;
    d.simulator = true;
    return d;
}

// An iPhone 6 on iOS 8.1, with advertising tracking on.
DeviceInfo iosProfile() {
    DeviceInfo d;
    d.platformName = "iPhone OS";
    d.platformVersion = "8.1";
    d.model = "iPhone";
    d.architecture = "iPhone7,2";
    d.country = "US";
    d.language = "en";
    d.deviceId = "7a1e5c0b9d2f4e3a8b6c1d0e2f3a4b5c";
    d.ifa = "4B3F9E2A-6C1D-4E8F-9A7B-2D5C8E1F0A36";
    d.ifaTrackingEnabled = "true";
    d.ifv = "E1C7A5D3-2B9F-4A6E-8C0D-7F3B1A9E5C24";
    d.displayInches = 4.7;
    d.displayPixelsWide = 750;
    d.displayPixelsHigh = 1334;
    return d;
}

// A Nexus 5 on Android 4.4.2: no advertising or vendor ids reach the game there.
DeviceInfo androidProfile() {
    DeviceInfo d;
    d.platformName = "Android";
    d.platformVersion = "4.4.2";
    d.model = "Nexus 5";
    d.architecture = "armeabi-v7a";
    d.country = "US";
    d.language = "en";
    d.deviceId = "358239051234567";
    d.displayInches = 4.95;
    d.displayPixelsWide = 1080;
    d.displayPixelsHigh = 1920;
    return d;
}

}  // namespace

bool deviceByName(const std::string& name, DeviceInfo& out) {
    if (name == "desktop") {
        out = desktopProfile();
    } else if (name == "ios") {
        out = iosProfile();
    } else if (name == "android") {
        out = androidProfile();
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
