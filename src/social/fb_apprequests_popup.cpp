/*
 * Fetches the requests friends sent, keeps them in apprequestsTable and shows them in a popup list
 * where each request can be answered once. getAppRequests sends the query, getAppRequestsListener
 * stores the reply and opens the popup, and the table view then calls renderRow for its rows. The
 * row buttons lead to onSend or onAccept. Rows, m_pressed and m_rowButtons all refer to a request
 * by its index in apprequestsTable, so they have meaning only together with the table the popup
 * was opened on.
 */
#include "social/fb_apprequests_popup.h"

#include <algorithm>

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/list_rows.h"
#include "kit/screen.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "platform/analytics.h"
#include "server/reply_fields.h"
#include "server/requests.h"
#include "social/fb_utils.h"
#include "social/social_popup_parts.h"

namespace quibbly {

namespace {

bool has(const std::string& text, const char* marker) { return text.find(marker) != std::string::npos; }

// What a request says, from its data markers.
struct RequestKind {
    // notInstalled only matters for the wording of a fake ask. With no ticket marker the item is a
    // life.
    bool gift = false, ticket = false, fake = false, notInstalled = false;
    std::string item() const { return ticket ? "ticket" : "life"; }
};

// The markers are looked for anywhere in the text. "send.ticket", the form onSend writes, gives a
// gift of a ticket; "send.life" gives a gift of a life; text with none of the markers is a plain
// ask for a life. The values must stay in the order in which RequestKind declares its fields.
RequestKind kindOf(const nlohmann::json& request) {
    const std::string data = textField(request, "data");
    return RequestKind{has(data, "send"), has(data, "ticket"), has(data, "fake"), has(data, "not_installed")};
}

// The sender record, or an empty one (a request without `from`, or with one that is no record).
const nlohmann::json& senderOf(const nlohmann::json& request) {
    // Static because a reference to it is returned. In the other case the reference points into
    // the request itself, so the request must outlive its use.
    static const nlohmann::json kNone = nlohmann::json::object();
    if (!request.is_object()) return kNone;
    auto it = request.find("from");
    return it != request.end() && it->is_object() ? *it : kNone;
}

// Follows picture, data, url and gives nullopt as soon as a step is missing or has the wrong type.
// An empty address counts as none, so the listener never stores one.
std::optional<std::string> pictureURLOf(const nlohmann::json& from) {
    auto p = from.find("picture");
    if (p == from.end() || !p->is_object()) return std::nullopt;
    auto d = p->find("data");
    if (d == p->end() || !d->is_object()) return std::nullopt;
    auto u = d->find("url");
    if (u == d->end() || !u->is_string() || u->get<std::string>().empty()) return std::nullopt;
    return u->get<std::string>();
}

}  // namespace

// The close button's callback holds a shared_ptr during this call, so dropping the module's
// pointer first cannot destroy the popup midway. The stack is popped only when this popup is on
// top, otherwise some other popup would be removed.
void AppRequestsPopup::close() {
    if (m_module.popupGroup.get() == this) m_module.popupGroup.reset();
    if (m_popups.getTopPopup().get() == this) m_popups.pop();
}

// Covers a removal through the popup stack without close(): while popupGroup is set,
// getAppRequests refuses to fetch. After close() the pointer is already empty and nothing happens
// here.
void AppRequestsPopup::onPopped(std::optional<bool>) {
    if (m_module.popupGroup.get() == this) m_module.popupGroup.reset();
}

AppRequestsOptions AppRequestsOptions::gameButtons(int fontNum, bool forceCheck) {
    AppRequestsOptions r;
    r.forceCheck = forceCheck;
    r.buttonGraphicFileAccept = r.buttonGraphicFileSend = "images/btn1_background_516x118.png";
    auto look = [fontNum](const char* text, const char* color) {
        return nlohmann::json{{"text", text},   {"fixedWidth", 86},   {"fixedHeight", 29.5},
                              {"fontSize", 20}, {"fontNum", fontNum}, {"textColor", color}};
    };
    r.buttonOptionsSend = look("Send", "red");
    r.buttonOptionsAccept = look("Accept", "blue");
    return r;
}

// Only stores the references, so everything passed in must outlive this object.
FbApprequestsPopup::FbApprequestsPopup(engine::Engine& engine, ServerRequests& requests, FbUtils& fb_utils,
                                       kit::Toast& toast, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
                                       kit::StringExtensions& strings, const Globals& globals,
                                       const kit::Screen& screen, Analytics& analytics, RequestAcceptor& acceptor)
    : m_engine(engine),
      m_requests(requests),
      m_fbUtils(fb_utils),
      m_toast(toast),
      m_popups(popups),
      m_buttons(buttons),
      m_fonts(fonts),
      m_strings(strings),
      m_globals(globals),
      m_screen(screen),
      m_analytics(analytics),
      m_acceptor(acceptor) {}

FbApprequestsPopup::~FbApprequestsPopup() = default;

// The options are stored before any check, so a call that returns false still changes the button
// look and forceCheck for later calls. forceCheck skips only the time limit; an open popup or a
// missing login still stops the fetch. A refused call leaves m_lastFetch alone and so does not
// lengthen the wait.
bool FbApprequestsPopup::getAppRequests(engine::Group* parent, std::optional<AppRequestsOptions> options) {
    if (options) m_options = std::move(*options);
    const int64_t now = m_engine.epochSeconds();
    // With a fetch at second 1000, a call at 1059 is refused (59 < 60) and one at 1060 goes
    // through. m_lastFetch starts at 0, far enough from any present epoch time for the first call
    // to pass.
    if (now - m_lastFetch < kThrottleSec && !m_options.forceCheck) return false;
    if (popupGroup) return false;
    if (!m_fbUtils.IsLoggedIn() || !m_fbUtils.GetUserId()) return false;

    m_parent = parent;
    std::string params = "&delete=false";
    // m_lastShown changes only in showPopup, so the flag goes out with each fetch until a popup
    // has been shown. After that it returns once 18001 seconds have passed.
    if (now - m_lastShown > kFakesAfterSec) params += "&includeFakes=true";
    params += m_fbUtils.generateFbParams() + "&" + m_requests.getParametersForServer();
    m_requests.send(
        m_requests.commandPOST("Games_GetAppRequests", params),
        m_lifetime.bind([this](const engine::HttpResponse& resp) { getAppRequestsListener(resp.isError, resp.body); }));
    // Set when the request is sent, not when it is answered, so a fetch that fails also counts
    // towards the time limit.
    m_lastFetch = now;
    return true;
}

// Any of the three failures shows a toast and leaves the earlier table and time_last_fetched as
// they were.
void FbApprequestsPopup::getAppRequestsListener(bool isError, const std::string& body) {
    if (isError) {
        m_toast.show("Network error fetching FB messages", kit::colouredToast(kit::Colors::red(), 2000));
        return;
    }
    auto reply = ServerRequests::decodeObject(body);
    if (!reply) {
        m_toast.show("t was null", kit::colouredToast(kit::Colors::red(), 2000));
        return;
    }
    // Taken before the reply is judged, so a refusal by the server that carries a time still
    // updates it.
    if (auto t = reply->find("currenttime"); t != reply->end()) currenttime = *t;
    if (!ServerRequests::isGood(reply)) {
        m_toast.show("Could not fetch FB messages", kit::colouredToast(kit::Colors::red(), 2000));
        return;
    }
    // A good reply without an array of requests empties the table, and then no popup opens.
    nlohmann::json list = nlohmann::json::array();
    if (auto it = reply->find("apprequests"); it != reply->end() && it->is_array()) list = std::move(*it);
    apprequestsTable = std::move(list);
    time_last_fetched = m_engine.nowMs();
    // The picture addresses are stored before the popup is built, since its rows ask m_fbUtils for
    // the senders' pictures.
    for (const auto& request : apprequestsTable) {
        const auto& from = senderOf(request);
        const std::string id = textField(from, "id");
        if (auto url = pictureURLOf(from); url && !id.empty()) m_fbUtils.storePicURL(id, *url);
    }
    // popupGroup is tested again because forced fetches can overlap, and an earlier reply may have
    // opened a popup while this one was on its way.
    if (!apprequestsTable.empty() && !popupGroup) showPopup();
}

void FbApprequestsPopup::showPopup() {
    m_lastShown = m_engine.epochSeconds();
    // These indexes belong to the previous list; left in place, they would hide the buttons of new
    // requests in the same rows.
    m_pressed.clear();
    m_rowButtons.clear();
    auto popup = std::make_shared<AppRequestsPopup>(*this, m_popups);
    // The callback sits on a button inside the popup's own group, so a shared_ptr in it would form
    // a cycle and keep the popup alive.
    std::weak_ptr<AppRequestsPopup> weak = popup;
    popup->group = m_engine.display().newGroup(m_parent ? m_parent : &m_engine.stage().overlay());
    popup->group->name = "fb_apprequests_popup";
    auto frame =
        drawPopupFrame(m_engine, m_buttons, m_globals, m_screen, *popup->group, kListSize + 5, kListSize + 5, [weak] {
            if (auto p = weak.lock()) p->close();
        });
    popup->closeButton = frame.closeButton;

    engine::TableViewOptions o;
    o.width = o.height = kListSize;
    o.left = m_screen.centerX - kListSize / 2;
    o.top = m_screen.centerY - kListSize / 2;
    o.hideScrollBar = true;
    o.noLines = true;
    o.onRowRender = [this](engine::RowRenderEvent& ev) { renderRow(ev); };
    popup->list = engine::TableView::create(m_engine, popup->group.get(), o);
    const size_t n = apprequestsTable.size();
    // Two requests still give five rows, the last three marked as empty. Five rows of 70 make 350,
    // enough to cover the 300 high list.
    const size_t rows = std::max(n, kMinRows);
    for (size_t i = 0; i < rows; ++i) popup->list->insertRow(kit::skinRowOptions(m_globals, i, kRowHeight, i < n));
    // The list was created after the frame and would otherwise lie over the close button.
    popup->closeButton->toFront();

    popupGroup = popup;
    m_popups.push(popup);
}

// Builds the row afresh from apprequestsTable and m_pressed each time it is drawn, so whatever
// must survive scrolling has to be kept in those and not in the row's objects.
void FbApprequestsPopup::renderRow(engine::RowRenderEvent& ev) {
    if (ev.index >= apprequestsTable.size()) return;  // an empty row
    const nlohmann::json& request = apprequestsTable[ev.index];
    if (!request.is_object()) return;  // nothing to show or answer: the row stays empty
    const RequestKind kind = kindOf(request);
    const auto& from = senderOf(request);
    const std::string senderId = textField(from, "id");
    const size_t number = ev.index + 1;

    // The wording follows from the row number, so a redrawn row keeps its text: the first row has
    // 1 % 3 = 1, "could really use", and the third has 3 % 3 = 0, "would really love".
    static const char* const kFakeWordings[3] = {"would really love", "could really use", "would appreciate"};
    std::string line1;
    if (kind.gift)
        line1 = "just sent you";
    else if (!kind.fake)
        line1 = "needs you to send";
    else if (kind.notInstalled)
        line1 = "might appreciate";
    else
        line1 = kFakeWordings[number % 3];
    const std::string line2 = "a free " + kind.item() + "!";

    constexpr double kPic = 50;
    const std::string senderName = textField(from, "name");
    auto pic = m_fbUtils.getFacebookPicAsDisplayObject(senderId, engine::Color{0, 0, 0, 0}, kPic, kPic, senderName);
    ev.view.insert(pic);
    pic->x = 6 + kPic / 2;
    pic->y = ev.height / 2;

    // The button at the right, from the caller's look.
    const bool pressed = m_pressed.count(ev.index) > 0;
    // Without a button the text may run to the row's edge. In a row 300 wide, a button 86 wide is
    // centred at 253 and buttonLeft becomes 206, 4 short of the button. The text starts at 62, so
    // the name gets min(230, 144) = 144, and min(230, 238) = 230 once the button is gone.
    double buttonLeft = ev.width;
    if (!pressed) {
        // The callbacks run after this event is over, so they capture a copy of the index and not
        // ev.
        const size_t index = ev.index;
        auto button = kind.gift
                          ? newCallerButton(m_buttons, m_options.buttonGraphicFileAccept, m_options.buttonOptionsAccept,
                                            m_lifetime.bind([this, index] { onAccept(index); }), &ev.view)
                          : newCallerButton(m_buttons, m_options.buttonGraphicFileSend, m_options.buttonOptionsSend,
                                            m_lifetime.bind([this, index] { onSend(index); }), &ev.view);
        const double w = button->width();
        button->x = ev.width - 4 - w / 2;
        button->y = ev.height / 2;
        buttonLeft = ev.width - 8 - w;
        m_rowButtons[index] = button;
    }

    const double textX = 6 + kPic + 6;
    // The name is fitted to the row less 70, and kept clear of the button.
    const double nameWidth = std::min(ev.width - 70, buttonLeft - textX);
    kit::newFittedRowText(m_engine, m_fonts, m_strings, ev.view, senderName, textX, 17, m_globals.defaultFont, 20,
                          nameWidth, m_globals.rowTextColor[0]());
    const engine::Color second = m_globals.rowTextColor2[0]();
    kit::newFittedRowText(m_engine, m_fonts, m_strings, ev.view, line1, textX, 37, m_globals.defaultFont, 16,
                          buttonLeft - textX, second);
    auto t2 = kit::newFittedRowText(m_engine, m_fonts, m_strings, ev.view, line2, textX, 55, m_globals.defaultFont, 16,
                                    buttonLeft - textX, second);
    const bool ticket = kind.ticket;
    auto icon =
        m_engine.display().newImage(&ev.view, ticket ? "images/ticket_132x72.png" : "images/pimsel_heart_82x69.png",
                                    ticket ? 29 : 20, ticket ? 16 : 17);
    // Placed after the fitted width of the second line, so the icon follows the text whatever the
    // item is called.
    icon->x = textX + t2->width() + 4 + icon->width() / 2;
    icon->y = 55;
}

// The row is marked first, even when its button no longer exists, because renderRow relies on the
// mark to leave the button out.
void FbApprequestsPopup::removeButton(size_t index) {
    m_pressed.insert(index);
    auto it = m_rowButtons.find(index);
    if (it == m_rowButtons.end()) return;
    if (auto b = it->second.lock()) b->removeSelf();
    m_rowButtons.erase(it);
}

// Answers an ask. The button goes first so that a second press cannot send twice; then the request
// is deleted and the gift dialog is scheduled.
void FbApprequestsPopup::onSend(size_t index) {
    if (index >= apprequestsTable.size()) return;
    const nlohmann::json request = apprequestsTable[index];
    const RequestKind kind = kindOf(request);
    removeButton(index);
    m_analytics.logEvent("Send " + kind.item() + " by Request");
    const std::string id = textField(request, "id");
    if (!id.empty()) m_fbUtils.Delete(id);
    const std::string item = kind.item();
    const std::string to = textField(senderOf(request), "id");
    // The long delay applies only when a deletion was just started; without an id nothing was
    // deleted, and the dialog opens after 1 ms. The texts are captured by value because the locals
    // are gone by then.
    m_engine.timers().after(
        id.empty() ? 1 : kGiftDialogDelayMs,
        [this, item, to] {
            // The data, such as "send.life", contains the marker by which kindOf recognises a
            // gift, so a game that receives it offers Accept.
            m_fbUtils.RequestsDialog({{"message", "Here is a free " + item + "! Enjoy!"},
                                      {"title", "Send a free " + item + "!"},
                                      {"data", "send." + item},
                                      {"to", to}});
        },
        m_lifetime.owner());
}

// Hands over the item first and deletes the request afterwards. The deletion depends only on the
// request having an id, not on what acceptTicket returns.
void FbApprequestsPopup::onAccept(size_t index) {
    if (index >= apprequestsTable.size()) return;
    const nlohmann::json request = apprequestsTable[index];
    const RequestKind kind = kindOf(request);
    removeButton(index);
    if (kind.ticket) {
        m_analytics.logEvent("Accept Ticket");
        if (!m_acceptor.acceptTicket(textField(senderOf(request), "id"))) m_toast.show("ERROR: no acceptTicketFn");
    } else {
        m_analytics.logEvent("Accept Life");
        m_acceptor.acceptLife();
    }
    const std::string id = textField(request, "id");
    if (!id.empty()) m_fbUtils.Delete(id);
}

}  // namespace quibbly
