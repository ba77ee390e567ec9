// The layout check: every question the packaged celebrity content can make (each lie with
// each pair of its person's truths) is laid out on the play screen of a 320 x 480 screen
// (the desktop's 640 x 960 window) and of a 320 x 568 screen (the phones' tall displays).
// It fails on any text outside the screen or outside its card, on any overlap between the
// photo, the name, the credit line, the statement cards, the toggles, Submit, the result
// badge and the top bar, and on a photo smaller than SceneGame::kMinPhotoSize.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

struct Box {
    std::string what;
    engine::Bounds b;
};

bool overlaps(const engine::Bounds& a, const engine::Bounds& b) {
    constexpr double slack = 0.01;
    return a.xMin < b.xMax - slack && b.xMin < a.xMax - slack && a.yMin < b.yMax - slack && b.yMin < a.yMax - slack;
}

bool inside(const engine::Bounds& inner, const engine::Bounds& outer) {
    constexpr double slack = 0.01;
    return inner.xMin >= outer.xMin - slack && inner.xMax <= outer.xMax + slack && inner.yMin >= outer.yMin - slack &&
           inner.yMax <= outer.yMax + slack;
}

engine::Bounds square(double cx, double cy, double size) {
    return engine::Bounds{cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2};
}

// The problems of the question on screen, each naming the parts.
std::vector<std::string> layoutProblems(SceneGame& g, const kit::Screen& s) {
    std::vector<std::string> out;
    const engine::Bounds screen{s.screenLeft, s.screenTop, s.screenRight, s.screenBottom};
    if (g.photoSize < SceneGame::kMinPhotoSize)
        out.push_back("photo of " + std::to_string(g.photoSize) + " units");

    std::vector<Box> boxes;
    // The photo where it comes to rest (it slides in from the right).
    const engine::Bounds photo = square(g.photoX, g.photoY, g.photoSize);
    boxes.push_back({"photo", photo});
    boxes.push_back({"name", g.nameText->contentBounds()});
    if (g.attributionPlate) boxes.push_back({"credit line", g.attributionPlate->contentBounds()});
    for (size_t i = 0; i < g.rows.size(); ++i) {
        const auto& row = g.rows[i];
        const std::string n = std::to_string(i + 1);
        boxes.push_back({"card " + n, row.background->contentBounds()});
        boxes.push_back({"check " + n, row.check->contentBounds()});
        boxes.push_back({"cross " + n, row.cross->contentBounds()});
        if (!inside(row.text->contentBounds(), row.background->contentBounds()))
            out.push_back("statement " + n + " spills out of its card");
    }
    boxes.push_back({"Submit", g.submitButton->contentBounds()});
    boxes.push_back({"back button", g.backButton->contentBounds()});
    boxes.push_back({"hearts", g.heartWidget->contentBounds()});

    for (const auto& b : boxes)
        if (!inside(b.b, screen)) out.push_back(b.what + " outside the screen");
    if (g.attributionText && !inside(g.attributionText->contentBounds(), screen))
        out.push_back("credit line outside the screen");
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (overlaps(boxes[i].b, boxes[j].b)) out.push_back(boxes[i].what + " overlaps " + boxes[j].what);

    // The result badge (and the wrong mark, the same size) is centred on the photo.
    const double badge = std::min(SceneGame::kResultBadgeSize, g.photoSize * SceneGame::kResultBadgeOfPhoto);
    const engine::Bounds badgeBox = square(g.photoX, g.photoY, badge);
    if (!inside(badgeBox, photo)) out.push_back("badge larger than the photo");
    for (const auto& b : boxes)
        if (b.what != "photo" && overlaps(badgeBox, b.b)) out.push_back("badge overlaps " + b.what);
    return out;
}

struct Size {
    const char* device;
    int windowHeight;  // of a 640-pixel-wide window
};

class LayoutCheck : public ::testing::TestWithParam<Size> {};

TEST_P(LayoutCheck, EveryQuestionOfThePackagedContentFitsTheScreen) {
    TestWorldOptions o = onDevice(GetParam().device);
    o.windowHeight = GetParam().windowHeight;
    ScreensWorld w(o);
    w.bootToTitle();
    SceneGame& g = w.enterCelebrities();
    w.dismissInstructions();
    const auto& s = w.game().screen;
    const auto& celebs = w.game().person.celebs;
    ASSERT_GE(celebs.size(), 150u) << "the packaged content is loaded";
    ASSERT_EQ(s.screenHeight, GetParam().windowHeight / 2.0);

    size_t layouts = 0, failures = 0;
    double smallestPhoto = 1e9, smallestType = 1e9;
    std::ostringstream report;
    for (const auto& [id, person] : celebs) {
        const auto& truths = person.truths;
        for (const auto& lie : person.lies) {
            for (size_t i = 0; i < truths.size(); ++i) {
                for (size_t j = i + 1; j < truths.size(); ++j) {
                    Question q;
                    q.lie.lieText = lie;
                    q.lie.personId = id;
                    q.lie.type = TYPE_CELEB;
                    q.personId = id;
                    q.type = TYPE_CELEB;
                    q.truths = {truths[i], truths[j]};
                    q.answer = static_cast<int>(layouts % 3) + 1;
                    ASSERT_EQ(g.layOut(q), SceneGame::StepResult::displayed) << person.name;
                    ++layouts;
                    smallestPhoto = std::min(smallestPhoto, g.photoSize);
                    smallestType = std::min(smallestType, g.statementFontSize);
                    const auto problems = layoutProblems(g, s);
                    if (problems.empty()) continue;
                    if (++failures <= 20) {
                        report << "  " << person.name << " / \"" << lie << "\" with \"" << truths[i] << "\" and \""
                               << truths[j] << "\":";
                        for (const auto& p : problems) report << " " << p << ";";
                        report << "\n";
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0u) << failures << " of " << layouts << " questions break the layout at "
                            << s.screenWidth << " x " << s.screenHeight << ":\n"
                            << report.str();
    std::cout << "layout check " << GetParam().device << " (" << s.screenWidth << " x " << s.screenHeight << "): "
              << layouts << " questions, smallest photo " << smallestPhoto << ", smallest statement type "
              << smallestType << "\n";
}

INSTANTIATE_TEST_SUITE_P(BothScreenSizes, LayoutCheck, ::testing::Values(Size{"desktop", 960}, Size{"ios", 1136}));

}  // namespace
}  // namespace quibbly::testing
