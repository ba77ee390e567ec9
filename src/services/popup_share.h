#pragma once
// `popup_share`: the share menu, a popup with one button per way of sharing on this
// platform, over a black dim that swallows every touch and watches for a hidden gesture
// (more than 200 moves of one touch in the top-right quarter of the screen switch on the
// easter-egg flag once).
//
// The share buttons leave the menu open; "Back" closes it and runs fnBackCallback; the back
// key pops it without the callback. Game thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/popups.h"

namespace engine {
class Engine;
}
namespace kit {
class Screen;
class Toast;
class Utils;
}  // namespace kit

namespace quibbly {

class Analytics;
class DeviceProfile;
class Globals;
class Mail;
class Settings;
class ShareSheet;
class Sharing;
class Sms;

struct PopupShareOptions {
    std::string source;  // where the menu was opened from, for analytics
    std::string shareMsgPrefix;
    std::function<void()> fnBackCallback;
    std::optional<std::string> title;
    engine::Color titleColor = kit::Colors::white;
    std::optional<int> fontNum;  // default: the skin's default font
    double fontSize = 24;
    std::optional<engine::Color> bgColor;      // default: the skin's dialog fill colour
    std::optional<engine::Color> borderColor;  // default: the skin's dialog stroke colour
    std::optional<double> borderWidth;         // default: the skin's dialog stroke width
    double dimAlpha = 0.85;
    engine::Color backButtonColor = kit::Colors::white;
    bool framelessButtons = false;
    // Label colour of the share entries. Default: white on their orange frames; frameless
    // entries take quibbly_blue instead, so they stay legible on the light panel.
    std::optional<engine::Color> buttonTextColor;
};

class SharePopup : public kit::Popup {
public:
    explicit SharePopup(kit::Popups& popups) : m_popups(popups) {}
    void close() override;
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }

    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Rect> dim;
    std::shared_ptr<engine::RoundedRect> panel;
    std::shared_ptr<engine::Group> titleText;
    std::vector<kit::ButtonPtr> shareButtons;  // in the order shown
    kit::ButtonPtr backButton;
    int gestureCounter = 0;

private:
    kit::Popups& m_popups;
    bool m_closed = false;
};

class PopupShare {
public:
    static constexpr double kGap = 35;
    static constexpr double kFramelessGap = 15;
    static constexpr int kGestureMoves = 200;

    PopupShare(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Utils& utils,
               const Globals& globals, const kit::Screen& screen, kit::Toast& toast, Settings& settings,
               const DeviceProfile& device, Analytics& analytics, Mail& mail, Sms& sms, ShareSheet& shareSheet,
               Sharing& sharing);

    // The module's `new`: shows the menu (it also returns it, for tests).
    std::shared_ptr<SharePopup> newPopup(const PopupShareOptions& options);

    // The share entries of this device, top to bottom.
    std::vector<std::string> entriesForDevice();

private:
    void share(const std::string& entry, const std::string& prefix);
    void onDimTouch(SharePopup& popup, const engine::TouchEvent& ev);

    engine::Engine& m_engine;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Utils& m_utils;
    const Globals& m_globals;
    const kit::Screen& m_screen;
    kit::Toast& m_toast;
    Settings& m_settings;
    const DeviceProfile& m_device;
    Analytics& m_analytics;
    Mail& m_mail;
    Sms& m_sms;
    ShareSheet& m_shareSheet;
    Sharing& m_sharing;
};

}  // namespace quibbly
