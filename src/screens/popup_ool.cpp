/*
 * Builds the lives popup and keeps it in step with the player's lives while it is open. show()
 * assembles the panel, heart, countdown and buttons, starts a repeating refresh and pushes the
 * result on the popup stack. The buttons lead to the friends picker or to a purchase, and a
 * completed purchase fills the lives and closes the popup. Callbacks hold the popup weakly because
 * they can fire after it has gone. Cleanup lives in onPopped, so it does not depend on how the
 * popup was dismissed.
 */
#include "screens/popup_ool.h"

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "platform/analytics.h"
#include "server/settings.h"
#include "services/store_utils.h"
#include "social/fb_apprequests_popup.h"
#include "social/fb_askfriends_popup.h"
#include "social/fb_utils.h"

namespace quibbly {

namespace {

constexpr const char* kButtonFile = "images/btn1_background_516x118.png";
constexpr double kButtonWidth = 150;
// Keeps the proportions of the 516x118 picture: 150 wide gives about 34.3 high.
constexpr double kButtonHeight = 150 * 118.0 / 516;
constexpr double kButtonTextSize = 26;
constexpr double kHeartRowY = 84;  // the heart's centre below the panel's top

}  // namespace

void OolPopup::close() {
    // A second close, or one after the back key has popped it, must not pop whatever is now on
    // top.
    if (!m_open) return;
    m_popups.pop();
    if (closeContinuation) {
        // Moved out and cleared before the call, so a continuation that reaches this popup again
        // cannot run twice. It runs after the pop, so it may change scene or open another popup.
        auto next = std::move(closeContinuation);
        closeContinuation = nullptr;
        next();
    }
}

void OolPopup::onPopped(std::optional<bool>) {
    m_open = false;
    // The timer repeats until cancelled, so it has to be stopped here. The engine pointer is null
    // until show() has nearly finished, and an id of 0 means no timer.
    if (engine && refreshTimer) engine->timers().cancel(refreshTimer);
    refreshTimer = 0;
    if (heartWidget) heartWidget->destroy();
}

// Only binds references and calls nothing on them, since the friends picker is constructed later
// than this module.
PopupOol::PopupOol(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Fonts& fonts,
                   const Globals& globals, const kit::Screen& screen, HeartDisplay& heart_display, Settings& settings,
                   const DeviceProfile& device, FbUtils& fb_utils, Analytics& analytics,
                   FbAskfriendsPopup& fb_askfriends_popup, FbApprequestsPopup& fb_apprequests_popup,
                   StoreUtils& store_utils)
    : m_engine(engine),
      m_popups(popups),
      m_buttons(buttons),
      m_fonts(fonts),
      m_globals(globals),
      m_screen(screen),
      m_hearts(heart_display),
      m_settings(settings),
      m_device(device),
      m_fbUtils(fb_utils),
      m_askFriends(fb_askfriends_popup),
      m_appRequests(fb_apprequests_popup),
      m_analytics(analytics),
      m_store(store_utils) {}

std::shared_ptr<OolPopup> PopupOol::show(engine::Group* parent, std::function<void()> closeContinuation) {
    auto popup = std::make_shared<OolPopup>(m_popups);
    popup->closeContinuation = std::move(closeContinuation);
    auto& display = m_engine.display();
    const double cx = m_screen.centerX, cy = m_screen.centerY;
    const double top = cy - kPanelHeight / 2;
    // Read once, so the title and the check for sent lives agree. A later refresh does not change
    // the title.
    const bool outOfLives = m_hearts.getLives() == 0;
    // The popup owns its buttons, so a shared pointer in their callbacks would form a cycle and
    // keep it alive.
    std::weak_ptr<OolPopup> weak = popup;

    popup->group = kit::newPopupGroup(m_engine, parent, kType);
    popup->dim = kit::newScreenDim(m_engine, m_screen, *popup->group, kDimAlpha);

    popup->panel = display.newRoundedRect(popup->group.get(), cx, cy, kPanelWidth, kPanelHeight, 10);
    popup->panel->setFillColor(kit::Colors::white);
    popup->panel->strokeWidth = 1.5;
    popup->panel->setStrokeColor(m_globals.dialogStrokeColor);

    const int ttl = m_globals.ttlFont;
    popup->title = display.newText(popup->group.get(), outOfLives ? "Out of lives!" : "Lives left", cx, 0,
                                   m_fonts.font(ttl), kTitleSize, 0, engine::TextAlign::center);
    popup->title->setFillColor(kit::Colors::quibbly_orange);
    // Placed only now because the text's height is known once it exists. The font offset is a
    // fraction of the type size, hence the multiplication.
    popup->title->y = top + 8 + popup->title->height() / 2 + m_fonts.offset(ttl) * kTitleSize;

    HeartWidgetOptions hw;
    hw.showTimer = true;
    hw.useDarkCountdownColor = true;
    popup->heartWidget = m_hearts.newWidget(*popup->group, hw);
    // Scaled before the bounds are measured below, otherwise the centring would use the unscaled
    // size.
    popup->heartWidget->xScale = popup->heartWidget->yScale = kHeartScale;
    // Centre the heart and its countdown together under the title.
    {
        const auto b = popup->heartWidget->contentBounds();
        // The widget's origin need not be its middle, so it is shifted by the difference. With
        // bounds 10 to 50 and cx 160, the middle is 30 and x grows by 130.
        popup->heartWidget->x += cx - (b.xMin + b.xMax) / 2;
        popup->heartWidget->y += (top + kHeartRowY) - (b.yMin + b.yMax) / 2;
    }
    // The countdown's label, just above it and aligned with it.
    if (const auto& countdown = popup->heartWidget->countdownText()) {
        const auto cb = countdown->contentBounds();
        popup->countdownLabel =
            display.newText(popup->group.get(), "Next life in", cb.xMin, 0, m_fonts.font(m_globals.defaultFont),
                            kLabelSize, 0, engine::TextAlign::left);
        popup->countdownLabel->anchorX = 0;
        popup->countdownLabel->setFillColor(kit::Colors::prettydarkgray);
        // Lets the label's box overlap the countdown's by 2: with height 16 and yMin 100, y is 94
        // and the label ends at 102.
        popup->countdownLabel->y = cb.yMin - popup->countdownLabel->height() / 2 + 2;
    }

    auto makeButton = [&](const std::string& text, const engine::Color& color, double y, std::function<void()> action) {
        kit::ButtonOptions o;
        o.fixedWidth = kButtonWidth;
        o.fixedHeight = kButtonHeight;
        o.text = text;
        o.fontSize = kButtonTextSize;
        o.fontNum = ttl;
        o.textColor = color;
        o.group = popup->group.get();
        auto b = m_buttons.newGraphical(kButtonFile, std::move(action), o);
        b->x = cx;
        b->y = y;
        return b;
    };
    popup->askFriendsButton =
        makeButton("Ask Friends", kit::Colors::quibbly_blue, top + 128, [this, weak] { askFriends(weak); });
    popup->moreLivesButton = makeButton("More Lives Now", kit::shade(kit::Colors::pimsel_darkgreen, 0.7), top + 172,
                                        [this, weak] { moreLivesNow(weak); });
    // With the lives full there is nothing to buy: a note takes the button's place.
    popup->fullNote = display.newText(popup->group.get(), "Your lives are full", cx, top + 172,
                                      m_fonts.font(m_globals.defaultFont), 16, 0, engine::TextAlign::center);
    popup->fullNote->setFillColor(kit::Colors::prettydarkgray);
    // Set before the timer starts, because onPopped needs it to cancel that timer.
    popup->engine = &m_engine;
    // Button and note were both created visible on the same spot, and the first tick is a second
    // away, so one must be hidden now.
    refresh(*popup);
    popup->refreshTimer = m_engine.timers().performWithDelay(
        1000,
        [this, weak](const engine::TimerEvent&) {
            if (auto p = weak.lock(); p && p->isOpen()) refresh(*p);
        },
        0);

    popup->closeButton = m_buttons.newCloseButton(
        [weak] {
            if (auto p = weak.lock()) p->close();
        },
        popup->group.get());
    popup->closeButton->x = cx + kPanelWidth / 2;
    popup->closeButton->y = top;

    m_popups.push(popup);

    if (outOfLives) {
        // Friends may have sent lives: looked for at once, past the once-a-minute throttle.
        m_appRequests.getAppRequests(nullptr, AppRequestsOptions::gameButtons(ttl, true));
    }
    return popup;
}

void PopupOol::askFriends(const std::weak_ptr<OolPopup>& weak) {
    m_analytics.logEvent("Clicked Ask FB Friends");
    auto popup = weak.lock();
    engine::Group* parent = popup && popup->group ? popup->group->parent() : nullptr;
    auto openPicker = [this, parent] {
        // A third of the 516x118 picture: 172 by about 39.3.
        const nlohmann::json buttonOptions = {{"text", "Ask Friends"},        {"fixedWidth", 172},
                                              {"fixedHeight", 118.0 / 3},     {"fontSize", 26},
                                              {"fontNum", m_globals.ttlFont}, {"textColor", "blue"}};
        m_askFriends.askFriends(
            parent,
            [this] {
                // The recipients are read when this callback runs, not when the picker opens.
                m_fbUtils.RequestsDialog(
                    {{"message", "Can you please send me a free life? I'll be sure to return the favor!"},
                     {"title", "Request a free life"},
                     {"data", "request.life"},
                     {"to", m_askFriends.generateToParameter()}});
            },
            FbAskfriendsPopup::Options{kButtonFile, buttonOptions});
    };
    if (m_fbUtils.IsLoggedIn()) {
        openPicker();
    } else {
        m_fbUtils.LoginThenRunFunction(openPicker);
    }
}

// Exactly one of button and note shows, as both follow the same test. The label is missing when
// the heart widget supplied no countdown text.
void PopupOol::refresh(OolPopup& popup) {
    const bool full = m_hearts.getLives() >= m_hearts.getMaxLives();
    if (popup.countdownLabel) popup.countdownLabel->setText(full ? "Lives are" : "Next life in");
    if (popup.moreLivesButton) popup.moreLivesButton->isVisible = !full;
    if (popup.fullNote) popup.fullNote->isVisible = full;
}

void PopupOol::moreLivesNow(const std::weak_ptr<OolPopup>& weak) {
    auto fill = [this, weak] {
        // Lives are set before closing because close() runs the caller's continuation. The game
        // scene's continuation returns to the title if it still finds zero lives.
        m_hearts.setLives(m_hearts.getMaxLives());
        if (auto p = weak.lock(); p && p->isOpen()) p->close();
    };
    // The desktop simulator has no store: the lives are filled at once.
    if (m_device.SIMULATOR) {
        fill();
        return;
    }
    const std::string product = m_settings.getString("iap_pid_extra_lives", "com.orvanta.quibbly.extra_lives");
    const int64_t price = m_settings.getInt("iap_cost_for_extra_lives", 99);
    m_store.purchase(
        product,
        [fill](const std::string& result) {
            // Any other result leaves both the lives and the popup as they were.
            if (result == "purchased") fill();
        },
        true, price);
}

}  // namespace quibbly
