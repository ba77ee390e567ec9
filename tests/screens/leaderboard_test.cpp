// The friends' leaderboards: the store's reuse, staleness and timed request; the list of
// boards (texts, filler rows, row taps, back); one board (50 rows at most, the score text,
// the hearts, the invitation dialog on the player's own board, the error path) and the bad
// replies the server may send.
#include <gtest/gtest.h>

#include "screens/leaderboard_fields.h"
#include "screens/scene_leaderboard.h"
#include "screens/scene_leaderboard_menu.h"
#include "screens_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

// The same text scripts the server's answer, makes the request fail and finds the requests that
// were sent, so all three always mean the same command.
constexpr const char* kResults = "Command=Games_QuibblyGetResults";

json entry(const std::string& uid, const std::string& name, int correct, int incorrect) {
    return json{{"UID_Player", uid}, {"Name_Player", name}, {"NumCorrect", correct}, {"NumIncorrect", incorrect}};
}

// The uids run from "p0" to "p" plus n - 1. The correct counts cycle 0 to 4 while the incorrect
// count stays 2, so entry 4 scores 4 of 6 and entry 5 starts again at 0 of 2. With n = 0 the
// result is still an array, just an empty one.
json entries(int n, const std::string& prefix = "p") {
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(entry(prefix + std::to_string(i), "Player " + std::to_string(i), i % 5, 2));
    return list;
}

// Status 0 is what the store takes as a good reply; the outcome test sends status 3 with no boards
// to get the error path.
std::string reply(const json& boards) { return json{{"status", 0}, {"leaderboards", boards}}.dump(); }

// The two boards take different wording in the list: a person's board is about "Ada" and counts
// friends, while the "CELEBS" board says "them" and counts people. Having 3 and 7 entries lets the
// counts tell the two rows apart.
json twoBoards() {
    return json::array({json{{"UID_Playee", "100"}, {"Name_Playee", "Ada Lovelace"}, {"entries", entries(3)}},
                        json{{"UID_Playee", "CELEBS"}, {"Name_Playee", "Celebrities"}, {"entries", entries(7)}}});
}

// A player logged in as "42" (the saved session of an earlier run).
struct BoardsWorld : ScreensWorld {
    // The session has to be saved before the boot, because the game reads it on the way to the
    // title screen. The id "42" then turns up in the request as fid=42, marks the player's own row
    // and marks the player's own board.
    BoardsWorld() {
        world.writeSave("fb.txt", json{{"fb_id", "42"},
                                       {"fb_access_token", "tok"},
                                       {"fbNumLogin", 1},
                                       {"fb_first_name", "Me"},
                                       {"fb_name", "Me Myself"}});
        bootToTitle();
    }
    // Counts requests from the moment they are sent and over the whole life of the world, so a
    // test can read it straight after a load without moving the clock.
    size_t fetches() { return world.requestsMatching(kResults).size(); }
    Leaderboard& store() { return game().leaderboard; }
    // Marking the store stale makes the load go to the server even if the world fetched a moment
    // ago. The first 50 ms let the reply arrive, so the scene is built from boards already in the
    // store.
    void loadThenMenu(const json& boards) {
        world.http().respond(kResults, 200, reply(boards));
        store().markAsStale();
        store().loadLeaderboards([] {});
        advance(50);
        game().composer.gotoScene(SceneLeaderboardMenu::kName);
        advance(50);
    }
    // Call this after the composer has shown the scene at least once; the result of the cast is
    // dereferenced as it is.
    SceneLeaderboardMenu& menu() {
        return *dynamic_cast<SceneLeaderboardMenu*>(game().composer.scene(SceneLeaderboardMenu::kName));
    }
    SceneLeaderboard& board() {
        return *dynamic_cast<SceneLeaderboard*>(game().composer.scene(SceneLeaderboard::kName));
    }
    // The board gets its entries through the scene parameters, so these tests need neither a
    // scripted reply nor a load of the store.
    void openBoard(const std::string& uid, const std::string& name, const json& list) {
        game().composer.gotoScene(SceneLeaderboard::kName,
                                  json{{"UID_Playee", uid}, {"Name_Playee", name}, {"entries", list}});
        advance(50);
    }
    // rowView gives null for a row that is not made at the moment, so this counts hearts on the
    // rendered rows alone. Compare it with numRenderedRows, not with getNumRows.
    size_t hearts() {
        size_t n = 0;
        auto& l = *board().list;
        for (size_t i = 0; i < l.getNumRows(); ++i)
            if (auto* row = l.rowView(i))
                for (const auto& c : row->children())
                    if (c->name == "sendLifeHeart") ++n;
        return n;
    }
};

