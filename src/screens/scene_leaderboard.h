#pragma once
// `scene_leaderboard`: one friends' leaderboard: the quizzed person's picture and name, and a
// row for each of the first 50 people who played (picture, name, "<p>%  <c>/<t>"), filled
// with empty rows down to the bottom. Every row but the player's own has a heart that sends
// that person a free life through the requests dialog; a drag that starts on the heart
// scrolls the list and sends nothing. On the player's own board, when fewer than four
// friends have played, a dialog offers to invite more through the friend picker.
//
// Entered with the board's `UID_Playee`, `Name_Playee` and `entries`; without them it says
// "An error occurred." and returns to the title screen. The back button and the back key
// (through globals) lead to the list. Created once; every showing rebuilds it. Game thread
// only.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene.h"
#include "engine/table_view.h"
#include "kit/buttons.h"
#include "screens/leaderboard_fields.h"
#include "screens/scene_modules.h"

namespace quibbly {

class SceneLeaderboard : public engine::Scene {
public:
    static constexpr const char* kName = "scene_leaderboard";
    static constexpr double kRowHeight = 70;
    static constexpr double kListWidth = 300;
    static constexpr size_t kMaxRows = 50;
    static constexpr double kPictureSize = 150;

    // The game's modules this screen calls, under their names in the Game, which hands them
    // over when it registers the screen.
    struct Modules {
        Analytics& analytics;
        kit::Buttons& buttons;
        engine::SceneManager& composer;
        engine::Engine& engine;
        FbAskfriendsPopup& fb_askfriends_popup;
        FbPics& fb_pics;
        FbUtils& fb_utils;
        kit::Fonts& fonts;
        const Globals& globals;
        kit::Popups& popups;
        const kit::Screen& screen;
        kit::StringExtensions& string_extensions;
        kit::Toast& toast;
        kit::Utils& utils;
    };
    explicit SceneLeaderboard(Modules game) : m_game(game) {}

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(const nlohmann::json& params) override;
    void hide() override;

    // The parts of the current showing (null before the first and after an error).
    std::shared_ptr<engine::TableView> list;
    std::shared_ptr<engine::Group> playeePicture;
    std::shared_ptr<engine::Text> heading;
    kit::ButtonPtr backButton;
    size_t numEntryRows() const { return m_entries.size(); }

private:
    void build(const BoardFields& board);
    void renderRow(engine::RowRenderEvent& ev);
    bool onHeartTouch(const std::shared_ptr<engine::DisplayObject>& heart, const std::string& uid,
                      engine::TouchEvent& ev);
    void sendLife(const std::string& uid);
    void possiblyAskToInvite(size_t numEntries);
    Modules m_game;
    engine::Group* m_view = nullptr;
    std::vector<EntryFields> m_entries;  // the rows' entries (at most 50)
    std::string m_ownId;
    uint64_t m_heartTouches = 0;
};

}  // namespace quibbly
