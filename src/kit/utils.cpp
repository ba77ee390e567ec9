/*
 * Builds display objects, animates them and answers small geometry questions for the kit's
 * screens. The endless pulses run as chains: a step starts one tween from the object's entry in
 * the effects table, and the tween's completion starts the opposite step. Callers therefore set
 * the fields through effects() before starting a pulse, and stopPulses breaks the chain. Only pop
 * records its transitions in the public stash, so cancelAllTimersAndTransitions does not reach
 * pulses, shakes or typed text started here. Callbacks hold this object by raw pointer and display
 * objects by weak pointer, so Utils must outlive its running timers and transitions.
 */
#include "kit/utils.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/image_header.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/sounds.h"

namespace kit {

namespace {

// Only these ASCII bytes separate words. Bytes of multi-byte UTF-8 characters never match, so a
// non-breaking space stays inside its word.
bool isSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Runs of separators collapse and a newline counts as a plain space, so it forces no line break: "
// a \n b" gives "a" and "b".
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpaceByte(text[i])) ++i;
        size_t b = i;
        while (i < text.size() && !isSpaceByte(text[i])) ++i;
        // Trailing spaces end the text with i equal to b; the test keeps that from adding an empty
        // word.
        if (i > b) words.emplace_back(text.substr(b, i - b));
    }
    return words;
}

// Joins the half-open range from..to with single spaces, whatever separators the source text had.
std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

const engine::Color kWrapEmbossHighlight{0, 0, 0, 200.0 / 255.0};
const engine::Color kTransparent{0, 0, 0, 0};

}  // namespace

void WrappedText::setTextColor(const engine::Color& color) {
    for (auto& line : lines) line->setFillColor(color);
}

Utils::Utils(engine::Engine& engine, Fonts& fonts, Sounds& sounds, const Screen& screen)
    : m_engine(engine), m_fonts(fonts), m_sounds(sounds), m_screen(screen) {}

// Pop never takes its entries out of the stash, so ids of transitions that have already ended can
// be among those cancelled here.
void Utils::cancelAllTimersAndTransitions() {
    for (auto& [name, id] : timerStash) m_engine.timers().cancel(id);
    for (auto& [name, id] : transitionStash) m_engine.transitions().cancel(id);
    timerStash = {};
    transitionStash = {};
}

// Wraps greedily, stacks the lines downwards from the first, then shifts them all so that the
// centre of their bounds lies at the group's origin. Three equally high lines at y 0, 20 and 40
// end at -20, 0 and 20. The parent may be null; the caller then inserts the group itself.
std::shared_ptr<WrappedText> Utils::newTextWithWrap(engine::Group* parent, const std::string& text, double maxWidth,
                                                    int fontNum, double fontSize, double lineHeight,
                                                    const engine::Color& color, bool emboss, double anchorX) {
    auto group = std::make_shared<WrappedText>();
    group->name = "wrapped text";
    engine::DisplayFactory& display = m_engine.display();
    engine::TextMeasurer& measurer = display.measurer();
    const std::string font = m_fonts.font(fontNum);
    const double yOffset = m_fonts.offset(fontNum) * fontSize;

    std::vector<std::string> words = wordsOf(text);
    auto addLine = [&](const std::string& lineText) {
        // The count of lines so far is the new line's row, so y must be worked out before the
        // push_back below.
        const double y = static_cast<double>(group->lines.size()) * lineHeight + yOffset;
        std::shared_ptr<engine::Text> line;
        if (emboss) {
            auto e = display.newEmbossedText(group.get(), lineText, 0, y, font, fontSize);
            e->setEmbossColor(kWrapEmbossHighlight, kTransparent);
            line = e;
        } else {
            line = display.newText(group.get(), lineText, 0, y, font, fontSize);
        }
        // Lines are all created at x 0, so the anchor alone aligns them: 0 lines up left edges,
        // 0.5 centres, 1 right edges.
        line->anchorX = anchorX;
        line->anchorY = 0.5;
        line->setFillColor(color);
        group->lines.push_back(line);
    };

    // Blank text still gets one empty line, so callers can rely on lines having at least one
    // entry.
    if (words.empty()) {
        addLine("");
    } else {
        // The longest candidate first, one word shorter at a time; measuring gives the same
        // width as the text object that is then created for the accepted line.
        size_t start = 0;
        while (start < words.size()) {
            size_t end = words.size();
            std::string candidate = joinWords(words, start, end);
            // Stopping at one word lets an overwide word through and makes sure start advances on
            // each round. If only "a b" of "a b c" fits, the first round takes two words and the
            // second starts at index 2 with "c".
            while (end - start > 1 && measurer.lineWidth(font, fontSize, candidate) > maxWidth) {
                --end;
                candidate = joinWords(words, start, end);
            }
            addLine(candidate);
            start = end;
        }
    }

    // The group's position is the centre of its lines' bounds.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool any = false;
    for (const auto& line : group->lines) {
        const double w = line->width(), h = line->height();
        // Turns the anchored position into the left and top edges: a width of 100 with anchorX 0.5
        // at x 0 starts at -50.
        const double l = line->x - line->anchorX * w, t = line->y - line->anchorY * h;
        // The first line seeds the bounds; merging with the initial zeros could stretch them to
        // include the origin.
        if (!any) {
            xMin = l, xMax = l + w, yMin = t, yMax = t + h;
            any = true;
        } else {
            xMin = std::min(xMin, l), xMax = std::max(xMax, l + w);
            yMin = std::min(yMin, t), yMax = std::max(yMax, t + h);
        }
    }
    const double cx = (xMin + xMax) / 2, cy = (yMin + yMax) / 2;
    for (auto& line : group->lines) {
        line->x -= cx;
        line->y -= cy;
    }
    if (parent) parent->insert(group);
    return group;
}

