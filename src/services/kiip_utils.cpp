/*
 * Starts the rewards service when the settings allow it, reports moments to it and counts moments
 * and rewards in a saved object. init has to succeed first: m_initStarted blocks a second start,
 * and m_ready, set by the service's reply, opens saveMoment. Each change to a counter is written
 * to the file straight away.
 */
#include "services/kiip_utils.h"

#include "app/device_profile.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "platform/analytics.h"
#include "server/settings.h"

namespace quibbly {

KiipUtils::KiipUtils(engine::Engine& engine, kit::Saver& saver, const DeviceProfile& device, const Settings& settings,
                     Analytics& analytics, RewardsService& service)
    : m_engine(engine),
      m_saver(saver),
      m_device(device),
      m_settings(settings),
      m_analytics(analytics),
      m_service(service) {
    auto loaded = m_saver.Load(kFileName);
    // Repairs what was loaded: anything but an object becomes an empty one, and a missing or
    // non-numeric counter becomes 0. Other keys are kept.
    savedData = (loaded && loaded->is_object()) ? *loaded : nlohmann::json::object();
    for (const char* key : {"numMomentsSaved", "numRewardsShown"})
        if (!savedData.contains(key) || !savedData[key].is_number()) savedData[key] = 0;
    save();
}

void KiipUtils::save() { m_saver.Save(savedData, kFileName); }

void KiipUtils::init() {
    const bool android = m_device.platform.android;
    const std::string key = m_settings.getString(android ? "kiip_app_key_android" : "kiip_app_key_ios", "");
    const std::string secret = m_settings.getString(android ? "kiip_app_secret_android" : "kiip_app_secret_ios", "");
    if (!m_settings.getBool("kiip_turned_on", false)) return;
    // A second check-in reply in the same run does not start Kiip twice.
    if (m_initStarted) return;
    if (!m_service.load()) {
        m_engine.print("kiip init failed: the plug-in could not be loaded");
        return;
    }
    // Set before the reply arrives, so an init call made while waiting does nothing. A failed load
    // returns above this line and can be tried again; a refused initialisation cannot, within this
    // run.
    m_initStarted = true;
    m_service.init(false, key, secret, m_lifetime.bind([this](const std::string& status, const std::string& response) {
        if (status == "valid" || response == "valid") {
            m_ready = true;
        } else {
            m_engine.print("kiip init failed " + status + " " + response);
        }
    }));
}

void KiipUtils::saveMoment(const std::string& name, double value) {
    if (!m_ready) return;
    // Counted before the outcome is known, so moments that end in an error are included. The
    // addition saturates instead of overflowing.
    savedData["numMomentsSaved"] = engine::saturatingAdd(engine::getSavedWhole(savedData, "numMomentsSaved", 0), 1);
    save();
    m_lastMoment = name;
    m_service.saveMoment(name, value, m_lifetime.bind([this, name](const std::string& outcome) {
        if (outcome == "rewardShown") {
            // Read afresh from savedData, since other moments may have changed the counters while
            // this reply was pending.
            savedData["numRewardsShown"] =
                engine::saturatingAdd(engine::getSavedWhole(savedData, "numRewardsShown", 0), 1);
            save();
            m_analytics.logEvent("Kiip showed reward for " + name);
        } else if (outcome == "error") {
            m_analytics.logEvent("Kiip got error " + name);
        } else {
            m_analytics.logEvent("Kiip did not show reward for " + name);
        }
    }));
}

}  // namespace quibbly
