#pragma once
// `popup_instructions_playing`: "How to Play", shown over the play screen while the player
// has not identified any lie yet.
#include <memory>

#include "screens/popup_instructions.h"

namespace quibbly {

class PopupInstructionsPlaying {
public:
    static constexpr const char* kType = "popup_instructions_playing";
    PopupInstructionsPlaying(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
                             const kit::Skin& skin, const kit::Screen& screen)
        : m_engine(engine), m_popups(popups), m_buttons(buttons), m_fonts(fonts), m_skin(skin), m_screen(screen) {}
    // Builds the popup, pushes it on the popup stack and inserts it into parent (the overlay
    // layer when absent); returns it.
    std::shared_ptr<InstructionsPopup> show(engine::Group* parent = nullptr);
    static InstructionsPopupLook look();

private:
    engine::Engine& m_engine;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Fonts& m_fonts;
    const kit::Skin& m_skin;
    const kit::Screen& m_screen;
};

}  // namespace quibbly