TEST(Leaderboard, LoadsAreReusedFor120SecondsUntilMarkedStale) {
    BoardsWorld w;
    w.world.http().respond(kResults, 200, reply(twoBoards()));
    int done = 0;
    w.store().loadLeaderboards([&] { ++done; });
    // Checked before the clock moves: the message has to be up as soon as the load is called.
    EXPECT_TRUE(w.hasText("Loading leaderboards..."));
    w.advance(50);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.store().leaderboards.size(), 2u);
    const auto req = w.world.requestsMatching(kResults).at(0);
    EXPECT_EQ(req.method, "GET");
    EXPECT_NE(req.url.find("&fid=42"), std::string::npos) << req.url;

    // 60 s is half of the 120 s limit. The continuation must then run inside the call itself,
    // which is why done is read without another advance and the fetch count stays at 1.
    w.advance(60 * 1000);
    w.store().loadLeaderboards([&] { ++done; });
    EXPECT_EQ(done, 2) << "reused at once";
    EXPECT_EQ(w.fetches(), 1u);
    // The boards are still young enough to be reused here, so the second fetch can come from the
    // stale mark alone.
    w.store().markAsStale();
    w.store().loadLeaderboards([&] { ++done; });
    EXPECT_EQ(w.fetches(), 2u);
    w.advance(50);
    EXPECT_EQ(done, 3);
    // 120 seconds after the last good fetch it fetches again by itself.
    w.advance(120 * 1000);
    // The last good fetch was the second one, answered within the 50 ms advance above. The 120 s
    // that follow bring the store to its limit, so this call has to send request number three.
    w.store().loadLeaderboards([&] { ++done; });
    EXPECT_EQ(w.fetches(), 3u);
}

TEST(Leaderboard, EveryOutcomeRunsTheContinuationOnceAndKeepsTheBoardsItHad) {
    // The status and body are used when transportError is false; for a transport failure the
    // request is made to fail instead and both are ignored.
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool transportError;
        const char* toast;  // shown after the outcome, or nullptr
    };
    // A reply that arrives but can't be used shows a message, whether its status is wrong or it
    // doesn't parse. A request that never gets a reply just takes the loading text away.
    const Case cases[] = {
        {"bad status", 200, R"({"status":3})", false, "Error fetching leaderboards."},
        {"not JSON", 200, "<html>", false, "Error fetching leaderboards."},
        {"transport failure", 0, "", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoardsWorld w;
        w.world.http().respond(kResults, 200, reply(twoBoards()));
        // This good load puts two boards in the store, so the test can tell "kept the old boards"
        // from "had none". The stale mark after it is needed too, or the second load would be
        // answered from the store and never meet the failure.
        w.store().loadLeaderboards([] {});
        w.advance(50);
        w.store().markAsStale();
        if (c.transportError)
            w.world.http().fail(kResults);
        else
            w.world.http().respond(kResults, c.status, c.body);
        int done = 0;
        w.store().loadLeaderboards([&] { ++done; });
        w.advance(50);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(w.store().leaderboards.size(), 2u);
        // Zero is what a stale store reads. A failed load must leave it at zero although two
        // boards are still held, so that those old boards don't count as freshly fetched.
        EXPECT_EQ(w.store().lastFetchSeconds(), 0);
        if (c.toast) {
            EXPECT_TRUE(w.hasText(c.toast));
            // Together with the 50 ms already spent, this is 1750 ms after the load began, well
            // past the 1500 ms the message stays up.
            w.advance(1700);
            EXPECT_FALSE(w.hasText(c.toast)) << "shown for 1500 ms";
        } else {
            w.advance(300);
            EXPECT_FALSE(w.hasText("Loading leaderboards..."));
        }
    }
}

