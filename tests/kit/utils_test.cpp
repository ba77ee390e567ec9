/*
 * Checks the kit's general helpers: named timers and transitions, wrapped text, object animations,
 * picture loading, plane geometry and shuffling. The animated helpers only set things going, so
 * the tests advance the clock and read the object at known moments. timerStash and transitionStash
 * map a name to a timer or transition; cancelAllTimersAndTransitions stops and forgets whatever
 * they hold. effects keeps state per object, such as the place a shake returns to and the pulse in
 * progress.
 */
#include "kit/utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "kit_world.h"

namespace {

using kittest::KitWorld;

TEST(Utils, CancelAllTimersAndTransitionsEmptiesBothStashes) {
    KitWorld w;
    w.utils.cancelAllTimersAndTransitions();  // empty: nothing happens
    EXPECT_TRUE(w.utils.timerStash.empty());

    int fired = 0;
    auto box = w.eng().display().newRect(&w.eng().stage().scenes(), 0, 0, 10, 10);
    w.utils.timerStash["pic slide in"] = w.eng().timers().after(100, [&] { ++fired; });
    engine::TweenParams p;
    p.x = 100;
    p.time = 1000;
    w.utils.transitionStash["caption appear"] = w.eng().transitions().to(box, p);
    w.advance(500);
    // Read 10 ms before the cancel; at an even pace of 100 in 1000 ms the box moves 1 more in that
    // time, hence the + 1 below.
    const double xAtCancel = box->x;
    // This timer has fired by the time of the cancel, so its entry is stale and must simply be
    // dropped.
    w.utils.timerStash["finished already"] = w.eng().timers().after(1, [&] { ++fired; });
    w.advance(10);
    EXPECT_EQ(fired, 2);
    // Adds 10, so a timer that survived the cancel would show up as 12.
    w.utils.timerStash["later"] = w.eng().timers().after(100, [&] { fired += 10; });
    w.utils.cancelAllTimersAndTransitions();
    EXPECT_TRUE(w.utils.timerStash.empty());
    EXPECT_TRUE(w.utils.transitionStash.empty());
    w.advance(2000);
    EXPECT_EQ(fired, 2);
    EXPECT_NEAR(box->x, xAtCancel + 1, 1.5);  // stopped where it was (one more step at most)
    EXPECT_LT(box->x, 100);
}

// Assigning to a taken name overwrites the entry but leaves its timer running: the one due at 100
// ms fires, the one at 200 is cancelled. Code that reuses a name has to cancel the older timer
// first if it must not fire.
TEST(Utils, StoringUnderATakenNameDoesNotCancelTheOlderEntry) {
    KitWorld w;
    int fired = 0;
    w.utils.timerStash["hd grow"] = w.eng().timers().after(100, [&] { ++fired; });
    w.utils.timerStash["hd grow"] = w.eng().timers().after(200, [&] { ++fired; });
    w.utils.cancelAllTimersAndTransitions();  // only the newer one is known
    w.advance(300);
    EXPECT_EQ(fired, 1);
}

class WrapTest : public ::testing::Test {
protected:
    KitWorld w;
    engine::TextMeasurer& m() { return w.eng().display().measurer(); }
    // The tests measure lines themselves, so this has to be the font that number 7 selects in the
    // calls.
    const std::string font = "Gill Sans MT Condensed";
    std::vector<std::string> texts(const kit::WrappedText& g) {
        std::vector<std::string> out;
        for (const auto& l : g.lines) out.push_back(l->text());
        return out;
    }
};

TEST_F(WrapTest, AWordWiderThanTheWidthStandsAloneAndTheRestContinues) {
    const std::string longWord = "Supercalifragilisticexpialidocious";
    // Wide enough for "tiny" and for "more words", yet too narrow for the long word, which the two
    // ASSERTs confirm before the result is judged.
    const double maxWidth = std::max(m().lineWidth(font, 20, "tiny"), m().lineWidth(font, 20, "more words")) + 1;
    ASSERT_GT(m().lineWidth(font, 20, longWord), maxWidth);
    ASSERT_GT(m().lineWidth(font, 20, "tiny " + longWord), maxWidth);
    auto g =
        w.utils.newTextWithWrap(nullptr, "tiny " + longWord + " more words", maxWidth, 7, 20, 24, kit::Colors::black);
    EXPECT_EQ(texts(*g), (std::vector<std::string>{"tiny", longWord, "more words"}));
}

TEST_F(WrapTest, LinesAreAsLongAsFitsAndWhiteSpaceOnlySeparates) {
    const std::string text = "Two truths\nand   one\tlie about a person you know well";
    const double maxWidth = 120;
    auto g = w.utils.newTextWithWrap(nullptr, text, maxWidth, 7, 18, 22, kit::Colors::darkgray, false, 0);
    auto lines = texts(*g);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 14), "Two truths and");  // the newline forced nothing
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(m().lineWidth(font, 18, lines[i]), maxWidth) << lines[i];
        // A line has to be filled: adding the first word of the following line must exceed the
        // width. For a one-word line find returns npos, and substr then takes the whole line.
        if (i + 1 < lines.size()) {
            // The next word would not have fitted.
            std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(m().lineWidth(font, 18, lines[i] + " " + next), maxWidth) << lines[i];
        }
        joined += (i ? " " : "") + lines[i];
    }
    EXPECT_EQ(joined, "Two truths and one lie about a person you know well");
    // Left-aligned lines one line height apart; the group is placed by the centre of the lines.
    for (size_t i = 1; i < g->lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(g->lines[i]->x, g->lines[0]->x);
        EXPECT_DOUBLE_EQ(g->lines[i]->y - g->lines[i - 1]->y, 22);
        EXPECT_EQ(g->lines[i]->anchorX, 0);
    }
    g->x = 100;
    g->y = 200;
    engine::Bounds b = g->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 100, 1e-6);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 200, 1e-6);
    EXPECT_EQ(g->lines[0]->color, kit::Colors::darkgray.value);
    g->setTextColor(kit::Colors::red);
    for (const auto& l : g->lines) EXPECT_EQ(l->color, kit::Colors::red.value);
}

