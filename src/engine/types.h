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
    // Whether the two share some area (touching edges do not count).
    bool overlaps(const Bounds& o) const { return xMax > o.xMin && xMin < o.xMax && yMax > o.yMin && yMin < o.yMax; }
    Bounds intersection(const Bounds& o) const {
        Bounds b{xMin > o.xMin ? xMin : o.xMin, yMin > o.yMin ? yMin : o.yMin, xMax < o.xMax ? xMax : o.xMax,
                 yMax < o.yMax ? yMax : o.yMax};
        if (b.xMax < b.xMin) b.xMax = b.xMin;
        if (b.yMax < b.yMin) b.yMax = b.yMin;
        return b;
    }
};

}  // namespace engine
