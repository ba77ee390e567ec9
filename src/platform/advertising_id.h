#pragma once
// The platform's advertising-id service: the device's advertising identifier and whether
// the player allows tracking with it. Read once, when the ad mediation loads.
//
// Backends: a desktop sandbox that reports what the simulated device reports (the iOS
// device has an advertising id with tracking on; the desktop and Android devices have
// none), and a test double with settable values.
#include <optional>
#include <string>

#include "engine/device.h"

namespace quibbly {

class AdvertisingIdService {
public:
    virtual ~AdvertisingIdService() = default;
    // Nothing when the platform gives no identifier.
    virtual std::optional<std::string> getAdvertisingId() = 0;
    virtual bool isTrackingEnabled() = 0;
};

class SandboxAdvertisingId : public AdvertisingIdService {
public:
    explicit SandboxAdvertisingId(const engine::DeviceInfo& device) : m_device(device) {}
    std::optional<std::string> getAdvertisingId() override;
    bool isTrackingEnabled() override { return m_device.ifaTrackingEnabled == "true"; }

private:
    engine::DeviceInfo m_device;
};

class TestAdvertisingId : public AdvertisingIdService {
public:
    std::optional<std::string> getAdvertisingId() override { return id; }
    bool isTrackingEnabled() override { return trackingEnabled; }
    std::optional<std::string> id;
    bool trackingEnabled = false;
};

}  // namespace quibbly
