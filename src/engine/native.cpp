/*
 * Builds each alert as a group of display objects in the stage's system layer and keeps it in
 * m_alerts until it ends. showAlert() measures the texts, fits the panel to them and gives each
 * button cell a touch listener. A tap or cancelAlert() leads to finish(), which takes the alert
 * down and then runs its callback. Several alerts may be up at once, told apart by id. Separately,
 * openURL() checks an address, records it and hands it to urlOpener if one is set.
 */
#include "native.h"

#include <algorithm>
#include <cctype>

#include "display_factory.h"
#include "guard.h"
#include "http.h"
#include "stage.h"

namespace engine {

namespace {

constexpr double kPanelWidth = 270;
constexpr double kPadding = 18;
// 270 less 18 on each side leaves 234 for the text.
constexpr double kTextWidth = kPanelWidth - 2 * kPadding;
constexpr double kButtonHeight = 44;
constexpr double kTitleSize = 17;
constexpr double kMessageSize = 13;
constexpr double kButtonSize = 17;
const Color kButtonColor{0.0, 0.478, 1.0, 1.0};

}  // namespace

Native::Native(Stage& stage, DisplayFactory& display) : m_stage(stage), m_display(display) {}

AlertId Native::showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                          std::function<void(int)> onComplete, int cancelButton, int defaultButton) {
    // Ids count up and are not reused, so a late cancelAlert() cannot hit a newer alert.
    AlertId id = m_next++;
    const ContentArea& area = m_display.area();
    double cx = area.contentWidth / 2, cy = area.contentHeight / 2;

    auto group = m_display.newGroup(&m_stage.system());
    group->name = "alert";

    // The dimmed screen: covers every letterbox band and takes every touch below the panel.
    auto dim = m_display.newRect(group.get(), cx, cy, area.actualContentWidth + 2, area.actualContentHeight + 2);
    dim->setFillColor({0, 0, 0, 0.4});
    dim->takesAllTouches = true;
    dim->name = "alertDim";
    dim->addTouchListener([](TouchEvent&) { return true; });

    // The height of 100 is provisional; setSize() replaces it once the texts have been measured.
    auto panel = m_display.newRoundedRect(group.get(), cx, cy, kPanelWidth, 100, 12);
    panel->setFillColor({1, 1, 1, 0.97});
    panel->name = "alertPanel";

    std::shared_ptr<Text> titleText, messageText;
    if (!title.empty()) {
        titleText = m_display.newText(group.get(), title, cx, 0, font, kTitleSize, kTextWidth, TextAlign::center);
        titleText->setFillColor({0, 0, 0, 1});
    }
    if (!message.empty()) {
        messageText = m_display.newText(group.get(), message, cx, 0, font, kMessageSize, kTextWidth, TextAlign::center);
        messageText->setFillColor({0, 0, 0, 1});
    }

    // Two buttons share a row; one or three are stacked, as phone alerts do.
    size_t count = std::min<size_t>(buttons.size(), 3);
    bool sideBySide = count == 2;
    size_t rows = sideBySide ? 1 : count;
    double textHeight = (titleText ? titleText->height() : 0) + (messageText ? messageText->height() : 0) +
                        (titleText && messageText ? 6 : 0);
    // A title 20 high and a message 32 high give 20 + 32 + 6 = 58 of text, so two buttons make the
    // panel 18 + 58 + 18 + 44 = 138 high and three stacked ones 226.
    double panelHeight = kPadding + textHeight + kPadding + double(rows) * kButtonHeight;
    panel->setSize(kPanelWidth, panelHeight);
    double top = cy - panelHeight / 2;
    double yText = top + kPadding;
    if (titleText) {
        // y is the centre of the text, hence the half height. The gap of 6 below is the one
        // counted in textHeight, so the two must change together.
        titleText->y = yText + titleText->height() / 2;
        yText += titleText->height() + 6;
    }
    if (messageText) messageText->y = yText + messageText->height() / 2;
    double buttonsTop = top + kPadding + textHeight + kPadding;

    for (size_t i = 0; i < count; ++i) {
        double bw = sideBySide ? kPanelWidth / 2 : kPanelWidth;
        // The two centres lie a quarter of the panel, 67.5, to the left and right of cx.
        double bx = sideBySide ? cx - kPanelWidth / 4 + double(i) * kPanelWidth / 2 : cx;
        double by = buttonsTop + (sideBySide ? 0 : double(i) * kButtonHeight) + kButtonHeight / 2;
        auto sep = m_display.newRect(group.get(), cx, buttonsTop + (sideBySide ? 0 : double(i) * kButtonHeight),
                                     kPanelWidth, 0.5);
        sep->setFillColor({0.8, 0.8, 0.8, 1});
        // The button's whole cell takes the touch; the label sits on it.
        auto cell = m_display.newRect(group.get(), bx, by, bw, kButtonHeight);
        // The cell is not drawn but still takes touches.
        cell->isVisible = false;
        cell->isHitTestable = true;
        cell->name = "alertButton";
        cell->keyFocusable = true;
        cell->keyLabel = buttons[i];
        int number = static_cast<int>(i) + 1;
        if (number == defaultButton) cell->keyRole = KeyRole::defaultAction;
        // Tested after the default, so a button that is both ends up with the cancel role.
        if (number == cancelButton) cell->keyRole = KeyRole::cancel;
        auto label = m_display.newText(group.get(), buttons[i], bx, by, font, kButtonSize, 0, TextAlign::center);
        label->setFillColor(kButtonColor);
        int index = static_cast<int>(i) + 1;
        // A plain pointer, because the cell holds this listener: a shared pointer in it would keep
        // the cell alive for good.
        Rect* cellPtr = cell.get();
        cell->addTouchListener([this, id, index, cellPtr](TouchEvent& ev) {
            if (ev.phase == TouchEvent::Phase::began) {
                m_stage.setFocus(cellPtr, ev.id);
            } else if (ev.phase == TouchEvent::Phase::ended) {
                m_stage.setFocus(nullptr, ev.id);
                // A touch that slid off the button before it ended chooses nothing. finish()
                // removes the group this cell is in and runs outside code, so nothing after it may
                // use cellPtr.
                if (cellPtr->hitTest(ev.x, ev.y)) finish(id, index);
            } else if (ev.phase == TouchEvent::Phase::cancelled) {
                m_stage.setFocus(nullptr, ev.id);
            }
            return true;
        });
    }
    if (count > 1 && sideBySide) {
        auto divider = m_display.newRect(group.get(), cx, buttonsTop + kButtonHeight / 2, 0.5, kButtonHeight);
        divider->setFillColor({0.8, 0.8, 0.8, 1});
    }

    m_alerts.push_back({id, group, std::move(onComplete)});
    return id;
}

