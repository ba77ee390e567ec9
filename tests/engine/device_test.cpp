// The simulated device profiles that --device selects.
#include "engine/device.h"

#include <gtest/gtest.h>

namespace {

using engine::DeviceInfo;

// Looks up simulated devices by name with engine::deviceByName and checks the DeviceInfo it fills
// against a table, then checks that a name it does not know returns false and leaves the caller's
// struct as it was.
TEST(DeviceProfileTest, EachProfileReportsItsPlatform) {
    struct Case {
        const char* name;
        const char* platform;
        const char* model;
        const char* arch;
        bool simulator;
        bool hasIfa;
    };
    const Case cases[] = {
        {"desktop", "Linux", "Desktop", "x86_64", true, false},
        {"ios", "iPhone OS", "iPhone", "iPhone7,2", false, true},
        {"android", "Android", "Nexus 5", "armeabi-v7a", false, false},
    };
    for (const auto& c : cases) {
        // A fresh struct for each row keeps one profile's ids from showing up in the next.
        DeviceInfo d;
        ASSERT_TRUE(engine::deviceByName(c.name, d)) << c.name;
        EXPECT_EQ(d.platformName, c.platform) << c.name;
        EXPECT_EQ(d.model, c.model) << c.name;
        EXPECT_EQ(d.architecture, c.arch) << c.name;
        EXPECT_EQ(d.simulator, c.simulator) << c.name;
        EXPECT_FALSE(d.platformVersion.empty()) << c.name;
        EXPECT_EQ(d.country, "US") << c.name;
        EXPECT_EQ(d.language, "en") << c.name;
        EXPECT_FALSE(d.deviceId.empty()) << c.name;
        EXPECT_GT(d.displayInches, 3.0) << c.name;
        // Advertising and vendor ids exist only on iOS; their tracking flag comes with them.
        EXPECT_EQ(!d.ifa.empty(), c.hasIfa) << c.name;
        EXPECT_EQ(!d.ifv.empty(), c.hasIfa) << c.name;
        // The flag is text, not a bool: "true" with an advertising id, empty without one.
        EXPECT_EQ(d.ifaTrackingEnabled, c.hasIfa ? "true" : "") << c.name;
    }
}

// Matching is exact, including case, so "IOS" is refused although "ios" exists, and an empty name
// does not fall back to a default.
TEST(DeviceProfileTest, UnknownNameLeavesTheProfileAlone) {
    DeviceInfo d;
    d.model = "kept";
    EXPECT_FALSE(engine::deviceByName("windows", d));
    EXPECT_FALSE(engine::deviceByName("", d));
    EXPECT_FALSE(engine::deviceByName("IOS", d));
    EXPECT_EQ(d.model, "kept");
}

}  // namespace
