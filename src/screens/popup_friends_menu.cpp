/*
 * Builds a three-step menu and works out which steps may be pressed from progress held in other
 * modules. show lays out the panel, pushes it and calls the popup's refreshUI, which comes back to
 * refresh and so to setStep for each step. The buttons lead to answerQuestions, inviteFriends and
 * playFriends, which change scene or open a further dialog. An invitation ends by refreshing the
 * popup again, through a weak pointer because the popup may be gone by then.
 */
#include "screens/popup_friends_menu.h"

#include <algorithm>

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/utils.h"
#include "model/lie.h"
#include "model/person.h"
#include "model/template.h"
#include "platform/analytics.h"
#include "screens/popup_instructions_playing.h"
#include "screens/scene_game.h"
#include "social/fb_askfriends_popup.h"
#include "social/fb_utils.h"

namespace quibbly {

namespace {

constexpr const char* kButtonFile = "images/btn1_background_516x118.png";
constexpr double kMargin = 8;
constexpr double kPictureGap = 2;  // between a step's picture and its button
constexpr double kStepGap = 8;     // between two steps

struct StepLook {
    const char* picture;
    double pictureWidth, pictureHeight;  // the picture's own proportions
    const char* button;
};
constexpr std::array<StepLook, 3> kSteps{{
    {"images/friends_menu_step_1_549x117.png", 549, 117, "Answer Questions"},
    {"images/friends_menu_step_2_562x117.png", 562, 117, "Invite Friends"},
    {"images/friends_menu_step_3_567x117.png", 567, 117, "Play Friends"},
}};

}  // namespace

// pop is not told which popup to remove, so a second call could take away another one. The flag is
// cleared first, which makes repeated or re-entrant calls return at once; onPopped clears the same
// flag.
void FriendsMenuPopup::close() {
    if (!m_open) return;
    m_open = false;
    m_module.m_popups.pop();
}

void FriendsMenuPopup::refreshUI() {
    // A late callback can still reach a popup that is closed but not yet destroyed; the flag keeps
    // its buttons from being restyled or set pulsing again.
    if (m_open) m_module.refresh(*this);
}

PopupFriendsMenu::PopupFriendsMenu(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons,
                                   kit::Utils& utils, kit::Fonts& fonts, const Globals& globals,
                                   const kit::Screen& screen, TemplateStore& template_, LieCatalogue& lie,
                                   PersonStore& person, FbUtils& fb_utils, FbAskfriendsPopup& fb_askfriends_popup,
                                   const PopupInstructionsPlaying& popup_instructions_playing, Analytics& analytics)
    : m_engine(engine),
      m_popups(popups),
      m_buttons(buttons),
      m_utils(utils),
      m_fonts(fonts),
      m_globals(globals),
      m_screen(screen),
      m_template(template_),
      m_lie(lie),
      m_person(person),
      m_instructions(popup_instructions_playing),
      m_fbUtils(fb_utils),
      m_askFriends(fb_askfriends_popup),
      m_analytics(analytics) {}

std::shared_ptr<FriendsMenuPopup> PopupFriendsMenu::show(engine::Group* parent) {
    auto popup = std::make_shared<FriendsMenuPopup>(*this);
    // The callbacks stored in the popup's own buttons get this weak pointer. A shared one would
    // form a cycle, popup to button to callback to popup, and the popup would never be freed.
    std::weak_ptr<FriendsMenuPopup> weak = popup;
    auto& display = m_engine.display();
    const auto& s = m_screen;
    const double cx = s.centerX, cy = s.centerY;
    const int ttl = m_globals.ttlFont;

    popup->group = kit::newPopupGroup(m_engine, parent, kType);
    popup->dim = kit::newScreenDim(m_engine, s, *popup->group, kDimAlpha);

    // The title's height decides the panel's, so it is measured first.
    popup->title = display.newText(nullptr, "Play with Friends !", cx, 0, m_fonts.font(ttl), kTitleSize, 0,
                                   engine::TextAlign::center);
    popup->title->setFillColor(kit::Colors::quibbly_orange);
    const double titleHeight = popup->title->height();
    // Each picture is scaled to kPictureWidth: the first is 270 * 117 / 549 = 57.5 high. The three
    // pictures, gaps and buttons with the two gaps between steps come to about 309.5.
    double stepsHeight = 0;
    for (const auto& step : kSteps)
        stepsHeight += kPictureWidth * step.pictureHeight / step.pictureWidth + kPictureGap + kButtonHeight;
    stepsHeight += 2 * kStepGap;
    // This sum must match the walk of y below, which starts at the same margin, title and gap. A
    // change to the spacing in one place needs the same change in the other, or the last button
    // leaves its place above the bottom margin.
    const double panelHeight = kMargin + titleHeight + kStepGap + stepsHeight + 2 * kMargin;
    const double top = cy - panelHeight / 2;

    popup->panel = display.newRoundedRect(popup->group.get(), cx, cy, kPanelWidth, panelHeight, 10);
    popup->panel->setFillColor(m_globals.dialogFillColor);
    popup->panel->strokeWidth = m_globals.dialogStrokeWidth;
    popup->panel->setStrokeColor(m_globals.dialogStrokeColor);

    // The title was created without a parent and joins the group only now, after the dim and the
    // panel, so that it is drawn in front of them.
    popup->group->insert(popup->title);
    popup->title->y = top + kMargin + titleHeight / 2 + m_fonts.offset(ttl) * kTitleSize;

    // From here y is the top edge of the next item, while pictures and buttons are placed by their
    // centres, hence the half heights added below.
    double y = top + kMargin + titleHeight + kStepGap;
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const auto& step = kSteps[i];
        const double h = kPictureWidth * step.pictureHeight / step.pictureWidth;
        auto picture = display.newImage(popup->group.get(), step.picture, kPictureWidth, h);
        picture->x = cx;
        picture->y = y + h / 2;
        popup->pictures[i] = picture;
        y += h + kPictureGap;

        kit::ButtonOptions o;
        o.fixedWidth = kButtonWidth;
        o.fixedHeight = kButtonHeight;
        o.fillColor = kit::Colors::green;
        o.text = step.button;
        o.fontSize = kButtonTextSize;
        o.fontNum = ttl;
        o.textColor = kit::Colors::pimsel_darkgreen;
        o.alphaWhenDisabled = kDisabledAlpha;
        // The third step takes no such threshold; playFriends disables the buttons during its load
        // instead.
        if (i < 2) o.doubleClickThreshold = kStepGuardMs;
        o.group = popup->group.get();
        std::function<void()> action;
        if (i == 0) {
            action = [this] { answerQuestions(); };
        } else if (i == 1) {
            // Only this action takes the popup, since its last callback restyles the steps. All
            // three capture the module by this, so the module must outlive the buttons.
            action = [this, weak] { inviteFriends(weak); };
        } else {
            action = [this] { playFriends(); };
        }
        auto button = m_buttons.newGraphical(kButtonFile, std::move(action), o);
        button->x = cx;
        button->y = y + kButtonHeight / 2;
        popup->buttons[i] = button;
        y += kButtonHeight + kStepGap;
    }