TEST(Leaderboard, ATimeOutAfter10SecondsEndsTheLoadAndTheLateReplyIsIgnored) {
    BoardsWorld w;
    // The reply is due 12 s after the request, so the 10 s limit comes first and the reply finds a
    // load that is already over.
    w.world.http().respond(kResults, 200, reply(twoBoards()), 12000);
    int done = 0;
    w.store().loadLeaderboards([&] { ++done; });
    // The two advances sit on either side of the limit: at 9990 ms the load is still waiting, at
    // 10 010 ms it has ended.
    w.advance(9990);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(w.hasText("Loading leaderboards..."));
    w.advance(20);
    EXPECT_EQ(done, 1);
    w.advance(300);
    EXPECT_FALSE(w.hasText("Loading leaderboards..."));
    // The clock now stands at 13 310 ms, past the 12 000 ms of the reply. It must neither run the
    // continuation a second time nor put its two boards in the store.
    w.advance(3000);  // the reply arrives
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(w.store().leaderboards.empty());
    EXPECT_EQ(w.store().lastFetchSeconds(), 0);
}

TEST(Leaderboard, ARewardedAnswerMarksTheBoardsStale) {
    BoardsWorld w;
    w.world.http().respond(kResults, 200, reply(twoBoards()));
    w.store().loadLeaderboards([] {});
    w.advance(50);
    // Without a nonzero time here, the zero at the end would prove nothing.
    ASSERT_NE(w.store().lastFetchSeconds(), 0);
    // The question store's notice, as the store sees its listener.
    quibbly::ResultsListener& listener = w.game().leaderboard;
    listener.resultsReported();
    EXPECT_EQ(w.store().lastFetchSeconds(), 0);
}

TEST(LeaderboardMenu, ListsTheBoardsWithTheirTextsAndFillsTheListWithEmptyRows) {
    BoardsWorld w;
    w.loadThenMenu(twoBoards());
    EXPECT_EQ(w.scene(), "scene_leaderboard_menu");
    // The question uses the first word of the person's name, so "Ada Lovelace" becomes "Ada".
    for (const char* t : {"Choose a leaderboard:", "Ada Lovelace", "Who knows Ada the best?", "3 friends competing",
                          "Celebrities", "Who knows them the best?", "7 people competing"})
        EXPECT_TRUE(w.hasText(t)) << t;
    // Each board's portrait tile carries the initials of the person it is about.
    EXPECT_TRUE(w.hasText("AL"));
    EXPECT_TRUE(w.hasText("C"));
    auto& list = *w.menu().list;
    // Rows are 80 high and the count is rounded up, so the last row may reach below the view. A
    // view 330 high, for example, gives 330 / 80 = 4.125 and so 5 rows: the two boards and three
    // fillers.
    const size_t expected = static_cast<size_t>(std::ceil(list.viewHeight() / 80));
    EXPECT_GE(expected, 4u);
    EXPECT_EQ(list.getNumRows(), expected);

    // A filler row does nothing; a board's row opens it, with the click and the event.
    const double x = list.x + 150;
    // 80 * 2 + 40 is the middle of the third row. Rows 0 and 1 hold the boards and there are at
    // least 4 rows, so this tap lands on a filler.
    w.world.testEngine().tapAt(x, list.y + 80 * 2 + 40);
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_leaderboard_menu");
    EXPECT_EQ(w.events("scene_leaderboard_menu: clicked to a leaderboard"), 0u);
    w.world.testEngine().tapAt(x, list.y + 40);
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_leaderboard");
    EXPECT_EQ(w.events("scene_leaderboard_menu: clicked to a leaderboard"), 1u);
    EXPECT_TRUE(w.hasText("Ada Lovelace Leaderboard"));
    // numEntryRows leaves the filler rows out, so it is 3 however tall the screen is.
    EXPECT_EQ(w.board().numEntryRows(), 3u);
    EXPECT_TRUE(w.hasText("AL")) << "the playee's tile";
    EXPECT_TRUE(w.hasText("P")) << "the players' tiles";

    // Back: the board to the list, the list to the title (button and back key).
    ASSERT_TRUE(w.world.testEngine().tapImage("images/back_107x96.png"));
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_leaderboard_menu");
    // A key press is a down and an up, so both are sent.
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_title");
}

