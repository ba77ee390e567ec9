#pragma once
// Keyboard play: one mechanism for every screen, popup, alert and sheet.
//
// Whoever builds a control marks it focusable (DisplayObject::keyFocusable, keyRole,
// keyLabel); the keyboard finds the controls itself. The controls in reach are those drawn
// above the topmost layer that takes all touches (a popup's or an alert's dimming), the same
// rule that decides where a touch can go, so the keyboard never reaches beneath a dialog.
// They are taken in reading order (rows from the top, each row from the left). Tab and the
// arrow keys move a visible focus ring over them; Return or Space presses the focused one,
// which taps its centre, so a keyboard press does exactly what a finger would.
//
// Order of a key (Engine::injectKey):
//   1. a focused text field takes Backspace and the printable keys (typed text arrives
//      through handleText);
//   2. while an alert or a sheet (the system layer) is in front it alone gets the keys:
//      Escape and the back key press its cancel button (or do nothing), Return its focused
//      button or its default (a dialog's only button is both), Space the focused one, a letter the one button whose
//      label starts with it;
//   3. otherwise the game's key listeners get the key first, with Escape and Backspace
//      turned into the hardware back key "back";
//   4. keys they leave move the focus and press controls; in a popup, Return presses its
//      default button and a letter the one button whose label starts with it.
// Game thread only.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display.h"
#include "input.h"

namespace engine {

class Stage;
class DisplayFactory;

class Keyboard {
public:
    using Tap = std::function<void(double x, double y)>;
    Keyboard(Stage& stage, DisplayFactory& display, Tap tap);

    // The whole path of a key; game gets the keys of step 3. True when the key was used.
    bool handleKey(const KeyEvent& ev, const std::function<bool(const KeyEvent&)>& game);
    // Typed text (UTF-8) for the focused text field; nothing happens without one.
    void handleText(const std::string& utf8);

    // The focused control when it is still in reach, else nullptr.
    DisplayObject* focused() const;
    // Moves the focus (nullptr: none); a control out of reach is not taken.
    void setFocus(DisplayObject* obj);
    // Presses a control as Return would: a text field takes the focus, anything else is
    // tapped at its centre.
    void press(DisplayObject& obj);
    // The controls in reach, in focus order.
    std::vector<DisplayObject*> controls() const;
    // Whether an alert or a sheet of the system layer is in front.
    bool systemModalShowing() const;

    // Keeps the focus ring on the focused control; the engine calls it before drawing.
    void update();

private:
    struct Scope {
        std::vector<DisplayObject*> controls;  // in paint order
        bool modal = false;                    // above some dimming layer
        bool system = false;                   // that layer belongs to an alert or a sheet
    };
    Scope scope() const;
    std::vector<DisplayObject*> ordered(std::vector<DisplayObject*> controls) const;
    void move(const Scope& sc, int step);
    bool pressRole(const Scope& sc, KeyRole role);
    bool pressByLetter(const Scope& sc, const std::string& key);
    DisplayObject* focusedIn(const Scope& sc) const;

    Stage& m_stage;
    DisplayFactory& m_display;
    Tap m_tap;
    std::weak_ptr<DisplayObject> m_focus;
    std::shared_ptr<RoundedRect> m_ring;
    bool m_systemBackDown = false;           // the back key went down while an alert or sheet was up
    std::set<std::string> m_systemKeysDown;  // other keys pressed while one was up
};

}  // namespace engine
