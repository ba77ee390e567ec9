#pragma once
// The hardware back key (Android; Escape and Backspace on the desktop) with one meaning
// across the game: close the top popup if there is one; else the game's own scene routes
// (globals.onBackButtonPressed); else leave the play screen for the title screen; and on the
// title screen offer to exit.
//
// The key listener is registered when the module loads and lives for the run. The press
// (key down) only arms the module; the release acts. Every back event after the first press
// is consumed, also on a screen where nothing is done; other keys, and a release before any
// press was seen, get the platform's default handling. Game thread only.
#include <functional>

#include "engine/input.h"
#include "engine/native.h"
#include "server/service_hooks.h"

namespace engine {
class Engine;
}
namespace kit {
class Popups;
}

namespace quibbly {

class Analytics;
class Globals;

class AndroidBackButton {
public:
    // The ad mediation is asked for the exit ad when the title screen takes the back key.
    AndroidBackButton(engine::Engine& engine, kit::Popups& popups, Globals& globals, Analytics& analytics,
                      AdMediation& ads);
    ~AndroidBackButton();
    AndroidBackButton(const AndroidBackButton&) = delete;
    AndroidBackButton& operator=(const AndroidBackButton&) = delete;

    // The exit dialog: "Exit Game" / "Are you sure?" with "No" and "Yes".
    void exitDialogShow();

    bool backPressSeen() const { return m_seenPress; }

private:
    bool onKey(const engine::KeyEvent& ev);
    engine::Engine& m_engine;
    kit::Popups& m_popups;
    Globals& m_globals;
    Analytics& m_analytics;
    AdMediation& m_ads;
    bool m_seenPress = false;
    engine::AlertId m_exitAlert = 0;  // the exit dialog while it is up
    int m_listener = 0;
};

}  // namespace quibbly
