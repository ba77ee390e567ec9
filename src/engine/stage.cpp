#include "stage.h"

#include <optional>
#include <vector>

namespace engine {

Stage::Stage()
    : m_root(std::make_shared<Group>()),
      m_scenes(std::make_shared<Group>()),
      m_overlay(std::make_shared<Group>()),
      m_system(std::make_shared<Group>()) {
    m_root->name = "stage";
    m_scenes->name = "scenes";
    m_overlay->name = "overlay";
    m_system->name = "system";
    m_root->insert(m_scenes);
    m_root->insert(m_overlay);
    m_root->insert(m_system);
}

void Stage::setFocus(DisplayObject* obj, int64_t touchId) {
    if (!obj) {
        m_focus.erase(touchId);
        return;
    }
    m_focus[touchId] = obj->weak_from_this();
}

DisplayObject* Stage::focusOf(int64_t touchId) const {
    auto it = m_focus.find(touchId);
    if (it == m_focus.end()) return nullptr;
    auto p = it->second.lock();
    if (!p || p->isRemoved()) return nullptr;
    return p.get();
}

namespace {

// Whether touches can reach an object (and, for a group, its children).
bool reachable(const DisplayObject& o) {
    if (o.isRemoved()) return false;
    if (o.isHitTestable) return true;
    return o.isVisible && o.alpha > 0;
}

// Candidates for a touch at (x, y), in dispatch order: children from the top of the stacking
// order down, each group after its children.
void collect(const ObjectPtr& obj, double x, double y, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (!reachable(*obj)) return;
    if (obj->kind() == ObjectKind::group) {
        const auto& g = static_cast<const Group&>(*obj);
        // What a clipping group cuts away takes no touches.
        if (!g.clips() || g.clipBounds().contains(x, y)) {
            const auto& kids = g.children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect(*it, x, y, out);
        }
    }
    if (!obj->hasTouchListeners() && !obj->takesAllTouches) return;
    if (obj->takesAllTouches || obj->hitTest(x, y)) out.push_back(obj);
}

// clip: the box of the innermost clipping group above, if any; what lies wholly outside it
// is not found.
const DisplayObject* findIn(const ObjectPtr& obj, const std::function<bool(const DisplayObject&)>& pred,
                            std::optional<Bounds> clip) {
    if (obj->isRemoved() || !obj->isVisible || obj->alpha <= 0) return nullptr;
    if (obj->kind() == ObjectKind::group) {
        const auto& g = static_cast<const Group&>(*obj);
        if (g.clips()) clip = clip ? clip->intersection(g.clipBounds()) : g.clipBounds();
        const auto& kids = g.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (const DisplayObject* found = findIn(*it, pred, clip)) return found;
    }
    if (!pred(*obj)) return nullptr;
    if (clip && !obj->contentBounds().overlaps(*clip)) return nullptr;
    return obj.get();
}

// Wheel listeners under (x, y), in the order touches would reach them.
void collectWheel(const ObjectPtr& obj, double x, double y, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (!reachable(*obj)) return;
    if (obj->kind() == ObjectKind::group) {
        const auto& g = static_cast<const Group&>(*obj);
        if (!g.clips() || g.clipBounds().contains(x, y)) {
            const auto& kids = g.children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectWheel(*it, x, y, out);
        }
    }
    if (!obj->wheelListener && !obj->takesAllTouches) return;
    if (obj->takesAllTouches || obj->hitTest(x, y)) out.push_back(obj);
}

}  // namespace

bool Stage::dispatchTouch(TouchEvent ev) {
    if (ev.phase == TouchEvent::Phase::began) m_touchStart[ev.id] = {ev.x, ev.y};
    auto start = m_touchStart.find(ev.id);
    if (start != m_touchStart.end()) {
        ev.xStart = start->second.x;
        ev.yStart = start->second.y;
    } else {
        ev.xStart = ev.x;
        ev.yStart = ev.y;
    }
    bool finished = ev.phase == TouchEvent::Phase::ended || ev.phase == TouchEvent::Phase::cancelled;
    if (finished) m_touchStart.erase(ev.id);

    // A focused object gets its touch alone, wherever the finger is.
    auto f = m_focus.find(ev.id);
    if (f != m_focus.end()) {
        auto obj = f->second.lock();
        if (obj && !obj->isRemoved()) {
            bool handled = obj->dispatchTouch(ev);
            // The touch is over: a focus left behind would capture the next touch of this id.
            if (finished) m_focus.erase(ev.id);
            return handled;
        }
        m_focus.erase(f);
    }

    std::vector<std::weak_ptr<DisplayObject>> candidates;
    collect(m_root, ev.x, ev.y, candidates);
    for (auto& w : candidates) {
        auto obj = w.lock();
        if (!obj || obj->isRemoved()) continue;
        if (obj->dispatchTouch(ev)) return true;
        // A dimming layer stops the touch even when no listener of its own took it.
        if (obj->takesAllTouches) return true;
    }
    return false;
}

bool Stage::dispatchWheel(const WheelEvent& ev) {
    std::vector<std::weak_ptr<DisplayObject>> candidates;
    collectWheel(m_root, ev.x, ev.y, candidates);
    for (auto& w : candidates) {
        auto obj = w.lock();
        if (!obj || obj->isRemoved()) continue;
        if (obj->wheelListener) {
            auto fn = obj->wheelListener;  // the listener may replace itself
            if (fn(ev)) return true;
        }
        // A dimming layer keeps the wheel from what lies beneath it, as it does touches.
        if (obj->takesAllTouches) return true;
    }
    return false;
}

DisplayObject* Stage::findTopmost(const std::function<bool(const DisplayObject&)>& pred) const {
    return const_cast<DisplayObject*>(findIn(m_root, pred, std::nullopt));
}

}  // namespace engine
