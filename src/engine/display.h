#pragma once
// The display tree: groups, images, texts, embossed texts, rectangles and rounded rectangles.
//
// Objects are shared: a group owns its children, and code may keep further references (a
// removed object stays valid to touch, it is just no longer drawn or hit). Coordinates are
// content units; (x, y) is the position of the object's anchor point in its parent, anchors
// are fractions of the object's own width and height (0.5, 0.5 is the centre). Transforms
// compose parent-first: translate(x, y) * rotate(rotation degrees, clockwise) * scale.
// Every change bumps a version number that renderers use to keep caches.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "types.h"

namespace engine {

class Group;
class DisplayObject;
class TextMeasurer;

enum class ObjectKind { group, image, text, embossedText, rect, roundedRect };

// What a focusable object is to the keyboard (see Keyboard): an ordinary control, the one
// Return presses when nothing has the focus, or the one Escape and the back key press in an
// alert or a sheet.
enum class KeyRole { normal, defaultAction, cancel };

struct TouchEvent {
    enum class Phase { began, moved, ended, cancelled };
    Phase phase = Phase::began;
    double x = 0, y = 0;            // content coordinates
    double xStart = 0, yStart = 0;  // where this touch began
    int64_t id = 0;                 // one id per finger
    int64_t timeMs = 0;
    DisplayObject* target = nullptr;  // the object whose listener is being called
};
const char* phaseName(TouchEvent::Phase p);

// A touch listener returns true when it handled the event; dispatch then stops.
using TouchListener = std::function<bool(TouchEvent&)>;

// The desktop's mouse wheel over a point: dy in wheel steps, positive when the wheel turns
// away from the player (the content under the pointer should move down).
struct WheelEvent {
    double x = 0, y = 0;  // content coordinates of the pointer
    double dy = 0;
};
// Returns true when it handled the event; dispatch then stops.
using WheelListener = std::function<bool(const WheelEvent&)>;

// 2-D affine transform: [a c tx; b d ty].
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const;
    Point apply(double x, double y) const;
    Affine inverse() const;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    ObjectKind kind() const { return m_kind; }

    // Plain properties; writing them directly is allowed (transitions do).
    double x = 0, y = 0;
    double xScale = 1, yScale = 1;
    double rotation = 0;  // degrees
    double alpha = 1;
    double anchorX = 0.5, anchorY = 0.5;
    bool isVisible = true;
    // Receives touches even while invisible or fully transparent.
    bool isHitTestable = false;
    // Takes every touch anywhere on the screen (a dimming layer under a popup).
    bool takesAllTouches = false;
    // Free-form label for diagnostics and the driver's tree.
    std::string name;
    // Mouse-wheel listener (scrolling lists on the desktop); empty for most objects.
    WheelListener wheelListener;
    // Keyboard play: a focusable object takes the keyboard focus (Tab and the arrow keys) and
    // is pressed with Return or Space, which taps its centre; keyLabel is its label, whose
    // first letter presses it in a dialog. Whoever builds a control sets these.
    bool keyFocusable = false;
    KeyRole keyRole = KeyRole::normal;
    std::string keyLabel;

    // Untransformed size in content units.
    virtual double width() const { return m_width; }
    virtual double height() const { return m_height; }
    virtual void setSize(double w, double h);

    Group* parent() const { return m_parent; }
    bool isRemoved() const { return m_removed; }
    // Removes the object and all its children from the tree; they get no more touches and
    // their transitions end. Safe to call twice and from the object's own listener.
    void removeSelf();
    void toFront();
    void toBack();

    int addTouchListener(TouchListener fn);
    void removeTouchListener(int token);
    void removeAllTouchListeners();
    bool hasTouchListeners() const { return !m_listeners.empty(); }
    // Calls listeners in registration order until one reports handled.
    bool dispatchTouch(TouchEvent& ev);

    // Transform from local (unanchored object space, origin at the top-left of the object's
    // box) to content coordinates.
    Affine localToContentTransform() const;
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;
    // Bounds of the object (groups: of their visible children) in content coordinates.
    virtual Bounds contentBounds() const;
    // Whether a content point lies inside the object's own box (groups: inside a child).
    virtual bool hitTest(double cx, double cy) const;
    // Opacity times every ancestor's; visibility through every ancestor.
    double effectiveAlpha() const;
    bool effectivelyVisible() const;

    uint64_t version() const { return m_version; }
    void touchVersion() { ++m_version; }

protected:
    friend class Group;
    double m_width = 0, m_height = 0;
    virtual void markRemoved();

private:
    ObjectKind m_kind;
    Group* m_parent = nullptr;
    bool m_removed = false;
    uint64_t m_version = 0;
    int m_nextToken = 1;
    std::vector<std::pair<int, TouchListener>> m_listeners;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    Group() : DisplayObject(ObjectKind::group) {
        anchorX = 0;
        anchorY = 0;
    }
    // Appends on top; an object that has a parent is moved here.
    void insert(const ObjectPtr& child);
    // Inserts at a 0-based stacking position (0 is the bottom), clamped to the range.
    void insert(size_t index, const ObjectPtr& child);
    void remove(DisplayObject* child);  // detaches without marking removed
    size_t numChildren() const { return m_children.size(); }
    const ObjectPtr& child(size_t i) const { return m_children[i]; }
    const std::vector<ObjectPtr>& children() const { return m_children; }
    int indexOf(const DisplayObject* child) const;
    void moveToFront(DisplayObject* child);
    void moveToBack(DisplayObject* child);

