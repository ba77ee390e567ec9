#pragma once
// Easings as pure functions of progress t in [0, 1]; each gives 0 at t=0 and 1 at t=1.
#include <functional>

namespace engine::easing {

using Fn = double (*)(double t);

double linear(double t);
double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double outExpo(double t);
double inExpo(double t);
double inOutExpo(double t);
double outBack(double t);  // overshoots past 1 before settling
double inBack(double t);
double outSine(double t);
double inOutSine(double t);

}  // namespace engine::easing
