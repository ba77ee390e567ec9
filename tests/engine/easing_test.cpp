// Easings as pure functions of progress.
#include "engine/easing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks the easing functions as plain mathematics, with no engine or clock. A table pairs each
// function with a progress value and its expected result, and two further tests check the end
// points and the size of outBack's overshoot.
struct EasingCase {
    const char* name;
    easing::Fn fn;
    double t;
    double expected;
};

// Sample values worked out by hand, such as 0.5 * 0.5 = 0.25 for inQuad and 1 - 2^-5 = 0.96875 for
// outExpo.
const EasingCase kCases[] = {
    {"linear", easing::linear, 0.25, 0.25},           {"inQuad", easing::inQuad, 0.5, 0.25},
    {"outQuad", easing::outQuad, 0.5, 0.75},          {"inOutQuad", easing::inOutQuad, 0.25, 0.125},
    {"inOutQuad", easing::inOutQuad, 0.75, 0.875},    {"outExpo", easing::outExpo, 0.5, 0.96875},
    {"inExpo", easing::inExpo, 0.5, 0.03125},         {"inOutExpo", easing::inOutExpo, 0.25, 0.015625},
    {"inOutExpo", easing::inOutExpo, 0.75, 0.984375}, {"outBack", easing::outBack, 0.5, 1.0876975},  // past the target
    {"inBack", easing::inBack, 0.5, -0.0876975},                                                     // behind the start
    {"outSine", easing::outSine, 0.5, 0.70710678},    {"inOutSine", easing::inOutSine, 0.5, 0.5},
};

TEST(Easing, ValuesAtChosenProgress) {
    for (const auto& c : kCases) EXPECT_NEAR(c.fn(c.t), c.expected, 1e-6) << c.name << " at " << c.t;
}

TEST(Easing, EveryEasingStartsAtZeroAndEndsAtOne) {
    // Listed by hand, so a new easing has to be added here to be checked.
    const easing::Fn all[] = {easing::linear,  easing::inQuad,  easing::outQuad,   easing::inOutQuad,
                              easing::outExpo, easing::inExpo,  easing::inOutExpo, easing::outBack,
                              easing::inBack,  easing::outSine, easing::inOutSine};
    for (auto fn : all) {
        // A bare 2^(10(t - 1)) gives 1/1024 at 0, far outside this tolerance, so the exponential
        // easings must meet their ends exactly.
        EXPECT_NEAR(fn(0), 0, 1e-12);
        EXPECT_NEAR(fn(1), 1, 1e-12);
    }
}

TEST(Easing, OutBackOvershootsThenSettles) {
    double peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, easing::outBack(i / 100.0));
    EXPECT_GT(peak, 1.05);
    EXPECT_LT(peak, 1.15);
}

}  // namespace
}  // namespace engine
