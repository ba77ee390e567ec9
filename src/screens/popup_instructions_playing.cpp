#include "screens/popup_instructions_playing.h"

namespace quibbly {

InstructionsPopupLook PopupInstructionsPlaying::look() {
    return {kType, 285, 345, "How to Play", "images/playing_instructions_671x569.png", 671, 569, "Ok, Let's Play!"};
}

std::shared_ptr<InstructionsPopup> PopupInstructionsPlaying::show(engine::Group* parent) {
    return InstructionsPopup::build(m_engine, m_popups, m_buttons, m_fonts, m_skin, m_screen, look(), parent);
}

}  // namespace quibbly