TEST(LeaderboardMenu, EveryShowingRebuildsTheRowsAndKeepsTheScrollPosition) {
    BoardsWorld w;
    json many = json::array();
    // Board i has i entries, which ties each count to its person: "10 friends competing" belongs
    // to "Person 10". Thirty boards are more than the view holds, so no fillers are added and the
    // list has exactly 30 rows.
    for (int i = 0; i < 30; ++i)
        many.push_back(json{{"UID_Playee", std::to_string(i)},
                            {"Name_Playee", "Person " + std::to_string(i)},
                            {"entries", entries(i)}});
    w.loadThenMenu(many);
    auto& list = *w.menu().list;
    EXPECT_EQ(list.getNumRows(), 30u);
    // Ten rows of 80 make 800, so "Person 10" is now the first row in view. Rows are made as they
    // scroll in, so finding its text later shows that the rebuilt list was drawn at the kept
    // position and not at the top.
    list.scrollToY(-800);
    w.game().composer.gotoScene("scene_title");
    w.advance(50);
    w.game().composer.gotoScene(SceneLeaderboardMenu::kName);
    w.advance(50);
    EXPECT_DOUBLE_EQ(list.getContentPosition(), -800);
    EXPECT_TRUE(w.hasText("Person 10"));
    EXPECT_TRUE(w.hasText("10 friends competing"));
}

TEST(LeaderboardBoard, ShowsAtMost50EntriesWithTheirScoresAndHeartsButNoneForThePlayer) {
    BoardsWorld w;
    json list = entries(120);
    // Both replaced rows score 3 of 7, but one carries the player's own uid. The difference in
    // hearts can therefore come from the uid alone.
    list[0] = entry("42", "Me Myself", 3, 4);
    list[1] = entry("7", "Bo", 3, 4);
    w.openBoard("100", "Ada Lovelace", list);
    EXPECT_EQ(w.board().numEntryRows(), 50u);
    EXPECT_EQ(w.board().list->getNumRows(), 50u);
    EXPECT_TRUE(w.hasText("Ada Lovelace Leaderboard"));
    EXPECT_TRUE(w.hasText("43%  3/7"));
    EXPECT_DOUBLE_EQ(w.board().list->getContentPosition(), 0);
    // Row 0 is the player's own: every rendered row but it has a heart.
    const size_t rendered = w.board().list->numRenderedRows();
    EXPECT_EQ(w.hearts(), rendered - 1);
    EXPECT_EQ(w.board().list->rowView(49), nullptr) << "rows are made as they scroll in";
    // The reply held 120 entries, so a "Player 50" does exist in the data. Scrolled to the last
    // row, the list must end at index 49 without it.
    w.board().list->scrollToIndex(49);
    EXPECT_TRUE(w.hasText("Player 49"));
    EXPECT_FALSE(w.hasText("Player 50"));
    // A short board on a tall screen is filled with empty rows.
    w.openBoard("100", "Ada Lovelace", entries(3));
    EXPECT_EQ(w.board().numEntryRows(), 3u);
    // Board rows are 70 high, not the 80 of the list of boards, so the two filler counts differ on
    // the same screen.
    EXPECT_EQ(w.board().list->getNumRows(), static_cast<size_t>(std::ceil(w.board().list->viewHeight() / 70)));
    // The earlier board was left at its last row. Unlike the list of boards, a newly opened board
    // has to start at the top.
    EXPECT_DOUBLE_EQ(w.board().list->getContentPosition(), 0);
}

