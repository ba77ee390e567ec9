#pragma once
// Plain value types shared by every part of the engine.
#include <cstdint>
#include <string>

namespace engine {

// A colour as four fractions 0..1, the form the game's palette hands around.
struct Color {
    double r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct Point {
    double x = 0, y = 0;
};

// Axis-aligned bounds in content units.
struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

}  // namespace engine
