/*
 * Computes placement, bounds, hit tests and stacking for a tree of shared display objects, and
 * breaks text into lines. An object's transform is built by walking up its parent pointers; bounds
 * and hit tests go through that transform or its inverse, while groups combine the answers of
 * their children. Structural edits keep the child vector and the child's parent pointer in step.
 * Edits to structure, size or text made through methods bump a version counter, while plain fields
 * such as x and alpha are read afresh on each query. Text re-measures its own box whenever its
 * string or font changes.
 */
#include "display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "guard.h"

namespace engine {

const char* phaseName(TouchEvent::Phase p) {
    switch (p) {
        case TouchEvent::Phase::began:
            return "began";
        case TouchEvent::Phase::moved:
            return "moved";
        case TouchEvent::Phase::ended:
            return "ended";
        case TouchEvent::Phase::cancelled:
            return "cancelled";
    }
    // Reached only when p holds a value outside the enumerators, which a cast can produce.
    return "unknown";
}

// ---- Affine ---------------------------------------------------------------------------------

Affine Affine::operator*(const Affine& o) const {
    // The product applies o first and this second. Translate by 10 times scale by 2 takes x = 1 to
    // 12, whereas the reverse order would give 22.
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Point Affine::apply(double px, double py) const { return {a * px + c * py + tx, b * px + d * py + ty}; }

Affine Affine::inverse() const {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        // A zero scale collapses the object: nothing maps back onto it. Send every point far
        // away so hit tests fail instead of dividing by zero.
        Affine r;
        r.a = r.b = r.c = r.d = 0;
        r.tx = r.ty = -1e300;
        return r;
    }
    // Inverts the 2x2 part, then picks the translation that sends (tx, ty) back to the origin. For
    // scale 2 and tx 10 this gives a = 0.5 and tx = -5, so 12 maps back to 1.
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace {

// translate(x, y) * rotate(degrees, clockwise on a y-down screen) * scale.
Affine placement(const DisplayObject& o) {
    // With y pointing down, a positive angle turns clockwise. At 90 degrees and xScale 2, a is 0
    // and b is 2, so local (1, 0) lands two units below (x, y).
    double rad = o.rotation * std::numbers::pi / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    Affine m;
    m.a = cs * o.xScale;
    m.b = sn * o.xScale;
    m.c = -sn * o.yScale;
    m.d = cs * o.yScale;
    m.tx = o.x;
    m.ty = o.y;
    return m;
}

// All four corners are needed because rotation or a negative scale can make any of them the
// extreme one. A 10 by 4 box turned 90 degrees about its origin spans x from -4 to 0 and y from 0
// to 10.
Bounds boundsOfBox(const Affine& m, double w, double h) {
    Point p[4] = {m.apply(0, 0), m.apply(w, 0), m.apply(0, h), m.apply(w, h)};
    Bounds b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const auto& q : p) {
        b.xMin = std::min(b.xMin, q.x);
        b.yMin = std::min(b.yMin, q.y);
        b.xMax = std::max(b.xMax, q.x);
        b.yMax = std::max(b.yMax, q.y);
    }
    return b;
}

}  // namespace

// ---- DisplayObject --------------------------------------------------------------------------

void DisplayObject::setSize(double w, double h) {
    m_width = w;
    m_height = h;
    touchVersion();
}

void DisplayObject::removeSelf() {
    // The parent may hold the last reference; keep the object alive until this returns.
    auto keep = weak_from_this().lock();
    if (m_parent) m_parent->remove(this);
    // Virtual, so removing a group also marks its descendants. On a second call the parent is
    // already null and this only repeats the marking.
    markRemoved();
}

void DisplayObject::markRemoved() {
    m_removed = true;
    // Clearing the list in the middle of a dispatch does not destroy the running listener, because
    // dispatchTouch calls from its own copy.
    m_listeners.clear();
    touchVersion();
}

void DisplayObject::toFront() {
    if (m_parent) m_parent->moveToFront(this);
}

void DisplayObject::toBack() {
    if (m_parent) m_parent->moveToBack(this);
}

int DisplayObject::addTouchListener(TouchListener fn) {
    // Tokens count up from 1 and are not reused within an object, so an old token cannot match a
    // listener added later.
    int token = m_nextToken++;
    m_listeners.emplace_back(token, std::move(fn));
    return token;
}

// An unknown or already removed token does nothing. The loop must stop after the erase, which
// invalidates its iterator.
void DisplayObject::removeTouchListener(int token) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->first == token) {
            m_listeners.erase(it);
            return;
        }
}

