#pragma once
// The kit draws an image button's picture above its label, so on the game's opaque button
// backgrounds the label would be covered. Screens that put a label on a picture raise it
// with this after creating the button and after every setParam (which draws it again).
#include "kit/buttons.h"

namespace quibbly {

inline void raiseButtonLabel(kit::Button& button) {
    if (const auto& label = button.labelObject()) label->toFront();
}

}  // namespace quibbly