TEST_F(WrapTest, EmptyTextsEmbossAndParent) {
    auto parent = w.eng().display().newGroup(&w.eng().stage().scenes());
    auto g = w.utils.newTextWithWrap(parent.get(), " \n\t ", 100, 7, 16, 20, kit::Colors::white, true);
    // Even a text of white space alone gives one line, so lines[0] exists.
    EXPECT_EQ(texts(*g), std::vector<std::string>{""});
    EXPECT_EQ(g->parent(), parent.get());
    // Has to stop the test on failure, as the static_cast below does not check the type.
    ASSERT_EQ(g->lines[0]->kind(), engine::ObjectKind::embossedText);
    auto& e = static_cast<engine::EmbossedText&>(*g->lines[0]);
    EXPECT_EQ(e.highlight, (engine::Color{0, 0, 0, 200.0 / 255.0}));
    EXPECT_EQ(e.shadow.a, 0);
}

TEST_F(WrapTest, InvalidUtf8AndNulDoNotCrash) {
    std::string bad = kittest::bytes("\xC3\x28 \xFF\xFE word\0with nul \xE2\x82 end");
    auto g = w.utils.newTextWithWrap(&w.eng().stage().scenes(), bad, 60, 7, 16, 20, kit::Colors::black);
    EXPECT_GE(g->lines.size(), 1u);
    std::string err;
    EXPECT_TRUE(w.eng().screenshot(w.te.documentsDir() + "/wrap.png", err)) << err;
}

