/*
 * Holds the game's tunable values and runs the check-in that refreshes them from the server. The
 * table t is built in layers: defaults, the app's own settings, saved values, then the check-in
 * reply, where saved and server values replace only keys t already has. callServer() sends the
 * request and arms a timer; reply, error and time-out all end in report(), which starts analytics,
 * ads and the other services on the first reply and runs the continuation once. savedData carries
 * the counters and the received values over to the next start.
 */
#include "server/settings.h"

#include <cmath>
#include <cstdlib>

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/log.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "platform/analytics.h"
#include "server/ltv.h"
#include "server/requests.h"

namespace quibbly {

void to_json(Json& j, const SettingsSavedData& d) {
    j = Json{{"numServerCalls", d.numServerCalls},
             {"numServerResponses", d.numServerResponses},
             {"lastTimeOfGoodResponse", d.lastTimeOfGoodResponse},
             {"lastTimeShowedDialog", d.lastTimeShowedDialog},
             {"noDialogStreak", d.noDialogStreak},
             {"t", d.t}};
}

SettingsSavedData settingsSavedDataFrom(const Json& j) {
    SettingsSavedData d;
    if (!j.is_object()) return d;
    d.numServerCalls = engine::getSavedWhole(j, "numServerCalls", 0);
    d.numServerResponses = engine::getSavedWhole(j, "numServerResponses", 0);
    d.lastTimeOfGoodResponse = engine::getSavedWhole(j, "lastTimeOfGoodResponse", 0);
    d.lastTimeShowedDialog = engine::getSavedWhole(j, "lastTimeShowedDialog", 0);
    d.noDialogStreak = engine::getSavedWhole(j, "noDialogStreak", 0);
    auto it = j.find("t");
    // Anything but an object is dropped, because onCheckInResponse() later writes into savedData.t
    // by key, which would throw on a text or an array.
    if (it != j.end() && it->is_object()) d.t = *it;
    return d;
}

// The keys matter as much as the values: saved and server values are copied only for keys present
// in t, so a setting without an entry there when they are merged is ignored.
Json Settings::defaults(const Json& config) {
    Json t = Json::object();
    // Credentials and ids: empty in the program; the configuration may give them.
    auto credential = [&](const char* key) { t[key] = engine::getString(config, key, ""); };

    t["useSSL"] = false;
    t["allowEasterEgg"] = true;
    t["ask_for_rating_freq_mod"] = 12;
    t["allow_rating_optout"] = true;
    t["enableAppTrailersS2S"] = false;
    credential("appTrailersAppId");
    credential("appTrailersSSK");

    for (const char* k :
         {"flurry_key_ios", "flurry_key_android", "flurry_key_nook", "flurry_key_kindle", "gameanalytics_gamekey",
          "gameanalytics_secretkey", "gc_ios_leaderboard_id", "gc_android_leaderboard_id"})
        credential(k);

    t["kiip_turned_on"] = false;
    for (const char* k : {"kiip_app_key_android", "kiip_app_secret_android", "kiip_app_key_ios", "kiip_app_secret_ios"})
        credential(k);
    t["appsflyer_turned_on"] = false;

    t["ads_startup_chance"] = 0;
    t["ads_interstitial_chance"] = 0;
    t["ads_exit_chance"] = 0;
    t["ads_min_seconds_between_interstitials"] = 180;
    t["ads_min_seconds_into_session_before_interstitial"] = 90;
    for (const char* net : {"applovin", "vungle", "playhaven", "adbuddiz", "offers", "chartboost", "appnext"}) {
        // Seven networks by three kinds give 21 keys, such as "vungle_exit_share". The plain key
        // "offers" set further down is a separate entry, a list.
        for (const char* kind : {"startup", "interstitial", "exit"}) t[std::string(net) + "_" + kind + "_share"] = 0;
    }

    t["applovin_use_easier_to_close_native_display"] = true;
    t["vungle_enable_sound"] = false;
    for (const char* k :
         {"vungle_appid_android", "vungle_appid_ios", "playhaven_token_android", "playhaven_secret_android",
          "playhaven_token_ios", "playhaven_secret_ios", "adbuddiz_apppublisherkey_android",
          "adbuddiz_apppublisherkey_ios", "chartboost_appid_android", "chartboost_signature_android",
          "chartboost_appid_ios", "chartboost_signature_ios", "appnext_placementid_android", "appnext_placementid_ios"})
        credential(k);
    t["offers"] = Json::array();
    return t;
}

Settings::Settings(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, kit::Log& log,
                   const DeviceProfile& device, ServerRequests& requests, Ltv& ltv, Analytics& analytics,
                   GameAnalytics& gameAnalytics, AdMediation& ads, StartedAfterCheckIn& rewards,
                   StartedAfterCheckIn& attribution)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_log(log),
      m_device(device),
      m_requests(requests),
      m_ltv(ltv),
      m_analytics(analytics),
      m_gameAnalytics(gameAnalytics),
      m_ads(ads),
      m_rewards(rewards),
      m_attribution(attribution) {
    t = defaults(engine.config());
    savedData = settingsSavedDataFrom(m_saver.Load(kFileName).value_or(Json::object()));
    // Until this timer fires or a reply is decoded, t holds only the defaults with the
    // configuration's credentials; savedData is loaded but not yet laid over them.
    m_engine.timers().after(
        1, [this] { runDeferredStep(); }, m_lifetime.owner());
}

void Settings::runDeferredStep() {
    // Called from the timer and for each decoded reply; whichever comes first does the work and
    // the flag turns later calls into no-ops.
    if (m_deferredDone) return;
    m_deferredDone = true;
    Globals::addAppSpecificSettings(t);
    for (auto it = t.begin(); it != t.end(); ++it) {
        // A saved null counts as no value. Values are replaced in place and no key is added, so
        // the iteration over t stays valid.
        auto saved = savedData.t.find(it.key());
        if (saved != savedData.t.end() && !saved->is_null()) it.value() = *saved;
    }
}

namespace {

// A text that holds a whole number or a decimal number reads as that number.
std::optional<double> numberFrom(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string s = kit::StringExtensions::trim(v.get<std::string>());
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // The whole text must be used up: "12" and " 3.5 " read as numbers, "12px" does not, and
        // an infinite result is refused as well.
        if (end && *end == '\0' && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

}  // namespace

double Settings::getNumber(const std::string& key, double fallback) const {
    auto it = t.find(key);
    if (it == t.end()) return fallback;
    return numberFrom(*it).value_or(fallback);
}

int64_t Settings::getInt(const std::string& key, int64_t fallback) const {
    double d = getNumber(key, static_cast<double>(fallback));
    // The negated comparison also catches NaN. The bound lies just below 2^53, up to which a
    // double holds whole numbers exactly, and far inside int64_t, so the cast cannot overflow.
    if (!(std::fabs(d) < 9.0e15)) return fallback;
    // Rounds down, also below zero: 2.7 gives 2 and -0.5 gives -1.
    return static_cast<int64_t>(std::floor(d));
}

// Stricter than the number readers: the text "true" or the number 1 gives fallback.
bool Settings::getBool(const std::string& key, bool fallback) const {
    auto it = t.find(key);
    if (it == t.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = t.find(key);
    if (it == t.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

void Settings::save() { m_saver.Save(Json(savedData), kFileName); }

void Settings::callServer(std::function<void()> continuation, const CallOptions& options) {
    kit::ToastOptions toastOptions;
    m_toast.show(options.initMsg, toastOptions);
    // Remembered without owning it, so that report() can tell whether the toast on screen is still
    // this one.
    m_toastGroup = m_toast.current();

    m_startMs = m_engine.nowMs();
    // Counted before the parameter string is built, because that string reads the call counters
    // and should include this call.
    savedData.numServerCalls = engine::saturatingAdd(savedData.numServerCalls, 1);
    // Only the first call's continuation ever runs.
    if (!m_reported && !m_continuation) m_continuation = std::move(continuation);

    // The server parameters bring no leading separator, hence the "&" after the app id. The
    // lifetime-value part is joined directly, so it has to bring its own.
    std::string params =
        std::string("&game=") + APP_ID + "&" + m_requests.getParametersForServer() + m_ltv.generateParamsString();
    engine::HttpRequest req = m_requests.commandGET("Games_GetSettings2", params);
    m_requests.send(
        req, m_lifetime.bind([this](const engine::HttpResponse& resp) { onCheckInResponse(resp.isError, resp.body); }));
    // A repeated call replaces the running time-out, so at most one is pending. The earlier
    // request is not cancelled, and its reply is still handled.
    m_engine.timers().cancel(m_timeoutTimer);
    m_timeoutTimer = m_engine.timers().after(
        kCheckInTimeoutMs,
        [this] {
            // Cleared first, since report() cancels whatever timer is still recorded here and this
            // one has already fired.
            m_timeoutTimer = 0;
            report(Outcome::noReply);
        },
        m_lifetime.owner());
}

void Settings::onCheckInResponse(bool isError, const std::string& body) {
    if (isError) {
        report(Outcome::noReply);
        return;
    }
    // A body that is not a JSON object leaves t, m_reply and the response count as they were, yet
    // it still goes to report() as a reply.
    auto decoded = ServerRequests::decodeObject(body);
    if (decoded) {
        // A reply can in principle beat the first tick; the saved values must still rank
        // below it, so the deferred step runs first.
        runDeferredStep();
        m_reply = *decoded;
        // The loop goes over t, not over the reply, so unknown keys from the server are ignored; a
        // null leaves the current value in place.
        for (auto it = t.begin(); it != t.end(); ++it) {
            auto v = m_reply.find(it.key());
            if (v == m_reply.end() || v->is_null()) continue;
            // Saved two levels down ({"t":{key:value}}), a value nested nearly as deep as a
            // parse allows would make "settings.txt" unreadable at the next start, with
            // every counter in it; no real setting comes near.
            if (engine::depthOf(*v) + 2 > engine::kMaxJsonDepth) {
                m_engine.print("_settings: " + it.key() + " from the server is nested too deep; ignored");
                continue;
            }
            it.value() = *v;
            // The saved copy brings this value back at the next start, even if no reply comes
            // then.
            savedData.t[it.key()] = *v;
        }
        savedData.numServerResponses = engine::saturatingAdd(savedData.numServerResponses, 1);
        savedData.lastTimeOfGoodResponse = m_engine.epochSeconds();
    }
    report(Outcome::reply);
}

void Settings::report(Outcome outcome) {
    if (m_timeoutTimer) {
        m_engine.timers().cancel(m_timeoutTimer);
        m_timeoutTimer = 0;
    }
    // m_latency is set by the first reply, and from then on outcomes are only logged. A time-out
    // does not set it: when the time-out comes first and the reply later, the continuation runs at
    // the time-out and the services still start at the reply.
    if (m_latency) {
        m_log.show(outcome == Outcome::noReply ? "_settings: got timeout after success"
                                               : "_settings: got multiple server responses");
        return;
    }
    // Only the check-in's own toast is hidden: a late reply must not take away a toast that
    // another module has shown since.
    if (auto mine = m_toastGroup.lock(); mine && mine == m_toast.current()) m_toast.hide();

    if (outcome == Outcome::reply) {
        m_latency = m_engine.nowMs() - m_startMs;
        // Runs after the reply was merged into t, so keys and switches that came with this very
        // reply already count, here and in the checks below.
        startAnalytics();

        bool dialogShown = false;
        // Anything present other than null or false asks for the dialog: true, an object and even
        // 0 do. m_reply may hold no object if the body did not decode, so its type is tested
        // before the field is used.
        auto dialog = m_reply.is_object() ? m_reply.find("dialog") : m_reply.end();
        if (m_reply.is_object() && dialog != m_reply.end() && !dialog->is_null() &&
            !(dialog->is_boolean() && !dialog->get<bool>())) {
            showServerDialog();
            savedData.lastTimeShowedDialog = m_engine.epochSeconds();
            dialogShown = true;
        } else {
            savedData.noDialogStreak = engine::saturatingAdd(savedData.noDialogStreak, 1);
        }
        // Hands the counters and the merged values to the saver before the outside services start.
        save();
        m_ads.initAdProviders();
        // No start-up ad is asked for when a server dialog has just been put up.
        if (!dialogShown) m_ads.possiblyShowStartupAd();
        if (getBool("enableAppTrailersS2S", false)) sendAppTrailersReport();
        m_rewards.init();
        m_attribution.init();
    }

    if (!m_reported) {
        m_reported = true;
        if (m_continuation) {
            // m_reported is already set and the member is emptied before the call, so a
            // continuation that calls callServer() again cannot be run twice or store a new one. A
            // moved-from function has no defined content, hence the explicit nullptr.
            auto cont = std::move(m_continuation);
            m_continuation = nullptr;
            cont();
        }
    }
    m_hadOutcome = true;
}

void Settings::startAnalytics() {
    // Each later rule wins.
    std::string key;
    if (m_device.SIMULATOR || m_device.platform.ios) key = getString("flurry_key_ios");
    if (m_device.platform.android) key = getString("flurry_key_android");
    // There is no falling back to an earlier key: on a Kindle with an empty "flurry_key_kindle",
    // key becomes empty even if "flurry_key_android" is filled, and m_analytics is not started.
    if (m_device.KINDLE) key = getString("flurry_key_kindle");
    if (m_device.NOOK) key = getString("flurry_key_nook");
    if (!key.empty()) {
        m_analytics.init(key);
        m_analytics.logEvent("Startup");
    }

    std::string gameKey = getString("gameanalytics_gamekey");
    if (!gameKey.empty()) {
        // The options are set before init(), which follows from the timer one millisecond later.
        m_gameAnalytics.setOptions(Json{{"useStoryboard", true},
                                        {"submitStoryboardEvents", true},
                                        {"submitSystemInfo", true},
                                        {"submitErrors", true},
                                        {"debug", false},
                                        {"runInSimulator", false},
                                        {"submitAverageFps", false},
                                        {"submitCriticalFps", true},
                                        {"batchRequests", true},
                                        {"archiveEvents", true}});
        std::string secret = getString("gameanalytics_secretkey");
        m_engine.timers().after(
            1,
            [this, gameKey, secret] {
                // The key and secret are copies, so later changes to t do not affect them.
                // Dividing by 100.0 keeps the decimals: an APP_VERSION of 250 becomes 2.5, where
                // whole-number division would give 2.
                m_gameAnalytics.init(gameKey, secret, engine::formatNumber(APP_VERSION / 100.0));
            },
            m_lifetime.owner());
    }
}

// The texts and addresses are read from the top level of m_reply, beside "dialog" and not inside
// it. A missing button text becomes "OK" or "Cancel".
void Settings::showServerDialog() {
    auto text = [&](const char* key, const std::string& fallback) { return engine::getString(m_reply, key, fallback); };
    std::string positiveURL = text("positiveURL", "");
    std::string negativeURL = text("negativeURL", "");
    std::vector<std::string> buttons{text("positiveButton", "OK"), text("negativeButton", "Cancel")};
    // The callback takes the engine and copies of the addresses instead of this, so a late answer
    // depends neither on this object nor on m_reply staying unchanged; the engine must outlive the
    // alert.
    engine::Engine* engine = &m_engine;
    m_engine.native().showAlert(text("title", ""), text("description", ""), buttons,
                                [engine, positiveURL, negativeURL](int index) {
                                    // Index 1 is the positive button and 2 the negative one; with
                                    // an empty address the press opens nothing.
                                    if (index == 1 && !positiveURL.empty()) engine->native().openURL(positiveURL);
                                    if (index == 2 && !negativeURL.empty()) engine->native().openURL(negativeURL);
                                });
}

void Settings::sendAppTrailersReport() {
    // The values come from the server and the device; they are url-encoded so that none of
    // them can change the address beyond its own parameter.
    auto enc = [](const std::string& s) { return kit::StringExtensions::urlEncode(std::string_view(s)); };
    std::string host = engine::getString(m_engine.config(), "appTrailersServer", "127.0.0.1:9");
    std::string url = "http://" + host;
    std::string appId = enc(getString("appTrailersAppId")), ssk = enc(getString("appTrailersSSK"));
    // Both forms carry the same device id and credentials; the page and the name of the id
    // parameter depend on the platform.
    if (m_device.platform.android) {
        url += "/redeem_android.php?uuid=" + enc(m_device.UUID) + "&appid=" + appId + "&ssk=" + ssk;
    } else {
        url += "/redeem.php?mac_addr=" + enc(m_device.UUID) + "&appid=" + appId + "&ssk=" + ssk;
    }
    engine::HttpRequest req;
    req.url = url;
    addStandardHeaders(req);
    // The reply is ignored, and the callback captures nothing, so unlike the check-in's it needs
    // no tie to this object's lifetime.
    m_requests.send(req, [](const engine::HttpResponse&) {});
}

}  // namespace quibbly
