// The friends' leaderboards reply (Games_QuibblyGetResults) of a logged-in player: the
// store that keeps the boards, the list of boards and the first three boards opened from it
// by a tap on their rows, scrolled, and left with the back key, as the player would (names,
// counts, pictures by id, the invitation on the player's own board).
#include <utility>

#include "engine/table_view.h"
#include "fuzz_world.h"
#include "screens/scene_leaderboard_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quibbly::SceneLeaderboardMenu;
    quibbly::fuzz::FuzzWorld w;
    w.logInBefore();
    w.answer("Games_QuibblyGetResults", quibbly::fuzz::text(data, size));
    auto& game = w.boot(true);
    w.advance(4000);  // the check-in's time-out and the title screen
    bool done = false;
    game.leaderboard.loadLeaderboards([&] { done = true; });
    for (int i = 0; i < 250 && !done; ++i) w.advance(50);
    const size_t boards = game.leaderboard.leaderboards.size();
    game.composer.gotoScene(SceneLeaderboardMenu::kName);
    w.advance(600);
    for (size_t row = 0; row < boards && row < 3; ++row) {
        auto* menu = dynamic_cast<SceneLeaderboardMenu*>(game.composer.scene(SceneLeaderboardMenu::kName));
        if (!menu || !menu->list || game.composer.currentSceneName() != SceneLeaderboardMenu::kName) break;
        const auto& list = *menu->list;
        w.testEngine().tapAt(list.x + list.viewWidth() / 2, list.y + SceneLeaderboardMenu::kRowHeight * (row + 0.5));
        w.advance(600);
        // Down the board and back up, so its rows are made as they scroll in.
        const std::pair<const char*, double> drag[] = {{"began", 420}, {"moved", 300}, {"moved", 120}, {"ended", 100}};
        for (const auto& [phase, y] : drag) {
            w.testEngine().command({{"cmd", "touch"}, {"phase", phase}, {"x", 160}, {"y", y}});
            w.advance(20);
        }
        w.advance(1500);
        w.testEngine().command({{"cmd", "touch"}, {"phase", "began"}, {"x", 160}, {"y", 100}});
        w.testEngine().command({{"cmd", "touch"}, {"phase", "moved"}, {"x", 160}, {"y", 440}});
        w.testEngine().command({{"cmd", "touch"}, {"phase", "ended"}, {"x", 160}, {"y", 440}});
        w.advance(1500);
        // Back, as the player goes: a dialog the board opened first, then the board itself.
        for (int k = 0; k < 3 && game.composer.currentSceneName() != SceneLeaderboardMenu::kName; ++k) {
            w.testEngine().command({{"cmd", "key"}, {"name", "back"}, {"phase", "down"}});
            w.testEngine().command({{"cmd", "key"}, {"name", "back"}, {"phase", "up"}});
            w.advance(600);
        }
    }
    return 0;
}
