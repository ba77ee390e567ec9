/*
 * Shows one person's leaderboard: their picture and a heading on top, and below them a scrolling
 * list with a row for each entry. `create` must run first, since `build` puts everything into the
 * view it remembers. `show` checks its parameters and passes them to `build`, which fills
 * `m_entries` before it inserts rows, because the list calls `renderRow` by index to draw them
 * from that vector. A tap on a row's heart runs two short tweens and then sends a life, and `hide`
 * cancels whatever is still pending.
 */
#include "screens/scene_leaderboard.h"

#include <cmath>

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "kit/buttons.h"
#include "kit/fonts.h"
#include "kit/list_rows.h"
#include "kit/popups.h"
#include "kit/screen.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "platform/analytics.h"
#include "social/fb_askfriends_popup.h"
#include "social/fb_pics.h"
#include "social/fb_utils.h"

namespace quibbly {

void SceneLeaderboard::create(engine::Group& view, const nlohmann::json&) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const auto& s = g.screen;
    m_view = &view;
    auto bg = display.newImage(&view, "images/background_720x1280.jpg", s.screenWidth, s.screenHeight);
    bg->x = s.screenLeft + s.screenWidth / 2;
    bg->y = s.screenTop + s.screenHeight / 2;
    backButton =
        addBackButton(g.buttons, g.screen, view, [this] { m_game.composer.gotoScene("scene_leaderboard_menu"); });
}

// Without an object holding `UID_Playee` there is nothing to rank, so the player gets a toast and
// goes to the title after 500 ms. `is_object` is tested first, so that `contains` is asked only of
// an object.
void SceneLeaderboard::show(const nlohmann::json& params) {
    auto& g = m_game;
    if (!params.is_object() || !params.contains("UID_Playee")) {
        kit::ToastOptions o;
        o.textColor = kit::Colors::red();
        o.time = 2000;
        g.toast.show("An error occurred.", o);
        g.analytics.logEvent("ERROR event.params==nil");
        // Kept in the stash so that `hide` cancels the jump if the player leaves within the 500
        // ms; otherwise it would pull them off the next screen.
        g.utils.timerStash["scene_leaderboard back to title"] =
            g.engine.timers().after(500, [this] { m_game.composer.gotoScene("scene_title"); });
        return;
    }
    build(boardFields(params, kMaxRows));
}

void SceneLeaderboard::build(const BoardFields& board) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const auto& s = g.screen;
    // Empty when there is no user id. Then no row counts as the player's own and no invitation is
    // offered.
    m_ownId = g.fb_utils.GetUserId().value_or("");

    if (playeePicture) playeePicture->removeSelf();
    playeePicture =
        g.fb_pics.getFacebookPicAsDisplayObject(board.uid, std::nullopt, kPictureSize, kPictureSize, board.name);
    m_view->insert(playeePicture);
    playeePicture->x = s.centerX;
    playeePicture->y = s.screenTop + 8 + kPictureSize / 2;

    if (heading) heading->removeSelf();
    const int ttl = g.globals.ttlFont;
    const std::string title = board.name + " Leaderboard";
    // Fitted to the screen, so that a long name does not run off its sides.
    const double size =
        std::max(kit::kMinFittedSize, g.string_extensions.getFontSizeThatFit(title, 32, s.screenWidth - 16, ttl));
    // Created at y 0 because its height is known only once the text exists. The lines below then
    // move it so that its top edge sits at `headingTop`, corrected by the font's own offset scaled
    // to the type size.
    heading = display.newText(m_view, title, s.centerX, 0, g.fonts.font(ttl), size, 0, engine::TextAlign::center);
    heading->setFillColor(kit::Colors::white);
    const double headingTop = s.screenTop + 8 + kPictureSize + 4;
    heading->y = headingTop + heading->height() / 2 + g.fonts.offset(ttl) * size;

    // Must be refilled before any row is inserted below, since `renderRow` looks entries up here
    // by row index.
    m_entries.clear();
    for (size_t i = 0; i < board.entries.size() && i < kMaxRows; ++i)
        m_entries.push_back(entryFields(board.entries[i]));

    // A very low heading still counts as 20 units, and the list is never less than one row high,
    // even if the heading leaves less room than that.
    const double top = headingTop + std::max(heading->height(), 20.0) + 6;
    const double height = std::max(kRowHeight, s.screenBottom - top);
    // The list of the last showing keeps its scroll position while it is rebuilt, then
    // scrolls to its first row; a new one is made only when the screen's shape changed.
    if (!list || list->viewHeight() != height || list->y != top) {
        if (list) list->removeSelf();
        engine::TableViewOptions o;
        o.width = kListWidth;
        o.left = s.centerX - kListWidth / 2;
        o.top = top;
        o.height = height;
        o.hideScrollBar = true;
        o.noLines = true;
        o.onRowRender = [this](engine::RowRenderEvent& ev) { renderRow(ev); };
        list = engine::TableView::create(g.engine, m_view, o);
    }
    list->deleteAllRows();
    // Rounded up so that a short board still covers the whole list with row backgrounds. If 3.2
    // rows fit, `fill` is 4, and a board of 2 entries gets 4 rows, the last two being fillers.
    const size_t fill = static_cast<size_t>(std::ceil(list->viewHeight() / kRowHeight));
    const size_t rows = std::max(m_entries.size(), fill);
    for (size_t i = 0; i < rows; ++i) list->insertRow(kit::skinRowOptions(g.globals, i, kRowHeight, false));
    list->scrollToIndex(0);

    // The test for an empty id keeps a board with an empty uid from passing as the player's own.
    if (!m_ownId.empty() && board.uid == m_ownId) possiblyAskToInvite(board.numEntries);
}

