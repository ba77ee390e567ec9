/*
 * Runs a vertically scrolling list that keeps display objects only for the rows crossing its
 * window. Finger drags, wheel turns, programmed scrolls and timer steps all change the position
 * through setOffset, which moves the content group, then renders and removes rows and refits the
 * scroll bar. A touch is first a row press and becomes a drag past the threshold; lifting the
 * finger hands the motion to a one-shot timer that steps a fling or a bounce and arms itself again
 * until the motion ends. The offset is 0 at the top and goes negative down the list, so a content
 * position equals a local y minus the offset.
 */
#include "table_view.h"

#include <algorithm>
#include <cmath>

#include "easing.h"
#include "engine.h"

namespace engine {

namespace {

// Fling: the speed kept per millisecond while inside the rows (about 95 % per frame), and past
// an end, where the content is pulled back hard.
constexpr double kFriction = 0.997;
// Applied per millisecond like kFriction: over a 16 ms step 0.9^16 leaves about 19 % of the speed.
constexpr double kOvershootFriction = 0.9;
constexpr double kStopSpeed = 0.01;       // content units per ms
constexpr double kMaxSpeed = 6;           // content units per ms
constexpr int64_t kSampleWindowMs = 100;  // finger positions that set the fling speed
constexpr int64_t kBounceMs = 300;
constexpr int64_t kStepMs = 16;  // one step per frame at 60 frames per second
constexpr double kScrollBarWidth = 4;

}  // namespace

// The list has to be owned by a shared_ptr, as it is here, because emitTouch and armTimer obtain
// shared and weak pointers to it from the object itself.
std::shared_ptr<TableView> TableView::create(Engine& engine, Group* parent, TableViewOptions options) {
    auto table = std::make_shared<TableView>(engine, std::move(options));
    table->build();
    if (parent) parent->insert(table);
    return table;
}

TableView::TableView(Engine& engine, TableViewOptions options) : m_engine(engine), m_options(std::move(options)) {
    name = "tableView";
}

// The motion timer holds the list weakly and lapses on its own; nothing to cancel here (the
// engine may already be gone when the last reference to a list goes).
TableView::~TableView() = default;

// Background, content and scroll bar are inserted in stacking order, so the rows cover the
// background and the bar stays above the rows. Only the content group moves when scrolling; the
// other two stay fixed to the window.
void TableView::build() {
    x = m_options.left;
    y = m_options.top;
    setClip(m_options.width, m_options.height);
    m_background = std::make_shared<Rect>(m_options.width, m_options.height);
    m_background->anchorX = m_background->anchorY = 0;
    m_background->name = "tableBackground";
    if (m_options.backgroundColor) {
        m_background->fill = *m_options.backgroundColor;
    } else {
        // Not drawn, but the whole window takes touches, rows or no rows.
        m_background->isVisible = false;
        m_background->isHitTestable = true;
    }
    insert(m_background);
    m_content = std::make_shared<Group>();
    m_content->name = "tableContent";
    insert(m_content);
    m_scrollBar = std::make_shared<RoundedRect>(kScrollBarWidth, m_options.height, kScrollBarWidth / 2);
    m_scrollBar->anchorX = 1;
    m_scrollBar->anchorY = 0;
    m_scrollBar->fill = Color{0, 0, 0, 0.35};
    m_scrollBar->isVisible = false;
    m_scrollBar->name = "tableScrollBar";
    insert(m_scrollBar);
    addTouchListener([this](TouchEvent& ev) { return onTouch(ev); });
    wheelListener = [this](const WheelEvent& ev) { return onWheel(ev); };
}

// ---- rows ----

void TableView::insertRow(const RowOptions& options) {
    // The leading 0 keeps m_rowTops one entry longer than m_rows: heights 40 and 60 give 0, 40,
    // 100, the last being the content height.
    if (m_rowTops.empty()) m_rowTops.push_back(0);
    m_rows.push_back(Row{options, nullptr, nullptr});
    // A negative height counts as 0, which keeps the tops in ascending order; the binary searches
    // in rowAt and updateRows depend on that.
    m_rowTops.push_back(m_rowTops.back() + std::max(0.0, options.height));
    updateRows();
    updateScrollBar();
}

// The press is dropped first, while the row still exists to be repainted. With m_pressed empty,
// lifting the finger later reports no release for a row that is gone; no cancelled event is sent
// either.
void TableView::deleteAllRows() {
    setPressed(std::nullopt);
    for (size_t i = m_renderFirst; i < m_renderEnd; ++i) unrenderRow(i);
    m_renderFirst = m_renderEnd = 0;
    m_rows.clear();
    m_rowTops.clear();
    updateScrollBar();
}

// Emptying the rendered range makes updateRows treat each row in the window as new. Heights and
// offset are not touched, and a row that is still pressed comes back in its pressed colour.
void TableView::reloadData() {
    for (size_t i = m_renderFirst; i < m_renderEnd; ++i) unrenderRow(i);
    m_renderFirst = m_renderEnd = 0;
    updateRows();
}

// The list owns the returned group and drops it when the row scrolls out or is reloaded, so the
// pointer should not be kept across a scroll.
Group* TableView::rowView(size_t index) const {
    if (index < m_renderFirst || index >= m_renderEnd || index >= m_rows.size()) return nullptr;
    return m_rows[index].view.get();
}

// Finds the first top beyond the point and steps back one row. With tops 0, 40, 80 and offset -50,
// a local y of 10 is content y 60; the first larger top is 80 at index 2, so the row is 1. Points
// above the first row or at or below the last row's bottom give nothing.
std::optional<size_t> TableView::rowAt(double localY) const {
    const double contentY = localY - m_offset;
    if (m_rows.empty() || contentY < 0 || contentY >= m_rowTops.back()) return std::nullopt;
    auto it = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), contentY);
    return static_cast<size_t>(it - m_rowTops.begin()) - 1;
}

