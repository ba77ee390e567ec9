#pragma once
// The stage: the root of what is drawn, in three layers from bottom to top:
//   scenes  - the scene manager's views (only the current one is visible),
//   overlay - popups, toasts, the on-screen log (kept across scene changes),
//   system  - native alerts and sandbox sheets, drawn by the engine above everything.
// Touch dispatch: an object that has focus for a touch id gets that touch's events alone;
// otherwise the event goes to every hit object with listeners from the top of the stacking
// order down (a group after its children) until one reports it handled. Touches reach
// objects that are visible and not fully transparent, or marked hit-testable; an object that
// takes all touches stops every touch that reaches it, handled or not. A touch's focus ends
// with its "ended" or "cancelled" event, so a focus left behind never captures the next touch.
// Listeners may change the tree while a touch is dispatched. What a clipping group cuts away
// takes no touches and is not found.
#include <map>
#include <memory>

#include "display.h"

namespace engine {

class Stage {
public:
    Stage();
    Group& root() { return *m_root; }
    Group& scenes() { return *m_scenes; }
    Group& overlay() { return *m_overlay; }
    Group& system() { return *m_system; }
    const std::shared_ptr<Group>& rootPtr() const { return m_root; }
    const std::shared_ptr<Group>& scenesPtr() const { return m_scenes; }
    const std::shared_ptr<Group>& overlayPtr() const { return m_overlay; }
    const std::shared_ptr<Group>& systemPtr() const { return m_system; }

    // Gives one touch id to one object (nullptr releases it).
    void setFocus(DisplayObject* obj, int64_t touchId);
    DisplayObject* focusOf(int64_t touchId) const;

    // Returns true when some listener handled the event.
    bool dispatchTouch(TouchEvent ev);
    // The mouse wheel goes to the topmost wheel listener under the pointer; a dimming layer
    // stops it. True when a listener handled it.
    bool dispatchWheel(const WheelEvent& ev);

    // Topmost effectively visible object for which pred holds, in paint order from the top.
    DisplayObject* findTopmost(const std::function<bool(const DisplayObject&)>& pred) const;

    // What the stage looks like, as one number: a hash over every object that can show (its
    // place in the tree, kind, transform, opacity, size, colours and version; the children
    // of a group in stacking order). Objects are plain records that code and transitions
    // write directly, so a change is found by looking rather than by being told: the run loop
    // compares the signature with that of the last drawn frame and draws only when it
    // differs (something moved, came, went, faded or changed its text). A hidden subtree
    // counts as hidden, whatever changes inside it.
    uint64_t drawSignature() const;
    // Whether anything at all would be drawn: some visible object with opacity above 0.
    bool showsAnything() const;

private:
    std::shared_ptr<Group> m_root, m_scenes, m_overlay, m_system;
    std::map<int64_t, std::weak_ptr<DisplayObject>> m_focus;
    std::map<int64_t, Point> m_touchStart;
};

}  // namespace engine
