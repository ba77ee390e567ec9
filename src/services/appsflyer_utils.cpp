/*
 * Starts the attribution service when the settings turn it on, and forwards game events to it from
 * then on. init sets m_initialised, which gates every event.
 */
#include "services/appsflyer_utils.h"

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/log.h"
#include "server/settings.h"

namespace quibbly {

AppsflyerUtils::AppsflyerUtils(engine::Engine& engine, kit::Log& log, const Globals& globals,
                               const DeviceProfile& device, const Settings& settings, AttributionService& service)
    : m_engine(engine), m_log(log), m_globals(globals), m_settings(settings), m_service(service) {
    // Only logs; construction goes on, and init would pass the empty id along.
    if (device.platform.ios && m_globals.APPLE_APP_ID.empty())
        m_log.show("ERROR: appsflyer_utils: globals.APPLE_APP_ID is not specified");
}

void AppsflyerUtils::init() {
    // Once started, further calls do nothing. After a switched-off setting or a failed load the
    // flag is still false, so a later call tries again.
    if (m_initialised || !m_settings.getBool("appsflyer_turned_on", false)) return;
    if (!m_service.load()) {
        m_log.show("ERROR: appsflyer_utils: appsFlyer could not be loaded");
        return;
    }
    // The developer key is configuration, like every key at an outside service.
    m_service.init(engine::getString(m_engine.config(), "APPSFLYER_DEV_KEY", ""), m_globals.APPLE_APP_ID);
    m_service.setCurrencyCode("USD");
    m_service.setUseHTTPS(true, true);
    m_service.trackLaunch();
    // Set last, so events are forwarded only after configuration and launch tracking.
    m_initialised = true;
}

void AppsflyerUtils::sendTrackingWithEvent(const std::string& event, const std::string& value) {
    if (m_initialised) m_service.trackEvent(event, value);
}

}  // namespace quibbly
