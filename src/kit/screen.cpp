/*
 * Turns the engine's content area into the visible screen's edges, size and quarter points, then
 * combines that size with an estimated diagonal to get density, orientation and the tablet flag.
 */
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
    W = area.contentWidth;
    H = area.contentHeight;
    centerX = W / 2;
    centerY = H / 2;
    screenX = area.screenOriginX;
    screenY = area.screenOriginY;
    // A negative origin widens the screen on both sides: with W 320 and screenX -20, the width is
    // 360 and screenRight 340.
    screenWidth = W - 2 * screenX;
    screenHeight = H - 2 * screenY;
    screenLeft = screenX;
    screenTop = screenY;
    screenRight = screenX + screenWidth;
    screenBottom = screenY + screenHeight;
    W2 = centerX;
    H2 = centerY;
    // Quarters run from the visible edge to the centre, not from 0: in that example W4 is 70 and
    // W34 is 250.
    W4 = screenLeft + (W2 - screenLeft) / 2;
    H4 = screenTop + (H2 - screenTop) / 2;
    W34 = screenRight - (W2 - screenLeft) / 2;
    H34 = screenBottom - (H2 - screenTop) / 2;
    _diagonalInches = estimateDiagonalInches(m_platform);
    _pixelsPerInch = std::sqrt(screenWidth * screenWidth + screenHeight * screenHeight) / _diagonalInches;
    // A square screen counts as portrait.
    _simpleOrientation = screenWidth > screenHeight ? "landscape" : "portrait";
    _orientation = _simpleOrientation;
    _tablet = _diagonalInches >= 6.33;
}

}  // namespace kit
