/*
 * Checks the two kinds of message the kit lays over the game: the toast, shown one at a time, and
 * the log, whose numbered lines run down the screen. Both live on the stage's overlay, outside the
 * scenes. The tests move the clock by hand with advance, in milliseconds, and hold on to the
 * displayed group to see its alpha and whether it has been removed. A toast goes when its time
 * runs out, when hide is called or when another show replaces it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/scene.h"
#include "kit_world.h"

namespace {

using kittest::KitWorld;
using kittest::KitWorldOptions;

TEST(Toast, TheGamesToastLook) {
    KitWorld w;
    w.toast.show("Saving...");
    auto g = w.toast.current();
    ASSERT_TRUE(g);
    auto text = w.toast.currentText();
    auto box = w.toast.currentBox();
    EXPECT_EQ(g->parent(), &w.eng().stage().overlay());
    EXPECT_EQ(text->size(), 23);
    EXPECT_EQ(text->font(), "Gill Sans MT Condensed");
    EXPECT_EQ(text->color, kit::Colors::white.value);
    EXPECT_EQ(box->fill, kit::Colors::verydarkblue.value);
    EXPECT_EQ(box->stroke, kit::Colors::verylightblue.value);
    // The measures follow the text size of 23: stroke 23 / 8, corner 23 / 2, and the box is wider
    // than the text by 2 * 23 and higher by 23 / 2.
    EXPECT_DOUBLE_EQ(box->strokeWidth, 2.875);
    EXPECT_DOUBLE_EQ(box->cornerRadius, 11.5);
    EXPECT_NEAR(box->width(), text->width() + 46, 1e-9);
    EXPECT_NEAR(box->height(), text->height() + 11.5, 1e-9);
    EXPECT_EQ(g->x, 160);
    EXPECT_EQ(g->y, 480 / 5.0);
    EXPECT_EQ(g->indexOf(box.get()), 0);
    EXPECT_TRUE(w.te.hasText("Saving..."));
}

TEST(Toast, BuiltInDefaultsWithoutASkinAndTheWristDevice) {
    KitWorldOptions o;
    o.skin = kit::Skin{};
    KitWorld w(o);
    w.toast.show("x");
    EXPECT_EQ(w.toast.currentText()->size(), 12);
    EXPECT_EQ(w.toast.currentText()->font(), "");
    EXPECT_EQ(w.toast.currentBox()->fill, kit::Colors::black.value);
    EXPECT_EQ(w.toast.currentBox()->stroke, kit::Colors::gray.value);
    // The same eighth of the text size: 12 / 8.
    EXPECT_DOUBLE_EQ(w.toast.currentBox()->strokeWidth, 1.5);

    KitWorldOptions g;
    g.platform.isGear = true;
    KitWorld gear(g);
    gear.toast.show("x");
    // The text doubles from 23 to 46 on this device, while stroke and corner still come from 23.
    EXPECT_EQ(gear.toast.currentText()->size(), 46);
    EXPECT_DOUBLE_EQ(gear.toast.currentBox()->strokeWidth, 2.875);  // from the single size
    EXPECT_DOUBLE_EQ(gear.toast.currentBox()->cornerRadius, 11.5);
}

TEST(Toast, AShowReplacesTheToastAtOnceAndItsTimerNoLongerFires) {
    KitWorld w;
    kit::ToastOptions shortLived;
    shortLived.time = 500;
    w.toast.show("First", shortLived);
    auto first = w.toast.current();
    w.advance(100);
    w.toast.show("Second");
    EXPECT_TRUE(first->isRemoved());  // no fade
    EXPECT_FALSE(w.te.hasText("First"));
    // Runs far past the 500 ms of the first toast, whose timer would otherwise have taken the
    // second one away.
    w.advance(2000);
    ASSERT_TRUE(w.toast.current());
    EXPECT_DOUBLE_EQ(w.toast.current()->alpha, 1);
    EXPECT_TRUE(w.te.hasText("Second"));
}

TEST(Toast, ATimedToastFadesAfterItsTimeAndIsGone200msLater) {
    KitWorld w;
    kit::ToastOptions o;
    o.time = 1000;
    w.toast.show("Saved", o);
    auto g = w.toast.current();
    w.advance(999);
    EXPECT_DOUBLE_EQ(g->alpha, 1);
    // 1100 ms in all, halfway through the 200 ms fade that began at 1000.
    w.advance(101);
    EXPECT_NEAR(g->alpha, 0.5, 0.05);
    w.advance(100);
    EXPECT_TRUE(g->isRemoved());
    EXPECT_FALSE(w.toast.current());
}

TEST(Toast, ANewToastDuringAFadeRemovesTheFadingOneAtOnce) {
    KitWorld w;
    w.toast.show("Old");
    auto old = w.toast.current();
    w.toast.hide();
    w.advance(100);
    w.toast.show("New");
    EXPECT_TRUE(old->isRemoved());
    w.advance(500);  // the old fade's completion must not take the new toast away
    ASSERT_TRUE(w.toast.current());
    EXPECT_DOUBLE_EQ(w.toast.current()->alpha, 1);
}

TEST(Toast, HideWithoutAToastDoesNothing) {
    KitWorld w;
    w.toast.hide();
    w.advance(300);
    EXPECT_FALSE(w.toast.current());
    EXPECT_EQ(w.eng().stage().overlay().numChildren(), 0u);
}

// A toast without a time stays until hide is called, here through 5000 ms and a change of scene.
TEST(Toast, AToastStaysAcrossASceneChange) {
    KitWorld w;
    w.eng().scenes().registerScene("one", [] { return std::make_unique<engine::Scene>(); });
    w.eng().scenes().registerScene("two", [] { return std::make_unique<engine::Scene>(); });
    w.eng().scenes().gotoScene("one");
    w.advance(20);
    w.toast.show("Loading friends...");
    w.eng().scenes().gotoScene("two");
    w.advance(5000);
    EXPECT_TRUE(w.te.hasText("Loading friends..."));
    w.toast.hide();
    // Longer than the 200 ms fade that hide starts.
    w.advance(250);
    EXPECT_FALSE(w.te.hasText("Loading friends..."));
}

TEST(Toast, GrowSoundAndWrap) {
    KitWorld w;
    w.sounds.add("error", w.sounds.loadSound("sounds/error.mp3"));
    kit::ToastOptions o;
    o.grow = true;
    o.scale = 1.5;
    o.sound = w.sounds.get("error");
    o.width = 100;
    w.toast.show("A long message that must wrap at a hundred", o);
    auto g = w.toast.current();
    // Growing starts at 0.1 and has reached the requested scale, not 1, after 200 ms.
    EXPECT_DOUBLE_EQ(g->xScale, 0.1);
    w.advance(200);
    EXPECT_DOUBLE_EQ(g->xScale, 1.5);
    EXPECT_GT(w.toast.currentText()->lines().size(), 1u);
    ASSERT_FALSE(w.te.audio().playedLog().empty());
    EXPECT_NE(w.te.audio().playedLog().back().find("error.mp3"), std::string::npos);
}

// The bounds are those of the scaled group, so a scale of 1.5 leaves less room for the text's own
// width. hasText with the full text makes sure that wrapping loses nothing.
TEST(Toast, EveryToastStaysInsideTheScreen) {
    KitWorld w;
    struct Case {
        const char* text;
        std::optional<double> width;
        double scale;
    };
    const std::vector<Case> cases = {
        {"Please mark two truths and one lie", std::nullopt, 1},
        {"No more celebrity quizzes. More coming!", std::nullopt, 1},
        {"No more celebrity quizzes. More coming!", std::nullopt, 1.5},
        {"A caller's wrap width wider than the screen is narrowed", 900, 1},
        {"Saved", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        kit::ToastOptions o;
        o.width = c.width;
        o.scale = c.scale;
        w.toast.show(c.text, o);
        const auto b = w.toast.current()->contentBounds();
        EXPECT_GE(b.xMin, w.screen.screenLeft) << c.text;
        EXPECT_LE(b.xMax, w.screen.screenRight) << c.text;
        EXPECT_TRUE(w.te.hasText(c.text)) << c.text;
    }
    w.toast.show("Saved");
    EXPECT_EQ(w.toast.currentText()->lines().size(), 1u) << "a short text stays on one line";
}

TEST(Toast, InvalidUtf8AndNulTextsDoNotCrash) {
    KitWorld w;
    // 0xC3 announces a second byte that 0x28 is not, and the next text ends inside a three-byte
    // character.
    w.toast.show(kittest::bytes("\xFF\xC3\x28\0tail"));
    w.toast.show(std::string("\xE2\x82", 2));
    w.toast.show("");
    w.advance(50);
    std::string err;
    EXPECT_TRUE(w.eng().screenshot(w.te.documentsDir() + "/toast.png", err)) << err;
}

// Line n stands at 480 * n / 19, so the eighteenth is at about 454.7 and a nineteenth would lie on
// the bottom edge at 480. It goes to slot 1 instead, over the first line, which is still listed.
// The line number keeps counting, so the slot and line counters part: 1 and 19.
TEST(Log, NineteenthLineGoesBackToTheTopSlot) {
    KitWorld w;
    std::vector<std::shared_ptr<engine::Group>> lines;
    for (int i = 1; i <= 19; ++i) {
        w.log.show("line " + std::to_string(i));
        lines = w.log.linesShowing();
    }
    ASSERT_EQ(lines.size(), 19u);
    const double top = 480.0 * 1 / 19;
    EXPECT_NEAR(lines[0]->y, top, 1e-9);
    EXPECT_NEAR(lines[17]->y, 480.0 * 18 / 19, 1e-9);
    EXPECT_NEAR(lines[18]->y, top, 1e-9);
    EXPECT_TRUE(w.te.hasText("19) line 19"));
    EXPECT_TRUE(w.consoleHas("19) line 19"));
    EXPECT_EQ(w.log.slotCounter(), 1);
    EXPECT_EQ(w.log.lineCounter(), 19);
}

TEST(Log, PosForcesSlotAndNumber) {
    KitWorld w;
    w.log.show("a");
    w.log.show("b");
    kit::LogOptions o;
    // Sets both counters: this third line is numbered 1 and stands in slot 1, and the next one
    // goes on with 2.
    o.pos = 1;
    w.log.show("forced", o);
    w.log.show("next");
    EXPECT_TRUE(w.te.hasText("1) forced"));
    EXPECT_TRUE(w.te.hasText("2) next"));
    auto lines = w.log.linesShowing();
    EXPECT_NEAR(lines[2]->y, 480.0 / 19, 1e-9);
    EXPECT_NEAR(lines[3]->y, 480.0 * 2 / 19, 1e-9);
}

TEST(Log, LinesStandThenFadeAndATouchRemovesThem) {
    KitWorld w;
    w.log.show("fading");
    auto g = w.log.linesShowing().back();
    EXPECT_EQ(g->parent(), &w.eng().stage().overlay());
    w.advance(2000);
    EXPECT_DOUBLE_EQ(g->alpha, 1);
    // A line stands for 2000 ms and fades over the next 8000: half gone at 6000, removed at 10000.
    w.advance(4000);
    EXPECT_NEAR(g->alpha, 0.5, 0.01);
    w.advance(4000);
    EXPECT_TRUE(g->isRemoved());

    kit::LogOptions keep;
    // With a time of 0 the line does not fade; here a touch removes it.
    keep.time = 0;
    keep.dontPrint = true;
    w.log.show("kept", keep);
    EXPECT_FALSE(w.consoleHas("kept"));
    auto k = w.log.linesShowing().back();
    w.advance(60000);
    EXPECT_FALSE(k->isRemoved());
    EXPECT_DOUBLE_EQ(k->alpha, 1);
    w.te.tapAt(k->x, k->y);
    EXPECT_TRUE(k->isRemoved());
}

TEST(Log, LookOfALine) {
    KitWorld w;
    w.log.show("hello");
    auto g = w.log.linesShowing().back();
    // The casts are unchecked and rely on the order of the children: box first, text second.
    auto box = std::static_pointer_cast<engine::RoundedRect>(g->child(0));
    auto text = std::static_pointer_cast<engine::Text>(g->child(1));
    EXPECT_EQ(text->text(), "1) hello");
    EXPECT_EQ(text->font(), "");
    EXPECT_EQ(text->size(), 9);
    // Padding again follows the text size, here 9: 1.5 * 9 across and 0.75 * 9 down.
    EXPECT_NEAR(box->width(), text->width() + 13.5, 1e-9);
    EXPECT_NEAR(box->height(), text->height() + 6.75, 1e-9);
    EXPECT_EQ(box->fill, kit::Colors::verydarkblue.value);
    EXPECT_EQ(box->stroke, kit::Colors::gray.value);
    EXPECT_EQ(box->strokeWidth, 1);
    EXPECT_EQ(g->x, 160);

    KitWorldOptions o;
    o.platform.isGear = true;
    KitWorld gear(o);
    EXPECT_EQ(gear.log.numSlots(), 8);
    gear.log.show("x");
    auto gt = std::static_pointer_cast<engine::Text>(gear.log.linesShowing().back()->child(1));
    EXPECT_EQ(gt->size(), 18);
}

}  // namespace
