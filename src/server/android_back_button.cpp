/*
 * Turns back-key events into one action per release, trying the targets in a fixed order: popup,
 * the scene routes in the globals, then the play or title screen. The listener lives as long as
 * the object, and the exit dialog is tracked by its alert id so that a second one is not stacked
 * on the first.
 */
#include "server/android_back_button.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/popups.h"
#include "platform/analytics.h"

namespace quibbly {

AndroidBackButton::AndroidBackButton(engine::Engine& engine, kit::Popups& popups, Globals& globals,
                                     Analytics& analytics, AdMediation& ads)
    : m_engine(engine), m_popups(popups), m_globals(globals), m_analytics(analytics), m_ads(ads) {
    m_listener = m_engine.input().addKeyListener([this](const engine::KeyEvent& ev) { return onKey(ev); });
}

// The listener captures this, so it must be gone before the object is.
AndroidBackButton::~AndroidBackButton() { m_engine.input().removeKeyListener(m_listener); }

bool AndroidBackButton::onKey(const engine::KeyEvent& ev) {
    if (ev.keyName != "back") return false;
    if (ev.phase == "down") {
        m_seenPress = true;
        return true;
    }
    if (ev.phase != "up" || !m_seenPress) return false;

    if (m_popups.numPopupsShowing() > 0) {
        // Only onPopped runs: a popup's close continuation is not the back key's business.
        m_popups.pop(true);
        return true;
    }
    auto& scenes = m_engine.scenes();
    const std::string current = scenes.currentSceneName();
    // The routes come before the built-in scene cases, so a route that returns true suppresses
    // both the move to the title and the exit dialog.
    if (m_globals.onBackButtonPressed(current, scenes.overlaySceneName())) return true;
    if (current == "scene_game") {
        scenes.gotoScene("scene_title");
        m_analytics.logEvent("Game Quit with Android Back Button");
    } else if (current == "scene_title") {
        m_ads.possiblyShowExitAd();
        exitDialogShow();
    }
    return true;
}

void AndroidBackButton::exitDialogShow() {
    // One exit dialog at most: a second request while it is up leaves the first in front.
    if (m_exitAlert && m_engine.native().isAlertShowing(m_exitAlert)) return;
    const int no = 1, yes = 2;
    m_exitAlert = m_engine.native().showAlert(
        "Exit Game", "Are you sure?", {"No", "Yes"},
        [this](int index) {
            // Cleared before the answer is handled, so a later back press can open a new dialog.
            // Indexes count from 1 in button order: 1 is "No", 2 is "Yes"; any other index just
            // clears the id.
            m_exitAlert = 0;
            if (index == 1) {
                m_analytics.logEvent("Exit dialog - user did not exit");
            } else if (index == 2) {
                m_analytics.logEvent("Exit dialog - user exited");
                m_engine.native().requestExit();
            }
        },
        no, yes);
}

}  // namespace quibbly
