/*
 * Lets the player choose which friends to ask. askFriends waits for the friend list, then
 * fillTable picks the friends and showPopup lists them with checkboxes. friendsTable and
 * friendsTableCheckStatus run in parallel, one entry per row, and renderRow and
 * generateToParameter read them by the same index. The ask button closes the popup and calls the
 * caller's function, and generateToParameter gives the ids still ticked.
 */
#include "social/fb_askfriends_popup.h"

#include <algorithm>
#include <set>

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/fonts.h"
#include "kit/list_rows.h"
#include "kit/screen.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "server/reply_fields.h"
#include "social/fb_friends.h"
#include "social/social_popup_parts.h"

namespace quibbly {

// The flag makes a second call do nothing, so pressing both close and ask cannot pop twice.
void AskFriendsPopup::close() {
    if (m_closed) return;
    m_closed = true;
    // pop removes the top popup: only when this one is on top (it may have been popped already).
    if (m_popups.getTopPopup().get() == this) m_popups.pop();
}

FbAskfriendsPopup::FbAskfriendsPopup(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons,
                                     kit::Toast& toast, kit::Fonts& fonts, kit::StringExtensions& strings,
                                     const Globals& globals, const kit::Screen& screen, FbFriends& fb_friends)
    : m_engine(engine),
      m_popups(popups),
      m_buttons(buttons),
      m_toast(toast),
      m_fonts(fonts),
      m_strings(strings),
      m_globals(globals),
      m_screen(screen),
      m_friends(fb_friends) {}

// onAsk replaces the earlier function even when it is empty, while the options stay as they were
// unless new ones are given. The toast is shown before the fetch so that the callback, however
// soon it runs, finds it there to hide.
void FbAskfriendsPopup::askFriends(engine::Group* parent, std::function<void()> onAsk, std::optional<Options> options) {
    m_parent = parent;
    m_onAsk = std::move(onAsk);
    if (options) m_options = std::move(*options);
    kit::ToastOptions t;  // no time limit: hidden when the list is at hand
    m_toast.show("Loading friends...", t);
    m_friends.possiblyFetchAndSaveFriends(m_lifetime.bind([this] {
        m_toast.hide();
        fillTable();
        showPopup();
    }));
}

// Rebuilds both lists from scratch: friends who have the game come first, then random ones up to
// the limit. Earlier ticks are lost. Without a saved friend list the limit is 0 and the table
// stays empty.
void FbAskfriendsPopup::fillTable() {
    friendsTable = nlohmann::json::array();
    friendsTableCheckStatus.clear();
    // Because one branch is a temporary, the expression yields a copy, which the const reference
    // keeps alive to the end of the function.
    const auto& all = m_friends.savedData.contains("allFriends") ? m_friends.savedData["allFriends"] : nlohmann::json();
    const size_t total = all.is_array() ? all.size() : 0;
    const size_t limit = std::min(kMaxFriends, total);
    std::set<std::string> ids;
    auto idOf = [](const nlohmann::json& f) { return textField(f, "id"); };
    // The only place that adds a friend, which keeps the table, the ticks and the set of ids in
    // step. Each friend starts ticked.
    auto add = [&](const nlohmann::json& f) {
        friendsTable.push_back(f);
        friendsTableCheckStatus.push_back(true);
        ids.insert(idOf(f));
    };
    const nlohmann::json players = m_friends.getFriendsWhoHaveInstalled();
    for (size_t i = 0; i < players.size() && friendsTable.size() < limit; ++i)
        if (players[i].is_object() && !ids.count(idOf(players[i]))) add(players[i]);
    // The rest at random from the whole list, no id twice. A list in which ids repeat holds
    // fewer distinct friends than the limit: the filling stops once every one is in.
    std::set<std::string> distinct;
    for (size_t i = 0; i < total; ++i)
        if (all[i].is_object()) distinct.insert(idOf(all[i]));
    // With ids A, A, B, C, C and room for all five, limit is 5 but the target is 3. Aiming for 5
    // would use up every try below without ever getting there.
    const size_t target = std::min(limit, distinct.size());
    // Bounded, so that a generator that keeps repeating itself cannot hang the game.
    for (int tries = 0; friendsTable.size() < target && tries < 100000; ++tries) {
        nlohmann::json f = m_friends.getRandomFriend();
        if (!f.is_object()) break;
        // A friend already in the table is passed over but still costs one try.
        if (!ids.count(idOf(f))) add(f);
    }
}

// Joins the ids of the ticked rows with commas: ids 1, 2 and 3 with the second unticked give
// "1,3", and no ticks give an empty string.
std::string FbAskfriendsPopup::generateToParameter() const {
    std::string to;
    for (size_t i = 0; i < friendsTable.size() && i < friendsTableCheckStatus.size(); ++i) {
        if (!friendsTableCheckStatus[i]) continue;
        if (!to.empty()) to += ",";
        to += textField(friendsTable[i], "id");
    }
    return to;
}

void FbAskfriendsPopup::showPopup() {
    auto popup = std::make_shared<AskFriendsPopup>(m_popups);
    // Weak for the same reason in both callbacks below: they belong to buttons inside the popup's
    // group, and a shared_ptr would make the popup own itself.
    std::weak_ptr<AskFriendsPopup> weak = popup;
    popup->group = m_engine.display().newGroup(m_parent ? m_parent : &m_engine.stage().overlay());
    popup->group->name = "fb_askfriends_popup";
    const double boxH = kListSize + kButtonBand + 5;
    auto frame = drawPopupFrame(m_engine, m_buttons, m_globals, m_screen, *popup->group, kListSize + 5, boxH, [weak] {
        if (auto p = weak.lock()) p->close();
    });
    popup->closeButton = frame.closeButton;

    engine::TableViewOptions o;
    o.width = o.height = kListSize;
    o.left = m_screen.centerX - kListSize / 2;
    // Raised by 25 from the centre to leave room under the list for the band that holds the ask
    // button.
    o.top = m_screen.centerY - 25 - kListSize / 2;
    o.noLines = true;
    o.onRowRender = [this](engine::RowRenderEvent& ev) { renderRow(ev); };
    popup->list = engine::TableView::create(m_engine, popup->group.get(), o);
    // Short lists are filled up to 8 rows; the extra ones are marked empty and renderRow draws
    // nothing in them.
    const size_t rows = std::max<size_t>(friendsTable.size(), 8);
    for (size_t i = 0; i < rows; ++i)
        popup->list->insertRow(kit::skinRowOptions(m_globals, i, kRowHeight, i < friendsTable.size()));

    popup->askButton =
        newCallerButton(m_buttons, m_options.buttonGraphicFile, m_options.buttonOptions, m_lifetime.bind([this, weak] {
            // Copied before use because the function may call askFriends again, which overwrites
            // m_onAsk while it would still be running. The popup is closed first, so anything the
            // function opens is not stacked on top of it.
            auto fn = m_onAsk;
            if (auto p = weak.lock()) p->close();
            if (fn) fn();
        }),
                        popup->group.get());
    popup->askButton->abortIfDragged = false;  // not in the list
    popup->askButton->x = m_screen.centerX;
    popup->askButton->y = m_screen.centerY + boxH / 2 - kButtonBand / 2;
    popup->closeButton->toFront();

    popupGroup = popup;
    m_popups.push(popup);
}

// The tick is read from friendsTableCheckStatus at each drawing, so a choice survives when the row
// is scrolled away and drawn again.
void FbAskfriendsPopup::renderRow(engine::RowRenderEvent& ev) {
    if (ev.index >= friendsTable.size()) return;  // an empty row
    const size_t i = ev.index;
    const auto& cb = m_globals.checkbox;
    const double size = cb.width > 0 ? cb.width : 30;
    kit::ButtonOptions o;
    // Scales the checkbox to the row. The skin's 39 x 39 gives 39 * (kRowHeight - 4) / 39, a
    // square of kRowHeight - 4 that leaves 2 above and below. A skin without a size counts as 30 x
    // 30.
    o.fixedWidth = size * (kRowHeight - 4) / std::max(size, cb.height > 0 ? cb.height : size);
    o.fixedHeight = *o.fixedWidth;
    o.group = &ev.view;
    o.abortIfDragged = true;
    const bool checked = i < friendsTableCheckStatus.size() && friendsTableCheckStatus[i];
    o.alphaWhenEnabled = checked ? 1 : kUncheckedAlpha;
    // The callback has to change its own button, which does not exist until newGraphical returns.
    // It therefore captures this shared holder, filled just afterwards; the pointer inside is weak
    // so that the button does not keep itself alive.
    auto toggle = std::make_shared<std::weak_ptr<kit::Button>>();
    auto button = m_buttons.newGraphical(checked ? cb.onFile : cb.offFile, m_lifetime.bind([this, i, toggle] {
        if (i >= friendsTableCheckStatus.size()) return;
        // Reads the stored tick at the time of the press, not the value of checked from the
        // drawing, so repeated presses keep alternating.
        const bool now = !friendsTableCheckStatus[i];
        friendsTableCheckStatus[i] = now;
        if (auto b = toggle->lock()) {
            b->alphaWhenEnabled = now ? 1 : kUncheckedAlpha;
            b->setParam("file", now ? m_globals.checkbox.onFile : m_globals.checkbox.offFile);
        }
    }),
                                         o);
    *toggle = button;
    button->x = 4 + *o.fixedWidth / 2;
    button->y = ev.height / 2;
    const std::string name = textField(friendsTable[i], "name");
    // The row width less 40, and no further than the row's right edge.
    const double textX = 8 + *o.fixedWidth;
    kit::newFittedRowText(m_engine, m_fonts, m_strings, ev.view, name, textX, ev.height / 2, m_globals.defaultFont, 20,
                          std::min(ev.width - 40, ev.width - textX - 6), m_globals.rowTextColor[0]());
}

}  // namespace quibbly