void Native::cancelAlert(AlertId id) { finish(id, 0); }

bool Native::isAlertShowing(AlertId id) const {
    return std::any_of(m_alerts.begin(), m_alerts.end(), [id](const Alert& a) { return a.id == id; });
}

void Native::finish(AlertId id, int index) {
    auto it = std::find_if(m_alerts.begin(), m_alerts.end(), [id](const Alert& a) { return a.id == id; });
    // An alert already finished is ignored, so a cancel after the answer runs no second callback.
    if (it == m_alerts.end()) return;
    // Moved out before the erase, as the callback may change m_alerts. The local copy also keeps
    // the group alive until this method returns.
    Alert alert = std::move(*it);
    m_alerts.erase(it);
    alert.group->removeSelf();
    // After the alert is gone, so the callback may open another one.
    if (alert.done) runGuarded("an alert completion", [&] { alert.done(index); });
}

bool Native::isOpenableURL(const std::string& url) {
    if (isHttpUrl(url)) return true;
    static const std::string kMailto = "mailto:";
    // Refuses a bare "mailto:" and keeps the loop below within url. The prefix may be in any case,
    // as in "MailTo:".
    if (url.size() <= kMailto.size()) return false;
    for (size_t i = 0; i < kMailto.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kMailto[i]) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast and count as
        // below 0x20, which would refuse UTF-8 text.
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

void Native::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        if (console) console("native: not opened, only http, https and mailto addresses are: " + url.substr(0, 200));
        return;
    }
    // Recorded with or without a urlOpener, so openedURLs() lists what was accepted, not what a
    // browser showed.
    m_opened.push_back(url);
    if (urlOpener) urlOpener(url);
}

}  // namespace engine