// Rendered rows form one half-open run, [first, end). With three rows of 40, offset -50 and a
// window 60 high, the window spans 50 to 110: the first bottom beyond 50 is 80, so first is 1, and
// rows 1 and 2 start above 110, so end is 3. A window scrolled wholly past the rows gives an empty
// run.
void TableView::updateRows() {
    size_t first = 0, end = 0;
    if (!m_rows.empty()) {
        const double top = -m_offset, bottom = top + m_options.height;
        // The first row whose bottom is below the window's top, and every row after it that
        // starts above the window's bottom.
        auto it = std::upper_bound(m_rowTops.begin() + 1, m_rowTops.end(), top);
        first = static_cast<size_t>(it - m_rowTops.begin()) - 1;
        end = first;
        while (end < m_rows.size() && m_rowTops[end] < bottom) ++end;
        if (first >= end) first = end = 0;
    }
    for (size_t i = m_renderFirst; i < m_renderEnd; ++i)
        if (i < first || i >= end) unrenderRow(i);
    // The new range is stored before any row is rendered, because onRowRender may call back into
    // the list and must find the current range. The loop below checks m_rows.size() on each pass
    // for the same reason: a callback may have deleted rows.
    const size_t oldFirst = m_renderFirst, oldEnd = m_renderEnd;
    m_renderFirst = first;
    m_renderEnd = end;
    for (size_t i = first; i < end && i < m_rows.size(); ++i)
        if (i < oldFirst || i >= oldEnd || !m_rows[i].view) renderRow(i);
}

void TableView::renderRow(size_t index) {
    Row& row = m_rows[index];
    if (row.view) return;
    // Copied so that the event does not read the row record, which the callback may invalidate by
    // inserting or deleting rows.
    const double h = row.options.height;
    row.view = std::make_shared<Group>();
    row.view->name = "tableRow";
    // The row is placed in content coordinates, so scrolling never has to reposition it; moving
    // m_content is enough.
    row.view->y = m_rowTops[index];
    row.background = std::make_shared<Rect>(m_options.width, h);
    row.background->anchorX = row.background->anchorY = 0;
    // A pressed row that scrolled out and is made again must regain its pressed colour here, since
    // setPressed paints only rows that have a background.
    row.background->fill = m_pressed == index ? row.options.overColor : row.options.rowColor;
    row.view->insert(row.background);
    if (!m_options.noLines && h >= 1) {
        auto line = std::make_shared<Rect>(m_options.width, 1);
        line->anchorX = line->anchorY = 0;
        line->y = h - 1;
        line->fill = row.options.lineColor;
        row.view->insert(line);
    }
    m_content->insert(row.view);
    if (m_options.onRowRender) {
        auto keep = row.view;  // the callback may change the rows
        RowRenderEvent ev{*this, index, *keep, m_options.width, h};
        m_options.onRowRender(ev);
    }
}

