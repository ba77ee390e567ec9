#pragma once
// `scene_game`: where questions are played, one person type at a time (the entry parameter
// `mode`). Shows the current question (photo, name, attribution, three statements with a
// check and a cross each, Submit), judges the answer, runs the streak and its bonus life,
// takes lives, and moves on to the next question.
//
// The scene and its heart widget are made once. The question objects are made for each
// displayed question and removed before the next one and when the scene is hidden. The
// streak lives for the whole run. The delayed steps after an answer are plain timers that
// also run after the screen was left; the next-question step among them is owned by the
// visit that answered (m_visit, renewed by every show and ended by hide). Game thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/input.h"
#include "engine/lifetime.h"
#include "engine/scene.h"
#include "kit/buttons.h"
#include "model/heart_display.h"
#include "screens/checkbox.h"
#include "screens/scene_modules.h"

namespace quibbly {

class SceneGame : public engine::Scene {
public:
    static constexpr const char* kName = "scene_game";
    // The packaged pictures the screen shows on entry (the first-play instructions too, for a
    // player who will see them) and on a first answer.
    static std::vector<std::string> pictures(const LieCatalogue& lie);
    // Fetches them ahead, those whose size is known with their copies at that size
    // (Engine::prefetchPicture): whoever opens the screen, in either mode, calls it, so the
    // screen's frames neither decode them nor scale the large ones.
    static void fetchPicturesAhead(engine::Engine& engine, const LieCatalogue& lie, const kit::Screen& screen,
                                   const PopupInstructionsPlaying& instructions);
    // A player who has identified no lie yet: the screen opens the instructions.
    static bool firstPlay(const LieCatalogue& lie);
    static constexpr const char* kBackground = "images/background2_720x1280.jpg";
    static constexpr const char* kBackButton = "images/back_107x96.png";
    static constexpr double kBackButtonWidth = 42.8;
    static constexpr double kBackButtonHeight = 38.4;
    static constexpr const char* kSubmitPicture = "images/btn2_background_641x165.png";
    static constexpr double kSubmitHeight = 45;
    static constexpr double kSubmitWidth = 45.0 * 641 / 165;
    static constexpr double kNotReadyAlpha = 0.25;
    static constexpr double kStatementGap = 15;
    static constexpr double kToggleSize = 44;
    // The layout keeps the photo at least this large on a 320-unit-wide screen of 480 or
    // more units (the packaged content is checked against it at both screen sizes).
    static constexpr double kMinPhotoSize = 100;
    // The result badge: 128 units, or less so that it stays within the photo.
    static constexpr double kResultBadgeSize = 128;
    static constexpr double kResultBadgeOfPhoto = 0.9;
    static constexpr int64_t kWrongMarkMs = 1000;
    static constexpr int64_t kCorrectDelayMs = 1000;
    static constexpr int64_t kBonusDelayMs = 2000;
    static constexpr int64_t kBonusLifeAfterMs = 1200;

    // The game's modules this screen calls, under their names in the Game, which hands them
    // over when it registers the screen.
    struct Modules {
        Ads& ads;
        Analytics& analytics;
        kit::Buttons& buttons;
        CheckboxModule& checkbox;
        engine::SceneManager& composer;
        engine::Engine& engine;
        FbAskfriendsPopup& fb_askfriends_popup;
        FbPics& fb_pics;
        FbUtils& fb_utils;
        kit::Fonts& fonts;
        const Globals& globals;
        HeartDisplay& heart_display;
        LieCatalogue& lie;
        Ltv& ltv;
        PersonStore& person;
        PopupInstructionsPlaying& popup_instructions_playing;
        PopupOol& popup_ool;
        kit::Popups& popups;
        QuestionStore& question;
        Rating& rating;
        const kit::Screen& screen;
        kit::Sounds& sounds;
        kit::StringExtensions& string_extensions;
        kit::Toast& toast;
        kit::Utils& utils;
    };
    explicit SceneGame(Modules game) : m_game(game) {}

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(const nlohmann::json& params) override;
    void hide() override;

    enum class StepResult { displayed, noneLeft, error };
    StepResult nextQuestionStep();

    // Keyboard play while the screen is in front: 1-3 pick a row (the keyboard focus goes to
    // its check), T or Left marks it true, L or Right marks it the lie, Return presses
    // Submit unless the focus is on another button.
    bool onKey(const engine::KeyEvent& ev);

    // Replaces the displayed question's objects by those of q, as the next-question step
    // does, without its side effects (lifetime value, popups, ads): the layout check plays
    // every question of the content through it.
    StepResult layOut(const Question& q) {
        removeQuestionObjects();
        return displayQuestion(q);
    }

    // The readiness rule and Submit (also reachable for tests).
    void onToggle();
    void onSubmit();
    void judge(int position);

    int mode = 0;
    int streak = 0;
    HeartWidgetPtr heartWidget;
    kit::ButtonPtr backButton;

    // The displayed question's objects (empty between questions).
    struct Row {
        std::shared_ptr<engine::Group> group;  // background and text
        std::shared_ptr<engine::Image> background;
        std::shared_ptr<kit::WrappedText> text;
        std::shared_ptr<Checkbox> check, cross;
    };
    std::shared_ptr<engine::Group> questionGroup;
    std::shared_ptr<engine::Group> photo;
    // One text, or a wrapped group of two lines for a long name.
    std::shared_ptr<engine::DisplayObject> nameText;
    std::shared_ptr<engine::Text> attributionText;
    std::shared_ptr<engine::RoundedRect> attributionPlate;  // the credit line's backing
    std::vector<Row> rows;
    kit::ButtonPtr submitButton;
    bool submitReady = false;
    // Photo size and centre of the displayed question.
    double photoSize = 0, photoX = 0, photoY = 0;
    // The statements' text size of the displayed question (20 unless the cards were tightened).
    double statementFontSize = 0;
    // The result badge or wrong mark now on screen (null when none).
    std::shared_ptr<engine::DisplayObject> resultMark;

private:
    StepResult displayQuestion(const Question& q);
    void removeQuestionObjects();
    void errorToTitle(const std::string& event);
    void noneLeft();
    void showResult(bool bonus, int64_t delayMs);
    void nextQuestionAfterAnswer();
    void showWrongMark();
    // Makes `mark` the result mark: it grows in from `fromScale` over `growMs`, then fades out
    // over 300 ms after `fadeDelayMs` and leaves the display.
    void popResultMark(const std::shared_ptr<engine::DisplayObject>& mark, double fromScale, int growMs,
                       int64_t fadeDelayMs);
    // The person's name fitted to the screen's width; size is the type size it got.
    std::shared_ptr<engine::DisplayObject> newNameText(const std::string& name, double& size);
    // Whether exactly two checks and one cross are on; crossRow is the crossed row (1-based).
    bool marked(int& crossRow) const;
    Modules m_game;
    // Rows whose cross was already judged wrong on the displayed question: that answer is
    // never ready again, so it cannot cost a second life.
    std::set<int> m_wrongPositions;
    bool m_showing = false;
    int m_keyListener = 0;
    // One visit of the screen, from show to hide: what it owns never acts on a later visit.
    engine::Lifetime m_visit;
};

}  // namespace quibbly
