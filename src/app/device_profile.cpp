/*
 * Turns the engine's DeviceInfo into the plain fields that the rest of the game reads. The
 * constructor settles the platform record first, because the android flag it derives there goes
 * into speedClassFor together with the architecture text. That function works from its arguments
 * alone, so it can be called without a profile.
 */
#include "app/device_profile.h"

#include <cctype>

namespace quibbly {

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The number written by the 1-based character at position pos, or 0 when it is no digit.
int digitAt(const std::string& s, size_t pos) {
    // A position past the end yields 0, so a bare "iPad" counts as generation 0.
    if (pos == 0 || pos > s.size()) return 0;
    char c = s[pos - 1];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

}  // namespace

DeviceProfile::SpeedClass DeviceProfile::speedClassFor(const std::string& arch, bool android) {
    SpeedClass out;
    // No later branch clears this flag, so an Android device stays slow.
    if (android) out.isSlow = true;
    // Only the one character is read: iPhone10,3 is generation 1.
    if (arch.find("iPad") != std::string::npos) {
        // The digit follows the four letters: "iPad4,1" has '4' at position 5 and is fast.
        out.iVersion = digitAt(arch, 5);
        if (out.iVersion >= 2) out.isFast = true;
    } else if (arch.find("iPhone") != std::string::npos) {
        out.iVersion = digitAt(arch, 7);
        if (out.iVersion >= 4) out.isFast = true;
        // Generations 2 and 3 fall in neither class; a missing digit reads as 0 and counts as
        // slow.
        if (out.iVersion <= 1) out.isSlow = true;
    } else if (arch.find("iPod") != std::string::npos) {
        out.iVersion = digitAt(arch, 5);
        if (out.iVersion >= 5) out.isFast = true;
        if (out.iVersion <= 3) out.isSlow = true;
    } else if (arch.find("i386") != std::string::npos) {
        out.isFast = true;
    }
    return out;
}

DeviceProfile::DeviceProfile(const engine::DeviceInfo& info) {
    platform.name = lowerCase(info.platformName);
    platform.version = info.platformVersion;
    // The names are compared in lower case, so "Android" and "android" both match.
    platform.android = platform.name == "android";
    platform.ios = platform.name == "iphone os";
    platform.win = platform.name == "win";
    platform.mac = platform.name == "mac os x";

    MODEL = info.model;
    ARCH = info.architecture;
    COUNTRY = info.country.empty() ? "none" : info.country;
    LANGUAGE = info.language.empty() ? "none" : info.language;
    SIMULATOR = info.simulator;
    UUID = info.deviceId;
    IFA = info.ifa;
    IFATE = info.ifaTrackingEnabled;
    IFV = info.ifv;
    displayInches = info.displayInches;

    isIpad = MODEL == "iPad";
    isIphone = MODEL == "iPhone";
    isGear = MODEL == "SM-V700";

    SpeedClass sc = speedClassFor(ARCH, platform.android);
    iVersion = sc.iVersion;
    isSlow = sc.isSlow;
    isFast = sc.isFast;
}

}  // namespace quibbly