// Whatever onRowRender put into the group leaves the tree with it, so the callback has to fill a
// fresh group when the row returns. An index beyond the rows is ignored.
void TableView::unrenderRow(size_t index) {
    if (index >= m_rows.size()) return;
    Row& row = m_rows[index];
    if (row.view) row.view->removeSelf();
    row.view.reset();
    row.background.reset();
}

// Repaints the old row, then the new one. Rows not rendered at the moment are skipped, and no
// event is sent: callers pair this with emitTouch themselves.
void TableView::setPressed(std::optional<size_t> index) {
    if (m_pressed == index) return;
    auto paint = [this](std::optional<size_t> i, bool over) {
        if (!i || *i >= m_rows.size() || !m_rows[*i].background) return;
        Row& row = m_rows[*i];
        row.background->setFillColor(over ? row.options.overColor : row.options.rowColor);
    };
    paint(m_pressed, false);
    m_pressed = index;
    paint(m_pressed, true);
}

void TableView::emitTouch(size_t index, RowTouchEvent::Phase phase) {
    if (!m_options.onRowTouch) return;
    // Holds the list until the callback returns, even if the callback removes it and drops the
    // last other reference.
    auto keep = std::static_pointer_cast<TableView>(shared_from_this());
    auto fn = m_options.onRowTouch;  // the callback may replace the list's options
    RowTouchEvent ev{*this, index, phase};
    fn(ev);
}

// ---- position ----

double TableView::minOffset() const { return std::min(0.0, m_options.height - contentHeight()); }

// Does not clamp, because drags, flings and bounces pass beyond the ends; callers that must stay
// within the rows clamp first. It can run onRowRender for rows coming into view, so the rows or
// the list itself may have changed on return.
void TableView::setOffset(double offset) {
    if (!std::isfinite(offset)) offset = 0;
    m_offset = offset;
    m_content->y = offset;
    m_content->touchVersion();
    updateRows();
    updateScrollBar();
}

void TableView::scrollToY(double offset, int64_t timeMs) {
    const double target = std::clamp(offset, minOffset(), 0.0);
    // Ends any fling or bounce first, so that its next step cannot overwrite the new position.
    stopMotion();
    if (timeMs <= 0) {
        setOffset(target);
        return;
    }
    m_fromOffset = m_offset;
    m_toOffset = target;
    m_motionMs = timeMs;
    startMotion(Motion::scroll);
}

void TableView::scrollToIndex(size_t index, int64_t timeMs) {
    if (m_rows.empty()) {
        scrollToY(0, timeMs);
        return;
    }
    index = std::min(index, m_rows.size() - 1);
    scrollToY(-m_rowTops[index], timeMs);
}

// The bar's share of the window matches the window's share of the content, but is at least 20
// units. With a window of 300 and content of 600 the bar is 150 high and has 150 to travel; at
// offset -150, half of the range of 300, its y is 75. The show test also guarantees that the
// divisor range is above 0. Past an end, t is clamped and the bar rests at that end.
void TableView::updateScrollBar() {
    const double total = contentHeight(), view = m_options.height;
    const bool show = !m_options.hideScrollBar && total > view && view > 0;
    m_scrollBar->isVisible = show;
    if (!show) return;
    const double h = std::max(20.0, view * view / total);
    const double travel = view - h;
    const double range = total - view;
    const double t = std::clamp(-m_offset / range, 0.0, 1.0);
    m_scrollBar->setSize(kScrollBarWidth, h);
    m_scrollBar->x = m_options.width - 1;
    m_scrollBar->y = travel * t;
}

// ---- motion ----

void TableView::stopMotion() {
    m_motion = Motion::none;
    if (m_timer) m_engine.timers().cancel(m_timer);
    m_timer = 0;
    m_velocity = 0;
}

// The caller sets what the motion needs beforehand: m_velocity for a fling, or the two offsets and
// the duration for a bounce or scroll.
void TableView::startMotion(Motion motion) {
    m_motion = motion;
    m_lastStepMs = m_motionStartMs = m_engine.nowMs();
    armTimer();
}