TEST(LeaderboardBoard, ScoreTextsAndBadEntries) {
    EXPECT_EQ(scoreText(3, 4), "43%  3/7");
    // The percentage is rounded up: 1 of 3 is 33.3 and shows as 34, and 3 of 7 is 42.9 and shows
    // as 43.
    EXPECT_EQ(scoreText(1, 2), "34%  1/3");
    EXPECT_EQ(scoreText(5, 0), "100%  5/5");
    EXPECT_EQ(scoreText(0, 9), "0%  0/9");
    // An entry with no answers at all has a total of 0, and the text must still come out as 0%.
    EXPECT_EQ(scoreText(0, 0), "0%  0/0");

    struct Case {
        json entry;
        std::string name, score;
    };
    const Case cases[] = {
        {json{{"UID_Player", "1"}, {"NumCorrect", 2}, {"NumIncorrect", 2}}, "Unknown Name", "50%  2/4"},
        {json{{"UID_Player", "1"}, {"Name_Player", "Neg"}, {"NumCorrect", -5}, {"NumIncorrect", 3}}, "Neg", "0%  0/3"},
        {json{{"UID_Player", "1"}, {"Name_Player", "Huge"}, {"NumCorrect", 1e300}, {"NumIncorrect", 1e300}}, "Huge",
         "50%  1000000000/2000000000"},
        {json{{"UID_Player", 12345}, {"Name_Player", "Text"}, {"NumCorrect", "3"}, {"NumIncorrect", nullptr}}, "Text",
         "0%  0/0"},
    };
    for (const auto& c : cases) {
        const EntryFields e = entryFields(c.entry);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(scoreText(e.correct, e.incorrect), c.score) << c.entry.dump();
    }
    // An id sent as a number is turned into its text, so that it can be compared with ids sent as
    // strings.
    EXPECT_EQ(entryFields(json{{"UID_Player", 12345}}).uid, "12345");

    // Boards without entries, entries that are not records, 10 000 entries: drawn, no crash.
    BoardsWorld w;
    json boards = json::array(
        {json{{"UID_Playee", "1"}, {"Name_Playee", "No Entries"}},
         json{{"UID_Playee", "2"}, {"Name_Playee", "Odd"}, {"entries", json::array({1, "x", nullptr})}},
         json{{"UID_Playee", "a&b=c d%"}, {"Name_Playee", "Escapes"}, {"entries", entries(10000)}}, "not a board", 17});
    w.loadThenMenu(boards);
    // Five items were sent; the string and the number are dropped and the three records stay, even
    // the one that has no entries.
    EXPECT_EQ(w.store().leaderboards.size(), 3u);
    EXPECT_TRUE(w.hasText("0 friends competing"));
    EXPECT_TRUE(w.hasText("10000 friends competing"));
    w.openBoard("a&b=c d%", "Escapes", boards[2]["entries"]);
    EXPECT_EQ(w.board().numEntryRows(), 50u);
    w.openBoard("2", "Odd", boards[1]["entries"]);
    // A number, a string and a null are not records, so the board opens with no entry rows.
    EXPECT_EQ(w.board().numEntryRows(), 0u);
}

TEST(LeaderboardBoard, WithoutParametersItSaysSoAndGoesBackToTheTitle) {
    BoardsWorld w;
    // A null json stands for a scene opened without parameters.
    w.game().composer.gotoScene(SceneLeaderboard::kName, json());
    w.advance(50);
    EXPECT_TRUE(w.hasText("An error occurred."));
    EXPECT_EQ(w.events("ERROR event.params==nil"), 1u);
    EXPECT_EQ(w.scene(), "scene_leaderboard");
    // The message is on screen at 50 ms with the board scene still showing; by 550 ms the scene
    // has moved on to the title.
    w.advance(500);
    EXPECT_EQ(w.scene(), "scene_title");
}

