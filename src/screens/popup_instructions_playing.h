#pragma once
// `popup_instructions_playing`: "How to Play", shown over the play screen while the player
// has not identified any lie yet.
#include "screens/popup_instructions.h"

namespace quibbly {

class PopupInstructionsPlaying : public InstructionsPopupModule {
public:
    static constexpr const char* kType = "popup_instructions_playing";
    PopupInstructionsPlaying(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
                             const kit::Skin& skin, const kit::Screen& screen)
        : InstructionsPopupModule(engine, popups, buttons, fonts, skin, screen, look()) {}
    static InstructionsPopupLook look();
};

}  // namespace quibbly
