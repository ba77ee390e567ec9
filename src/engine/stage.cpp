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

namespace {

// FNV-1a over the bytes of each value, folded in one value at a time.
struct SignatureHash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const Color& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
};

void signatureOf(const DisplayObject& obj, SignatureHash& h) {
    const DisplayObject* self = &obj;
    h.add(self);
    h.add(obj.isVisible);
    if (!obj.isVisible) return;
    h.add(obj.alpha);
    if (obj.alpha <= 0) return;
    h.add(obj.kind());
    h.add(obj.x);
    h.add(obj.y);
    h.add(obj.xScale);
    h.add(obj.yScale);
    h.add(obj.rotation);
    h.add(obj.anchorX);
    h.add(obj.anchorY);
    h.add(obj.version());
    switch (obj.kind()) {
        case ObjectKind::group: {
            const auto& g = static_cast<const Group&>(obj);
            h.add(g.clips());
            if (g.clips()) {
                const Bounds clip = g.clipBounds();
                h.add(clip);
            }
            h.add(g.numChildren());
            for (const auto& child : g.children()) signatureOf(*child, h);
            return;
        }
        case ObjectKind::image:
            h.add(obj.width());
            h.add(obj.height());
            h.add(static_cast<const Image&>(obj).tint);
            return;
        case ObjectKind::text:
        case ObjectKind::embossedText: {
            const auto& t = static_cast<const Text&>(obj);
            h.add(t.color);
            if (obj.kind() == ObjectKind::embossedText) {
                const auto& e = static_cast<const EmbossedText&>(obj);
                h.add(e.highlight);
                h.add(e.shadow);
            }
            return;
        }
        case ObjectKind::rect:
        case ObjectKind::roundedRect: {
            const auto& r = static_cast<const Rect&>(obj);
            h.add(obj.width());
            h.add(obj.height());
            h.add(r.fill);
            h.add(r.stroke);
            h.add(r.strokeWidth);
            if (obj.kind() == ObjectKind::roundedRect) h.add(static_cast<const RoundedRect&>(obj).cornerRadius);
            return;
        }
    }
}

bool showsSomething(const DisplayObject& obj) {
    if (!obj.isVisible || obj.alpha <= 0) return false;
    if (obj.kind() != ObjectKind::group) return true;
    for (const auto& child : static_cast<const Group&>(obj).children())
        if (showsSomething(*child)) return true;
    return false;
}

}  // namespace

uint64_t Stage::drawSignature() const {
    SignatureHash h;
    signatureOf(*m_root, h);
    return h.h;
}

bool Stage::showsAnything() const { return showsSomething(*m_root); }

}  // namespace engine