// The first shake stores the object's position, and later ones reuse it. An object moved to 80
// between two shakes is therefore brought back to 50.
TEST(Utils, ShakeReturnsToThePositionOfTheFirstShake) {
    KitWorld w;
    auto obj = w.eng().display().newRect(&w.eng().stage().scenes(), 50, 60, 10, 10);
    w.utils.shakeGroup(obj);
    w.advance(50);
    EXPECT_NEAR(obj->x, 60, 1e-9);
    EXPECT_NEAR(obj->y, 70, 1e-9);
    w.advance(51);
    EXPECT_NEAR(obj->x, 40, 1e-9);
    w.advance(60);
    EXPECT_NEAR(obj->x, 50, 1e-9);
    EXPECT_NEAR(obj->y, 60, 1e-9);
    // A shake started from elsewhere still ends at the first shake's position.
    obj->x = 80;
    w.utils.shakeGroup(obj, 5);
    w.advance(300);
    EXPECT_NEAR(obj->x, 50, 1e-9);
    EXPECT_EQ(*w.utils.effects(obj).origX, 50);
}

TEST(Utils, PulsesRunEndlesslyReadTheirFieldsEachStepAndStop) {
    KitWorld w;
    auto obj = w.eng().display().newRect(&w.eng().stage().scenes(), 50, 60, 10, 10);
    w.utils.pulseToBigger(obj);
    EXPECT_NE(w.utils.effects(obj).pulse, 0u);
    w.advance(300);
    EXPECT_NEAR(obj->xScale, 1.2, 1e-9);
    w.advance(250);
    // At 550 ms the object is shrinking towards 0.95, which it reaches at 800; the next growth, up
    // to 1100, uses the new 1.06 instead of 1.2.
    w.utils.effects(obj).scaleBigger = 1.06;  // read at the start of the next bigger step
    w.advance(250);
    EXPECT_NEAR(obj->xScale, 0.95, 1e-9);
    w.advance(300);
    EXPECT_NEAR(obj->xScale, 1.06, 1e-9);
    w.advance(100);
    w.utils.stopPulses(obj);
    const double frozen = obj->xScale;
    w.advance(1000);
    EXPECT_DOUBLE_EQ(obj->xScale, frozen);
    EXPECT_EQ(w.utils.effects(obj).pulse, 0u);
    w.utils.pulseToBigger(nullptr);  // nothing for an absent object
}

// Growth and return are two transitions, 200 ms each, and both are stashed, so
// cancelAllTimersAndTransitions reaches a pop in progress.
TEST(Utils, PopGoesIntoTheTransitionStash) {
    KitWorld w;
    auto obj = w.eng().display().newRect(&w.eng().stage().scenes(), 50, 60, 10, 10);
    w.utils.pop(obj);
    EXPECT_EQ(w.utils.transitionStash.size(), 2u);
    w.advance(200);
    EXPECT_NEAR(obj->xScale, 1.2, 1e-9);
    w.advance(200);
    EXPECT_NEAR(obj->xScale, 1, 1e-9);
}

TEST(Utils, TypeOutRevealsOneCharacterPerInterval) {
    KitWorld w;
    auto t = w.eng().display().newText(&w.eng().stage().scenes(), "h\xC3\xA9llo", 100, 100, "", 12);
    bool done = false;
    int64_t expected = w.utils.typeOutTextObject(t, 100, 50, true, [&] { done = true; });
    // A delay of 100 ms, then 50 for each of the five characters: 350 in all. The text has six
    // bytes, as the second character takes two.
    EXPECT_EQ(expected, 100 + 5 * 50);
    EXPECT_FALSE(t->isVisible);
    w.advance(150);
    EXPECT_TRUE(t->isVisible);
    EXPECT_EQ(t->text(), "h");
    w.advance(50);
    EXPECT_EQ(t->text(), "h\xC3\xA9");  // a two-byte character at once
    w.advance(150);
    EXPECT_EQ(t->text(), "h\xC3\xA9llo");
    EXPECT_TRUE(done);
}

