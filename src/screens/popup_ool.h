#pragma once
// `popup_ool`: the lives popup. How many lives the player has and how long until the next
// one, and two ways to lives at once: asking friends for a free life ("Ask Friends") and
// buying the extra-lives product ("More Lives Now"), which fills the lives up to the
// maximum. Opened with no lives, it checks at once (past the 60-second throttle) whether
// friends have sent lives.
//
// close() pops the popup, then runs the caller's close continuation. The back key pops it
// without the continuation. Either way onPopped destroys the popup's heart widget and its
// countdown. A purchase that completes after the popup is gone still fills the lives.
// Game thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "engine/timers.h"
#include "kit/buttons.h"
#include "kit/popups.h"
#include "model/heart_display.h"

namespace engine {
class Engine;
}
namespace kit {
class Fonts;
class Screen;
}  // namespace kit

namespace quibbly {

class Analytics;
class DeviceProfile;
class FbApprequestsPopup;
class FbAskfriendsPopup;
class FbUtils;
class Globals;
class HeartDisplay;
class Settings;
class StoreUtils;

class OolPopup : public kit::PanelPopup {
public:
    explicit OolPopup(kit::Popups& popups) : m_popups(popups) {}
    std::optional<std::string> type() const override { return std::string("popup_ool"); }
    void close() override;
    void onPopped(std::optional<bool> usedHardwareBackButton) override;
    bool isOpen() const { return m_open; }

    HeartWidgetPtr heartWidget;
    kit::ButtonPtr askFriendsButton;
    kit::ButtonPtr moreLivesButton;
    kit::ButtonPtr closeButton;
    // Names the countdown beside the heart: "Next life in", or "Lives are" beside "Full".
    std::shared_ptr<engine::Text> countdownLabel;
    // Over the place of "More Lives Now" while the lives are full.
    std::shared_ptr<engine::Text> fullNote;
    std::function<void()> closeContinuation;
    // Follows the lives once a second while open (the label, and the offer of more lives).
    engine::TimerId refreshTimer = 0;
    engine::Engine* engine = nullptr;

private:
    kit::Popups& m_popups;
    bool m_open = true;
};

class PopupOol {
public:
    static constexpr const char* kType = "popup_ool";
    static constexpr double kPanelWidth = 180;
    static constexpr double kPanelHeight = 200;
    static constexpr double kDimAlpha = 0.67;
    static constexpr double kTitleSize = 38;
    static constexpr double kHeartScale = 1.5;
    static constexpr double kLabelSize = 14;

    PopupOol(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
             const Globals& globals, const kit::Screen& screen, HeartDisplay& heart_display, Settings& settings,
             const DeviceProfile& device, FbUtils& fb_utils, Analytics& analytics,
             FbAskfriendsPopup& fb_askfriends_popup, FbApprequestsPopup& fb_apprequests_popup, StoreUtils& store_utils);

    // Builds the popup, pushes it and inserts it into parent (the overlay layer when absent).
    std::shared_ptr<OolPopup> show(engine::Group* parent = nullptr, std::function<void()> closeContinuation = {});

private:
    void askFriends(const std::weak_ptr<OolPopup>& popup);
    void moreLivesNow(const std::weak_ptr<OolPopup>& popup);
    void refresh(OolPopup& popup);

    engine::Engine& m_engine;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Fonts& m_fonts;
    const Globals& m_globals;
    const kit::Screen& m_screen;
    HeartDisplay& m_hearts;
    Settings& m_settings;
    const DeviceProfile& m_device;
    FbUtils& m_fbUtils;
    // Declared after this module in the Game; used only once a popup is shown.
    FbAskfriendsPopup& m_askFriends;
    FbApprequestsPopup& m_appRequests;
    Analytics& m_analytics;
    // The store buys "More Lives Now".
    StoreUtils& m_store;
};

}  // namespace quibbly
