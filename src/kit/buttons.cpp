/*
 * Builds buttons and turns touches on them into actions. Buttons creates a Button, puts it into
 * its group, has it draw itself from its option fields and connects touches to onTouch(). There
 * whenBegan marks a live press: touch-down sets it, and a release, a drag or a long press clears
 * it, so that one press leads to one action at most. Clicks run from a timer after the release,
 * long presses from a timer whose id sits in the slot all buttons share in Buttons. Callbacks hold
 * the button weakly, and m_moduleAlive guards the reference to the module.
 */
#include "kit/buttons.h"

#include <cmath>

#include "engine/engine.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/utils.h"
#include "kit/widget_skin.h"

namespace kit {

namespace {

// Used by both render() and backToNormal(), which have to agree or a press would leave the label
// looking different.
const engine::Color kEmbossHighlight{0, 0, 0, 128.0 / 255.0};
const engine::Color kTransparent{0, 0, 0, 0};

}  // namespace

// ---- Button ---------------------------------------------------------------------------------

Button::Button(Buttons& module, Kind kind, ButtonOptions options)
    : ButtonOptions(std::move(options)), m_module(module), m_moduleAlive(module.m_lifetime.owner()), m_kind(kind) {
    name = kind == Kind::plainText ? "button" : "image button";
}

// Works only for a button owned by a shared_ptr, as the factories below make it;
// shared_from_this() throws otherwise.
std::weak_ptr<Button> Button::self() { return std::static_pointer_cast<Button>(shared_from_this()); }

void Button::applyAlpha() {
    alpha = disabled ? alphaWhenDisabled : alphaWhenEnabled;
    // A button with an action is a keyboard control while it is enabled.
    keyFocusable = onClick && !disabled;
    // An image button's label is its picture's; the screen that made it may name it.
    if (!text.empty()) keyLabel = text;
}

// Throws the parts away and builds them anew from the fields, so a changed option needs no update
// code of its own. Once the module has gone this does nothing, as the fonts, skin and display are
// reached through it.
void Button::render() {
    if (!m_moduleAlive.alive()) return;
    const double keepX = x, keepY = y;
    // The old parts have to leave the group before the pointers are dropped, or they would stay in
    // it beside the new ones.
    if (m_label) m_label->removeSelf();
    if (m_frame) m_frame->removeSelf();
    if (m_image) m_image->removeSelf();
    m_label.reset();
    m_frame.reset();
    m_image.reset();

    engine::DisplayFactory& display = m_module.engine().display();
    Fonts& fonts = m_module.fonts();
    const int fn = fontNum.value_or(m_module.skin().defaultFont);
    const std::string font = fonts.font(fn);
    // The font's offset is a fraction of the size: 0.05 at size 24 moves the label by 1.2 units.
    const double labelY = fonts.offset(fn) * fontSize;

    // A text button gets a label even for an empty text, because its frame is measured from it.
    if (m_kind == Kind::plainText || !text.empty()) {
        const std::string& t = text;
        if (emboss) {
            auto e = display.newEmbossedText(this, t, 0, labelY, font, fontSize);
            e->setEmbossColor(kEmbossHighlight, kTransparent);
            m_label = e;
        } else {
            m_label = display.newText(this, t, 0, labelY, font, fontSize);
        }
        m_label->anchorX = textAnchorX;
        m_label->anchorY = textAnchorY;
        m_label->setFillColor(textColor);
    }

    if (m_kind == Kind::plainText) {
        // At font size 24 the default margins are 24 and 8, so the frame is 48 wider and 16 higher
        // than the label, with corners of 12 and an outline of 2. At size 30 the outline is 2.5
        // rounded up to 3.
        const double mx = marginX.value_or(fontSize);
        const double my = marginY.value_or(fontSize / 3);
        const double w = fixedWidth.value_or(m_label->width() + 2 * mx);
        const double h = fixedHeight.value_or(m_label->height() + 2 * my);
        m_frame = display.newRoundedRect(nullptr, 0, 0, w, h, fontSize / 2);
        m_frame->setFillColor(bgColor);
        m_frame->strokeWidth = strokeWidth.value_or(std::ceil(fontSize / 12));
        m_frame->setStrokeColor(strokeColor);
        // The label is made first because it gives the size; index 0 then puts the frame beneath
        // it.
        insert(0, m_frame);
        // The frame is kept, almost invisible, instead of left out, so frameObject() and the
        // recolouring code still have an object to work with.
        if (frameless) m_frame->alpha = 0.005;
    } else {
        // The picture goes below the label: a label under an opaque picture would never be seen.
        m_image = display.newImage(nullptr, file, fixedWidth.value_or(0), fixedHeight.value_or(0));
        insert(0, m_image);
        m_image->x = 0;
        m_image->y = 0;
        m_image->setFillColor(fillColor);
    }
    // The new parts carry the normal colours. Only the look is reset: whenBegan stays, so a redraw
    // in the middle of a press does not lose the click.
    m_pressedLook = false;
    applyAlpha();
    x = keepX;
    y = keepY;
    touchVersion();
}

// A value of the wrong type leaves most fields as they are: "big" for fontSize changes nothing.
// The optional fields and text are cleared instead, so null for marginX brings back the default of
// fontSize. An unknown key is reported, and the button is still redrawn.
void Button::setParam(const std::string& key, const nlohmann::json& value) {
    auto num = [&](double fallback) { return value.is_number() ? value.get<double>() : fallback; };
    auto optNum = [&]() -> std::optional<double> {
        if (value.is_number()) return value.get<double>();
        return std::nullopt;
    };
    auto flag = [&](bool fallback) { return value.is_boolean() ? value.get<bool>() : fallback; };
    if (key == "disabled")
        disabled = flag(disabled);
    else if (key == "file")
        file = value.is_string() ? value.get<std::string>() : file;
    else if (key == "text")
        text = value.is_string() ? value.get<std::string>() : std::string();
    else if (key == "alphaWhenEnabled")
        alphaWhenEnabled = num(alphaWhenEnabled);
    else if (key == "alphaWhenDisabled")
        alphaWhenDisabled = num(alphaWhenDisabled);
    else if (key == "fontSize")
        fontSize = num(fontSize);
    else if (key == "strokeWidth")
        strokeWidth = optNum();
    else if (key == "fontNum")
        fontNum = value.is_number() ? std::optional<int>(value.get<int>()) : std::nullopt;
    else if (key == "frameless")
        frameless = flag(frameless);
    else if (key == "marginX")
        marginX = optNum();
    else if (key == "marginY")
        marginY = optNum();
    else if (key == "fixedWidth")
        fixedWidth = optNum();
    else if (key == "fixedHeight")
        fixedHeight = optNum();
    else if (key == "textAnchorX")
        textAnchorX = num(textAnchorX);
    else if (key == "textAnchorY")
        textAnchorY = num(textAnchorY);
    else if (key == "emboss")
        emboss = flag(emboss);
    else if (key == "doubleClickThreshold")
        doubleClickThreshold = static_cast<int64_t>(num(static_cast<double>(doubleClickThreshold)));
    else if (key == "quiet")
        quiet = flag(quiet);
    else if (key == "abortIfDragged")
        abortIfDragged = flag(abortIfDragged);
    else if (m_moduleAlive.alive())
        m_module.engine().print("buttons: setParam of unknown key " + key);
    render();
}

void Button::setParam(const std::string& key, const engine::Color& value) {
    if (key == "textColor")
        textColor = value;
    else if (key == "bgColor")
        bgColor = value;
    else if (key == "strokeColor")
        strokeColor = value;
    else if (key == "fillColor")
        fillColor = value;
    else if (m_moduleAlive.alive())
        m_module.engine().print("buttons: setParam of unknown colour key " + key);
    render();
}

// A null sound brings back the default click in onTouch(). Other keys are ignored without a
// message.
void Button::setParam(const std::string& key, const SoundPtr& value) {
    if (key == "sound") sound = value;
    render();
}

void Button::setParam(const std::string& key, std::function<void()> value) {
    if (key == "fnLongPress")
        fnLongPress = std::move(value);
    else if (key == "onClick")
        onClick = std::move(value);
    // Redrawing also runs applyAlpha(), which works out keyFocusable again from the new onClick.
    render();
}

// Recolours the drawn parts and leaves the option fields alone, since backToNormal() restores the
// colours from those. On an image button only the picture darkens, not its label.
void Button::highlight() {
    m_pressedLook = true;
    if (m_kind == Kind::plainText) {
        if (m_label) m_label->setFillColor(Colors::darkgray);
        if (m_frame) {
            m_frame->setFillColor(Colors::gray);
            m_frame->setStrokeColor(Colors::darkgray);
        }
    } else if (m_image) {
        m_image->setFillColor(Colors::gray);
    }
}

void Button::backToNormal() {
    m_pressedLook = false;
    if (m_label) {
        m_label->setFillColor(textColor);
        // The kind is checked as well as the flag: emboss is a public field and may have changed
        // since the label was drawn, and the cast is valid only for an embossed label.
        if (emboss && m_label->kind() == engine::ObjectKind::embossedText)
            static_cast<engine::EmbossedText&>(*m_label).setEmbossColor(kEmbossHighlight, kTransparent);
    }
    if (m_frame) {
        m_frame->setFillColor(bgColor);
        m_frame->setStrokeColor(strokeColor);
    }
    if (m_image) m_image->setFillColor(fillColor);
    if (m_moduleAlive.alive()) m_module.killLongPressCheckTimer();
}

void Button::checkForLongPress() {
    if (!m_moduleAlive.alive()) return;
    // The timer has just fired, so the slot is emptied first; backToNormal() would otherwise
    // cancel an id that is already spent.
    m_module.m_longPressTimer = 0;
    backToNormal();
    // Without a long-press action whenBegan is kept, so the release still counts as a click,
    // however long the press. With one it is cleared below, and the release that follows finds no
    // press to act on.
    if (!fnLongPress) return;
    if (!whenBegan) return;
    whenBegan.reset();
    int64_t now = m_module.engine().nowMs();
    if (now - lastTimeTookAction > doubleClickThreshold) {
        // Copy first: the action may remove this button or change its options.
        auto fn = fnLongPress;
        lastTimeTookAction = now;
        fn();
    }
}

// With whenBegan cleared, the later release of the same touch does nothing; backToNormal() also
// stops the long-press timer.
void Button::abortPress() {
    backToNormal();
    whenBegan.reset();
}

// Returning false leaves the touch to others; true claims it.
bool Button::onTouch(engine::TouchEvent& ev) {
    if (!m_moduleAlive.alive()) return false;
    if (disabled || m_module.m_disabled) return false;
    engine::Engine& eng = m_module.engine();
    // Gives dragged() a starting point even if the first event seen is not a touch-down. A
    // touch-down sets the point afresh.
    if (!hasBeganPoint) {
        beganX = ev.x;
        beganY = ev.y;
        hasBeganPoint = true;
    }
    auto dragged = [&]() { return Utils::distance(beganX, beganY, ev.x, ev.y) >= m_module.m_dragThreshold; };

    switch (ev.phase) {
        case engine::TouchEvent::Phase::began: {
            if (!quiet) m_module.sounds().playFast(sound ? sound : m_module.sounds()._button_click_fast);
            // Focus keeps the touch with this button even when the finger slides off it. A button
            // in a scrolling list does without, so that the list can take the touch over.
            if (!abortIfDragged) eng.stage().setFocus(this, ev.id);
            highlight();
            whenBegan = eng.nowMs();
            beganX = ev.x;
            beganY = ev.y;
            std::weak_ptr<Button> weak = self();
            m_module.m_longPressTimer = eng.timers().after(Buttons::kLongPressMs, [weak]() {
                // The locked pointer keeps the button alive until checkForLongPress() returns,
                // even if the action removes it.
                if (auto b = weak.lock()) b->checkForLongPress();
            });
            break;
        }
        case engine::TouchEvent::Phase::moved:
            if (abortIfDragged && dragged()) {
                abortPress();
                return false;
            }
            break;
        case engine::TouchEvent::Phase::ended:
        case engine::TouchEvent::Phase::cancelled: {
            if (abortIfDragged) {
                if (dragged()) {
                    abortPress();
                    return false;
                }
            } else {
                // Released before whenBegan is checked, so that the focus is also given up when a
                // long press has already used the press.
                eng.stage().setFocus(nullptr, ev.id);
            }
            if (!whenBegan) return false;
            const int64_t now = eng.nowMs();
            const int64_t duration = now - *whenBegan;
            // A press of 49 ms waits 30 ms, one of 50 ms waits 0. Even then the action goes
            // through the timer and not through this touch handler.
            const int64_t wait = duration < Buttons::kShortPressMs ? Buttons::kShortPressWaitMs : 0;
            // A button that never acted has no earlier click to be too close to: counting
            // from time 0 instead would swallow any first press in the app's first 200 ms.
            const bool tooSoon = lastActivated && now - *lastActivated < doubleClickThreshold;
            if (tooSoon) eng.print("Warning: tooSoon for button " + label());
            whenBegan.reset();
            std::weak_ptr<Button> weak = self();
            // A release that comes too soon still gets its timer, since the pressed look has to
            // end either way. The timer is tied to the module's owner because the callback uses
            // m_module.
            eng.timers().after(
                wait,
                [weak, tooSoon]() {
                    auto b = weak.lock();
                    if (!b) return;
                    b->backToNormal();
                    // onClick is read when the timer fires, so an action replaced or cleared after
                    // the release takes effect here.
                    if (tooSoon || !b->onClick) return;
                    auto fn = b->onClick;  // the action may remove the button or replace its action
                    fn();
                    // Stamped when the action has returned, so the double-tap guard counts from
                    // its end: with the default 200 and a stamp of 1000, a release at 1150 is
                    // refused and one at 1200 accepted.
                    b->lastActivated = b->m_module.engine().nowMs();
                },
                m_moduleAlive);
            break;
        }
    }
    return true;
}

// ---- Buttons --------------------------------------------------------------------------------

Buttons::Buttons(engine::Engine& engine, Sounds& sounds, Fonts& fonts, const Skin& skin, const Screen& screen)
    : m_engine(engine), m_sounds(sounds), m_fonts(fonts), m_skin(skin) {
    // Worked out once, so a later change of the screen's value does not reach it. At 160 pixels
    // per inch a drag begins at 9.6 units.
    m_dragThreshold = 0.06 * screen._pixelsPerInch;
}

// A pending long-press timer belongs to the engine and could otherwise outlast this object.
Buttons::~Buttons() { killLongPressCheckTimer(); }

// 0 stands for an empty slot, so calling this again is harmless.
void Buttons::killLongPressCheckTimer() {
    if (m_longPressTimer) m_engine.timers().cancel(m_longPressTimer);
    m_longPressTimer = 0;
}

ButtonPtr Buttons::newPlainText(const std::optional<std::string>& text, std::function<void()> onClick,
                                ButtonOptions options) {
    if (text) options.text = *text;
    // Read before options is moved into the button on the next line.
    engine::Group* parent = options.group;
    auto b = std::make_shared<Button>(*this, Button::Kind::plainText, std::move(options));
    // Has to be set before render(), which derives the keyboard focus from it.
    b->onClick = std::move(onClick);
    if (parent) parent->insert(b);
    b->render();
    // The listener holds a raw pointer: a shared_ptr kept inside the button's own listener would
    // stop the button from ever being freed.
    if (b->onClick) b->addTouchListener([raw = b.get()](engine::TouchEvent& ev) { return raw->onTouch(ev); });
    return b;
}

ButtonPtr Buttons::newCloseButton(std::function<void()> onClick, engine::Group* group) {
    const Skin::ImageButton& look = m_skin.closeDialogButton;
    ButtonOptions c;
    // Each side falls back separately: a skin with width 60 and height 0 gives 60 by 46.
    c.fixedWidth = look.width > 0 ? look.width : 46;
    c.fixedHeight = look.height > 0 ? look.height : 46;
    c.group = group;
    return newGraphical(look.file.empty() ? "images/x_selected_orange_110.png" : look.file, std::move(onClick), c);
}

ButtonPtr Buttons::newGraphical(const std::string& file, std::function<void()> onClick, ButtonOptions options) {
    engine::Group* parent = options.group;
    auto b = std::make_shared<Button>(*this, Button::Kind::graphical, std::move(options));
    // render() loads the picture from this field, so it has to be filled in first.
    b->file = file;
    b->onClick = std::move(onClick);
    if (parent) parent->insert(b);
    b->render();
    if (b->onClick) b->addTouchListener([raw = b.get()](engine::TouchEvent& ev) { return raw->onTouch(ev); });
    return b;
}

}  // namespace kit