void TableView::armTimer() {
    if (m_timer) m_engine.timers().cancel(m_timer);
    std::weak_ptr<DisplayObject> weak = weak_from_this();
    // One-shot, armed again at every step, so a list that is gone leaves no timer behind.
    m_timer = m_engine.timers().after(kStepMs, [weak]() {
        auto self = std::static_pointer_cast<TableView>(weak.lock());
        if (!self || self->isRemoved()) return;
        // This timer has fired, so its id is forgotten before step, which may arm the next one.
        self->m_timer = 0;
        self->step();
    });
}

// The bounce returns to the nearer end: with a lowest offset of -100, -130 goes back to -100 and
// 25 goes back to 0.
void TableView::startBounceOrStop() {
    const double lo = minOffset();
    if (m_offset > 0 || m_offset < lo) {
        m_fromOffset = m_offset;
        m_toOffset = std::clamp(m_offset, lo, 0.0);
        m_motionMs = kBounceMs;
        startMotion(Motion::bounce);
        return;
    }
    stopMotion();
}

// Advances by the time that really passed on the engine's clock, not by kStepMs, so a late step
// covers a longer distance and the motion keeps its pace.
void TableView::step() {
    const int64_t now = m_engine.nowMs();
    const double dt = static_cast<double>(std::max<int64_t>(0, now - m_lastStepMs));
    m_lastStepMs = now;
    const double lo = minOffset();
    switch (m_motion) {
        case Motion::none:
            return;
        case Motion::fling: {
            setOffset(m_offset + m_velocity * dt);
            const bool outside = m_offset > 0 || m_offset < lo;
            // Raising the friction to dt makes the slowdown independent of how the time is cut
            // into steps: two steps of 8 ms keep the same share of speed as one of 16.
            m_velocity *= std::pow(outside ? kOvershootFriction : kFriction, dt);
            const double overshoot = m_offset > 0 ? m_offset : (m_offset < lo ? lo - m_offset : 0);
            // Past an end the fling turns into a bounce once it is slow or has gone further than a
            // quarter of the window, 75 units for a height of 300.
            if (outside && (std::abs(m_velocity) < 0.05 || overshoot > m_options.height / 4)) {
                startBounceOrStop();
                return;
            }
            if (!outside && std::abs(m_velocity) < kStopSpeed) {
                stopMotion();
                return;
            }
            break;
        }
        case Motion::bounce:
        case Motion::scroll: {
            const double t =
                m_motionMs > 0 ? std::clamp(static_cast<double>(now - m_motionStartMs) / m_motionMs, 0.0, 1.0) : 1;
            const double e = easing::outQuad(t);
            setOffset(m_fromOffset + (m_toOffset - m_fromOffset) * e);
            if (t >= 1) {
                stopMotion();
                return;
            }
            break;
        }
    }
    // setOffset may have run a row callback that removed the list, so this is checked before
    // another step is armed.
    if (!isRemoved() && m_motion != Motion::none) armTimer();
}

// ---- input ----

