#pragma once
// The two instruction popups ("How to Play" over the play screen, "Instructions" over the
// quiz-making screen) are built the same way, from back to front: a black dim at 67 % that
// takes every touch, a panel in the skin's dialog colours with a border of 3, the title in
// the title font at size 38 in quibbly_orange, the instruction picture, and one green
// graphical button that closes the popup. They keep no state; onPopped does nothing.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/display.h"
#include "kit/buttons.h"
#include "kit/popups.h"

namespace engine {
class Engine;
}
namespace kit {
class Fonts;
class Screen;
struct Skin;
}  // namespace kit

namespace quibbly {

struct InstructionsPopupLook {
    std::string type;
    double panelWidth = 0, panelHeight = 0;
    std::string title;
    std::string picture;
    double pictureWidth = 0, pictureHeight = 0;  // the picture's own proportions
    std::string buttonText;
};

class InstructionsPopup : public kit::PanelPopup {
public:
    static constexpr double kDimAlpha = 0.67;
    static constexpr double kBorderWidth = 3;
    static constexpr double kTitleSize = 38;
    static constexpr double kButtonTextSize = 28;
    static constexpr double kButtonWidth = 172;
    static constexpr double kButtonHeight = 118.0 / 3;
    static constexpr const char* kButtonPicture = "images/btn1_background_516x118.png";

    InstructionsPopup(kit::Popups& popups, std::string type) : m_popups(popups), m_type(std::move(type)) {}
    std::optional<std::string> type() const override { return m_type; }
    void close() override;

    std::shared_ptr<engine::Image> picture;
    kit::ButtonPtr button;

    // The size the look's picture is shown at: what is left between the title and the button.
    static std::pair<double, double> pictureSize(engine::Engine& engine, kit::Fonts& fonts, const kit::Skin& skin,
                                                 const InstructionsPopupLook& look);

    // Builds the popup, pushes it and inserts it into parent (the overlay layer when absent).
    static std::shared_ptr<InstructionsPopup> build(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons,
                                                    kit::Fonts& fonts, const kit::Skin& skin, const kit::Screen& screen,
                                                    const InstructionsPopupLook& look, engine::Group* parent);

private:
    kit::Popups& m_popups;
    std::string m_type;
    bool m_closed = false;
};

// What the two popup modules share: the services a popup is built from and the look it is
// built to. Each module names its type and gives its look.
class InstructionsPopupModule {
public:
    InstructionsPopupModule(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
                            const kit::Skin& skin, const kit::Screen& screen, InstructionsPopupLook look)
        : m_engine(engine),
          m_popups(popups),
          m_buttons(buttons),
          m_fonts(fonts),
          m_skin(skin),
          m_screen(screen),
          m_look(std::move(look)) {}
    // Builds the popup, pushes it on the popup stack and inserts it into parent (the overlay
    // layer when absent); returns it.
    std::shared_ptr<InstructionsPopup> show(engine::Group* parent = nullptr) {
        return InstructionsPopup::build(m_engine, m_popups, m_buttons, m_fonts, m_skin, m_screen, m_look, parent);
    }
    // The size the popup's picture is shown at, for a screen that fetches it ahead.
    std::pair<double, double> pictureSize() const {
        return InstructionsPopup::pictureSize(m_engine, m_fonts, m_skin, m_look);
    }

private:
    engine::Engine& m_engine;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Fonts& m_fonts;
    const kit::Skin& m_skin;
    const kit::Screen& m_screen;
    InstructionsPopupLook m_look;
};

}  // namespace quibbly
