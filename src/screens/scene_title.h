#pragma once
// `scene_title`: the game's home. The three ways to play (Friends through the friends menu,
// Celebrities to the play screen, the friends' leaderboards), the sound switch, the game
// network's achievements and sharing. Each time it becomes visible it may show an
// interstitial, refreshes the friends menu when that is in front, and looks for life
// requests from friends.
//
// Built once when the scene is created and kept. The three large buttons disable every kit
// button while their load runs; the load's continuation enables them again. Game thread
// only.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "kit/buttons.h"
#include "screens/scene_modules.h"

namespace quibbly {

// A popup that can redraw its steps (the friends menu).
class RefreshablePopup {
public:
    virtual ~RefreshablePopup() = default;
    virtual void refreshUI() = 0;
};

class SceneTitle : public engine::Scene {
public:
    static constexpr const char* kName = "scene_title";
    // The game's modules this screen calls, under their names in the Game, which hands them
    // over when it registers the screen.
    struct Modules {
        Ads& ads;
        Analytics& analytics;
        kit::Buttons& buttons;
        engine::SceneManager& composer;
        const DeviceProfile& device_profile;
        engine::Engine& engine;
        FbApprequestsPopup& fb_apprequests_popup;
        FbUtils& fb_utils;
        GamenetworkUtils& gamenetwork_utils;
        const Globals& globals;
        Leaderboard& leaderboard;
        const LieCatalogue& lie;
        PersonStore& person;
        PopupFriendsMenu& popup_friends_menu;
        const PopupInstructionsPlaying& popup_instructions_playing;
        PopupShare& popup_share;
        kit::Popups& popups;
        const kit::Screen& screen;
        Sharing& sharing;
        kit::Sounds& sounds;
        TemplateStore& template_;
        kit::Utils& utils;
    };
    explicit SceneTitle(Modules game) : m_game(game) {}

    // Fetches the packaged pictures the screen shows when it comes (the sound switch as the
    // setting stands) ahead, each with its copy at the size the screen draws it, while the
    // game starts.
    static void fetchPicturesAhead(engine::Engine& engine, const DeviceProfile& device, const kit::Screen& screen,
                                   bool soundOn);

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(const nlohmann::json& params) override;
    void hide() override;

    // Button actions (also reachable for tests).
    void onCelebrities();
    void onFriends();
    void onLeaderboards();
    void onSoundSwitch();
    void onGameNetwork();
    void onShare();

    kit::ButtonPtr friendsButton, celebritiesButton, leaderboardsButton;
    kit::ButtonPtr soundSwitch, musicSwitch;
    kit::ButtonPtr gameNetworkButton, shareButton;

private:
    void friendsStep2();
    void leaderboardsStep2();
    void showConnectDialog(const std::string& text, const std::string& where, void (SceneTitle::*then)());
    void updateSwitchPictures();
    Modules m_game;
};

}  // namespace quibbly
