// The scrolling list view: rows made on demand, presses and taps against drags, flings and
// the bounce at the ends on the virtual clock, the wheel, position read and restore, and the
// clip (drawn pixels, touches, the driver's texts).
#include "engine/table_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/headless/png_file.h"
#include "support/test_engine.h"

using namespace engine;

namespace {

struct ListWorld {
    TestEngine te;
    std::shared_ptr<Group> scene = std::make_shared<Group>();
    std::shared_ptr<TableView> list;
    std::vector<size_t> rendered;  // every onRowRender, in order
    std::vector<std::pair<size_t, RowTouchEvent::Phase>> touches;

    explicit ListWorld(size_t rows, double rowHeight = 70, TableViewOptions o = {}) {
        te.engine().stage().scenes().insert(scene);
        o.left = 10;
        o.top = 100;
        o.width = 300;
        o.height = 300;
        o.onRowRender = [this](RowRenderEvent& ev) {
            rendered.push_back(ev.index);
            auto t =
                te.engine().display().newText(&ev.view, "row " + std::to_string(ev.index), 20, ev.height / 2, "", 16);
            t->anchorX = 0;
        };
        o.onRowTouch = [this](RowTouchEvent& ev) { touches.emplace_back(ev.index, ev.phase); };
        list = TableView::create(te.engine(), scene.get(), o);
        for (size_t i = 0; i < rows; ++i) {
            RowOptions r;
            r.height = rowHeight;
            r.rowColor = i % 2 ? Color{0.9, 0.9, 0.9, 1} : Color{1, 1, 1, 1};
            r.overColor = Color{0, 0, 1, 1};
            list->insertRow(r);
        }
    }
    Engine& eng() { return te.engine(); }
    // A drag in steps of `step` content units, one frame apart, from y0 by dy; lifted at
    // once (a fling) or after resting restMs.
    void drag(double y0, double dy, double step = 10, int64_t restMs = 0) {
        eng().injectTouch(TouchEvent::Phase::began, 160, y0);
        const int n = static_cast<int>(std::ceil(std::abs(dy) / step));
        for (int i = 1; i <= n; ++i) {
            te.advance(17);
            eng().injectTouch(TouchEvent::Phase::moved, 160, y0 + dy * i / n);
        }
        if (restMs) te.advance(restMs);
        eng().injectTouch(TouchEvent::Phase::ended, 160, y0 + dy);
    }
};

TEST(TableView, MakesOnlyTheRowsInItsWindowAndRemakesThemAsTheyScrollIn) {
    ListWorld w(1000);
    EXPECT_EQ(w.list->getNumRows(), 1000u);
    EXPECT_EQ(w.list->numRenderedRows(), 5u);  // 300 / 70: rows 0 to 4
    EXPECT_EQ(w.rendered, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(w.list->contentHeight(), 70000);

    w.rendered.clear();
    w.list->scrollToIndex(500);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -35000);
    EXPECT_EQ(w.rendered, (std::vector<size_t>{500, 501, 502, 503, 504}));
    EXPECT_EQ(w.list->numRenderedRows(), 5u);
    EXPECT_EQ(w.list->rowView(0), nullptr);
    EXPECT_TRUE(w.te.hasText("row 502"));
    EXPECT_FALSE(w.te.hasText("row 0"));

    // The end: the last row sits at the window's bottom, the offset clamped.
    w.list->scrollToIndex(999);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -(70000 - 300));
    EXPECT_TRUE(w.te.hasText("row 999"));
    EXPECT_LE(w.list->numRenderedRows(), 6u);
}

TEST(TableView, ATapPressesAndReleasesTheRowAndShowsThePressedColour) {
    ListWorld w(10);
    w.eng().injectTouch(TouchEvent::Phase::began, 160, 100 + 70 + 35);  // row 1
    ASSERT_EQ(w.list->pressedRow(), std::optional<size_t>(1));
    auto* bg = dynamic_cast<Rect*>(w.list->rowView(1)->child(0).get());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->fill, (Color{0, 0, 1, 1}));
    w.te.advance(100);
    w.eng().injectTouch(TouchEvent::Phase::moved, 163, 100 + 70 + 38);  // a tremble is no drag
    w.eng().injectTouch(TouchEvent::Phase::ended, 163, 100 + 70 + 38);
    using P = RowTouchEvent::Phase;
    EXPECT_EQ(w.touches, (std::vector<std::pair<size_t, P>>{{1, P::press}, {1, P::release}}));
    EXPECT_EQ(bg->fill, (Color{0.9, 0.9, 0.9, 1}));
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), 0);
}