void DisplayObject::removeAllTouchListeners() { m_listeners.clear(); }

bool DisplayObject::dispatchTouch(TouchEvent& ev) {
    if (m_removed) return false;
    // A listener may remove itself, others, or the whole object: call from a copy, skipping
    // listeners removed meanwhile, and keep the object alive throughout.
    auto keep = weak_from_this().lock();
    // Listeners added during the dispatch are not in the copy, so they first hear the next event.
    auto snapshot = m_listeners;
    ev.target = this;
    for (auto& [token, fn] : snapshot) {
        // Checked before each listener, since the previous one may have removed the object. The
        // touch then counts as unhandled here.
        if (m_removed) return false;
        bool present =
            std::any_of(m_listeners.begin(), m_listeners.end(), [t = token](const auto& l) { return l.first == t; });
        if (!present || !fn) continue;
        bool handled = false;
        // A listener that threw has taken the touch. (The listener is named again for the
        // lambda: clang 14 cannot capture a structured binding.)
        auto& listener = fn;
        if (!runGuarded("a touch listener", [&] { handled = listener(ev); })) return true;
        if (handled) return true;
    }
    return false;
}

// Builds the matrix from the inside out: anchor shift, own placement, then each ancestor
// multiplied on the left. Groups skip the shift, which also avoids endless recursion: a group's
// width() comes from contentBounds(), which for an empty group calls back into this function.
Affine DisplayObject::localToContentTransform() const {
    Affine m = placement(*this);
    if (m_kind != ObjectKind::group) {
        // The anchor point sits at (x, y): shift the box so that it does.
        Affine shift;
        // For a 100 by 40 box with both anchors at 0.5 the shift is (-50, -20), so the local
        // centre (50, 20) lands exactly on (x, y).
        shift.tx = -anchorX * width();
        shift.ty = -anchorY * height();
        m = m * shift;
    }
    // Groups place their children relative to their own origin; a group's anchor does not
    // move its children.
    for (const Group* p = m_parent; p; p = p->parent()) m = placement(*p) * m;
    return m;
}

Point DisplayObject::localToContent(double lx, double ly) const { return localToContentTransform().apply(lx, ly); }

Point DisplayObject::contentToLocal(double cx, double cy) const {
    return localToContentTransform().inverse().apply(cx, cy);
}

Bounds DisplayObject::contentBounds() const { return boundsOfBox(localToContentTransform(), width(), height()); }

// Tests in local space, so a rotated box is hit by its true shape and not by its upright bounds.
// The edges count as inside. Visibility is not considered here; Group::hitTest filters its
// children for that.
bool DisplayObject::hitTest(double cx, double cy) const {
    Point p = contentToLocal(cx, cy);
    return p.x >= 0 && p.y >= 0 && p.x <= width() && p.y <= height();
}

double DisplayObject::effectiveAlpha() const {
    double a = alpha;
    for (const Group* p = m_parent; p; p = p->parent()) a *= p->alpha;
    return a;
}

// Alpha plays no part: a fully transparent object still counts as visible.
bool DisplayObject::effectivelyVisible() const {
    if (m_removed || !isVisible) return false;
    for (const Group* p = m_parent; p; p = p->parent())
        if (!p->isVisible || p->isRemoved()) return false;
    return true;
}

// ---- Group ----------------------------------------------------------------------------------

void Group::insert(const ObjectPtr& child) { insert(m_children.size(), child); }

// Null children and cycles are ignored silently. A cycle would make the loops that climb the
// parent pointers run forever.
void Group::insert(size_t index, const ObjectPtr& child) {
    if (!child) return;
    // A group cannot go inside itself or one of its own descendants.
    for (const DisplayObject* p = this; p; p = p->parent())
        if (p == child.get()) return;
    // The argument may be a reference to the old parent's own vector slot, which the removal below
    // erases or overwrites. From here on only this copy is used.
    ObjectPtr keep = child;
    if (Group* old = child->m_parent) old->remove(child.get());
    // Clamped after the detach, because moving within the same group shortens the vector. With
    // children A, B, C, inserting A at 3 leaves B, C, clamps to 2 and gives B, C, A.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_parent = this;
    touchVersion();
}

