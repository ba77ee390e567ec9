#include "keyboard.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "display_factory.h"
#include "guard.h"
#include "stage.h"

namespace engine {

namespace {

constexpr size_t kMaxFieldBytes = 2000;
constexpr double kRingPadding = 3;

// The same reach as a touch's (Stage): visible and not fully transparent, or hit-testable.
bool reachable(const DisplayObject& o) {
    if (o.isRemoved()) return false;
    if (o.isHitTestable) return true;
    return o.isVisible && o.alpha > 0;
}

bool isBackKey(const std::string& name) {
    return name == "back" || name == "escape" || name == "backspace" || name == "ac back";
}

bool isReturn(const std::string& name) { return name == "return" || name == "keypad enter" || name == "enter"; }

bool isPrintable(const std::string& name) { return name == "space" || name.size() == 1; }

bool isLetter(const std::string& name) { return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z'; }

Text* asField(DisplayObject* o) {
    if (!o || (o->kind() != ObjectKind::text && o->kind() != ObjectKind::embossedText)) return nullptr;
    auto* t = static_cast<Text*>(o);
    return t->editable ? t : nullptr;
}

void popLastCharacter(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Back over UTF-8 continuation bytes to the start of the last character.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

}  // namespace

Keyboard::Keyboard(Stage& stage, DisplayFactory& display, Tap tap)
    : m_stage(stage), m_display(display), m_tap(std::move(tap)) {}

Keyboard::Scope Keyboard::scope() const {
    Scope sc;
    const ContentArea& area = m_display.area();
    Bounds screen{area.screenOriginX, area.screenOriginY, area.screenOriginX + area.actualContentWidth,
                  area.screenOriginY + area.actualContentHeight};
    // Paint order, bottom first: a dimming layer drops everything painted before it.
    std::function<void(const ObjectPtr&, bool)> walk = [&](const ObjectPtr& obj, bool inSystem) {
        if (!reachable(*obj) || obj.get() == m_ring.get()) return;
        if (obj->takesAllTouches) {
            sc.controls.clear();
            sc.modal = true;
            sc.system = inSystem;
        }
        if (obj->keyFocusable) {
            Bounds b = obj->contentBounds();
            double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
            if (screen.contains(cx, cy)) sc.controls.push_back(obj.get());
        }
        if (obj->kind() == ObjectKind::group) {
            bool sys = inSystem || obj == m_stage.systemPtr();
            // A copy: nothing changes the tree here, but children() is a reference into it.
            for (const auto& child : static_cast<const Group&>(*obj).children()) walk(child, sys);
        }
    };
    walk(m_stage.rootPtr(), false);
    return sc;
}

std::vector<DisplayObject*> Keyboard::ordered(std::vector<DisplayObject*> controls) const {
    struct Item {
        DisplayObject* obj;
        double cx, cy, h;
    };
    std::vector<Item> items;
    for (DisplayObject* o : controls) {
        Bounds b = o->contentBounds();
        items.push_back({o, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, b.height()});
    }
    // Rows from the top: a control joins the row of the one above it when their centres are
    // less than half the smaller height apart; each row is read from the left.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.cy < b.cy; });
    std::vector<DisplayObject*> out;
    size_t i = 0;
    while (i < items.size()) {
        size_t j = i + 1;
        while (j < items.size() && items[j].cy - items[i].cy < std::max(4.0, std::min(items[i].h, items[j].h) / 2)) ++j;
        std::stable_sort(items.begin() + long(i), items.begin() + long(j),
                         [](const Item& a, const Item& b) { return a.cx < b.cx; });
        for (size_t k = i; k < j; ++k) out.push_back(items[k].obj);
        i = j;
    }
    return out;
}

std::vector<DisplayObject*> Keyboard::controls() const { return ordered(scope().controls); }

bool Keyboard::systemModalShowing() const {
    Scope sc = scope();
    return sc.modal && sc.system;
}

DisplayObject* Keyboard::focusedIn(const Scope& sc) const {
    auto f = m_focus.lock();
    if (!f) return nullptr;
    for (DisplayObject* o : sc.controls)
        if (o == f.get()) return o;
    return nullptr;
}

DisplayObject* Keyboard::focused() const { return focusedIn(scope()); }

void Keyboard::setFocus(DisplayObject* obj) {
    if (!obj) {
        m_focus.reset();
    } else {
        Scope sc = scope();
        if (std::find(sc.controls.begin(), sc.controls.end(), obj) == sc.controls.end()) return;
        m_focus = obj->weak_from_this();
    }
    update();
}

void Keyboard::press(DisplayObject& obj) {
    if (asField(&obj)) {
        setFocus(&obj);
        return;
    }
    Bounds b = obj.contentBounds();
    // Keep the object alive through its own action (it may close what holds it).
    auto keep = obj.shared_from_this();
    m_tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

void Keyboard::move(const Scope& sc, int step) {
    std::vector<DisplayObject*> order = ordered(sc.controls);
    if (order.empty()) return;
    DisplayObject* f = focusedIn(sc);
    long n = long(order.size());
    long next = step > 0 ? 0 : n - 1;
    if (f) {
        long at = long(std::find(order.begin(), order.end(), f) - order.begin());
        next = ((at + step) % n + n) % n;
    }
    m_focus = order[size_t(next)]->weak_from_this();
    update();
}

bool Keyboard::pressRole(const Scope& sc, KeyRole role) {
    for (DisplayObject* o : sc.controls) {
        if (o->keyRole == role) {
            press(*o);
            return true;
        }
    }
    // An alert or sheet without a default whose way out is its cancel button ("Done") takes
    // Return for that button too.
    if (role == KeyRole::defaultAction && sc.system) return pressRole(sc, KeyRole::cancel);
    // The only button of a dialog is its default and its cancel button alike.
    if (sc.modal && sc.controls.size() == 1) {
        press(*sc.controls.front());
        return true;
    }
    return false;
}

bool Keyboard::pressByLetter(const Scope& sc, const std::string& key) {
    DisplayObject* match = nullptr;
    for (DisplayObject* o : sc.controls) {
        if (o->keyLabel.empty()) continue;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(o->keyLabel[0])));
        if (c != key[0]) continue;
        if (match) return false;  // two labels start with it: the letter means neither
        match = o;
    }
    if (!match) return false;
    press(*match);
    return true;
}

bool Keyboard::handleKey(const KeyEvent& ev, const std::function<bool(const KeyEvent&)>& game) {
    const std::string& name = ev.keyName;
    const bool down = ev.phase == "down";
    Scope sc = scope();
    DisplayObject* f = focusedIn(sc);

    // 1. A text field being typed into.
    if (Text* field = asField(f)) {
        if (name == "backspace") {
            if (down && !field->text().empty()) {
                std::string t = field->text();
                popLastCharacter(t);
                field->setText(t);
                if (field->onEdited) runGuarded("a text field", [&] { field->onEdited(t); });
            }
            return true;
        }
        if (isPrintable(name)) return true;
    }

    // The release of a key whose press an alert or a sheet took is the alert's too, even
    // when the press closed it.
    if (!down && m_systemKeysDown.erase(name)) return true;

    // 2. An alert or a sheet in front takes every key.
    if (sc.modal && sc.system) {
        if (down && !isBackKey(name)) m_systemKeysDown.insert(name);
        if (isBackKey(name)) {
            // Acted on at the release, as the back key is everywhere else, so the release of a
            // press that opened this alert does not close it again.
            if (down) {
                m_systemBackDown = true;
            } else if (m_systemBackDown) {
                m_systemBackDown = false;
                pressRole(sc, KeyRole::cancel);
            }
            return true;
        }
        if (!down) return true;
        if (isReturn(name)) {
            // Return in a text field sends the sheet, as it does in a one-line field.
            if (f && !asField(f))
                press(*f);
            else
                pressRole(sc, KeyRole::defaultAction);
        } else if (name == "space") {
            if (f) press(*f);
        } else if (name == "tab") {
            move(sc, ev.shift ? -1 : 1);
        } else if (name == "down" || name == "right") {
            move(sc, 1);
        } else if (name == "up" || name == "left") {
            move(sc, -1);
        } else if (isLetter(name)) {
            pressByLetter(sc, name);
        }
        return true;
    }
    m_systemBackDown = false;

    // 3. The game's listeners; Escape and Backspace are the hardware back key.
    KeyEvent forGame = ev;
    if (isBackKey(name)) forGame.keyName = "back";
    if (game && game(forGame)) return true;
    if (!down) return false;

    // 4. Focus and presses.
    if (name == "tab") {
        move(sc, ev.shift ? -1 : 1);
        return true;
    }
    if (name == "down" || name == "right") {
        move(sc, 1);
        return true;
    }
    if (name == "up" || name == "left") {
        move(sc, -1);
        return true;
    }
    if (isReturn(name) || name == "space") {
        if (f) {
            press(*f);
            return true;
        }
        return isReturn(name) && pressRole(sc, KeyRole::defaultAction);
    }
    if (sc.modal && isLetter(name)) return pressByLetter(sc, name);
    return false;
}

void Keyboard::handleText(const std::string& utf8) {
    Text* field = asField(focused());
    if (!field || utf8.empty()) return;
    std::string t = field->text();
    if (t.size() + utf8.size() > kMaxFieldBytes) return;
    // Control characters never reach a field (a pasted newline, a tab).
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) return;
    t += utf8;
    field->setText(t);
    if (field->onEdited) runGuarded("a text field", [&] { field->onEdited(t); });
    update();
}

void Keyboard::update() {
    DisplayObject* f = m_focus.lock() ? focused() : nullptr;
    if (!f) {
        if (m_ring) {
            m_ring->removeSelf();
            m_ring.reset();
        }
        return;
    }
    Bounds b = f->contentBounds();
    double w = b.width() + 2 * kRingPadding, h = b.height() + 2 * kRingPadding;
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    if (!m_ring) {
        m_ring = m_display.newRoundedRect(&m_stage.system(), cx, cy, w, h, 6);
        m_ring->name = "keyboard focus";
        m_ring->setFillColor({0, 0, 0, 0});
        m_ring->strokeWidth = 2;
        m_ring->setStrokeColor({1.0, 0.78, 0.0, 1.0});
    }
    Group& system = m_stage.system();
    if (system.numChildren() == 0 || system.children().back() != m_ring) m_ring->toFront();
    if (m_ring->x != cx || m_ring->y != cy || std::fabs(m_ring->width() - w) > 1e-9 ||
        std::fabs(m_ring->height() - h) > 1e-9) {
        m_ring->x = cx;
        m_ring->y = cy;
        m_ring->setSize(w, h);
        m_ring->touchVersion();
    }
}

}  // namespace engine