TEST(LeaderboardBoard, TheHeartSendsALifeUnlessTheTouchDraggedTheList) {
    BoardsWorld w;
    w.openBoard("100", "Ada Lovelace", entries(20));
    auto& list = *w.board().list;
    // Row 0's heart, found again after a scroll (rows are made again as they scroll in).
    auto findHeart = [&]() -> std::shared_ptr<engine::DisplayObject> {
        auto* row = list.rowView(0);
        if (!row) return nullptr;
        for (const auto& c : row->children())
            if (c->name == "sendLifeHeart") return c;
        return nullptr;
    };
    auto heart = findHeart();
    ASSERT_TRUE(heart);
    const auto b = heart->contentBounds();
    // The touches use the middle of the heart in content coordinates. The numbers stay good after
    // the drag because the list is scrolled back to 0 first.
    const double hx = (b.xMin + b.xMax) / 2, hy = (b.yMin + b.yMax) / 2;

    // A drag that starts on the heart scrolls the list and sends nothing.
    w.engine().injectTouch(engine::TouchEvent::Phase::began, hx, hy);
    EXPECT_GT(heart->xScale, 1.0 - 1e-9);
    // Eight moves of 15 add up to 120 upwards, one about every frame, and the touch is later
    // lifted at that same point.
    for (int k = 1; k <= 8; ++k) {
        w.advance(17);
        w.engine().injectTouch(engine::TouchEvent::Phase::moved, hx, hy - 15 * k);
    }
    w.advance(300);
    w.engine().injectTouch(engine::TouchEvent::Phase::ended, hx, hy - 120);
    EXPECT_LT(list.getContentPosition(), -50);
    EXPECT_EQ(w.events("Send Life from Leaderboard"), 0u);
    EXPECT_EQ(w.game().fb_utils.savedData["fbCurrentCommand"], 0);

    // A tap grows it, shrinks it back over 200 ms, then opens the requests dialog.
    list.scrollToY(0);
    // The old pointer may belong to a row that was removed during the scroll, so its scale would
    // no longer show what is on screen.
    heart = findHeart();
    ASSERT_TRUE(heart);
    w.engine().injectTouch(engine::TouchEvent::Phase::began, hx, hy);
    w.engine().injectTouch(engine::TouchEvent::Phase::ended, hx, hy);
    // At 100 ms the heart is halfway through shrinking and nothing has been sent; the send waits
    // for the end of the 200 ms.
    w.advance(100);
    EXPECT_NEAR(heart->xScale, 1.2, 0.05);
    EXPECT_EQ(w.events("Send Life from Leaderboard"), 0u);
    w.advance(150);
    EXPECT_DOUBLE_EQ(heart->xScale, 1.0);
    // The count covers the whole test, so exactly 1 also means that the drag never sent a life
    // later on.
    EXPECT_EQ(w.events("Send Life from Leaderboard"), 1u);
    const auto& fb = w.game().fb_utils.savedData;
    // The command went from 0 to 4, and "to" names row 0's uid, so the life goes to the friend
    // whose heart was tapped.
    EXPECT_EQ(fb["fbCurrentCommand"], 4);
    EXPECT_EQ(fb["fbCurrentParams"].value("message", ""), "Here is a free life! Enjoy!");
    EXPECT_EQ(fb["fbCurrentParams"].value("title", ""), "Send a free life!");
    EXPECT_EQ(fb["fbCurrentParams"].value("data", ""), "send.life");
    EXPECT_EQ(fb["fbCurrentParams"].value("to", ""), "p0");
}

