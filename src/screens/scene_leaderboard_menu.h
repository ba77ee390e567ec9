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
#include "screens/scene_modules.h"

namespace quibbly {

class SceneLeaderboardMenu : public engine::Scene {
public:
    static constexpr const char* kName = "scene_leaderboard_menu";
    static constexpr double kRowHeight = 80;
    static constexpr double kListWidth = 300;

    // The game's modules this screen calls, under their names in the Game, which hands them
    // over when it registers the screen.
    struct Modules {
        Analytics& analytics;
        kit::Buttons& buttons;
        engine::SceneManager& composer;
        engine::Engine& engine;
        FbPics& fb_pics;
        kit::Fonts& fonts;
        const Globals& globals;
        Leaderboard& leaderboard;
        const kit::Screen& screen;
        kit::Sounds& sounds;
        kit::StringExtensions& string_extensions;
        kit::Utils& utils;
    };
    explicit SceneLeaderboardMenu(Modules game) : m_game(game) {}

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(const nlohmann::json& params) override;
    void hide() override;

    std::shared_ptr<engine::TableView> list;
    kit::ButtonPtr backButton;

private:
    void renderRow(engine::RowRenderEvent& ev);
    void onRowTouch(engine::RowTouchEvent& ev);
    Modules m_game;
    size_t m_numBoards = 0;
};

}  // namespace quibbly