// Clears the parent pointer but does not mark the child removed, so it keeps its listeners and can
// be inserted elsewhere. A pointer that is not a child here is ignored.
void Group::remove(DisplayObject* child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            ObjectPtr keep = *it;  // the caller may not hold a reference
            m_children.erase(it);
            keep->m_parent = nullptr;
            touchVersion();
            return;
        }
}

int Group::indexOf(const DisplayObject* child) const {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

void Group::moveToFront(DisplayObject* child) {
    int i = indexOf(child);
    if (i < 0) return;
    // Holds the object across the erase, which may drop the last other reference. The end of the
    // vector is the top of the stack.
    ObjectPtr keep = m_children[static_cast<size_t>(i)];
    m_children.erase(m_children.begin() + i);
    m_children.push_back(keep);
    touchVersion();
}

void Group::moveToBack(DisplayObject* child) {
    int i = indexOf(child);
    if (i < 0) return;
    ObjectPtr keep = m_children[static_cast<size_t>(i)];
    m_children.erase(m_children.begin() + i);
    m_children.insert(m_children.begin(), keep);
    touchVersion();
}

// Unites the bounds of the visible children, already in content coordinates, then cuts the result
// to the clip box.
Bounds Group::contentBounds() const {
    bool any = false;
    Bounds b;
    for (const auto& c : m_children) {
        if (!c->isVisible) continue;
        Bounds cb = c->contentBounds();
        // Such a group reports a single point at its origin, which would otherwise stretch the
        // union towards it.
        if (c->kind() == ObjectKind::group && cb.width() == 0 && cb.height() == 0 &&
            static_cast<const Group&>(*c).numChildren() == 0)
            continue;  // an empty group adds no area
        if (!any) {
            b = cb;
            any = true;
        } else {
            b.xMin = std::min(b.xMin, cb.xMin);
            b.yMin = std::min(b.yMin, cb.yMin);
            b.xMax = std::max(b.xMax, cb.xMax);
            b.yMax = std::max(b.yMax, cb.yMax);
        }
    }
    if (!any) {
        // With nothing to measure, the result is a zero-size box at the group's own origin.
        Point o = localToContent(0, 0);
        return {o.x, o.y, o.x, o.y};
    }
    if (m_clips) {
        const Bounds c = clipBounds();
        b.xMin = std::max(b.xMin, c.xMin);
        b.yMin = std::max(b.yMin, c.yMin);
        b.xMax = std::min(b.xMax, c.xMax);
        b.yMax = std::min(b.yMax, c.yMax);
        // Children wholly outside the clip leave the range inverted: 0 to 10 cut by 20 to 30 gives
        // 20 to 10. Collapsing it keeps width and height from going negative.
        if (b.xMax < b.xMin) b.xMax = b.xMin;
        if (b.yMax < b.yMin) b.yMax = b.yMin;
    }
    return b;
}

void Group::setClip(double width, double height) {
    m_clips = true;
    // Negative sizes become 0, so the clip box cannot turn inside out.
    m_clipWidth = std::max(0.0, width);
    m_clipHeight = std::max(0.0, height);
    touchVersion();
}

void Group::clearClip() {
    m_clips = false;
    touchVersion();
}

Bounds Group::clipBounds() const { return boundsOfBox(localToContentTransform(), m_clipWidth, m_clipHeight); }

// Compares upright bounds, so under rotation a child may be kept although its real shape misses
// the clip. Merely touching an edge counts as outside.
bool Group::clipsOut(const DisplayObject& child) const {
    if (!m_clips) return false;
    const Bounds c = clipBounds();
    const Bounds b = child.contentBounds();
    return b.xMax <= c.xMin || b.xMin >= c.xMax || b.yMax <= c.yMin || b.yMin >= c.yMax;
}

// Measured after the group's own and its ancestors' transforms: a group with xScale 2 holding a
// 10-wide rectangle reports 20 under an unscaled parent.
double Group::width() const { return contentBounds().width(); }
double Group::height() const { return contentBounds().height(); }

bool Group::hitTest(double cx, double cy) const {
    if (m_clips && !clipBounds().contains(cx, cy)) return false;
    for (const auto& c : m_children) {
        // An invisible child is still tested when it is marked hit-testable. The call below is
        // virtual, so nested groups apply their own clips.
        if (!c->isVisible && !c->isHitTestable) continue;
        if (c->hitTest(cx, cy)) return true;
    }
    return false;
}

void Group::markRemoved() {
    DisplayObject::markRemoved();
    for (const auto& c : m_children) c->markRemoved();
}

// ---- Image ----------------------------------------------------------------------------------

Image::Image(std::string file, std::string fullPath, double w, double h, bool loaded)
    : DisplayObject(ObjectKind::image), m_file(std::move(file)), m_fullPath(std::move(fullPath)), m_loaded(loaded) {
    m_width = w;
    m_height = h;
}

// ---- Text -----------------------------------------------------------------------------------

Text::Text(TextMeasurer* measurer, std::string text, std::string font, double size, double wrapWidth, TextAlign align,
           ObjectKind kind)
    : DisplayObject(kind),
      m_measurer(measurer),
      m_text(std::move(text)),
      m_font(std::move(font)),
      m_size(size),
      m_wrapWidth(wrapWidth),
      m_align(align) {
    // Needs the font, size and wrap width already set. The measurer is kept as a raw pointer and
    // used again on later changes, so it must outlive this object.
    layout();
}

void Text::setText(const std::string& t) {
    // An unchanged string skips the measuring and leaves the version alone, so renderer caches
    // stay valid.
    if (t == m_text) return;
    m_text = t;
    layout();
}

void Text::setFont(const std::string& font, double size) {
    if (font == m_font && size == m_size) return;
    m_font = font;
    m_size = size;
    layout();
}

void Text::layout() {
    if (m_measurer) {
        m_lines = m_measurer->wrap(m_font, m_size, m_text, m_wrapWidth);
        m_lineHeight = m_measurer->lineHeight(m_font, m_size);
    } else {
        // No measurer (objects built by hand in tests): lines at '\n', rough metrics.
        m_lines.clear();
        size_t start = 0;
        for (;;) {
            size_t nl = m_text.find('\n', start);
            // A line is pushed even for empty text or after a final newline, so the height covers
            // at least one line.
            m_lines.push_back(m_text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        m_lineHeight = m_size * 1.2;
    }
    // A wrapped text takes the full wrap width however short its lines are; otherwise the longest
    // line decides. Without a measurer, "ab" over "cde" at size 10 gives widths 10 and 15, so the
    // box is 15 wide and 2 * 12 = 24 high.
    double w = 0;
    if (m_wrapWidth > 0) {
        w = m_wrapWidth;
    } else {
        for (const auto& l : m_lines)
            w = std::max(w, m_measurer ? m_measurer->lineWidth(m_font, m_size, l) : 0.5 * m_size * double(l.size()));
    }
    m_width = w;
    m_height = m_lineHeight * double(m_lines.size());
    touchVersion();
}

// ---- TextMeasurer ---------------------------------------------------------------------------

std::vector<std::string> TextMeasurer::wrap(const std::string& font, double size, const std::string& text,
                                            double width) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Without wrapping the paragraph is kept as it is, runs of spaces included; the wrapping
        // branch reduces them to single spaces.
        if (width <= 0) {
            out.push_back(para);
        } else {
            // Greedy: as many words as fit on each line; a word wider than the line stands alone.
            std::string line;
            bool haveWord = false;
            size_t i = 0;
            while (i < para.size()) {
                while (i < para.size() && para[i] == ' ') ++i;
                if (i >= para.size()) break;
                size_t j = para.find(' ', i);
                std::string word = para.substr(i, j == std::string::npos ? std::string::npos : j - i);
                i = j == std::string::npos ? para.size() : j;
                if (!haveWord) {
                    // The first word is accepted unmeasured, so an overlong word does not leave an
                    // empty line before it.
                    line = word;
                    haveWord = true;
                    continue;
                }
                std::string candidate = line + " " + word;
                // At one unit per character and width 5, "aa bb cc" first joins "aa bb" at exactly
                // 5, then "aa bb cc" at 8 is too wide, so "aa bb" is pushed and "cc" starts the
                // next line.
                if (lineWidth(font, size, candidate) <= width) {
                    line = std::move(candidate);
                } else {
                    out.push_back(line);
                    line = word;
                }
            }
            // Flushes the line still being built. A blank paragraph arrives here with an empty
            // string and so keeps its own line.
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace engine