    // A group's width and height are those of its content bounds.
    double width() const override;
    double height() const override;
    Bounds contentBounds() const override;
    bool hitTest(double cx, double cy) const override;

    // Clipping (a scrolling list's window): the children are drawn, hit and found only inside
    // the box from (0, 0) to (width, height) of the group's own space; the group's bounds are
    // its children's cut to that box.
    void setClip(double width, double height);
    void clearClip();
    bool clips() const { return m_clips; }
    // The clip box in content coordinates (upright bounds of the transformed box).
    Bounds clipBounds() const;
    // True when this group clips and the child lies wholly outside the clip box.
    bool clipsOut(const DisplayObject& child) const;

protected:
    void markRemoved() override;

private:
    std::vector<ObjectPtr> m_children;
    bool m_clips = false;
    double m_clipWidth = 0, m_clipHeight = 0;
};

class Image : public DisplayObject {
public:
    Image(std::string file, std::string fullPath, double w, double h, bool loaded);
    const std::string& file() const { return m_file; }          // as the game named it
    const std::string& fullPath() const { return m_fullPath; }  // resolved on disk
    bool loaded() const { return m_loaded; }                    // false: missing or undecodable, drawn as nothing
    Color tint;                                                 // multiplies the picture (white: unchanged)
    void setFillColor(const Color& c) {
        tint = c;
        touchVersion();
    }

private:
    std::string m_file, m_fullPath;
    bool m_loaded;
};

enum class TextAlign { left, center, right };

class Text : public DisplayObject {
public:
    Text(TextMeasurer* measurer, std::string text, std::string font, double size, double wrapWidth, TextAlign align,
         ObjectKind kind = ObjectKind::text);
    const std::string& text() const { return m_text; }
    const std::string& font() const { return m_font; }
    double size() const { return m_size; }
    double wrapWidth() const { return m_wrapWidth; }  // 0: a single line per '\n'
    TextAlign align() const { return m_align; }
    void setText(const std::string& t);
    void setFont(const std::string& font, double size);
    Color color{0, 0, 0, 1};
    void setFillColor(const Color& c) {
        color = c;
        touchVersion();
    }
    // A text field: while it has the keyboard focus, typed text is appended and Backspace
    // takes the last character away; onEdited gets the new text after each change.
    bool editable = false;
    std::function<void(const std::string&)> onEdited;
    // The laid-out lines (wrapped to wrapWidth when it is set).
    const std::vector<std::string>& lines() const { return m_lines; }
    double lineHeight() const { return m_lineHeight; }

private:
    // A text's box is measured from its text and font, never set: setSize is out of reach on
    // a Text (its size is the font's, setFont).
    using DisplayObject::setSize;
    void layout();
    TextMeasurer* m_measurer;
    std::string m_text, m_font;
    double m_size;
    double m_wrapWidth;
    TextAlign m_align;
    std::vector<std::string> m_lines;
    double m_lineHeight = 0;
};

class EmbossedText : public Text {
public:
    EmbossedText(TextMeasurer* measurer, std::string text, std::string font, double size, double wrapWidth,
                 TextAlign align)
        : Text(measurer, std::move(text), std::move(font), size, wrapWidth, align, ObjectKind::embossedText) {}
    // Drawn one unit above-left (highlight) and below-right (shadow) of the text.
    Color highlight{1, 1, 1, 0};
    Color shadow{0, 0, 0, 0};
    void setEmbossColor(const Color& hi, const Color& sh) {
        highlight = hi;
        shadow = sh;
        touchVersion();
    }
};

class Rect : public DisplayObject {
public:
    Rect(double w, double h, ObjectKind kind = ObjectKind::rect) : DisplayObject(kind) {
        m_width = w;
        m_height = h;
    }
    Color fill{1, 1, 1, 1};
    double strokeWidth = 0;
    Color stroke{0, 0, 0, 1};
    void setFillColor(const Color& c) {
        fill = c;
        touchVersion();
    }
    void setStrokeColor(const Color& c) {
        stroke = c;
        touchVersion();
    }
};

class RoundedRect : public Rect {
public:
    RoundedRect(double w, double h, double radius) : Rect(w, h, ObjectKind::roundedRect), cornerRadius(radius) {}
    double cornerRadius;
};

// Measures text on the real fonts (headless too). Font names are family names registered
// with the display, or "" for the system font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of one line of text (no wrapping).
    virtual double lineWidth(const std::string& font, double size, const std::string& line) = 0;
    virtual double lineHeight(const std::string& font, double size) = 0;
    // Splits text into lines: at '\n', and at spaces so each line fits width (width 0: no
    // wrapping). A word wider than width stands alone on its line.
    std::vector<std::string> wrap(const std::string& font, double size, const std::string& text, double width);
};

}  // namespace engine
