/*
 * Keeps running totals of sessions, purchases, ads and games, and passes each change on to the
 * server and the event services. A record method first raises its counter, then saves, then
 * uploads, so the file is already up to date when the request is built. Uploads carry totals
 * rather than differences, so one skipped for latency is made good by the next that goes out.
 * Additions saturate instead of overflowing.
 */
#include "server/ltv.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "platform/analytics.h"
#include "server/player_identity.h"
#include "server/requests.h"

namespace quibbly {

void to_json(Json& j, const LtvData& d) {
    j = Json{{"numSessions", d.numSessions},   {"numPurchases", d.numPurchases},   {"purchaseAmount", d.purchaseAmount},
             {"numAdsViewed", d.numAdsViewed}, {"numAdsClicked", d.numAdsClicked}, {"gamesPlayed", d.gamesPlayed}};
}

// Anything but an object gives all zeros, and a missing field falls back to 0 on its own without
// affecting the others.
LtvData ltvDataFrom(const Json& j) {
    LtvData d;
    if (!j.is_object()) return d;
    d.numSessions = engine::getSavedWhole(j, "numSessions", 0);
    d.numPurchases = engine::getSavedWhole(j, "numPurchases", 0);
    d.purchaseAmount = engine::getSavedWhole(j, "purchaseAmount", 0);
    d.numAdsViewed = engine::getSavedWhole(j, "numAdsViewed", 0);
    d.numAdsClicked = engine::getSavedWhole(j, "numAdsClicked", 0);
    d.gamesPlayed = engine::getSavedWhole(j, "gamesPlayed", 0);
    return d;
}

Ltv::Ltv(engine::Engine& engine, kit::Saver& saver, ServerRequests& requests, const ConnectionLatency& latency,
         const PlayerIdentity& identity, GameAnalytics& gameAnalytics, PushTags& push, AttributionEvents& attribution)
    : m_engine(engine),
      m_saver(saver),
      m_requests(requests),
      m_latency(latency),
      m_identity(identity),
      m_push(push),
      m_attribution(attribution),
      m_gameAnalytics(gameAnalytics) {
    data = ltvDataFrom(m_saver.Load(kFileName).value_or(Json::object()));
    // Must follow the load, since startup raises the stored session count and writes the record
    // back.
    startup();
}

void Ltv::save() { m_saver.Save(Json(data), kFileName); }

void Ltv::startup() {
    data.numSessions = engine::saturatingAdd(data.numSessions, 1);
    save();
    // The timer is tied to m_lifetime because its callback uses this.
    m_engine.timers().after(
        kStartupUploadDelayMs, [this] { uploadLastestDataToServer(); }, m_lifetime.owner());
}

void Ltv::recordPurchase(int64_t amountCents, const std::string& productId) {
    data.numPurchases = engine::saturatingAdd(data.numPurchases, 1);
    data.purchaseAmount = engine::saturatingAdd(data.purchaseAmount, amountCents);
    // Receives the new total, not this purchase: 199 on top of a stored 300 passes 499.
    m_push.playerPurchase(data.purchaseAmount);
    save();
    uploadLastestDataToServer();
    m_gameAnalytics.newEvent("business", Json{{"event_id", productId}, {"currency", "USD"}, {"amount", amountCents}});
    // Cents become a decimal amount here; dividing by 100.0 keeps the fraction, so 199 gives 1.99
    // and not 1.
    m_attribution.sendTrackingWithEvent("purchase", engine::formatNumber(amountCents / 100.0));
}

void Ltv::recordAdView() {
    data.numAdsViewed = engine::saturatingAdd(data.numAdsViewed, 1);
    save();
    uploadLastestDataToServer();
    m_gameAnalytics.designEvent("AdView");
    m_attribution.sendTrackingWithEvent("AdView", "");
}

void Ltv::recordAdClick() {
    data.numAdsClicked = engine::saturatingAdd(data.numAdsClicked, 1);
    save();
    uploadLastestDataToServer();
    m_gameAnalytics.designEvent("AdClick");
    m_attribution.sendTrackingWithEvent("AdClick", "0.021");
}

void Ltv::recordGamePlayed(bool upload) {
    data.gamesPlayed = engine::saturatingAdd(data.gamesPlayed, 1);
    save();
    // Without upload the new count is only saved, and it reaches the server with the next upload
    // that is sent.
    if (upload) uploadLastestDataToServer();
    m_gameAnalytics.designEvent("GamePlayed");
    m_attribution.sendTrackingWithEvent("GamePlayed", "");
}

std::string Ltv::generateParamsString() const {
    auto n = [](int64_t v) { return std::to_string(v); };
    // Starts with "&" so that it can be appended directly to a parameter string already begun.
    return "&numSessions=" + n(data.numSessions) + "&numPurchases=" + n(data.numPurchases) +
           "&purchaseAmount=" + n(data.purchaseAmount) + "&numAdsViewed=" + n(data.numAdsViewed) +
           "&numAdsClicked=" + n(data.numAdsClicked) + "&gamesPlayed=" + n(data.gamesPlayed);
}

bool Ltv::uploadLastestDataToServer() {
    // A latency of exactly 10000 still uploads. When skipped, the push tags are not refreshed
    // either.
    if (m_latency.getInternetLatency() > kMaxLatencyMs) return false;
    std::string params = std::string("&game=") + APP_ID + generateParamsString() + m_identity.generateFbParams() + "&" +
                         m_requests.getParametersForServer();
    // The reply handler captures the engine pointer instead of this, so it does not depend on this
    // object still existing when the reply arrives.
    engine::Engine* engine = &m_engine;
    m_requests.send(m_requests.commandPOST("Games_ReportLTV", params), [engine](const engine::HttpResponse& resp) {
        // The reply is not read; a transport failure is only noted.
        if (resp.isError) engine->print("ltv: Games_ReportLTV failed: " + resp.errorMessage);
    });
    m_push.doCommonTags();
    // True means the request was handed over, not that the server accepted it; the outcome is
    // known only in the handler.
    return true;
}

}  // namespace quibbly
