/*
 * Lists the leaderboards held by the leaderboard module and opens the one that is tapped. create()
 * builds the fixed parts once, ending with an empty table whose callbacks lead back into this
 * object. show() refills the table, which then calls renderRow() for a row's contents and
 * onRowTouch() for touches. Both find their board by row index in the module's list, and
 * m_numBoards, counted in show(), separates board rows from fillers.
 */
#include "screens/scene_leaderboard_menu.h"

#include <cmath>

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "kit/buttons.h"
#include "kit/fonts.h"
#include "kit/list_rows.h"
#include "kit/screen.h"
#include "kit/sounds.h"
#include "kit/string_extensions.h"
#include "kit/utils.h"
#include "platform/analytics.h"
#include "screens/leaderboard.h"
#include "screens/leaderboard_fields.h"
#include "social/fb_pics.h"

namespace quibbly {

void SceneLeaderboardMenu::create(engine::Group& view, const nlohmann::json&) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const auto& s = g.screen;

    auto bg = display.newImage(&view, "images/background2_720x1280.jpg", s.screenWidth, s.screenHeight);
    bg->x = s.screenLeft + s.screenWidth / 2;
    bg->y = s.screenTop + s.screenHeight / 2;

    backButton = addBackButton(g.buttons, g.screen, view, [this] { m_game.composer.gotoScene("scene_title"); });

    const int ttl = g.globals.ttlFont;
    constexpr double kHeadingSize = 36;
    auto heading = display.newText(&view, "Choose a leaderboard:", s.centerX, 0, g.fonts.font(ttl), kHeadingSize, 0,
                                   engine::TextAlign::center);
    heading->setFillColor(kit::Colors::white);
    // Text is placed by its centre, so half its height is added to the wanted top edge. The font's
    // offset is a fraction of the size, hence the multiplication.
    const double headingTop = s.screenTop + 50;
    heading->y = headingTop + heading->height() / 2 + g.fonts.offset(ttl) * kHeadingSize;

    engine::TableViewOptions o;
    o.width = kListWidth;
    o.left = s.centerX - kListWidth / 2;
    o.top = headingTop + heading->height() + 8;
    // Where little room is left under the heading the table is still one row tall, and then runs
    // past the bottom of the screen.
    o.height = std::max(kRowHeight, s.screenBottom - o.top);
    o.hideScrollBar = true;
    o.noLines = true;
    o.onRowRender = [this](engine::RowRenderEvent& ev) { renderRow(ev); };
    o.onRowTouch = [this](engine::RowTouchEvent& ev) { onRowTouch(ev); };
    list = engine::TableView::create(g.engine, &view, o);
}

void SceneLeaderboardMenu::show(const nlohmann::json&) {
    auto& g = m_game;
    // Read before the rows are deleted and applied again once the new ones are in.
    const double position = list->getContentPosition();
    list->deleteAllRows();
    m_numBoards = g.leaderboard.leaderboards.size();
    // Rounded up so that a partly visible last row is filled too: a view 350 high gives 4.375, so
    // 5 rows. Two boards then get three fillers, while nine boards get nine rows and no filler.
    const size_t fill = static_cast<size_t>(std::ceil(list->viewHeight() / kRowHeight));
    const size_t rows = std::max(m_numBoards, fill);
    for (size_t i = 0; i < rows; ++i) list->insertRow(kit::skinRowOptions(g.globals, i, kRowHeight, i < m_numBoards));
    list->scrollToY(position);
}

void SceneLeaderboardMenu::hide() { m_game.utils.cancelAllTimersAndTransitions(); }

void SceneLeaderboardMenu::renderRow(engine::RowRenderEvent& ev) {
    auto& g = m_game;
    // The second bound matters if the module's list has become shorter since show() counted it.
    if (ev.index >= m_numBoards || ev.index >= g.leaderboard.leaderboards.size()) return;  // a filler row
    const BoardFields board = boardFields(g.leaderboard.leaderboards[ev.index], 0);
    const bool celebs = board.uid == "CELEBS";

    constexpr double kPic = 64;
    auto pic = g.fb_pics.getFacebookPicAsDisplayObject(board.uid, std::nullopt, kPic, kPic, board.name);
    ev.view.insert(pic);
    pic->x = 8 + kPic / 2;
    pic->y = ev.height / 2;

    const int font = g.globals.defaultFont;
    // The picture covers 8 to 72 across, so text from 80 leaves a gap of 8 and may run to the
    // row's right edge.
    const double x = 80, maxWidth = ev.width - 80;
    kit::newFittedRowText(g.engine, g.fonts, g.string_extensions, ev.view, board.name, x, 17, font, 26, maxWidth,
                          g.globals.rowTextColor[0]());
    const std::string who = celebs ? "Who knows them the best?" : "Who knows " + firstName(board.name) + " the best?";
    kit::newFittedRowText(g.engine, g.fonts, g.string_extensions, ev.view, who, x, 42, font, 22, maxWidth,
                          g.globals.rowTextColor2[0]());
    const std::string competing =
        std::to_string(board.numEntries) + (celebs ? " people competing" : " friends competing");
    kit::newFittedRowText(g.engine, g.fonts, g.string_extensions, ev.view, competing, x, 64, font, 22, maxWidth,
                          g.globals.rowTextColor3[0]());
}

void SceneLeaderboardMenu::onRowTouch(engine::RowTouchEvent& ev) {
    auto& g = m_game;
    if (ev.phase != engine::RowTouchEvent::Phase::release) return;
    if (ev.index >= m_numBoards || ev.index >= g.leaderboard.leaderboards.size()) return;  // filler rows do nothing
    g.analytics.logEvent("scene_leaderboard_menu: clicked to a leaderboard");
    g.sounds.playFast(g.sounds._button_click_fast);
    const auto& held = g.leaderboard.leaderboards[ev.index];
    const BoardFields board = boardFields(held, 0);
    // A board without entries passes on an empty array, so the next screen still receives all
    // three parameters it needs.
    auto entries = held.find("entries");
    g.composer.gotoScene("scene_leaderboard",
                         nlohmann::json{{"UID_Playee", board.uid},
                                        {"Name_Playee", board.name},
                                        {"entries", entries != held.end() ? *entries : nlohmann::json::array()}});
}

}  // namespace quibbly