void SceneLeaderboard::renderRow(engine::RowRenderEvent& ev) {
    auto& g = m_game;
    if (ev.index >= m_entries.size()) return;  // a filler row
    const EntryFields& e = m_entries[ev.index];

    // The picture spans 7 to 63 from the row's left edge, which leaves 7 units before the text at
    // 70.
    constexpr double kPic = 56;
    auto pic = g.fb_pics.getFacebookPicAsDisplayObject(e.uid, std::nullopt, kPic, kPic, e.name);
    ev.view.insert(pic);
    pic->x = 7 + kPic / 2;
    pic->y = ev.height / 2;

    const int font = g.globals.defaultFont;
    const bool own = e.uid == m_ownId && !m_ownId.empty();  // no life for oneself
    // The heart is 50 by about 40.5 units. In a row 320 wide, the text gets min(235, 188) = 188
    // beside a heart, so it ends at 258 and the heart starts at 262. The player's own row has no
    // heart and gets 235.
    constexpr double kHeartW = 110.0 / 2.2, kHeartH = 89.0 / 2.2;
    // Fitted to the row less 85, and kept clear of the heart.
    const double textWidth = own ? ev.width - 85 : std::min(ev.width - 85, ev.width - 8 - kHeartW - 4 - 70);
    kit::newFittedRowText(g.engine, g.fonts, g.string_extensions, ev.view, e.name, 70, 20, font, 26, textWidth,
                          g.globals.rowTextColor[0]());
    kit::newFittedRowText(g.engine, g.fonts, g.string_extensions, ev.view, scoreText(e.correct, e.incorrect), 70, 49,
                          font, 26, textWidth, kit::Colors::quarn_bluegreen());
    if (own) return;
    auto heart = g.engine.display().newImage(&ev.view, "images/pimsel_heart_mail_110x89.png", kHeartW, kHeartH);
    heart->x = ev.width - 8 - heart->width() / 2;
    heart->y = ev.height / 2;
    heart->name = "sendLifeHeart";
    // Held weakly because the heart owns this listener; a strong pointer in it would keep the
    // heart alive for good.
    std::weak_ptr<engine::DisplayObject> weak = heart;
    // Copied, since `e` refers into `m_entries`, which the next `build` clears.
    const std::string uid = e.uid;
    heart->addTouchListener([this, weak, uid](engine::TouchEvent& ev) {
        auto h = weak.lock();
        return h ? onHeartTouch(h, uid, ev) : false;
    });
}

