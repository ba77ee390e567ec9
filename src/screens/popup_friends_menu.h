#pragma once
// `popup_friends_menu`: "Play with Friends !", the title screen's way into the social half.
// Three steps in order: answer questions about yourself (the quiz-making screen), invite
// friends (the friend picker, then the social network's requests dialog), and play the
// quizzes friends made (their facts are loaded, then the play screen in friend mode). A step
// is usable only when the steps before it are done, and the next thing to do pulses.
//
// The popup lives on the popup stack inside the title screen's view, and stays there while
// the player visits the screens it opens; the title screen calls refreshUI when it shows
// again with the menu in front, so a template completed meanwhile opens step 2 at once. The
// step conditions are read fresh at every refreshUI; the module keeps no state between
// showings. Continuations that arrive after the popup was closed (the requests dialog's)
// touch nothing of it. Game thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "kit/buttons.h"
#include "kit/popups.h"
#include "screens/scene_title.h"

namespace engine {
class Engine;
}
namespace kit {
class Fonts;
class Screen;
class Utils;
}  // namespace kit

namespace quibbly {

class Analytics;
class FbUtils;
class Globals;
class LieCatalogue;
class PersonStore;
class FbAskfriendsPopup;
class PopupInstructionsPlaying;
class TemplateStore;
class PopupFriendsMenu;

class FriendsMenuPopup : public kit::PanelPopup, public RefreshablePopup {
public:
    explicit FriendsMenuPopup(PopupFriendsMenu& module) : m_module(module) {}
    std::optional<std::string> type() const override { return std::string("popup_friends_menu"); }
    void close() override;
    // Restyles the three steps from the step conditions.
    void refreshUI() override;
    bool isOpen() const { return m_open; }
    void onPopped(std::optional<bool>) override { m_open = false; }

    std::array<std::shared_ptr<engine::Image>, 3> pictures;
    std::array<kit::ButtonPtr, 3> buttons;  // "Answer Questions", "Invite Friends", "Play Friends"
    kit::ButtonPtr closeButton;

private:
    PopupFriendsMenu& m_module;
    bool m_open = true;
};

class PopupFriendsMenu {
public:
    static constexpr const char* kType = "popup_friends_menu";
    static constexpr double kDimAlpha = 0.67;
    static constexpr double kTitleSize = 38;
    static constexpr double kPanelWidth = 300;
    static constexpr double kPictureWidth = 270;
    static constexpr double kButtonWidth = 172;
    static constexpr double kButtonHeight = 118.0 / 3;
    static constexpr double kButtonTextSize = 26;
    static constexpr double kDisabledAlpha = 0.3;
    static constexpr int64_t kStepGuardMs = 2000;  // steps 1 and 2: minimum time between two activations
    static constexpr double kPulseScale = 1.06;

    PopupFriendsMenu(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Utils& utils,
                     kit::Fonts& fonts, const Globals& globals, const kit::Screen& screen, TemplateStore& template_,
                     LieCatalogue& lie, PersonStore& person, FbUtils& fb_utils, FbAskfriendsPopup& fb_askfriends_popup,
                     const PopupInstructionsPlaying& popup_instructions_playing, Analytics& analytics);

    // Builds the popup, pushes it, inserts it into parent (the overlay layer when absent),
    // restyles its steps and returns it.
    std::shared_ptr<FriendsMenuPopup> show(engine::Group* parent);

    // The step actions (also reachable for tests).
    void answerQuestions();
    void inviteFriends(const std::weak_ptr<FriendsMenuPopup>& popup);
    void playFriends();

private:
    friend class FriendsMenuPopup;
    void refresh(FriendsMenuPopup& popup);
    void setStep(FriendsMenuPopup& popup, size_t step, bool usable, bool pulse);
    engine::Engine& m_engine;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Utils& m_utils;
    kit::Fonts& m_fonts;
    const Globals& m_globals;
    const kit::Screen& m_screen;
    TemplateStore& m_template;
    LieCatalogue& m_lie;
    PersonStore& m_person;
    const PopupInstructionsPlaying& m_instructions;  // whose pictures the play screen may open with
    FbUtils& m_fbUtils;
    FbAskfriendsPopup& m_askFriends;  // declared after this module; used only after start-up
    Analytics& m_analytics;
};

}  // namespace quibbly