// Entries are keyed by raw address, and a new object may get the address of a dead one, hence the
// sweep and the owner check. The returned reference stays valid while the object lives, because
// erasing from a std::map does not move other entries.
EffectFields& Utils::effects(const std::shared_ptr<engine::DisplayObject>& obj) {
    // Entries of objects that are gone are dropped here, so the table stays small.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it->second.obj.expired())
            it = m_effects.erase(it);
        else
            ++it;
    }
    auto& entry = m_effects[obj.get()];
    // A fresh entry holds an empty weak pointer, so it differs from obj too and is bound to it
    // here.
    if (entry.obj.lock() != obj) {
        entry.obj = obj;
        entry.fields = EffectFields{};
    }
    return entry.fields;
}

// Queues three 50 ms legs at once: with x 100 and amount 10 the object goes to 110, then 90, then
// back to 100. The rest position is stored on first use and shared with the move pulse, so a shake
// begun during another still ends at rest.
void Utils::shakeGroup(const std::shared_ptr<engine::DisplayObject>& obj, double amount) {
    if (!obj) return;
    EffectFields& f = effects(obj);
    if (!f.origX) f.origX = obj->x;
    if (!f.origY) f.origY = obj->y;
    const double x = obj->x, y = obj->y;
    engine::Transitions& tr = m_engine.transitions();
    engine::TweenParams a;
    a.x = x + amount;
    a.y = y + amount;
    a.time = 50;
    tr.to(obj, a);
    engine::TweenParams b;
    b.x = x - amount;
    b.y = y - amount;
    b.time = 50;
    b.delay = 50;
    tr.to(obj, b);
    engine::TweenParams c;
    c.x = *f.origX;
    c.y = *f.origY;
    c.time = 50;
    // The second leg ends at 50 + 50 = 100 ms; starting at 101 keeps the two from overlapping.
    c.delay = 101;
    tr.to(obj, c);
}

// Runs one half of the scale pulse and then the other, until it is cancelled or the object is
// removed or destroyed. Fields are read afresh at each step, so a changed setting takes effect
// from the next one.
void Utils::pulseStep(const std::shared_ptr<engine::DisplayObject>& obj, bool bigger) {
    if (!obj || obj->isRemoved()) return;
    EffectFields& f = effects(obj);
    engine::TweenParams p;
    const double scale = bigger ? f.scaleBigger : f.scaleSmaller;
    p.xScale = scale;
    p.yScale = scale;
    // Without an alpha setting the target is the present opacity, so the step leaves it as it is.
    p.alpha = (bigger ? f.alphaBigger : f.alphaSmaller).value_or(obj->alpha);
    p.time = bigger ? f.pulseTimeBigger : f.pulseTimeSmaller;
    p.delay = bigger ? f.delayBigger : f.delaySmaller;
    // A shared pointer captured in the completion would keep the object alive for as long as it
    // pulses.
    std::weak_ptr<engine::DisplayObject> weak = obj;
    p.onComplete = [this, weak, bigger]() {
        if (auto o = weak.lock()) pulseStep(o, !bigger);
    };
    // Each step has a new id; storing it lets stopPulses cancel the step that is running now.
    f.pulse = m_engine.transitions().to(obj, p);
}