TEST(TableView, ADragScrollsWithTheFingerAndCancelsThePress) {
    ListWorld w(20);
    // Up by 150 in steps of 10, resting before lifting: no fling.
    w.drag(380, -150, 10, 200);
    using P = RowTouchEvent::Phase;
    ASSERT_EQ(w.touches.size(), 2u);
    EXPECT_EQ(w.touches[0], std::make_pair(size_t{4}, P::press));  // 380 - 100 = 280: row 4
    EXPECT_EQ(w.touches[1], std::make_pair(size_t{4}, P::cancelled));
    // The content follows the finger from the move that passed the threshold.
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -140);
    EXPECT_FALSE(w.list->isMoving());
    w.te.advance(1000);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -140);
    EXPECT_EQ(w.list->pressedRow(), std::nullopt);
}

TEST(TableView, AFlingCoastsToAStopAndAFlingPastTheEndBouncesBack) {
    ListWorld w(100);
    w.drag(380, -200, 20);  // fast, lifted at once
    const double atRelease = w.list->getContentPosition();
    EXPECT_TRUE(w.list->isMoving());
    w.te.advance(100);
    const double soon = w.list->getContentPosition();
    EXPECT_LT(soon, atRelease);
    w.te.advance(5000);
    EXPECT_FALSE(w.list->isMoving());
    const double rest = w.list->getContentPosition();
    EXPECT_LT(rest, soon - 100);
    EXPECT_GE(rest, w.list->minOffset());

    // A touch-down on a moving list stops it and presses nothing.
    w.drag(380, -200, 20);
    w.te.advance(50);
    ASSERT_TRUE(w.list->isMoving());
    w.touches.clear();
    w.eng().injectTouch(TouchEvent::Phase::began, 160, 200);
    const double stopped = w.list->getContentPosition();
    w.eng().injectTouch(TouchEvent::Phase::ended, 160, 200);
    w.te.advance(500);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), stopped);
    EXPECT_TRUE(w.touches.empty());

    // A short list flung upwards hard: past its end, then back to the end.
    ListWorld shortList(6);  // 420 high in a 300 window: min offset -120
    shortList.drag(380, -250, 50);
    bool wentPast = false;
    for (int i = 0; i < 120; ++i) {
        shortList.te.advance(17);
        if (shortList.list->getContentPosition() < -120 - 1) wentPast = true;
    }
    EXPECT_TRUE(wentPast);
    EXPECT_FALSE(shortList.list->isMoving());
    EXPECT_DOUBLE_EQ(shortList.list->getContentPosition(), -120);
}

TEST(TableView, PullingPastTheTopMovesHalfAsFarAndSpringsBack) {
    ListWorld w(20);
    w.eng().injectTouch(TouchEvent::Phase::began, 160, 150);
    w.te.advance(17);
    w.eng().injectTouch(TouchEvent::Phase::moved, 160, 160);  // passes the threshold
    w.te.advance(17);
    w.eng().injectTouch(TouchEvent::Phase::moved, 160, 260);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), 50);
    w.te.advance(300);
    w.eng().injectTouch(TouchEvent::Phase::ended, 160, 260);
    EXPECT_TRUE(w.list->isMoving());
    w.te.advance(150);
    const double mid = w.list->getContentPosition();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 50);
    w.te.advance(400);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), 0);
    EXPECT_FALSE(w.list->isMoving());
}

