#pragma once
// Where the game's window opens. Pure arithmetic on screen rectangles (no SDL here), so the
// rules are tested without a display: the first window keeps the content's 2:3 shape,
// grows with the display's DPI and shrinks to fit the usable area (panels and docks left
// out) with room for the window manager's title bar; a window the player moved or resized
// is remembered in "window.json" in the documents directory and comes back where it was,
// as long as it still lies on a screen.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct WindowPlacement {
    ScreenRect rect;
    bool fullscreen = false;
};

// The scale of a display: its DPI over 96, in quarter steps, never below 1.
double dpiScale(double horizontalDpi);

// A window of want (pixels at 96 DPI) on a usable area of that scale: scaled, then shrunk
// with its shape kept so that it and a title bar fit, centred in the area.
ScreenRect fitWindow(const ScreenRect& usable, double scale, int wantW, int wantH);

// Whether a remembered window lies wholly within one of the usable areas and has a size
// a player could use.
bool placementFits(const ScreenRect& saved, const std::vector<ScreenRect>& usable);

// "window.json": {"x","y","width","height","fullscreen"}; nothing for a missing or
// malformed file.
std::optional<WindowPlacement> readPlacement(const std::string& path);
// Written through a temporary file and a rename, owner-only; false on failure.
bool writePlacement(const std::string& path, const WindowPlacement& placement);

}  // namespace engine