void Utils::pulseToBigger(const std::shared_ptr<engine::DisplayObject>& obj) { pulseStep(obj, true); }
void Utils::pulseToSmaller(const std::shared_ptr<engine::DisplayObject>& obj) { pulseStep(obj, false); }

// Ends all three chains but does not put scale, position or rotation back. The settings and stored
// origins stay in the table for a later start.
void Utils::stopPulses(const std::shared_ptr<engine::DisplayObject>& obj) {
    if (!obj) return;
    EffectFields& f = effects(obj);
    m_engine.transitions().cancel(f.pulse);
    m_engine.transitions().cancel(f.pulseMove);
    m_engine.transitions().cancel(f.pulseRot);
    f.pulse = f.pulseMove = f.pulseRot = 0;
}

// Targets are offsets from the stored origin, not from the current position, so repeated steps
// cannot drift. With origX 100, xDiff1 5 and xDiff2 -5, x swings between 105 and 95.
void Utils::moveStep(const std::shared_ptr<engine::DisplayObject>& obj, bool first) {
    if (!obj || obj->isRemoved()) return;
    EffectFields& f = effects(obj);
    if (!f.origX) f.origX = obj->x;
    if (!f.origY) f.origY = obj->y;
    engine::TweenParams p;
    p.x = *f.origX + (first ? f.xDiff1 : f.xDiff2);
    p.y = *f.origY + (first ? f.yDiff1 : f.yDiff2);
    p.time = first ? f.pulseTime1 : f.pulseTime2;
    p.delay = first ? f.delay1 : f.delay2;
    std::weak_ptr<engine::DisplayObject> weak = obj;
    p.onComplete = [this, weak, first]() {
        if (auto o = weak.lock()) moveStep(o, !first);
    };
    f.pulseMove = m_engine.transitions().to(obj, p);
}

void Utils::pulseMove1(const std::shared_ptr<engine::DisplayObject>& obj) { moveStep(obj, true); }
void Utils::pulseMove2(const std::shared_ptr<engine::DisplayObject>& obj) { moveStep(obj, false); }

// Works like moveStep around the stored rotation, and shares its pulseTime and delay fields, so an
// object doing both keeps one rhythm.
void Utils::rotStep(const std::shared_ptr<engine::DisplayObject>& obj, bool first) {
    if (!obj || obj->isRemoved()) return;
    EffectFields& f = effects(obj);
    if (!f.origRotation) f.origRotation = obj->rotation;
    engine::TweenParams p;
    p.rotation = *f.origRotation + (first ? f.rotDiff1 : f.rotDiff2);
    p.time = first ? f.pulseTime1 : f.pulseTime2;
    p.delay = first ? f.delay1 : f.delay2;
    p.easing = f.easing ? f.easing : engine::easing::linear;
    std::weak_ptr<engine::DisplayObject> weak = obj;
    p.onComplete = [this, weak, first]() {
        if (auto o = weak.lock()) rotStep(o, !first);
    };
    f.pulseRot = m_engine.transitions().to(obj, p);
}

void Utils::pulseRot1(const std::shared_ptr<engine::DisplayObject>& obj) { rotStep(obj, true); }
void Utils::pulseRot2(const std::shared_ptr<engine::DisplayObject>& obj) { rotStep(obj, false); }

// Both halves are queued now, the second delayed by the length of the first, so the default pop
// takes 400 ms. It ends at scale 1, whatever the scale was before.
void Utils::pop(const std::shared_ptr<engine::DisplayObject>& obj, int64_t time, double scale) {
    if (!obj) return;
    const uint64_t counter = ++m_popCounter;
    engine::TweenParams grow;
    grow.xScale = scale;
    grow.yScale = scale;
    grow.time = time;
    engine::TweenParams shrink;
    shrink.xScale = 1;
    shrink.yScale = 1;
    shrink.time = time;
    shrink.delay = time;
    // The counter makes the names unique, so a second pop does not overwrite the stashed ids of
    // one still running.
    const std::string tag = "utils.pop " + std::to_string(counter);
    transitionStash[tag + " grow"] = m_engine.transitions().to(obj, grow);
    transitionStash[tag + " shrink"] = m_engine.transitions().to(obj, shrink);
}

// Loops over a copy of the child list, because removeSelf changes the group's own list.
void Utils::removeAllDisplayObjects(engine::Group& group) {
    std::vector<engine::ObjectPtr> kids = group.children();
    for (auto& k : kids) k->removeSelf();
}