TEST(TableView, TheWheelScrollsWithinTheRowsAndNotThroughADimmingLayer) {
    ListWorld w(20);  // 1400 high: min offset -1100
    w.eng().injectWheel(160, 200, -2);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -2 * TableView::kWheelStep);
    w.eng().injectWheel(160, 200, 5);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), 0);
    w.eng().injectWheel(160, 200, -100);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -1100);
    // Outside the window the wheel does nothing.
    w.eng().injectWheel(160, 420, 3);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -1100);
    // A popup's dim above the list keeps the wheel.
    auto dim = w.eng().display().newRect(&w.eng().stage().overlay(), 160, 240, 320, 480);
    dim->takesAllTouches = true;
    w.eng().injectWheel(160, 200, 3);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -1100);
}

TEST(TableView, ThePositionIsReadAndRestoredAcrossARebuild) {
    ListWorld w(50);
    w.list->scrollToY(-777);
    const double saved = w.list->getContentPosition();
    EXPECT_DOUBLE_EQ(saved, -777);
    w.list->deleteAllRows();
    EXPECT_EQ(w.list->numRenderedRows(), 0u);
    EXPECT_FALSE(w.te.hasText("row 11"));
    for (int i = 0; i < 50; ++i) w.list->insertRow(RowOptions{70});
    w.list->scrollToY(saved);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -777);
    EXPECT_TRUE(w.te.hasText("row 11"));  // 777 / 70: row 11 is at the top
    EXPECT_NE(w.list->rowView(11), nullptr);
    // A restore beyond fewer rows is clamped; an animated scroll arrives on the clock.
    w.list->deleteAllRows();
    for (int i = 0; i < 6; ++i) w.list->insertRow(RowOptions{70});
    w.list->scrollToY(saved);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -120);
    w.list->scrollToY(0, 400);
    w.te.advance(200);
    EXPECT_GT(w.list->getContentPosition(), -120);
    EXPECT_LT(w.list->getContentPosition(), 0);
    w.te.advance(300);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), 0);
}

TEST(TableView, AWidgetInARowThatLetsGoOfADragHandsItToTheList) {
    ListWorld w(20);
    // A button-like widget on row 0: takes the touch-down, gives up moves past 8 units.
    auto* row = w.list->rowView(0);
    ASSERT_NE(row, nullptr);
    auto button = w.eng().display().newRect(row, 250, 35, 60, 40);
    int clicks = 0;
    button->addTouchListener([&](TouchEvent& ev) {
        if (ev.phase == TouchEvent::Phase::moved) return std::abs(ev.y - ev.yStart) < 8;
        if (ev.phase == TouchEvent::Phase::ended && std::abs(ev.y - ev.yStart) < 8) ++clicks;
        return ev.phase == TouchEvent::Phase::began || std::abs(ev.y - ev.yStart) < 8;
    });
    // A tap on the widget is the widget's: no row press.
    w.eng().injectTouch(TouchEvent::Phase::began, 10 + 250, 135);
    w.eng().injectTouch(TouchEvent::Phase::ended, 10 + 250, 135);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(w.touches.empty());
    // A drag that starts on it scrolls the list.
    w.eng().injectTouch(TouchEvent::Phase::began, 260, 135);
    for (int y = 125; y >= 35; y -= 10) {
        w.te.advance(17);
        w.eng().injectTouch(TouchEvent::Phase::moved, 260, y);
    }
    EXPECT_TRUE(w.list->isDragging());
    EXPECT_LT(w.list->getContentPosition(), -60);
    w.te.advance(300);
    w.eng().injectTouch(TouchEvent::Phase::ended, 260, 35);
    EXPECT_EQ(clicks, 1);
}

