#pragma once
// Kit buttons: a text label on a rounded frame (newPlainText) and an image with an optional
// label (newGraphical). Both share one touch behaviour: click sound on touch-down, pressed
// look, action on release (30 ms later after a press under 50 ms so the pressed look is
// seen, else on the next frame), a double-tap guard, an optional 500 ms long press through
// one slot shared by all buttons, drag cancelling for buttons inside scrolling lists, and a
// module-wide switch (disableButtons) under which every button lets touches pass.
//
// A button is a display group whose fields carry its options under the same names. After
// creation change them through setParam, which draws the button again. Everything runs on
// the game thread; a button's action may remove the button (its pending timers hold it
// weakly and do nothing once it is gone).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/display.h"
#include "engine/lifetime.h"
#include "engine/timers.h"
#include "kit/colors.h"
#include "kit/sounds.h"

namespace engine {
class Engine;
}

namespace kit {

class Fonts;
class Screen;
struct Skin;
class Buttons;

// Options of both kinds; fields that one kind does not use are ignored by it (image buttons
// have no frame, margins or outline; text buttons no fillColor). Texts use "" for "none".
struct ButtonOptions {
    std::string text;  // label when the first argument is absent; image buttons: "" no label
    double fontSize = 24;
    engine::Color textColor = Colors::white;
    engine::Color bgColor = Colors::button_orange;
    std::optional<double> strokeWidth;  // default: fontSize / 12 rounded up
    engine::Color strokeColor = Colors::none;
    double alphaWhenEnabled = 1;
    double alphaWhenDisabled = 0.2;
    SoundPtr sound;              // event sound; default: the kit's short click _button_click_fast
    std::optional<int> fontNum;  // default: the skin's defaultFont
    bool frameless = false;
    std::optional<double> marginX;  // default: fontSize
    std::optional<double> marginY;  // default: fontSize / 3
    std::optional<double> fixedWidth;
    std::optional<double> fixedHeight;
    bool disabled = false;
    double textAnchorX = 0.5, textAnchorY = 0.5;
    bool emboss = false;
    int64_t doubleClickThreshold = 200;
    bool quiet = false;
    bool abortIfDragged = false;
    std::function<void()> fnLongPress;
    engine::Group* group = nullptr;           // group the new button is inserted into
    engine::Color fillColor = Colors::white;  // image buttons: tint (white: none)
};

class Button : public engine::Group, public ButtonOptions {
public:
    enum class Kind { plainText, graphical };
    Button(Buttons& module, Kind kind, ButtonOptions options);

    Kind buttonKind() const { return m_kind; }
    std::string file;  // image buttons: the image file
    std::function<void()> onClick;

    // Touch state.
    std::optional<int64_t> whenBegan;
    double beganX = 0, beganY = 0;
    bool hasBeganPoint = false;
    std::optional<int64_t> lastActivated;
    int64_t lastTimeTookAction = 0;

    // Draws the button again from its fields.
    void render();
    // Sets the field key and draws again. Accepts every option name (and "file", "text").
    void setParam(const std::string& key, const nlohmann::json& value);
    void setParam(const std::string& key, const engine::Color& value);
    void setParam(const std::string& key, const SoundPtr& value);
    void setParam(const std::string& key, std::function<void()> value);
    void highlight();
    void backToNormal();
    void checkForLongPress();

    // The label text ("" for an image button without one).
    std::string label() const { return text; }
    // Display parts, for the game's layout and tests.
    const std::shared_ptr<engine::Text>& labelObject() const { return m_label; }
    const std::shared_ptr<engine::RoundedRect>& frameObject() const { return m_frame; }
    const std::shared_ptr<engine::Image>& imageObject() const { return m_image; }
    bool isPressedLook() const { return m_pressedLook; }

private:
    friend class Buttons;
    bool onTouch(engine::TouchEvent& ev);
    void abortPress();
    void applyAlpha();
    std::weak_ptr<Button> self();
    Buttons& m_module;
    engine::Owner m_moduleAlive;  // the module outlives no button drawn on the stage
    Kind m_kind;
    std::shared_ptr<engine::Text> m_label;
    std::shared_ptr<engine::RoundedRect> m_frame;
    std::shared_ptr<engine::Image> m_image;
    bool m_pressedLook = false;
};
using ButtonPtr = std::shared_ptr<Button>;

class Buttons {
public:
    static constexpr int64_t kLongPressMs = 500;
    static constexpr int64_t kShortPressMs = 50;
    static constexpr int64_t kShortPressWaitMs = 30;

    // Reads the screen's _pixelsPerInch for the drag threshold; the skin at draw time.
    Buttons(engine::Engine& engine, Sounds& sounds, Fonts& fonts, const Skin& skin, const Screen& screen);
    ~Buttons();

    // A text button; the label is text, or options.text when text is absent.
    ButtonPtr newPlainText(const std::optional<std::string>& text, std::function<void()> onClick,
                           ButtonOptions options = {});
    // An image button showing file at fixedWidth x fixedHeight.
    ButtonPtr newGraphical(const std::string& file, std::function<void()> onClick, ButtonOptions options = {});
    // A popup's close button: the skin's closeDialogButton (46 x 46 with the orange cross
    // where the skin leaves it unset), in group; the caller places it.
    ButtonPtr newCloseButton(std::function<void()> onClick, engine::Group* group);

    void disableButtons() { m_disabled = true; }
    void enableButtons() { m_disabled = false; }
    bool buttonsDisabled() const { return m_disabled; }
    void killLongPressCheckTimer();

    // 0.06 inch in content units.
    double dragThreshold() const { return m_dragThreshold; }
    engine::TimerId longPressSlot() const { return m_longPressTimer; }

    engine::Engine& engine() { return m_engine; }
    Sounds& sounds() { return m_sounds; }
    Fonts& fonts() { return m_fonts; }
    const Skin& skin() const { return m_skin; }

private:
    friend class Button;
    engine::Engine& m_engine;
    Sounds& m_sounds;
    Fonts& m_fonts;
    const Skin& m_skin;
    bool m_disabled = false;
    engine::TimerId m_longPressTimer = 0;
    double m_dragThreshold = 0;
    engine::Lifetime m_lifetime;
};

}  // namespace kit
