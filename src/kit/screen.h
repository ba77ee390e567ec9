#pragma once
// Screen metrics in content units, worked out once at load time from the engine's content
// area and the device's reported display size. Values describe the visible screen
// including letterbox bands. Plain fields: read them anywhere.
#include <string>

#include "kit/platform_flags.h"

namespace engine {
class Engine;
}

namespace kit {

class Screen {
public:
    Screen(engine::Engine& engine, const PlatformFlags& platform);

    // Works out every value below; the constructor calls it once.
    void setScreenGlobals();

    double centerX = 0, centerY = 0;
    double screenX = 0, screenY = 0;
    double screenWidth = 0, screenHeight = 0;
    double screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
    // The content's width and height, their halves, quarters and three quarters (C++ reserves
    // names of an underscore and a capital, so these carry no underscore like the others).
    double W = 0, H = 0, W2 = 0, H2 = 0;
    double W4 = 0, H4 = 0, W34 = 0, H34 = 0;
    double _diagonalInches = 4;
    double _pixelsPerInch = 0;
    std::string _orientation;        // "portrait" or "landscape"
    std::string _simpleOrientation;  // "portrait" or "landscape"
    bool _tablet = false;

    // The diagonal estimate from the platform's report and the model (first rule that
    // applies: reported width and height, iPhone/iPod by generation, iPad, else 4).
    static double estimateDiagonalInches(const PlatformFlags& platform);

private:
    engine::Engine& m_engine;
    PlatformFlags m_platform;
};

}  // namespace kit