    // At the panel's top-right corner, kept on the screen where the panel nearly fills it.
    popup->closeButton = m_buttons.newCloseButton(
        [weak] {
            if (auto p = weak.lock()) p->close();
        },
        popup->group.get());
    // On a screen running from 0 to 320 with a button 40 wide, the panel's corner is at 160 + 150
    // = 310, but the button's centre is held at 320 - 20 = 300 so that none of it is cut off.
    popup->closeButton->x = std::min(cx + kPanelWidth / 2, s.screenRight - *popup->closeButton->fixedWidth / 2);
    popup->closeButton->y = std::max(top, s.screenTop + *popup->closeButton->fixedHeight / 2);

    m_popups.push(popup);
    // Must come after the loop, as refresh reads all three pictures and buttons.
    popup->refreshUI();
    return popup;
}

void PopupFriendsMenu::setStep(FriendsMenuPopup& popup, size_t step, bool usable, bool pulse) {
    const auto& button = popup.buttons[step];
    // The picture is not part of the button, so it is faded here by hand; the button has the same
    // alpha as its alphaWhenDisabled.
    popup.pictures[step]->alpha = usable ? 1 : kDisabledAlpha;
    // The two flags are opposites when the button is already right. Equal values mean a change is
    // due: disabled and usable both true calls for enabling, both false for disabling.
    if (button->disabled == usable) button->setParam("disabled", nlohmann::json(!usable));
    if (pulse) {
        auto& fx = m_utils.effects(button);
        fx.scaleSmaller = 1;
        fx.scaleBigger = kPulseScale;
        m_utils.pulseToBigger(button);
    }
}