// Grows the heart to 1.2 over 100 ms, shrinks it back over another 100 ms, and only then decides
// whether the touch was a tap. The life is therefore sent about 200 ms after the finger goes down,
// if the list has stayed where it was.
bool SceneLeaderboard::onHeartTouch(const std::shared_ptr<engine::DisplayObject>& heart, const std::string& uid,
                                    engine::TouchEvent& ev) {
    if (ev.phase != engine::TouchEvent::Phase::began) return false;
    auto& g = m_game;
    const double positionAtTouch = list ? list->getContentPosition() : 0;
    // `build` may replace the list while the tweens run. A weak pointer then comes up empty or
    // finds a removed list, and nothing is sent.
    std::weak_ptr<engine::TableView> weakList = list;
    // A key of its own per touch, so that leaving the screen cancels every heart's steps.
    const std::string key = "scene_leaderboard heart " + std::to_string(++m_heartTouches);
    engine::TweenParams grow;
    grow.xScale = grow.yScale = 1.2;
    grow.time = 100;
    grow.onComplete = [this, heart, uid, positionAtTouch, weakList, key] {
        engine::TweenParams shrink;
        shrink.xScale = shrink.yScale = 1;
        shrink.time = 100;
        shrink.onComplete = [this, uid, positionAtTouch, weakList] {
            auto l = weakList.lock();
            // A touch that dragged the list was a scroll, not a send.
            if (!l || l->isRemoved() || l->getContentPosition() != positionAtTouch || l->isDragging()) return;
            sendLife(uid);
        };
        // Takes the place of the finished grow step under the same key, so the stash holds
        // whichever step is running and `hide` can cancel it.
        m_game.utils.transitionStash[key] = m_game.engine.transitions().to(heart, shrink);
    };
    g.utils.transitionStash[key] = g.engine.transitions().to(heart, grow);
    // Not taken: the list below gets the touch, so a drag that starts here still scrolls.
    return false;
}

// Cancelling comes with leaving, so a heart touched just before does not open a request dialog
// over the next screen. The heading and list stay, for `build` to replace or refill on the next
// showing; the picture is dropped and its pointer cleared, which `build` tests for.
void SceneLeaderboard::hide() {
    m_game.utils.cancelAllTimersAndTransitions();
    if (playeePicture) playeePicture->removeSelf();
    playeePicture.reset();
}

}  // namespace quibbly

namespace quibbly {

// The event is logged before the dialog opens, so it counts taps on hearts, not requests the
// player went on to send.
void SceneLeaderboard::sendLife(const std::string& uid) {
    auto& g = m_game;
    g.analytics.logEvent("Send Life from Leaderboard");
    g.fb_utils.RequestsDialog({{"message", "Here is a free life! Enjoy!"},
                               {"title", "Send a free life!"},
                               {"data", "send.life"},
                               {"to", uid}});
}

// Words the invitation by how many friends have played: none, exactly one (singular), or two to
// three. From four on it returns before any dialog is made.
void SceneLeaderboard::possiblyAskToInvite(size_t numEntries) {
    auto& g = m_game;
    std::string text;
    if (numEntries == 0) {
        text = "None of your friends have played your quizzes yet. Would you like to invite some more friends?";
    } else if (numEntries == 1) {
        text = "Only 1 of your friends has played your quizzes so far. Would you like to invite more friends?";
    } else if (numEntries <= 3) {
        text = "Only " + std::to_string(numEntries) +
               " of your friends have played your quizzes so far. Would you like to invite more friends?";
    } else {
        return;
    }
    kit::MessageDialogOptions o;
    o.text = text;
    o.textWidth = 215;
    o.fontSize = 22;
    o.dimAlpha = 0.7;
    o.okText = "Yes";
    o.cancelText = "Later";
    // The dark look of the game's other dialogs, so the text can be read on the box.
    o.bgColor = kit::Colors::verydarkgray;
    o.textColor = kit::Colors::lightblue;
    o.okTextColor = kit::Colors::yellow;
    o.cancelTextColor = kit::Colors::lightgray;
    o.okCallBackFn = [this] {
        auto& gg = m_game;
        gg.analytics.logEvent("Leaderboard asked to invite more friends: Clicked Yes");
        // 172 by 118/3 (about 39.3) is the 516x118 button picture at a third of its size, so it is
        // not distorted.
        const nlohmann::json buttonOptions = {{"text", "Invite Via Facebook"}, {"fixedWidth", 172},
                                              {"fixedHeight", 118.0 / 3},      {"fontSize", 26},
                                              {"fontNum", gg.globals.ttlFont}, {"textColor", "blue"}};
        // The second callback runs when the invite button is pressed, so `generateToParameter` is
        // asked for the recipients at that moment, not when the popup opens.
        gg.fb_askfriends_popup.askFriends(
            nullptr,
            [this] {
                auto& g3 = m_game;
                g3.analytics.logEvent("Invite Friends - clicked Invite via Facebook");
                g3.fb_utils.RequestsDialog({{"message", "How well do you know me? Play quizzes I made about myself!"},
                                            {"title", "Quibbly Invitation"},
                                            {"to", g3.fb_askfriends_popup.generateToParameter()}});
            },
            FbAskfriendsPopup::Options{"images/btn1_background_516x118.png", buttonOptions});
    };
    o.cancelCallBackFn = [this] {
        m_game.analytics.logEvent("Leaderboard asked to invite more friends: Clicked Later");
    };
    g.popups.newDialog(o);
}

}  // namespace quibbly
