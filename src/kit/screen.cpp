#include "kit/screen.h"

#include <cmath>

#include "engine/engine.h"

namespace kit {

Screen::Screen(engine::Engine& engine, const PlatformFlags& platform) : m_engine(engine), m_platform(platform) {
    setScreenGlobals();
}

double Screen::estimateDiagonalInches(const PlatformFlags& p) {
    if (p.displayWidthInches > 0 && p.displayHeightInches > 0) {
        return std::sqrt(p.displayWidthInches * p.displayWidthInches + p.displayHeightInches * p.displayHeightInches);
    }
    if (p.model.find("iPhone") != std::string::npos || p.model.find("iPod") != std::string::npos) {
        return p.iVersion < 5 ? 3.5 : 4;
    }
    if (p.model.find("iPad") != std::string::npos) return 9.7;
    return 4;
}

void Screen::setScreenGlobals() {
    const engine::ContentArea& area = m_engine.contentArea();
    _W = area.contentWidth;
    _H = area.contentHeight;
    centerX = _W / 2;
    centerY = _H / 2;
    screenX = area.screenOriginX;
    screenY = area.screenOriginY;
    screenWidth = _W - 2 * screenX;
    screenHeight = _H - 2 * screenY;
    screenLeft = screenX;
    screenTop = screenY;
    screenRight = screenX + screenWidth;
    screenBottom = screenY + screenHeight;
    _W2 = centerX;
    _H2 = centerY;
    _W4 = screenLeft + (_W2 - screenLeft) / 2;
    _H4 = screenTop + (_H2 - screenTop) / 2;
    _W34 = screenRight - (_W2 - screenLeft) / 2;
    _H34 = screenBottom - (_H2 - screenTop) / 2;
    _diagonalInches = estimateDiagonalInches(m_platform);
    _pixelsPerInch = std::sqrt(screenWidth * screenWidth + screenHeight * screenHeight) / _diagonalInches;
    _simpleOrientation = screenWidth > screenHeight ? "landscape" : "portrait";
    _orientation = _simpleOrientation;
    _tablet = _diagonalInches >= 6.33;
}

}  // namespace kit