void PopupFriendsMenu::refresh(FriendsMenuPopup& popup) {
    // Back to the plain look first: every step usable, nothing pulsing, at its own size.
    for (size_t i = 0; i < 3; ++i) {
        // refresh can run many times on one popup, so a pulse from an earlier call is ended before
        // the next step to do is chosen. The scale is reset as well, in case the pulse stopped
        // partway.
        m_utils.stopPulses(popup.buttons[i]);
        popup.buttons[i]->xScale = popup.buttons[i]->yScale = 1;
        setStep(popup, i, true, false);
    }
    const bool noAnswersYet = m_template.noTemplatesCompleted();
    const bool invited = m_fbUtils.getNumRequestsSentEver() > 0;
    const bool noFriendLieFound = m_lie.savedData.numberFriendLiesIdentified == 0;
    // With no answers, only step 1 is usable and it pulses. With answers but no invitation sent,
    // steps 1 and 2 are usable and step 2 pulses. With both done all three are usable, and step 3
    // pulses until a friend's lie has been identified.
    setStep(popup, 0, true, noAnswersYet);
    setStep(popup, 1, !noAnswersYet, !noAnswersYet && !invited);
    const bool third = !noAnswersYet && invited;
    setStep(popup, 2, third, third && noFriendLieFound);
}

void PopupFriendsMenu::answerQuestions() {
    m_analytics.logEvent("popup_friends_menu: clicked answer questions");
    if (m_template.allTemplatesCompleted()) {
        kit::MessageDialogOptions o;
        o.text =
            "You have finished answering all the questions about yourself. Would you like to start over and "
            "re-answer them?";
        o.okText = "Yes";
        o.cancelText = "No";
        o.textWidth = 215;
        o.fontSize = 22;
        o.dimAlpha = 0.7;
        // The dialog's own white text would stand on the skin's white box; the dark look of
        // the game's other questions keeps it readable.
        o.bgColor = kit::Colors::verydarkgray;
        o.textColor = kit::Colors::lightblue;
        o.okTextColor = kit::Colors::yellow;
        o.cancelTextColor = kit::Colors::lightgray;
        o.okCallBackFn = [this] {
            m_analytics.logEvent("Asked if wanted to re-answer: Clicked Yes");
            // Completion is reset only on Yes, and before the scene change, so that the scene
            // opens on the reset questions.
            m_template.markAllAsUncompleted();
            m_engine.scenes().gotoScene("scene_template", nlohmann::json{{"mode", TYPE_FRIEND}});
        };
        o.cancelCallBackFn = [this] { m_analytics.logEvent("Asked if wanted to re-answer: Clicked No"); };
        m_popups.newDialog(o);
        // The dialog's answer arrives later through its callbacks; returning here keeps the scene
        // from opening before the player has chosen.
        return;
    }
    m_analytics.logEvent("Started answering template questions");
    m_engine.scenes().gotoScene("scene_template", nlohmann::json{{"mode", TYPE_FRIEND}});
}

void PopupFriendsMenu::inviteFriends(const std::weak_ptr<FriendsMenuPopup>& popup) {
    m_analytics.logEvent("popup_friends_menu: clicked invite friends");
    m_analytics.logEvent("Invite Friends - clicked Invite Friends");
    const nlohmann::json buttonOptions = {{"text", "Invite Via Facebook"}, {"fixedWidth", kButtonWidth},
                                          {"fixedHeight", kButtonHeight},  {"fontSize", kButtonTextSize},
                                          {"fontNum", m_globals.ttlFont},  {"textColor", "blue"}};
    // Two callbacks are nested: the picker's button opens the requests dialog, and that dialog's
    // end refreshes the popup. The recipients are read inside the first callback, so they reflect
    // the choice at the moment of the press.
    m_askFriends.askFriends(
        nullptr,
        [this, popup] {
            m_analytics.logEvent("Invite Friends - clicked Invite via Facebook");
            m_fbUtils.RequestsDialog({{"message", "How well do you know me? Play Quibbly with me!"},
                                      {"title", "Quibbly Invitation"},
                                      {"to", m_askFriends.generateToParameter()}},
                                     [popup](int) {
                                         // The count is not needed: the saved total says whether
                                         // the player has invited anyone.
                                         if (auto p = popup.lock()) p->refreshUI();
                                     });
        },
        FbAskfriendsPopup::Options{kButtonFile, buttonOptions});
}

void PopupFriendsMenu::playFriends() {
    m_analytics.logEvent("popup_friends_menu: clicked play friends");
    // The continuation below is the only place here that enables the buttons again, so loadFriends
    // must run it on failure too, or they would stay disabled.
    m_buttons.disableButtons();
    // The play screen's pictures decode off the game thread while the friends' facts load.
    SceneGame::fetchPicturesAhead(m_engine, m_lie, m_screen, m_instructions);
    // The continuation does not look at the popup: the play scene opens even if the menu was
    // closed during the load.
    m_person.loadFriends([this] {
        m_buttons.enableButtons();
        m_engine.scenes().gotoScene("scene_game", nlohmann::json{{"mode", TYPE_FRIEND}});
    });
}

}  // namespace quibbly
