#pragma once
// Native alerts and system actions. Alerts are drawn by the engine in the stage's system
// layer above everything else (a dimmed screen, a white panel, the title, the message and
// up to three buttons), so the driver and tests tap them like any button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display.h"

namespace engine {

class Stage;
class DisplayFactory;

using AlertId = uint64_t;

class Native {
public:
    Native(Stage& stage, DisplayFactory& display);
    // onComplete gets the 1-based index of the button pressed, or 0 when the alert was
    // cancelled with cancelAlert. The callback runs after the alert is gone. For the
    // keyboard, cancelButton (Escape, the back key) and defaultButton (Return) are 1-based
    // indexes, 0 for none (the only button of an alert is both anyway).
    AlertId showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                      std::function<void(int)> onComplete, int cancelButton = 0, int defaultButton = 0);
    void cancelAlert(AlertId id);
    bool isAlertShowing() const { return !m_alerts.empty(); }
    bool isAlertShowing(AlertId id) const;

    // Records the address; the desktop backend also opens it in the system browser. Only
    // http and https addresses with a host and mailto addresses are opened: the addresses
    // come from servers (dialog buttons, offers), and the desktop's opener would start
    // whatever program handles any other scheme (file:, a custom handler). Others are
    // refused with a console line.
    void openURL(const std::string& url);
    static bool isOpenableURL(const std::string& url);
    std::function<void(const std::string&)> console;  // set by the engine
    const std::vector<std::string>& openedURLs() const { return m_opened; }
    std::function<void(const std::string&)> urlOpener;  // set by the windowed backend

    // Ends the run loop; a non-zero status (a failure that ends the game, such as a window
    // that cannot draw) becomes the program's exit status, and the first one is kept.
    void requestExit(int status = 0) {
        m_exitRequested = true;
        if (m_exitStatus == 0) m_exitStatus = status;
    }
    bool exitRequested() const { return m_exitRequested; }
    int exitStatus() const { return m_exitStatus; }
    void hideStatusBar() {}  // nothing to hide on desktop

    // Font used for alerts and sheets ("" = system font).
    std::string font;

private:
    struct Alert {
        AlertId id;
        std::shared_ptr<Group> group;
        std::function<void(int)> done;
    };
    void finish(AlertId id, int index);
    Stage& m_stage;
    DisplayFactory& m_display;
    std::vector<Alert> m_alerts;
    std::vector<std::string> m_opened;
    AlertId m_next = 1;
    bool m_exitRequested = false;
    int m_exitStatus = 0;
};

}  // namespace engine