bool TableView::onTouch(TouchEvent& ev) {
    Stage& stage = m_engine.stage();
    const auto now = m_engine.nowMs();
    switch (ev.phase) {
        case TouchEvent::Phase::began: {
            // Reported as handled, so a second finger neither scrolls nor reaches anything beneath
            // the list.
            if (m_touching && ev.id != m_touchId) return true;  // one finger at a time
            // Read before stopMotion, which clears the state that isMoving tests.
            const bool wasMoving = isMoving();
            stopMotion();
            m_touching = true;
            m_dragging = false;
            m_touchId = ev.id;
            stage.setFocus(this, ev.id);
            m_touchStartY = ev.y;
            m_touchStartOffset = m_offset;
            m_samples.assign(1, Sample{now, ev.y});
            // A touch that stops a moving list is not a row press.
            if (!wasMoving) {
                const Point local = contentToLocal(ev.x, ev.y);
                if (auto row = rowAt(local.y)) {
                    setPressed(row);
                    emitTouch(*row, RowTouchEvent::Phase::press);
                }
            }
            return true;
        }
        case TouchEvent::Phase::moved: {
            if (!m_touching) {
                // A widget in a row let go of a touch it began: the drag is the list's now.
                stopMotion();
                m_touching = true;
                m_dragging = false;
                m_touchId = ev.id;
                stage.setFocus(this, ev.id);
                // Measured from where the touch began, so the distance covered while the widget
                // had it counts towards the drag threshold.
                m_touchStartY = ev.yStart;
                m_touchStartOffset = m_offset;
                m_samples.assign(1, Sample{now, ev.yStart});
            }
            if (ev.id != m_touchId) return true;
            if (!m_dragging) {
                if (std::abs(ev.y - m_touchStartY) < kDragThreshold) return true;
                m_dragging = true;
                // From here the content follows the finger, with no jump by the threshold.
                m_touchStartY = ev.y;
                m_touchStartOffset = m_offset;
                if (auto pressed = m_pressed) {
                    setPressed(std::nullopt);
                    emitTouch(*pressed, RowTouchEvent::Phase::cancelled);
                    if (isRemoved()) return true;
                }
            }
            // The position is computed from the drag's start rather than from the last move, so
            // the halving past an end does not build up. With a lowest offset of -100, a raw 60
            // becomes 30 and a raw -140 becomes -120.
            double raw = m_touchStartOffset + (ev.y - m_touchStartY);
            const double lo = minOffset();
            if (raw > 0)
                raw /= 2;
            else if (raw < lo)
                raw = lo + (raw - lo) / 2;
            setOffset(raw);
            m_samples.push_back(Sample{now, ev.y});
            // At least two samples stay, since a speed needs a first and a last position.
            while (m_samples.size() > 2 && now - m_samples.front().ms > kSampleWindowMs)
                m_samples.erase(m_samples.begin());
            return true;
        }
        case TouchEvent::Phase::ended:
        case TouchEvent::Phase::cancelled: {
            // Another finger's end counts as handled only while the list is holding a touch.
            if (!m_touching || ev.id != m_touchId) return m_touching;
            m_touching = false;
            stage.setFocus(nullptr, ev.id);
            if (m_dragging) {
                m_dragging = false;
                // Stays 0 for a cancelled touch, which therefore never flings. Otherwise the speed
                // is the sampled distance over its time: from y 200 to 140 in 80 ms gives -0.75,
                // moving the content up.
                m_velocity = 0;
                if (ev.phase == TouchEvent::Phase::ended && !m_samples.empty()) {
                    const Sample& last = m_samples.back();
                    const Sample& first = m_samples.front();
                    // A finger that rested before lifting flings nothing.
                    if (now - last.ms <= kSampleWindowMs && last.ms > first.ms)
                        m_velocity = std::clamp((last.y - first.y) / static_cast<double>(last.ms - first.ms),
                                                -kMaxSpeed, kMaxSpeed);
                }
                m_samples.clear();
                const double lo = minOffset();
                // Past an end the list bounces back whatever the finger's speed; a fling starts
                // only from within the rows.
                if (m_offset > 0 || m_offset < lo) {
                    startBounceOrStop();
                } else if (std::abs(m_velocity) >= kStopSpeed * 2) {
                    startMotion(Motion::fling);
                }
                return true;
            }
            m_samples.clear();
            // The press is cleared before the event goes out, so a callback that asks for
            // pressedRow finds none. It is empty here if the touch stopped a moving list or began
            // outside the rows.
            if (auto pressed = m_pressed) {
                setPressed(std::nullopt);
                emitTouch(*pressed, ev.phase == TouchEvent::Phase::ended ? RowTouchEvent::Phase::release
                                                                         : RowTouchEvent::Phase::cancelled);
            }
            return true;
        }
    }
    return true;
}

// While a finger holds the list the wheel is swallowed without scrolling, so the two cannot
// compete for the offset. Otherwise a step of 1 moves offset -100 to -60, and the clamp keeps the
// wheel from passing an end or starting a bounce.
bool TableView::onWheel(const WheelEvent& ev) {
    if (m_touching) return true;
    stopMotion();
    // The wheel turned away from the player shows what is above: the content moves down.
    setOffset(std::clamp(m_offset + ev.dy * kWheelStep, minOffset(), 0.0));
    return true;
}

}  // namespace engine