TEST(TableView, ClipsDrawingTouchesAndTextsToItsWindow) {
    TableViewOptions o;
    o.hideScrollBar = true;
    o.noLines = true;
    ListWorld w(10, 70, o);
    // Every row red with a heart picture; the window ends at content y 400.
    w.list->deleteAllRows();
    w.list->scrollToY(0);
    for (int i = 0; i < 10; ++i) w.list->insertRow(RowOptions{70, Color{1, 0, 0, 1}, Color{0, 0, 1, 1}});
    // Row 4 spans 380 to 450: it exists, but its text (405 to 425) is cut away; row 5 does
    // not exist.
    EXPECT_NE(w.list->rowView(4), nullptr);
    EXPECT_FALSE(w.te.hasText("row 4"));
    EXPECT_EQ(w.list->rowView(5), nullptr);
    w.list->scrollToY(-10);  // row 4: 370 to 440
    auto* row4 = w.list->rowView(4);
    ASSERT_NE(row4, nullptr);
    // A green box and a heart straddling the window's bottom edge (content y 400), and a
    // text wholly below it.
    auto box = w.eng().display().newRect(row4, 100, 30, 40, 20);
    box->fill = Color{0, 1, 0, 1};
    auto heart = w.eng().display().newImage(row4, "images/pimsel_heart_82x69.png", 41, 35);
    heart->x = 250;
    heart->y = 30;
    w.eng().display().newText(row4, "cut away", 20, 60, "", 12);

    const std::string shot = w.te.documentsDir() + "/clip.png";
    std::string error;
    ASSERT_TRUE(w.eng().screenshot(shot, error)) << error;
    auto img = readPicture(shot, error);
    ASSERT_TRUE(img) << error;
    auto at = [&](double cx, double cy) { return img->at(static_cast<int>(cx * 2), static_cast<int>(cy * 2)); };
    const RgbaPixel black{0, 0, 0, 255};
    EXPECT_EQ(at(160, 395), (RgbaPixel{255, 0, 0, 255}));  // inside: the row's colour
    EXPECT_EQ(at(160, 405), black);                        // below the window: nothing
    EXPECT_EQ(at(5, 200), black);                          // left of the window
    EXPECT_EQ(at(110, 398), (RgbaPixel{0, 255, 0, 255}));  // the box above the edge
    EXPECT_EQ(at(110, 402), black);                        // and not below it
    for (double x = 232; x < 268; x += 2) EXPECT_EQ(at(x, 403), black) << "heart drawn below the window at " << x;
    EXPECT_FALSE(w.te.hasText("cut away"));

    // A touch below the window, on the part of row 4 that is cut away, reaches nothing.
    w.touches.clear();
    w.eng().injectTouch(TouchEvent::Phase::began, 160, 420);
    w.eng().injectTouch(TouchEvent::Phase::ended, 160, 420);
    EXPECT_TRUE(w.touches.empty());
    // The driver lists the part-shown row 4 but not the text cut away.
    const auto texts = w.te.command({{"cmd", "texts"}});
    bool row4Listed = false;
    for (const auto& t : texts["texts"]) {
        EXPECT_NE(t["text"], "cut away") << "a clipped text is listed";
        if (t["text"] == "row 4") row4Listed = true;
    }
    EXPECT_TRUE(row4Listed);
    EXPECT_TRUE(w.te.hasText("row 3"));
}

TEST(TableView, ScrollBarAndLinesFollowTheOptions) {
    ListWorld withBar(20);
    auto* line = withBar.list->rowView(0)->child(1).get();
    EXPECT_EQ(line->height(), 1);
    bool barShown = false;
    for (const auto& c : withBar.list->children())
        if (c->name == "tableScrollBar") barShown = c->isVisible;
    EXPECT_TRUE(barShown);

    TableViewOptions o;
    o.hideScrollBar = true;
    o.noLines = true;
    ListWorld bare(20, 70, o);
    // Background and the rendered text only.
    EXPECT_EQ(bare.list->rowView(0)->numChildren(), 2u);
    for (const auto& c : bare.list->children())
        if (c->name == "tableScrollBar") {
            EXPECT_FALSE(c->isVisible);
        }
    // A list whose rows fit shows no bar either way.
    ListWorld fits(3);
    for (const auto& c : fits.list->children())
        if (c->name == "tableScrollBar") {
            EXPECT_FALSE(c->isVisible);
        }
}

TEST(TableView, ADriverWheelCommandScrollsTheList) {
    ListWorld w(20);
    auto reply = w.te.command({{"cmd", "wheel"}, {"x", 160}, {"y", 200}, {"dy", -1}});
    EXPECT_EQ(reply["ok"], true);
    EXPECT_DOUBLE_EQ(w.list->getContentPosition(), -TableView::kWheelStep);
    EXPECT_EQ(w.te.command({{"cmd", "wheel"}, {"x", 1}})["ok"], false);
}

}  // namespace
