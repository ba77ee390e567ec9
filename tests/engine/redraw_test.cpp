// The render phase draws only when the stage looks different from the last drawn frame.
#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace {

struct Redraws : ::testing::Test {
    engine::TestEngine te{[] {
        engine::TestEngineOptions o;
        o.renderEveryFrame = true;
        return o;
    }()};
    engine::Engine& eng = te.engine();
    // Frames drawn while ms of frames run.
    uint64_t drawnDuring(int64_t ms) {
        const uint64_t before = eng.drawnFrames();
        te.advance(ms);
        return eng.drawnFrames() - before;
    }
};

TEST_F(Redraws, OnlyAChangeOnScreenDraws) {
    auto text = eng.display().newText(&eng.stage().scenes(), "Hello", 160, 240, "", 20);
    auto box = eng.display().newRect(&eng.stage().scenes(), 100, 100, 50, 50);
    EXPECT_EQ(drawnDuring(100), 1u) << "the first frame draws";
    EXPECT_EQ(drawnDuring(1000), 0u) << "an idle screen draws nothing";

    text->setText("Hello again");
    EXPECT_EQ(drawnDuring(100), 1u) << "a new text";
    box->fill = engine::Color{1, 0, 0, 1};  // written directly, as code may
    EXPECT_EQ(drawnDuring(100), 1u) << "a new colour";
    box->x += 1;
    EXPECT_EQ(drawnDuring(100), 1u) << "a move";

    // A fade draws every frame it changes the opacity, then nothing.
    engine::TweenParams fade;
    fade.alpha = 0.0;
    fade.time = 500;
    eng.transitions().to(box, fade);
    const uint64_t fading = drawnDuring(500);
    EXPECT_GE(fading, 28u);
    EXPECT_LE(fading, 31u);
    EXPECT_EQ(drawnDuring(1000), 0u);

    // A popup on the overlay, and its removal.
    auto popup = eng.display().newGroup(&eng.stage().overlay());
    eng.display().newRoundedRect(popup.get(), 160, 240, 200, 100, 10);
    EXPECT_EQ(drawnDuring(100), 1u) << "a popup comes";
    popup->removeSelf();
    EXPECT_EQ(drawnDuring(100), 1u) << "a popup goes";

    // Changes inside a hidden group are not seen.
    auto hidden = eng.display().newGroup(&eng.stage().scenes());
    hidden->isVisible = false;
    EXPECT_EQ(drawnDuring(100), 1u);
    auto inside = eng.display().newText(hidden.get(), "unseen", 10, 10, "", 12);
    inside->setText("still unseen");
    EXPECT_EQ(drawnDuring(100), 0u);

    eng.requestRedraw();
    EXPECT_EQ(drawnDuring(100), 1u) << "asked for";
    eng.setWindowSize(320, 480);
    EXPECT_EQ(drawnDuring(100), 1u) << "a new window size";
}

}  // namespace