namespace {

// Sets tiles edge to edge from their top left corners: width 100 and count 3 give x 0, 100 and
// 200. The parent receives the group only after each tile has loaded, so a failure returns null
// and leaves the parent untouched.
std::shared_ptr<engine::Group> repeatingObject(engine::Engine& eng, engine::Group* parent, const std::string& file,
                                               double width, double height, int count, bool sideways) {
    auto group = std::make_shared<engine::Group>();
    for (int i = 1; i <= count; ++i) {
        auto img = eng.display().newImage(group.get(), file, width, height);
        if (!img->loaded()) return nullptr;
        img->anchorX = 0;
        img->anchorY = 0;
        img->x = sideways ? (i - 1) * width : 0;
        img->y = sideways ? 0 : (i - 1) * height;
    }
    if (parent) parent->insert(group);
    return group;
}

}  // namespace

std::shared_ptr<engine::Group> Utils::createRepeatingSideScrollerObject(engine::Group* parent, const std::string& file,
                                                                        double width, double height, int count) {
    return repeatingObject(m_engine, parent, file, width, height, count, true);
}

std::shared_ptr<engine::Group> Utils::createRepeatingVerticalScrollerObject(engine::Group* parent,
                                                                            const std::string& file, double width,
                                                                            double height, int count) {
    return repeatingObject(m_engine, parent, file, width, height, count, false);
}

// Converts the bounds to the group's own coordinates, in which the rectangle is placed, so a moved
// or scaled group still matches. Margins count on both sides: edges at 10 and 110 with marginX 5
// give a width of 110 centred on 60.
void Utils::addBgColorToGroup(engine::Group& group, const BgStyle& style) {
    if (group.numChildren() == 0) return;
    engine::Bounds b = group.contentBounds();
    engine::Point tl = group.contentToLocal(b.xMin, b.yMin);
    engine::Point br = group.contentToLocal(b.xMax, b.yMax);
    const double w = std::fabs(br.x - tl.x) + 2 * style.marginX;
    const double h = std::fabs(br.y - tl.y) + 2 * style.marginY;
    auto rect =
        m_engine.display().newRoundedRect(nullptr, (tl.x + br.x) / 2, (tl.y + br.y) / 2, w, h, style.cornerRadius);
    rect->setFillColor(style.color);
    rect->alpha = style.alpha;
    // Index 0 puts the rectangle before the existing children, so it is drawn behind them.
    group.insert(0, rect);
}

// Empties and hides the text, shows it after startDelay, then a repeating timer adds one character
// per interval. Five characters at 50 ms after a delay of 500 return 750. If the object is
// destroyed on the way, onComplete is not called.
int64_t Utils::typeOutTextObject(const std::shared_ptr<engine::Text>& text, int64_t startDelay, int64_t interval,
                                 bool click, std::function<void()> onComplete) {
    if (!text) return 0;
    const std::string full = text->text();
    // Reveal whole UTF-8 characters: a cut inside one would show a broken glyph.
    std::vector<size_t> ends;
    // Each entry is the byte length of a prefix ending on a whole character; continuation bytes
    // have the top bits 10. "hé!" takes four bytes and gives 1, 3 and 4.
    for (size_t i = 1; i <= full.size(); ++i) {
        if (i == full.size() || (static_cast<unsigned char>(full[i]) & 0xC0) != 0x80) ends.push_back(i);
    }
    text->setText("");
    text->isVisible = false;
    std::weak_ptr<engine::Text> weak = text;
    const int64_t total = startDelay + interval * static_cast<int64_t>(ends.size());
    m_engine.timers().after(startDelay, [this, weak, full, ends, interval, click, onComplete]() {
        auto t = weak.lock();
        if (!t) return;
        t->isVisible = true;
        // An empty text has nothing to type, so completion is reported here and no repeating timer
        // is started with a count of zero.
        if (ends.empty()) {
            if (onComplete) onComplete();
            return;
        }
        m_engine.timers().performWithDelay(
            interval,
            [this, weak, full, ends, click, onComplete](const engine::TimerEvent& ev) {
                auto tt = weak.lock();
                if (!tt) return;
                // The event count runs from 1, so firing n shows the first n characters through
                // ends[n - 1].
                size_t n = static_cast<size_t>(ev.count);
                tt->setText(full.substr(0, ends[n - 1]));
                if (click && n % 2 == 0) m_sounds.playFast(m_sounds._button_click_fast);
                if (n == ends.size() && onComplete) onComplete();
            },
            static_cast<int>(ends.size()));
    });
    return total;
}

