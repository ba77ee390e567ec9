#pragma once
// The scrolling list view: a window of rows that the finger drags (with momentum and an edge
// bounce) and the mouse wheel scrolls.
//
// Rows are records (height, colours); their display objects exist only while the row is in
// the window or touches its edges: when a row scrolls in, the list makes its group (the row's
// background and divider line) and calls onRowRender to fill it; when it scrolls out, the
// group is removed. So a list of 1 000 rows makes only the handful that show, and the game
// must draw a row from its index alone, every time it is asked. What scrolls out of the
// window is clipped.
//
// Touches: a touch-down on a row presses it (the row takes its pressed colour, onRowTouch gets
// "press"); lifting the finger without having dragged releases it ("release": a row tap). A
// finger that moves further than the drag threshold drags the list instead: the press is
// cancelled ("cancelled") and the content follows the finger, half as far past either end;
// lifting it flings the content on with the finger's speed, slowing by friction, bouncing
// back at the ends. A touch-down while the list is moving only stops it. Widgets inside a
// row (buttons) take their touches first; one that lets go of a touch once it is dragged
// (the kit's buttons inside lists do) hands the drag to the list.
//
// Time is the engine's clock: motion steps in a repeating timer that reads nowMs, so on the
// virtual clock a test sees every frame of a fling. Game thread only; a row callback may
// delete or insert rows, or remove the list.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "display.h"
#include "timers.h"

namespace engine {

class Engine;
class TableView;

struct RowRenderEvent {
    TableView& table;
    size_t index;  // 0-based
    Group& view;   // the row's group: (0, 0) is the row's top-left corner
    double width, height;
};

struct RowTouchEvent {
    enum class Phase { press, release, cancelled };
    TableView& table;
    size_t index;
    Phase phase;
};

struct TableViewOptions {
    // The window, in the parent's coordinates (top-left corner and size).
    double left = 0, top = 0, width = 300, height = 300;
    bool hideScrollBar = false;
    bool noLines = false;
    // Behind the rows; nothing when absent (the window still takes touches).
    std::optional<Color> backgroundColor;
    std::function<void(RowRenderEvent&)> onRowRender;
    std::function<void(RowTouchEvent&)> onRowTouch;
};

struct RowOptions {
    double height = 40;
    Color rowColor{1, 1, 1, 1};         // at rest
    Color overColor{0.8, 0.8, 0.8, 1};  // while pressed
    Color lineColor{0.6, 0.6, 0.6, 1};  // the divider at the row's bottom
};

class TableView : public Group {
public:
    // Content units the finger moves before a touch becomes a drag.
    static constexpr double kDragThreshold = 8;
    // Content units one wheel step scrolls.
    static constexpr double kWheelStep = 40;

    // Makes a list, inserted into parent when one is given.
    static std::shared_ptr<TableView> create(Engine& engine, Group* parent, TableViewOptions options);
    TableView(Engine& engine, TableViewOptions options);
    ~TableView() override;

    // Appends a row.
    void insertRow(const RowOptions& options = {});
    // Removes every row; the scroll position stays until scrolled (clamped to the rows).
    void deleteAllRows();
    size_t getNumRows() const { return m_rows.size(); }
    // Draws the rows in the window again (their onRowRender runs anew).
    void reloadData();

    // The content's offset: 0 at the top, negative as the list scrolls down.
    double getContentPosition() const { return m_offset; }
    // Moves the content to an offset (clamped to the rows), over timeMs (0: at once).
    void scrollToY(double offset, int64_t timeMs = 0);
    // Brings a row to the top of the window (as far as the rows allow).
    void scrollToIndex(size_t index, int64_t timeMs = 0);
    // Stops a fling, a bounce or a scroll under way where it is.
    void stopMotion();

    double viewWidth() const { return m_options.width; }
    double viewHeight() const { return m_options.height; }
    double contentHeight() const { return m_rowTops.empty() ? 0 : m_rowTops.back(); }
    // The lowest offset the rows allow (0 when they fit the window).
    double minOffset() const;
    bool isMoving() const { return m_motion != Motion::none; }
    bool isDragging() const { return m_dragging; }
    // The row groups that exist now (rendered rows), and one of them or null.
    size_t numRenderedRows() const { return m_renderEnd - m_renderFirst; }
    Group* rowView(size_t index) const;
    // The row under the touch of a press, while pressed.
    std::optional<size_t> pressedRow() const { return m_pressed; }

private:
    struct Row {
        RowOptions options;
        std::shared_ptr<Group> view;
        std::shared_ptr<Rect> background;
    };
    enum class Motion { none, fling, bounce, scroll };

    void build();
    bool onTouch(TouchEvent& ev);
    bool onWheel(const WheelEvent& ev);
    void setOffset(double offset);
    // Makes the rows that show and removes those that no longer do.
    void updateRows();
    void renderRow(size_t index);
    void unrenderRow(size_t index);
    void setPressed(std::optional<size_t> index);
    void emitTouch(size_t index, RowTouchEvent::Phase phase);
    void startMotion(Motion motion);
    void armTimer();
    void step();
    void startBounceOrStop();
    void updateScrollBar();
    std::optional<size_t> rowAt(double localY) const;

    Engine& m_engine;
    TableViewOptions m_options;
    std::shared_ptr<Rect> m_background;
    std::shared_ptr<Group> m_content;
    std::shared_ptr<RoundedRect> m_scrollBar;
    std::vector<Row> m_rows;
    std::vector<double> m_rowTops;              // m_rowTops[i]: top of row i; one more entry: the total height
    size_t m_renderFirst = 0, m_renderEnd = 0;  // the rendered rows: one run of indices
    double m_offset = 0;

    // The touch under way.
    bool m_touching = false;
    bool m_dragging = false;
    int64_t m_touchId = 0;
    double m_touchStartY = 0, m_touchStartOffset = 0;
    std::optional<size_t> m_pressed;
    struct Sample {
        int64_t ms;
        double y;
    };
    std::vector<Sample> m_samples;  // recent finger positions, for the fling speed

    // Motion after the finger has gone.
    Motion m_motion = Motion::none;
    TimerId m_timer = 0;
    int64_t m_lastStepMs = 0;
    double m_velocity = 0;  // content units per ms
    double m_fromOffset = 0, m_toOffset = 0;
    int64_t m_motionStartMs = 0, m_motionMs = 0;
};

}  // namespace engine
