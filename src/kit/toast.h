#pragma once
// One status message at a time in a rounded box near the top of the screen, on the stage's
// overlay layer so it stays across scene changes. show replaces the toast on screen at
// once; hide fades it out over 200 ms.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "engine/timers.h"
#include "engine/transitions.h"
#include "kit/platform_flags.h"
#include "kit/sounds.h"

namespace engine {
class Engine;
}

namespace kit {

class Fonts;
class Screen;
struct Skin;

// Each option falls back to the skin's toast field, then to the built-in default.
struct ToastOptions {
    std::optional<double> fontSize;            // skin toastFontSize, else 12
    std::optional<engine::Color> textColor;    // skin toastTextColor, else white
    std::optional<engine::Color> bgColor;      // skin toastFillColor, else black
    std::optional<double> strokeWidth;         // skin toastStrokeWidth, else fontSize / 8
    std::optional<engine::Color> strokeColor;  // skin toastStrokeColor, else gray
    SoundPtr sound;                            // played when shown (ordinary path)
    std::optional<int> fontNum;                // skin defaultFont, else 0
    bool grow = false;                         // grows into view in 200 ms
    std::optional<int64_t> time;               // ms until it hides itself
    std::optional<double> offsetY;             // skin toastPosition, else screenHeight / 5
    double scale = 1;
    std::optional<double> width;         // wrap width; none: not wrapped
    std::optional<double> cornerRadius;  // skin toastCornerRadius, else fontSize / 2
};

// The common toasts: one that hides itself after ms, and one also in its own text colour.
ToastOptions timedToast(int64_t ms);
ToastOptions colouredToast(engine::Color textColor, int64_t ms);

class Toast {
public:
    static constexpr int64_t kFadeMs = 200;
    // The least room between the toast's box and the screen's sides.
    static constexpr double kMargin = 6;
    Toast(engine::Engine& engine, Fonts& fonts, const Skin& skin, const Screen& screen, Sounds& sounds,
          const PlatformFlags& platform);
    // Takes its toast off the screen: its timers call back into this object.
    ~Toast();

    void show(const std::string& text, const ToastOptions& options = {});
    void showToast(const std::string& text, const ToastOptions& options = {}) { show(text, options); }
    void hide();

    // The toast on screen (null when none), its text and box.
    const std::shared_ptr<engine::Group>& current() const { return m_group; }
    const std::shared_ptr<engine::Text>& currentText() const { return m_text; }
    const std::shared_ptr<engine::RoundedRect>& currentBox() const { return m_box; }

private:
    void removeNow();
    engine::Engine& m_engine;
    Fonts& m_fonts;
    const Skin& m_skin;
    const Screen& m_screen;
    Sounds& m_sounds;
    bool m_isGear;
    std::shared_ptr<engine::Group> m_group;
    std::shared_ptr<engine::Text> m_text;
    std::shared_ptr<engine::RoundedRect> m_box;
    engine::TimerId m_hideTimer = 0;
    engine::TransitionId m_fade = 0;
    engine::TransitionId m_grow = 0;
};

}  // namespace kit
