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
    if (g.photoSize < SceneGame::kMinPhotoSize) out.push_back("photo of " + std::to_string(g.photoSize) + " units");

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
void PrintTo(const Size& s, std::ostream* os) { *os << s.device << " 640x" << s.windowHeight; }

// One question of the play screen's mode: the lie at position answer, the truths elsewhere.
Question questionOf(const std::string& personId, int type, const std::string& lie,
                    const std::vector<std::string>& truths, int answer) {
    Question q;
    q.lie.lieText = lie;
    q.lie.personId = personId;
    q.lie.type = type;
    q.personId = personId;
    q.type = type;
    q.truths = truths;
    q.answer = answer;
    return q;
}

// Lays out every question on the play screen and fails naming the first twenty that break
// the layout; prints the smallest photo and type it took.
void checkLayouts(SceneGame& g, const kit::Screen& s, const PersonMap& people, const std::vector<Question>& questions,
                  const std::string& what) {
    size_t failures = 0;
    double smallestPhoto = 1e9, smallestType = 1e9;
    std::ostringstream report;
    for (const auto& q : questions) {
        const std::string name(people.at(q.personId).name());
        ASSERT_EQ(g.layOut(q), SceneGame::StepResult::displayed) << name;
        smallestPhoto = std::min(smallestPhoto, g.photoSize);
        smallestType = std::min(smallestType, g.statementFontSize);
        const auto problems = layoutProblems(g, s);
        if (problems.empty()) continue;
        if (++failures <= 20) {
            report << "  " << name << " / \"" << q.lie.lieText << "\" with \"" << q.truths[0] << "\" and \""
                   << q.truths[1] << "\":";
            for (const auto& p : problems) report << " " << p << ";";
            report << "\n";
        }
    }
    EXPECT_EQ(failures, 0u) << failures << " of " << questions.size() << " " << what << " break the layout at "
                            << s.screenWidth << " x " << s.screenHeight << ":\n"
                            << report.str();
    std::cout << "layout check, " << what << " (" << s.screenWidth << " x " << s.screenHeight
              << "): " << questions.size() << " questions, smallest photo " << smallestPhoto
              << ", smallest statement type " << smallestType << "\n";
}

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

    std::vector<Question> questions;
    for (const auto& [id, person] : celebs) {
        const auto truths = person.truths();
        for (const auto& lie : person.lies())
            for (size_t i = 0; i < truths.size(); ++i)
                for (size_t j = i + 1; j < truths.size(); ++j)
                    questions.push_back(questionOf(std::string(id), TYPE_CELEB, lie, {truths[i], truths[j]},
                                                   static_cast<int>(questions.size() % 3) + 1));
    }
    checkLayouts(g, s, celebs, questions, std::string("celebrities on ") + GetParam().device);
}

// Friends' questions are the packaged templates' statements, filled with their choices, about
// friends whose names run from nothing to the 64 characters an account name may have (with
// and without spaces to break at). Each template gives its three longest statements; the
// content's longest statement length (90 characters) and facts of 300 and 1000 characters are
// tried with every name.
TEST_P(LayoutCheck, FriendsQuestionsWithLongNamesFitTheScreen) {
    TestWorldOptions o = onDevice(GetParam().device);
    o.windowHeight = GetParam().windowHeight;
    ScreensWorld w(o);
    w.bootToTitle();
    SceneGame& g = w.enterCelebrities();
    w.dismissInstructions();
    const auto& s = w.game().screen;
    w.game().template_.templatesFallback();
    const auto& templates = w.game().template_.templates;
    ASSERT_GE(templates.size(), 20u) << "the packaged templates are loaded";

    const std::vector<std::string> names = {
        "",
        "Bo",
        "Maximiliana Wilhelmina Featherstonehaugh",
        "Maximiliana Wilhelmina Alexandrina Konstantinopoulou-Featherston",  // 64
        "Wolfeschlegelsteinhausenbergerdorffvoraltern",
        std::string(64, 'W'),
    };
    std::vector<std::vector<std::string>> statementSets;
    for (const auto& t : templates) {
        std::vector<std::string> filled;
        for (const auto& c : t.choices) {
            filled.push_back(t.generateFactText(c));
        }
        std::sort(filled.begin(), filled.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        ASSERT_GE(filled.size(), 3u) << t.id;
        statementSets.push_back({filled[0], filled[1], filled[2]});
    }
    const std::string longest =
        "When I was a child I wanted to be a lighthouse keeper on a small island in the North Sea";
    ASSERT_EQ(longest.size(), 88u);
    statementSets.push_back({longest + " A", longest + " B", longest + " C"});
    // Facts far longer than any template makes (the server takes up to 1000 bytes) are cut.
    std::string fact;
    while (fact.size() < 300) fact += "I once walked all the way from the harbour to the old lighthouse ";
    statementSets.push_back({fact + "A", fact + "B", "I like tea."});
    while (fact.size() < 1000) fact += "and back again in the rain ";
    statementSets.push_back({fact + "A", fact + "B", fact + "C"});

    PersonMap& friends = w.game().person.friends;
    friends.clear();
    std::vector<Question> questions;
    for (size_t n = 0; n < names.size(); ++n) {
        for (size_t k = 0; k < statementSets.size(); ++k) {
            PersonDraft p;
            p.type = TYPE_FRIEND;
            p.name = names[n];
            p.fid = std::to_string(100000 + n * 1000 + k);
            const auto& st = statementSets[k];
            p.lies = {st[0]};
            p.truths = {st[1], st[2]};
            questions.push_back(questionOf(p.id(), TYPE_FRIEND, st[0], {st[1], st[2]}, static_cast<int>(k % 3) + 1));
            friends.put(p, Person::Credit::none);
        }
    }
    w.game().lie.generateLiesLists();  // the lists refer to the records
    g.mode = TYPE_FRIEND;
    checkLayouts(g, s, friends, questions, std::string("friends' questions on ") + GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(BothScreenSizes, LayoutCheck, ::testing::Values(Size{"desktop", 960}, Size{"ios", 1136}));

}  // namespace
}  // namespace quibbly::testing