TEST(Utils, NewImageMakeSquare) {
    KitWorld w;
    namespace fs = std::filesystem;
    fs::copy_file(w.te.resourcesDir() + "/images/heart_86x68.png", w.te.documentsDir() + "/pic.png");
    auto img = w.utils.newImageMakeSquare("pic.png", 50);
    ASSERT_TRUE(img);
    // The longer side is scaled to 50 and the proportions stay: 50 / 86 is about 0.581, which
    // makes the height about 39.5.
    EXPECT_NEAR(img->width() * img->xScale, 50, 1e-9);
    EXPECT_NEAR(img->height() * img->yScale, 50.0 * 68 / 86, 1e-6);
    EXPECT_EQ(w.utils.newImageMakeSquare("missing.png", 50), nullptr);
    // A FIFO planted at the picture's name is no picture, and nothing waits for a writer.
    ASSERT_EQ(::mkfifo((w.te.documentsDir() + "/fifo.png").c_str(), 0600), 0);
    EXPECT_EQ(w.utils.newImageMakeSquare("fifo.png", 50), nullptr);
}

TEST(Utils, Geometry) {
    using kit::Utils;
    EXPECT_DOUBLE_EQ(Utils::distance(0, 0, 3, 4), 5);
    EXPECT_DOUBLE_EQ(Utils::round(2.345, 2), 2.35);
    EXPECT_DOUBLE_EQ(Utils::round(2.5), 3);
    // std::round would give -3, as it rounds halves away from zero.
    EXPECT_DOUBLE_EQ(Utils::round(-2.5), -2);  // half up
    auto x = Utils::intersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(x);
    EXPECT_DOUBLE_EQ(x->x, 5);
    EXPECT_FALSE(Utils::intersection({0, 0}, {1, 1}, {0, 1}, {1, 2}));   // parallel
    // These lines meet at (2.5, 2.5), outside both segments.
    EXPECT_FALSE(Utils::intersection({0, 0}, {1, 1}, {5, 0}, {6, -1}));  // lines cross off the segments
    // Each rectangle is given as the lower and upper bound on one axis, then on the other.
    EXPECT_TRUE(Utils::intersectRect(0, 10, 0, 10, 10, 20, 10, 20));     // touching edges
    EXPECT_FALSE(Utils::intersectRect(0, 10, 0, 10, 11, 20, 0, 10));
    EXPECT_FALSE(Utils::intersectRect(std::nullopt, 10, 0, 10, 0, 10, 0, 10));
    EXPECT_TRUE(Utils::intersectCircle(0, 0, 1, 1.5, 0, 1));
    // The centres are exactly 1 + 1 apart: circles that only touch do not count, unlike
    // rectangles.
    EXPECT_FALSE(Utils::intersectCircle(0, 0, 1, 2, 0, 1));
    EXPECT_TRUE(Utils::lineIntersectsCircle({0, 0}, {10, 0}, {50, 0.5}, 1));  // the line, not the segment
    EXPECT_FALSE(Utils::lineIntersectsCircle2({0, 0}, {10, 0}, {50, 0.5}, 1));
    EXPECT_TRUE(Utils::lineIntersectsCircle2({0, 0}, {10, 0}, {5, 0.5}, 1));
    EXPECT_EQ(Utils::bigger(2, 3), 3);
}

TEST(Utils, ShuffleKeepsTheItems) {
    KitWorld w;
    std::vector<int> items = {1, 2, 3, 4, 5, 6, 7, 8};
    auto s = w.utils.array_shuffle(items);
    // Holds for every order but one of 8! = 40320.
    EXPECT_NE(s, items);
    // Sorting gives items back only if each number is still there once; items itself is ascending
    // and must be left unchanged by the shuffle.
    std::sort(s.begin(), s.end());
    EXPECT_EQ(s, items);
}

}  // namespace
