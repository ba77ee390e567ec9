/*
 * Reports an empty device identifier as nullopt, so callers only test for presence.
 */
#include "platform/advertising_id.h"

namespace quibbly {

std::optional<std::string> SandboxAdvertisingId::getAdvertisingId() {
    if (m_device.ifa.empty()) return std::nullopt;
    return m_device.ifa;
}

}  // namespace quibbly
