#pragma once
// `scene_leaderboard_menu`: the list of the friends' leaderboards held by `leaderboard`, one
// row per board (the quizzed person's picture, name, "Who knows <first name> the best?" and
// how many compete), filled with empty rows down to the bottom of the screen. Tapping a
// board's row opens it in `scene_leaderboard`; the back button (and the back key, through
// globals) leads to the title screen.
//
// Created once; every showing rebuilds the rows from the boards held, keeping the scroll
// position. Game thread only.
#include <memory>

#include "engine/scene.h"
#include "engine/table_view.h"
#include "kit/buttons.h"

namespace quibbly {

class Game;

class SceneLeaderboardMenu : public engine::Scene {
public:
    static constexpr const char* kName = "scene_leaderboard_menu";
    static constexpr double kRowHeight = 80;
    static constexpr double kListWidth = 300;

    explicit SceneLeaderboardMenu(Game& game) : m_game(game) {}

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(const nlohmann::json& params) override;
    void hide() override;

    std::shared_ptr<engine::TableView> list;
    kit::ButtonPtr backButton;

private:
    void renderRow(engine::RowRenderEvent& ev);
    void onRowTouch(engine::RowTouchEvent& ev);
    Game& m_game;
    size_t m_numBoards = 0;
};

}  // namespace quibbly
