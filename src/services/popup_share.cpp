/*
 * Shows the share menu and sends the chosen entry to mail, SMS or the share sheet. newPopup()
 * pushes a SharePopup first and then fills it with a dim, a panel, an optional title, one button
 * per string from entriesForDevice(), and "Back", which it finally stacks and centres. A tap hands
 * the button's own string to share(), which combines the caller's prefix with the texts held in
 * Sharing. Touches on the dim go to onDimTouch(), which counts moves in the popup but keeps its
 * result in Sharing, so the flag outlasts the menu. The listeners hold a raw pointer to
 * PopupShare, which must therefore outlive the menus it shows.
 */
#include "services/popup_share.h"

#include <algorithm>

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "kit/screen.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "platform/analytics.h"
#include "platform/mail.h"
#include "platform/share_sheet.h"
#include "platform/sms.h"
#include "server/settings.h"
#include "services/sharing.h"

namespace quibbly {

// pop() is not told which popup to remove, so m_closed limits each menu to one pop; a second tap
// on "Back" must not take away another popup.
void SharePopup::close() {
    if (m_closed) return;
    m_closed = true;
    m_popups.pop();
}

PopupShare::PopupShare(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Utils& utils,
                       const Globals& globals, const kit::Screen& screen, kit::Toast& toast, Settings& settings,
                       const DeviceProfile& device, Analytics& analytics, Mail& mail, Sms& sms, ShareSheet& shareSheet,
                       Sharing& sharing)
    : m_engine(engine),
      m_popups(popups),
      m_buttons(buttons),
      m_utils(utils),
      m_globals(globals),
      m_screen(screen),
      m_toast(toast),
      m_settings(settings),
      m_device(device),
      m_analytics(analytics),
      m_mail(mail),
      m_sms(sms),
      m_shareSheet(shareSheet),
      m_sharing(sharing) {}

// These strings are both the button labels and the keys share() compares, so a change here needs
// the same change there. For example, an iOS device in HK that can send mail but not texts gets
// Email, Facebook, Twitter, Sina Weibo.
std::vector<std::string> PopupShare::entriesForDevice() {
    std::vector<std::string> out;
    if (m_device.platform.ios) {
        if (m_mail.canSendMail()) out.push_back("Email");
        if (m_sms.canSendSms()) out.push_back("Text");
        out.push_back("Facebook");
        out.push_back("Twitter");
        const std::string& c = m_device.COUNTRY;
        if (c == "CN" || c == "HK" || c == "TW") out.push_back("Sina Weibo");
    } else {
        // Android, and the desktop device, which offers the system's own share sheet too.
        out.push_back("Share Now");
    }
    return out;
}

// The prefix is joined to the message with nothing between them, so it has to end in its own
// space. The texts are read from Sharing at the moment of the tap, and an entry that matches no
// branch does nothing.
void PopupShare::share(const std::string& entry, const std::string& prefix) {
    const Sharing& s = m_sharing;
    if (entry == "Email") {
        m_analytics.logEvent("Share via Email");
        MailRequest mail;
        mail.subject = s.title;
        mail.body = s.url + "\n\n" + prefix + s.message;
        m_mail.compose(mail);
    } else if (entry == "Text") {
        m_analytics.logEvent("Share via Text");
        SmsRequest sms;
        sms.body = prefix + s.message + " " + s.url;
        m_sms.compose(sms);
    } else if (entry == "Facebook") {
        m_analytics.logEvent("Share via FB");
        m_shareSheet.show(ShareRequest{"facebook", prefix + s.message, s.url, s.image});
    } else if (entry == "Twitter") {
        m_analytics.logEvent("Share via Twitter");
        // Here the link goes into the text as well as into the link field, unlike the other share
        // sheet entries.
        m_shareSheet.show(ShareRequest{"twitter", prefix + s.message + " " + s.url, s.url, s.image});
    } else if (entry == "Sina Weibo") {
        m_analytics.logEvent("Share via Sina Weibo");
        m_shareSheet.show(ShareRequest{"sinaweibo", prefix + s.message, s.url, s.image});
    } else if (entry == "Share Now") {
        m_analytics.logEvent("Share via Android");
        m_shareSheet.show(ShareRequest{"", prefix + s.message, s.url, s.image});
    }
}

// The count restarts with each touch; moves outside the corner neither add to it nor clear it. The
// 201st counted move is the first to pass kGestureMoves, and from then on EASTER_EGG_MODE keeps
// the event and the toast from repeating, in later menus too.
void PopupShare::onDimTouch(SharePopup& popup, const engine::TouchEvent& ev) {
    using Phase = engine::TouchEvent::Phase;
    if (ev.phase == Phase::began) {
        popup.gestureCounter = 0;
        return;
    }
    if (ev.phase != Phase::moved) return;
    // The corner is the right-hand quarter of the width by the top quarter of the height. On a 320
    // by 480 screen starting at 0,0 that means x above 240 and y below 120.
    const double right = m_screen.screenLeft + m_screen.screenWidth * 3 / 4;
    const double top = m_screen.screenTop + m_screen.screenHeight / 4;
    if (ev.x > right && ev.y < top) ++popup.gestureCounter;
    if (popup.gestureCounter > kGestureMoves && m_settings.getBool("allowEasterEgg", true) &&
        !m_sharing.EASTER_EGG_MODE) {
        m_analytics.logEvent("Easter Egg Mode On");
        m_sharing.EASTER_EGG_MODE = true;
        kit::ToastOptions t;
        t.time = 1000;
        m_toast.show("Easter Egg Mode On", t);
    }
}

std::shared_ptr<SharePopup> PopupShare::newPopup(const PopupShareOptions& options) {
    auto popup = std::make_shared<SharePopup>(m_popups);
    auto& display = m_engine.display();
    const double cx = m_screen.centerX, cy = m_screen.centerY;
    const int fontNum = options.fontNum.value_or(m_globals.defaultFont);
    const double gap = options.framelessButtons ? kFramelessGap : kGap;

    popup->group = display.newGroup(&m_engine.stage().overlay());
    popup->group->name = "popup_share";
    // view() returns the group, so it has to exist before the popup is handed to the stack.
    m_popups.push(popup);
    // The buttons outlive this call while options is only a reference, so the prefix and the
    // callback are copied for the lambdas.
    const std::string prefix = options.shareMsgPrefix;
    auto backFn = options.fnBackCallback;

    m_analytics.logEvent("Share Screen from " + options.source);

    popup->dim =
        display.newRect(popup->group.get(), m_screen.screenLeft + m_screen.screenWidth / 2,
                        m_screen.screenTop + m_screen.screenHeight / 2, m_screen.screenWidth, m_screen.screenHeight);
    popup->dim->setFillColor(kit::Colors::black);
    popup->dim->alpha = options.dimAlpha;
    popup->dim->takesAllTouches = true;
    // The popup owns the dim and the button that hold these lambdas; a shared_ptr captured in them
    // would form a cycle and keep the popup alive.
    std::weak_ptr<SharePopup> weak = popup;
    popup->dim->addTouchListener([this, weak](engine::TouchEvent& ev) {
        if (auto p = weak.lock()) onDimTouch(*p, ev);
        return true;
    });

    // This size is provisional, since the real one depends on the items measured below. The panel
    // is created now, ahead of the title and buttons that go into the same group.
    popup->panel = display.newRoundedRect(popup->group.get(), cx, cy, 150, 100, 20);
    popup->panel->setFillColor(options.bgColor.value_or(m_globals.dialogFillColor));
    popup->panel->setStrokeColor(options.borderColor.value_or(m_globals.dialogStrokeColor));
    popup->panel->strokeWidth = options.borderWidth.value_or(m_globals.dialogStrokeWidth);

    // Raw pointers in top-to-bottom order; the popup's own shared_ptr members keep the objects
    // alive.
    std::vector<engine::DisplayObject*> items;
    if (options.title) {
        popup->titleText = m_utils.newTextWithWrap(popup->group.get(), *options.title, 250, fontNum, 22, 24,
                                                   options.titleColor, false, 0.5);
        items.push_back(popup->titleText.get());
    }

    const engine::Color entryColor = options.buttonTextColor.value_or(
        options.framelessButtons ? engine::Color(kit::Colors::quibbly_blue) : engine::Color(kit::Colors::white));
    double widest = 0;
    for (const std::string& entry : entriesForDevice()) {
        kit::ButtonOptions b;
        b.fontSize = options.fontSize;
        b.fontNum = fontNum;
        b.frameless = options.framelessButtons;
        b.textColor = entryColor;
        b.group = popup->group.get();
        auto button = m_buttons.newPlainText(
            entry, [this, entry, prefix] { share(entry, prefix); }, b);
        button->name = "share " + entry;
        popup->shareButtons.push_back(button);
        items.push_back(button.get());
        if (entry == "Facebook" || entry == "Sina Weibo" || entry == "Share Now") widest = button->width();
    }

    kit::ButtonOptions back;
    back.fontSize = 16;
    back.fontNum = fontNum;
    back.frameless = true;
    back.textColor = options.backButtonColor;
    back.alphaWhenEnabled = 0.6;
    back.group = popup->group.get();
    popup->backButton = m_buttons.newPlainText(
        "Back",
        [weak, backFn] {
            // Closing comes first so that a popup opened by the callback is not the one that gets
            // popped.
            if (auto p = weak.lock()) p->close();
            if (backFn) backFn();
        },
        back);
    items.push_back(popup->backButton.get());

    // Stack the items top to bottom, a gap apart, centred on the screen.
    double total = 0;
    // The first item adds no gap: heights 30, 40 and 20 with a gap of 35 give 90 + 70 = 160, so
    // the stack starts 80 above the centre.
    for (size_t i = 0; i < items.size(); ++i) total += items[i]->height() + (i ? gap : 0);
    double cursor = cy - total / 2;
    for (auto* item : items) {
        const double h = item->height();
        const auto b = item->contentBounds();
        // Place by the centre of the item's bounds (a wrapped title is positioned that way too).
        item->x += cx - (b.xMin + b.xMax) / 2;
        // Moves the item by the distance between its present centre and its slot's centre. With
        // the cursor at 100, a height of 40 and bounds from 0 to 40, the shift is 120 - 20 = 100.
        item->y += cursor + h / 2 - (b.yMin + b.yMax) / 2;
        cursor += h + gap;
    }
    // The extra gap leaves half a gap above and below the stack: a total of 160 with a gap of 35
    // gives a height of 195, 17.5 spare at each end. The width never falls below 150.
    popup->panel->setSize(std::max(150.0, widest + 30), total + gap);
    popup->panel->x = cx;
    popup->panel->y = cy;
    return popup;
}

}  // namespace quibbly