// Returns the image outside any group, so the caller inserts it. A file of 400 by 200 with size
// 100 gets scale 0.25 and shows as 100 by 50.
std::shared_ptr<engine::Image> Utils::newImageMakeSquare(const std::string& file, double size, engine::BaseDir base) {
    const std::string path = m_engine.files().pathForFile(file, base);
    if (!m_engine.files().exists(path)) return nullptr;
    // At its own size, then scaled uniformly so that the larger side is `size`.
    auto pixels = engine::readImageHeaderOfFile(path);
    // With an unreadable header the image is created as a square of the wanted size, and the scale
    // below becomes 1.
    const double w = pixels ? pixels->width : size, h = pixels ? pixels->height : size;
    auto img = m_engine.display().newImage(nullptr, file, w, h, base);
    if (!img->loaded()) return nullptr;
    const double s = size / std::max(w, h);
    img->xScale = img->yScale = s;
    return img;
}

// Taking the larger ratio covers both screen sides and lets one overhang: 100 by 100 on a 320 by
// 480 screen gets scale 4.8. Objects without a size are left alone, which avoids dividing by zero.
void Utils::scaleToFillScreenPreserveAR(engine::DisplayObject& obj) {
    const double w = obj.width(), h = obj.height();
    if (w <= 0 || h <= 0) return;
    const double s = std::max(m_screen.screenWidth / w, m_screen.screenHeight / h);
    obj.xScale = obj.yScale = s;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Negative decimals round to tens or
// hundreds.
double Utils::round(double number, int decimals) {
    const double m = std::pow(10.0, decimals);
    return std::floor(number * m + 0.5) / m;
}

// Draws one key per item; array_shuffle sorts the item indexes by these keys.
std::vector<double> Utils::shuffleKeys(size_t n) {
    std::vector<double> keys(n);
    for (auto& k : keys) k = m_engine.random().unit();
    return keys;
}

// Solves for the fractions ua along p1-p2 and ub along p3-p4; both must lie in 0..1, ends
// included. The diagonals (0,0)-(4,4) and (0,4)-(4,0) give 0.5 for both and meet at (2,2).
// Parallel segments give d 0 and no point, even when they overlap.
std::optional<engine::Point> Utils::intersection(engine::Point p1, engine::Point p2, engine::Point p3,
                                                 engine::Point p4) {
    const double d = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
    if (d == 0) return std::nullopt;
    const double ua = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / d;
    const double ub = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / d;
    if (ua < 0 || ua > 1 || ub < 0 || ub > 1) return std::nullopt;
    return engine::Point{p1.x + ua * (p2.x - p1.x), p1.y + ua * (p2.y - p1.y)};
}

double Utils::distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// A missing left edge stands for a missing rectangle. Y grows downwards, and touching edges count:
// 0..10 and 10..20 overlap.
bool Utils::intersectRect(std::optional<double> left1, double right1, double top1, double bottom1,
                          std::optional<double> left2, double right2, double top2, double bottom2) {
    if (!left1 || !left2) return false;
    return !(*left2 > right1 || right2 < *left1 || top2 > bottom1 || bottom2 < top1);
}

// Touching does not count here: two radii of 5 at distance 10 give false.
bool Utils::intersectCircle(double x1, double y1, double r1, double x2, double y2, double r2) {
    return distance(x1, y1, x2, y2) < r1 + r2;
}

// Measures the distance to the endless line through a and b, so a circle beyond either end can
// count: the line (0,0)-(10,0) is 3 away from (50,3).
bool Utils::lineIntersectsCircle(engine::Point a, engine::Point b, engine::Point c, double radius) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Equal ends define no line and would divide by zero, so the distance to the point is used.
    if (len == 0) return distance(a.x, a.y, c.x, c.y) < radius;
    const double dist = std::fabs(dy * c.x - dx * c.y + b.x * a.y - b.y * a.x) / len;
    return dist < radius;
}

// Keeps to the segment: a quick test against its box widened by the radius, then five points a
// quarter of its length apart. Touching counts, unlike in lineIntersectsCircle.
bool Utils::lineIntersectsCircle2(engine::Point a, engine::Point b, engine::Point c, double radius) {
    if (c.x < std::min(a.x, b.x) - radius || c.x > std::max(a.x, b.x) + radius || c.y < std::min(a.y, b.y) - radius ||
        c.y > std::max(a.y, b.y) + radius)
        return false;
    for (double t : {0.0, 1.0, 0.5, 0.25, 0.75}) {
        const double px = a.x + t * (b.x - a.x), py = a.y + t * (b.y - a.y);
        if (distance(px, py, c.x, c.y) <= radius) return true;
    }
    return false;
}

}  // namespace kit
