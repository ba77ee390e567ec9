/*
 * Supplies the constant look that the base class stores and builds popups from.
 */
#include "screens/popup_instructions_playing.h"

namespace quibbly {

InstructionsPopupLook PopupInstructionsPlaying::look() {
    return {kType, 285, 345, "How to Play", "images/playing_instructions_671x569.png", 671, 569, "Ok, Let's Play!"};
}

}  // namespace quibbly