TEST(LeaderboardBoard, ThePlayersOwnBoardInvitesMoreFriendsWhenFewHavePlayed) {
    struct Case {
        int entries;
        const char* text;  // nullptr: no dialog
    };
    // Three entries is the most that still brings the dialog up and four the first number that
    // doesn't. One entry has its own case because the sentence changes to "has".
    const Case cases[] = {
        {0, "None of your friends have played your quizzes yet. Would you like to invite some more friends?"},
        {1, "Only 1 of your friends has played your quizzes so far. Would you like to invite more friends?"},
        {3, "Only 3 of your friends have played your quizzes so far. Would you like to invite more friends?"},
        {4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        BoardsWorld w;
        // The uid is the logged-in player's, which makes this the player's own board.
        w.openBoard("42", "Me Myself", entries(c.entries));
        if (!c.text) {
            EXPECT_EQ(w.topPopup(), std::nullopt);
            continue;
        }
        ASSERT_TRUE(w.hasText(c.text));
        auto dialog = std::dynamic_pointer_cast<kit::MessageDialog>(w.game().popups.getTopPopup());
        ASSERT_TRUE(dialog);
        EXPECT_DOUBLE_EQ(dialog->options.dimAlpha, 0.7);
        EXPECT_DOUBLE_EQ(dialog->options.textWidth, 215);
        EXPECT_DOUBLE_EQ(dialog->options.fontSize, 22);
        // The table covers both answers: the board with 3 entries takes "Later", and those with 0
        // and 1 go on with "Yes".
        if (c.entries == 3) {
            ASSERT_TRUE(w.tap("Later"));
            w.advance(300);
            EXPECT_EQ(w.events("Leaderboard asked to invite more friends: Clicked Later"), 1u);
            EXPECT_EQ(w.topPopup(), std::nullopt);
            continue;
        }
        ASSERT_TRUE(w.tap("Yes"));
        w.advance(300);
        EXPECT_EQ(w.events("Leaderboard asked to invite more friends: Clicked Yes"), 1u);
        ASSERT_EQ(w.topPopup(), std::optional<std::string>("fb_askfriends_popup"));
        ASSERT_TRUE(w.tap("Invite Via Facebook"));
        w.advance(300);
        EXPECT_EQ(w.events("Invite Friends - clicked Invite via Facebook"), 1u);
        // No login is played in this test, so it reads the saved command and its parameters
        // instead of an open dialog.
        const auto& fb = w.game().fb_utils.savedData;
        EXPECT_EQ(fb["fbCurrentCommand"], 4);
        EXPECT_EQ(fb["fbCurrentParams"].value("message", ""),
                  "How well do you know me? Play quizzes I made about myself!");
        EXPECT_EQ(fb["fbCurrentParams"].value("title", ""), "Quibbly Invitation");
    }
}

TEST(LeaderboardMenu, TheTitleScreensButtonLoadsThenOpensTheList) {
    {
        BoardsWorld w;
        // The 500 ms delay leaves time to look while the load is running: at 100 ms the buttons
        // are disabled, at 700 ms the list is open and they work again.
        w.world.http().respond(kResults, 200, reply(twoBoards()), 500);
        ASSERT_TRUE(w.world.testEngine().tapImage("images/btn_leaderboards_410x93.png"));
        w.advance(100);
        EXPECT_EQ(w.events("scene_title: clicked Leaderboards button"), 1u);
        EXPECT_TRUE(w.game().buttons.buttonsDisabled());
        EXPECT_EQ(w.fetches(), 1u);
        w.advance(600);
        EXPECT_FALSE(w.game().buttons.buttonsDisabled());
        EXPECT_EQ(w.scene(), "scene_leaderboard_menu");
        EXPECT_TRUE(w.hasText("Who knows Ada the best?"));
    }
    // Not logged in: the connect dialog, the login, then the load and the list.
    ScreensWorld w;
    w.bootToTitle();
    w.world.http().respond(kResults, 200, reply(twoBoards()));
    ASSERT_TRUE(w.world.testEngine().tapImage("images/btn_leaderboards_410x93.png"));
    w.advance(100);
    ASSERT_TRUE(w.tap("Connect!"));
    w.advance(300);
    EXPECT_EQ(w.scene(), "scene_title");
    // The login and the profile request are answered by hand, in this order. After that the load
    // and the list follow by themselves, with no second tap on the button.
    ASSERT_TRUE(w.world.social->playLogin("tok"));
    ASSERT_TRUE(w.world.social->playRequest(R"({"id":"555","name":"Bo Ek","first_name":"Bo"})"));
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_leaderboard_menu");
    EXPECT_TRUE(w.hasText("7 people competing"));
}

}  // namespace
}  // namespace quibbly::testing
