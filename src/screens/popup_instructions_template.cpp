#include "screens/popup_instructions_template.h"

namespace quibbly {

InstructionsPopupLook PopupInstructionsTemplate::look() {
    return {kType, 240, 260, "Instructions", "images/template_instructions_507x334.png", 507, 334, "Ok, Got It!"};
}

std::shared_ptr<InstructionsPopup> PopupInstructionsTemplate::show(engine::Group* parent) {
    return InstructionsPopup::build(m_engine, m_popups, m_buttons, m_fonts, m_skin, m_screen, look(), parent);
}

}  // namespace quibbly
