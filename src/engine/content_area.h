#pragma once
// The 320 x 480 content area, scaled uniformly to fit the window with letterbox bands.
// screenOriginX/Y are the content coordinates of the window's top-left corner (0 or negative);
// actualContentWidth/Height the visible size in content units.
namespace engine {

struct ContentArea {
    double contentWidth = 320, contentHeight = 480;
    int pixelWidth = 640, pixelHeight = 960;
    double scale = 2;  // pixels per content unit
    double screenOriginX = 0, screenOriginY = 0;
    double actualContentWidth = 320, actualContentHeight = 480;
    int fps = 60;

    static ContentArea forWindow(int pixelW, int pixelH, double contentW = 320, double contentH = 480);
    // "@4x" when scale >= 4, "@2x" when >= 2, else "".
    const char* imageSuffix() const;
    // Window pixels to content units and back.
    double toContentX(double px) const { return px / scale + screenOriginX; }
    double toContentY(double py) const { return py / scale + screenOriginY; }
};

}  // namespace engine
