#pragma once
// What the server link starts and reports to at the outside services. The server floor owns
// these interfaces; the service modules above it implement them (ads, kiip_utils,
// appsflyer_utils, gamethrive_utils) and the Game hands them down at construction, so no
// hook can be left unset. An implementer may be declared after its user in the Game: none
// is called while the Game is being built.
#include <cstdint>
#include <string>

namespace quibbly {

// The ad mediation: started by a check-in reply, asked for the start-up ad then and for the
// exit ad at the back key on the title screen.
class AdMediation {
public:
    virtual ~AdMediation() = default;
    virtual void initAdProviders() = 0;
    virtual void possiblyShowStartupAd() = 0;
    virtual void possiblyShowExitAd() = 0;
};

// A service started once a check-in reply came (rewards, attribution).
class StartedAfterCheckIn {
public:
    virtual ~StartedAfterCheckIn() = default;
    virtual void init() = 0;
};

// The push service's player tags, refreshed by the lifetime-value uploads.
class PushTags {
public:
    virtual ~PushTags() = default;
    // The total purchase amount in cents.
    virtual void playerPurchase(int64_t amountCents) = 0;
    virtual void doCommonTags() = 0;
};

// The attribution service's events (event name, value; "" when there is none).
class AttributionEvents {
public:
    virtual ~AttributionEvents() = default;
    virtual void sendTrackingWithEvent(const std::string& event, const std::string& value) = 0;
};

}  // namespace quibbly
