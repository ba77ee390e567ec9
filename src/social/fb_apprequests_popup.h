#pragma once
// `fb_apprequests_popup`: the life requests that friends sent the player. getAppRequests asks
// the command server (Games_GetAppRequests) at most once a minute unless forced, and when the
// reply lists requests, shows them in a popup list: a gift ("send" in its data) has Accept,
// which gives the player what was sent (RequestAcceptor) and deletes the request; an ask has Send, which deletes the
// request and, a second later, answers the asker with a gift through the requests dialog.
// The first fetch of a run, and any fetch more than five hours after the popup was last shown,
// also asks the server for the softer "fake" asks.
//
// At most one popup exists; it stays open after every press and closes by its close button
// or the back key (through the popup stack). A pressed row's button does not come back when
// the row is drawn again after scrolling. Game thread only; the reply may arrive after the
// screen that asked was left (the popup then opens over the screen that is showing).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/lifetime.h"
#include "engine/table_view.h"
#include "kit/buttons.h"
#include "kit/popups.h"

namespace engine {
class Engine;
}
namespace kit {
class Fonts;
class Screen;
class StringExtensions;
class Toast;
}  // namespace kit

namespace quibbly {

class Analytics;
class FbUtils;
class Globals;
class ServerRequests;
class FbApprequestsPopup;

// What accepting a gift gives the player. The popup owns this interface; the Game hands in
// the implementer (the shell's LifeGifts, over the lives).
class RequestAcceptor {
public:
    virtual ~RequestAcceptor() = default;
    // A life was accepted.
    virtual void acceptLife() = 0;
    // A ticket from senderId was accepted; false when the game has no tickets (the popup then
    // says so in a toast).
    virtual bool acceptTicket(const std::string& senderId) = 0;
};

struct AppRequestsOptions {
    std::string buttonGraphicFileAccept, buttonGraphicFileSend;
    // `text`, `fontSize`, `fontNum`, `fixedWidth`, `fixedHeight`, `textColor` (a palette name).
    nlohmann::json buttonOptionsAccept = nlohmann::json::object(), buttonOptionsSend = nlohmann::json::object();
    bool forceCheck = false;

    // What both of the game's callers ask for: "Send" (red) and "Accept" (blue), 86 x 29.5 at
    // size 20 in font fontNum (the title font), on the standard button background.
    static AppRequestsOptions gameButtons(int fontNum, bool forceCheck);
};

class AppRequestsPopup : public kit::Popup {
public:
    AppRequestsPopup(FbApprequestsPopup& module, kit::Popups& popups) : m_module(module), m_popups(popups) {}
    std::optional<std::string> type() const override { return std::string("fb_apprequests_popup"); }
    void close() override;
    void onPopped(std::optional<bool> usedHardwareBackButton) override;
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }

    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::TableView> list;
    kit::ButtonPtr closeButton;

private:
    FbApprequestsPopup& m_module;
    kit::Popups& m_popups;
};

class FbApprequestsPopup {
public:
    static constexpr int64_t kThrottleSec = 60;
    static constexpr int64_t kFakesAfterSec = 18000;
    static constexpr double kListSize = 300;
    static constexpr double kRowHeight = 70;
    static constexpr size_t kMinRows = 5;
    static constexpr int64_t kGiftDialogDelayMs = 1000;

    FbApprequestsPopup(engine::Engine& engine, ServerRequests& requests, FbUtils& fb_utils, kit::Toast& toast,
                       kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts, kit::StringExtensions& strings,
                       const Globals& globals, const kit::Screen& screen, Analytics& analytics,
                       RequestAcceptor& acceptor);
    ~FbApprequestsPopup();

    // True when a fetch was started. Given options replace all of the earlier ones.
    bool getAppRequests(engine::Group* parent = nullptr, std::optional<AppRequestsOptions> options = std::nullopt);

    // The requests of the last good reply, the server's time of the last reply that had one,
    // the engine's milliseconds at the last good reply.
    nlohmann::json apprequestsTable = nlohmann::json::array();
    nlohmann::json currenttime;
    int64_t time_last_fetched = 0;
    // The open popup, if any.
    std::shared_ptr<AppRequestsPopup> popupGroup;

    // Epoch seconds of the last fetch started and of the popup last shown in this run.
    int64_t lastFetchSeconds() const { return m_lastFetch; }
    int64_t lastShownSeconds() const { return m_lastShown; }

private:
    friend class AppRequestsPopup;
    void getAppRequestsListener(bool isError, const std::string& body);
    void showPopup();
    void renderRow(engine::RowRenderEvent& ev);
    void onSend(size_t index);
    void onAccept(size_t index);
    void removeButton(size_t index);

    engine::Engine& m_engine;
    ServerRequests& m_requests;
    FbUtils& m_fbUtils;
    kit::Toast& m_toast;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Fonts& m_fonts;
    kit::StringExtensions& m_strings;
    const Globals& m_globals;
    const kit::Screen& m_screen;
    Analytics& m_analytics;
    RequestAcceptor& m_acceptor;
    AppRequestsOptions m_options;
    engine::Group* m_parent = nullptr;
    int64_t m_lastFetch = 0, m_lastShown = 0;
    // Rows of the open popup whose button was pressed, and the buttons on screen by row.
    std::set<size_t> m_pressed;
    std::map<size_t, std::weak_ptr<kit::Button>> m_rowButtons;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
