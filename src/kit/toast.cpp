/*
 * Shows one message at a time on the stage's overlay, with a rounded box behind the text. show
 * clears the previous toast, builds the new one and can start a timer that calls hide; hide fades
 * the group, and the end of the fade calls removeNow, which cancels what is pending and drops the
 * objects. A zero handle means nothing is pending, which is how hide knows whether a fade is
 * running.
 */
#include "kit/toast.h"

#include <algorithm>

#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/widget_skin.h"

namespace kit {

ToastOptions timedToast(int64_t ms) {
    ToastOptions o;
    o.time = ms;
    return o;
}

ToastOptions colouredToast(engine::Color textColor, int64_t ms) {
    ToastOptions o = timedToast(ms);
    o.textColor = textColor;
    return o;
}

Toast::Toast(engine::Engine& engine, Fonts& fonts, const Skin& skin, const Screen& screen, Sounds& sounds,
             const PlatformFlags& platform)
    : m_engine(engine), m_fonts(fonts), m_skin(skin), m_screen(screen), m_sounds(sounds), m_isGear(platform.isGear) {}

// The timer and fade callbacks hold a bare this, so they must be cancelled before the object goes.
Toast::~Toast() { removeNow(); }

void Toast::removeNow() {
    m_engine.timers().cancel(m_hideTimer);
    m_engine.transitions().cancel(m_fade);
    m_engine.transitions().cancel(m_grow);
    m_hideTimer = 0;
    m_fade = 0;
    m_grow = 0;
    if (m_group) m_group->removeSelf();
    m_group.reset();
    m_text.reset();
    m_box.reset();
}

void Toast::show(const std::string& text, const ToastOptions& options) {
    // Options: the caller's, else the skin's, else the built-in defaults.
    double fontSize = options.fontSize.value_or(m_skin.toastFontSize.value_or(12));
    const engine::Color textColor = options.textColor.value_or(m_skin.toastTextColor.value_or(Colors::white).value);
    const engine::Color bgColor = options.bgColor.value_or(m_skin.toastFillColor.value_or(Colors::black).value);
    // Built-in defaults follow the undoubled font size: at 12 the stroke is 1.5 and the corner
    // radius 6, on the wrist device too.
    const double strokeWidth = options.strokeWidth.value_or(m_skin.toastStrokeWidth.value_or(fontSize / 8));
    const engine::Color strokeColor =
        options.strokeColor.value_or(m_skin.toastStrokeColor.value_or(Colors::gray).value);
    const int fontNum = options.fontNum.value_or(m_skin.defaultFont);
    const double offsetY = options.offsetY.value_or(m_skin.toastPosition.value_or(m_screen.screenHeight / 5));
    const double cornerRadius = options.cornerRadius.value_or(m_skin.toastCornerRadius.value_or(fontSize / 2));
    // The wrist device doubles the size after the defaults that derive from it.
    if (m_isGear) fontSize *= 2;

    // Cancels the old timer as well; left running, it would hide the new toast early.
    removeNow();

    engine::DisplayFactory& display = m_engine.display();
    m_group = display.newGroup(&m_engine.stage().overlay());
    m_group->name = "toast";
    // The box (text + one font size on each side) stays kMargin inside the screen: a text
    // that would be wider wraps, and so does a caller's wrap width that is too wide.
    const double scale = options.scale > 0 ? options.scale : 1;
    // Divided by scale because the whole group is scaled later. With 300 usable units and font
    // size 12 the limit is 276 at scale 1 and 126 at scale 2.
    const double widest = std::max(fontSize, (m_screen.screenWidth - 2 * kMargin) / scale - 2 * fontSize);
    double wrap = std::min(options.width.value_or(widest), widest);
    // Without a caller's width the text is first made with 0 to learn its natural width, and made
    // again with wrap only if that exceeds widest.
    m_text = display.newText(m_group.get(), text, 0, 0, m_fonts.font(fontNum), fontSize, options.width ? wrap : 0,
                             engine::TextAlign::center);
    if (!options.width && m_text->width() > widest) {
        m_text->removeSelf();
        m_text = display.newText(m_group.get(), text, 0, 0, m_fonts.font(fontNum), fontSize, wrap,
                                 engine::TextAlign::center);
    }
    m_text->y = m_fonts.offset(fontNum) * fontSize;
    m_text->setFillColor(textColor);
    m_box = display.newRoundedRect(nullptr, 0, 0, m_text->width() + 2 * fontSize, m_text->height() + 0.5 * fontSize,
                                   cornerRadius);
    m_box->setFillColor(bgColor);
    m_box->strokeWidth = strokeWidth;
    m_box->setStrokeColor(strokeColor);
    // The box needs the finished text's size, so it is made second and put at index 0 to lie
    // behind it.
    m_group->insert(0, m_box);

    m_group->x = m_screen.centerX;
    m_group->y = m_screen.screenTop + offsetY;

    if (options.sound) m_sounds.play(options.sound);

    if (options.grow) {
        m_group->xScale = m_group->yScale = 0.1;
        engine::TweenParams p;
        p.xScale = options.scale;
        p.yScale = options.scale;
        p.time = 200;
        m_grow = m_engine.transitions().to(m_group, p);
    } else {
        m_group->xScale = m_group->yScale = options.scale;
    }

    if (options.time)
        m_hideTimer = m_engine.timers().after(*options.time, [this]() {
            // This timer has fired, so its handle is cleared before anything else can try to
            // cancel it.
            m_hideTimer = 0;
            hide();
        });
}

void Toast::hide() {
    // If the timer fires during a fade begun by an earlier hide, it stops here and the fade runs
    // on.
    if (!m_group || m_fade) return;
    engine::TweenParams p;
    p.alpha = 0;
    p.time = kFadeMs;
    std::weak_ptr<engine::Group> faded = m_group;
    p.onComplete = [this, faded]() {
        // Only the toast that was fading; a newer one removed it already.
        if (faded.lock() == m_group) removeNow();
    };
    m_fade = m_engine.transitions().to(m_group, p);
}

}  // namespace kit
