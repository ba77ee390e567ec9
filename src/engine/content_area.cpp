#include "content_area.h"

#include <algorithm>

namespace engine {

ContentArea ContentArea::forWindow(int pixelW, int pixelH, double contentW, double contentH) {
    ContentArea a;
    a.contentWidth = contentW;
    a.contentHeight = contentH;
    a.pixelWidth = std::max(1, pixelW);
    a.pixelHeight = std::max(1, pixelH);
    // Uniform scale: the whole content area fits; the other direction gets letterbox bands,
    // split evenly on both sides.
    a.scale = std::min(a.pixelWidth / contentW, a.pixelHeight / contentH);
    a.actualContentWidth = a.pixelWidth / a.scale;
    a.actualContentHeight = a.pixelHeight / a.scale;
    a.screenOriginX = (contentW - a.actualContentWidth) / 2;
    a.screenOriginY = (contentH - a.actualContentHeight) / 2;
    return a;
}

const char* ContentArea::imageSuffix() const {
    if (scale >= 4) return "@4x";
    if (scale >= 2) return "@2x";
    return "";
}

}  // namespace engine
