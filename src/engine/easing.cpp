/*
 * Turns progress into eased progress with stateless formulas; input is clamped to 0..1 first, so a
 * step outside the range gets an end value.
 */
#include "easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::easing {

namespace {
constexpr double kBack = 1.70158;  // the usual overshoot: about 10% past the target
double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
}  // namespace

double linear(double t) { return clamp01(t); }

double inQuad(double t) {
    t = clamp01(t);
    return t * t;
}

double outQuad(double t) {
    t = clamp01(t);
    return t * (2 - t);
}

double inOutQuad(double t) {
    t = clamp01(t);
    // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
    return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
}

double outExpo(double t) {
    t = clamp01(t);
    // At t = 1 the power is still 2^-10, so the formula alone would end near 0.999.
    return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
}

double inExpo(double t) {
    t = clamp01(t);
    return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
}

double inOutExpo(double t) {
    t = clamp01(t);
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}

double outBack(double t) {
    t = clamp01(t);
    double u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}

double inBack(double t) {
    t = clamp01(t);
    // Negative until t passes kBack / (kBack + 1), about 0.63; lowest near -0.1 at t = 0.42.
    return t * t * ((kBack + 1) * t - kBack);
}

double outSine(double t) { return std::sin(clamp01(t) * std::numbers::pi / 2); }

double inOutSine(double t) { return -(std::cos(std::numbers::pi * clamp01(t)) - 1) / 2; }

}  // namespace engine::easing
