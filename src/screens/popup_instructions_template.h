#pragma once
// `popup_instructions_template`: "Instructions", shown over the quiz-making screen while the
// player has not completed any template yet.
#include "screens/popup_instructions.h"

namespace quibbly {

class PopupInstructionsTemplate : public InstructionsPopupModule {
public:
    static constexpr const char* kType = "popup_instructions_template";
    PopupInstructionsTemplate(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
                              const kit::Skin& skin, const kit::Screen& screen)
        : InstructionsPopupModule(engine, popups, buttons, fonts, skin, screen, look()) {}
    static InstructionsPopupLook look();
};

}  // namespace quibbly
