/*
 * Supplies the picture, sizes and texts that the shared instructions popup is built from.
 */
#include "screens/popup_instructions_template.h"

namespace quibbly {

InstructionsPopupLook PopupInstructionsTemplate::look() {
    return {kType, 240, 260, "Instructions", "images/template_instructions_507x334.png", 507, 334, "Ok, Got It!"};
}

}  // namespace quibbly
