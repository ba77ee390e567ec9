/*
 * Carries logins, graph requests and dialogs between the game and a social network, once as a
 * scripted test double and once as a desktop sandbox over HTTP. In the sandbox a call checks the
 * session and its input, may show a sheet, sends through http() and turns the reply into a
 * SocialEvent. deliver() hands that event to the current listener from a zero-delay timer. A
 * non-empty m_token means logged in: a refused reply clears it, and graph requests and dialogs
 * fail without it. One sheet at most is open, and replacing it reports it as cancelled.
 */
#include "platform/social_network.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "engine/json_util.h"

namespace quibbly {

namespace {

using Json = nlohmann::json;

// Channels run from 0 to 255 and are scaled to 0 to 1, while alpha is already a fraction: the
// sheet's dim passes 0.5.
engine::Color rgb(int r, int g, int b, double a = 1) { return engine::Color{r / 255.0, g / 255.0, b / 255.0, a}; }

// Form encoding: everything but the unreserved characters is percent-encoded.
std::string formEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Reading bytes as unsigned keeps c >> 4 within 0 to 15, the range of the hex table. A space
    // (0x20) becomes %20, and a two-byte UTF-8 character such as C3 A9 becomes %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A parameter value as text: texts as they are, anything else in its JSON form.
std::string paramText(const Json& v) {
    // Strings must return here, since dump() would put quotes around them and throws on bytes that
    // are not valid UTF-8; picture bytes pass through this branch.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    if (v.is_number()) return engine::formatNumber(v.get<double>());
    return v.dump();
}

// Builds "key=value" pairs joined by '&', used both as a POST body and as a GET query. A JSON
// object iterates in key order, so {"b": "2", "a": "x y"} gives "a=x%20y&b=2". A null value still
// sends its key with nothing after the '='; params that are not an object give an empty text.
std::string formBody(const Json& params) {
    std::string body;
    if (!params.is_object()) return body;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!body.empty()) body += '&';
        body += formEncode(it.key()) + "=" + formEncode(paramText(it.value()));
    }
    return body;
}

// Graph paths are words and slashes ("me", "me/feed", "1234"): nothing that could leave the
// graph or add a query of its own.
bool safeGraphPath(const std::string& path) {
    // The caller puts the one leading slash in front, so a path must not bring its own. "me/feed"
    // passes; "/me", "me//feed", "me?x=1" and "../me" do not, because '?', '.' and '%' are outside
    // the accepted characters.
    if (path.empty() || path.front() == '/' || path.size() > 256) return false;
    for (char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/')) return false;
    return path.find("//") == std::string::npos;
}

// Splits at commas and skips empty pieces, so "12,,34" gives "12" and "34". Blanks are kept, which
// makes " 34" fail the digits() check later.
std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // When no comma is left, comma is set to the text's size and start then passes it, which ends
    // the loop after the last piece.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string id = text.substr(start, comma - start);
        if (!id.empty()) out.push_back(id);
        start = comma + 1;
    }
    return out;
}

// Accepts 1 to 32 decimal digits. Ids that pass can be joined with commas and placed in a query
// without encoding, which fetchNames relies on.
bool digits(const std::string& s) {
    return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Through the one parser of outside text, so the depth limit holds here too.
std::optional<Json> parseObject(const std::string& body) {
    auto j = engine::parseJson(body);
    if (j && j->is_object()) return j;
    return std::nullopt;
}

// The error message of a graph error reply, or a short description of the status.
std::string errorText(const engine::HttpResponse& r) {
    // From the most to the least specific cause: no reply at all, then the message of an "error"
    // object, then the bare status. A 2xx reply whose body could not be used ends up as, say,
    // "HTTP 200".
    if (r.isError) return "network error";
    if (auto j = parseObject(r.body); j && j->contains("error") && (*j)["error"].is_object())
        return engine::getString((*j)["error"], "message", "error");
    return "HTTP " + std::to_string(r.status);
}

// Shortens a text for a sheet line.
std::string shorten(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    // max counts bytes, so the cut may fall inside a UTF-8 character; it moves back until it
    // stands at the start of one. With max 3 and the bytes "ab" C3 A9 "!", n goes from 3 to 2 and
    // the result is "ab...". The dots come on top of max.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n) + "...";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Test double

void TestSocialNetwork::login(const std::string& appId, SocialListener listener,
                              const std::vector<std::string>& permissions) {
    logins.push_back({appId, permissions});
    m_listener = std::move(listener);
    // The listener is stored before this point, so the outcome reaches it even if defer runs its
    // function at once. Without a token or without defer, the login stays open until a test plays
    // an outcome.
    if (autoLoginToken && defer) {
        std::string token = *autoLoginToken;
        defer([this, token] { playLogin(token); });
    }
}

void TestSocialNetwork::request(const std::string& path, const std::string& method, const nlohmann::json& params) {
    requests.push_back({path, method, params});
    // Only a GET of "me" is answered automatically, and only when autoUser holds an object. Other
    // requests are just recorded and wait for playRequest or playRequestError.
    if (autoLoginToken && defer && path == "me" && method == "GET" && autoUser.is_object()) {
        std::string body = autoUser.dump();
        defer([this, body] { playRequest(body); });
    }
}

void TestSocialNetwork::showDialog(const std::string& action, const nlohmann::json& params) {
    dialogs.push_back({action, params});
}

// The single exit of the play functions: each of them fills in an event and returns what this
// returns. Unlike the sandbox, it calls the listener before returning.
bool TestSocialNetwork::play(const SocialEvent& ev) {
    if (!m_listener) return false;
    // A copy: the listener may log in again and replace itself.
    auto listener = m_listener;
    listener(ev);
    return true;
}

// The event's type stays at its default, session. Passing nullopt plays a login that succeeded but
// brought no token.
bool TestSocialNetwork::playLogin(std::optional<std::string> token) {
    SocialEvent ev;
    ev.phase = "login";
    ev.token = std::move(token);
    return play(ev);
}

bool TestSocialNetwork::playLoginFailed() {
    SocialEvent ev;
    ev.phase = "loginFailed";
    return play(ev);
}

bool TestSocialNetwork::playLoginCancelled() {
    SocialEvent ev;
    ev.phase = "loginCancelled";
    return play(ev);
}

bool TestSocialNetwork::playLogout() {
    SocialEvent ev;
    ev.phase = "logout";
    return play(ev);
}

bool TestSocialNetwork::playRequest(const std::string& body) {
    SocialEvent ev;
    ev.type = SocialEvent::Type::request;
    ev.response = body;
    return play(ev);
}

bool TestSocialNetwork::playRequestError(const std::string& message) {
    SocialEvent ev;
    ev.type = SocialEvent::Type::request;
    ev.isError = true;
    ev.response = message;
    return play(ev);
}

// Plays a successful reply only; a test that needs a failed dialog builds the event with isError
// set and calls play() itself.
bool TestSocialNetwork::playDialog(const std::string& reply) {
    SocialEvent ev;
    ev.type = SocialEvent::Type::dialog;
    ev.response = reply;
    return play(ev);
}

// ---------------------------------------------------------------------------------------
// Desktop sandbox

SandboxSocialNetwork::SandboxSocialNetwork(engine::Engine& engine, std::string playerName,
                                           std::function<std::string()> graphBaseURL)
    : m_engine(engine), m_playerName(std::move(playerName)), m_graphBaseURL(std::move(graphBaseURL)) {
    // The fallback name has to be in place before loadSession, which compares the stored name with
    // it.
    if (m_playerName.empty()) m_playerName = "Player";
    loadSession();
}

SandboxSocialNetwork::~SandboxSocialNetwork() {
    // The sheet's buttons hold a pointer to this object, so the sheet leaves the display with it.
    // closeSheet is not used here: it would run the cancel outcome and queue an event during
    // destruction.
    if (m_sheet) m_sheet->removeSelf();
}

// Callers append paths that begin with '/', so trailing slashes are removed to avoid a double one.
// The function is asked afresh on each call, and an empty result counts as no network.
std::string SandboxSocialNetwork::base() const {
    std::string b = m_graphBaseURL ? m_graphBaseURL() : "";
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}

// Restores the session from the documents directory. A missing or unparsable file, or one for
// another player name, leaves the object logged out and the file untouched; a matching file
// without an id or a token is deleted through dropSession.
void SandboxSocialNetwork::loadSession() {
    const std::string path = m_engine.files().pathForFile(kSessionFile, engine::BaseDir::documents);
    auto text = m_engine.files().readFile(path);
    if (!text) return;
    auto j = parseObject(*text);
    if (!j) return;
    // A session belongs to the account it was made for: another --player logs in afresh.
    if (engine::getString(*j, "name", "") != m_playerName) return;
    m_accountId = engine::getString(*j, "id", "");
    m_accountName = engine::getString(*j, "name", "");
    m_token = engine::getString(*j, "access_token", "");
    if (m_accountId.empty() || m_token.empty()) dropSession();
}

// Writes what the members hold, so they must be set first. A failed write is only reported: the
// session keeps working in memory, but the next start finds no new one.
void SandboxSocialNetwork::saveSession() {
    const std::string path = m_engine.files().pathForFile(kSessionFile, engine::BaseDir::documents);
    Json j{{"id", m_accountId}, {"name", m_accountName}, {"access_token", m_token}};
    // The token is a credential: the file is the player's alone from its first byte.
    if (!engine::Files::writePrivateFile(path, j.dump())) m_engine.print("sandbox network: could not save the session");
}

// Clears memory and file together; clearing only the members would bring the old token back at the
// next start. The result of remove is ignored, since the file may not exist.
void SandboxSocialNetwork::dropSession() {
    m_accountId.clear();
    m_accountName.clear();
    m_token.clear();
    const std::string path = m_engine.files().pathForFile(kSessionFile, engine::BaseDir::documents);
    std::remove(path.c_str());
}

// Both signs are needed: status 401 and an error object with code 190. A 401 without that code, a
// network failure or a server error keeps the session, so a passing fault does not force a new
// login.
bool SandboxSocialNetwork::refused(const engine::HttpResponse& r) const {
    if (r.isError || r.status != 401) return false;
    auto j = parseObject(r.body);
    return j && j->contains("error") && (*j)["error"].is_object() && engine::getInt((*j)["error"], "code", 0) == 190;
}

// Sends an event to the game after the current call has returned. The listener is looked up when
// the timer fires, so an event still waiting when login() names a new listener goes to the new
// one. It is called through a copy because it may itself call login() and replace m_listener.
void SandboxSocialNetwork::deliver(SocialEvent ev) {
    // Outcomes come later, never from inside the call that asked.
    m_engine.timers().after(
        0,
        [this, ev = std::move(ev)] {
            if (!m_listener) return;
            auto listener = m_listener;
            listener(ev);
        },
        m_lifetime.owner());
}

// The common way out for the sandbox's network calls. It adds the headers, with the token as it
// stands at the moment of sending, and checks the reply for a refused session.
void SandboxSocialNetwork::http(const std::string& method, const std::string& pathAndQuery, const std::string& body,
                                std::function<void(const engine::HttpResponse&)> done) {
    engine::HttpRequest req;
    req.method = method;
    req.url = base() + pathAndQuery;
    req.body = body;
    req.headers.push_back({"Accept-Language", "en-US"});
    if (method == "POST") req.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    if (!m_token.empty()) req.headers.push_back({"Authorization", "Bearer " + m_token});
    m_engine.http().request(req, m_lifetime.bind([this, done = std::move(done)](const engine::HttpResponse& r) {
        // The session is dropped before done runs, and callbacks depend on that order: login()
        // recognises a refused token by finding m_token empty in its callback.
        if (refused(r)) {
            m_engine.print("sandbox network: the network refused the session; the next login asks again");
            dropSession();
        }
        done(r);
    }));
}

// Ends in one of three ways: loginFailed when there is no network address, the login sheet when no
// token is held, or a check of the saved token. The listener is stored first so that each of these
// reports to the new one. The app id is kept for sendLogin, which runs only after the player has
// pressed the button.
void SandboxSocialNetwork::login(const std::string& appId, SocialListener listener,
                                 const std::vector<std::string>& /*permissions*/) {
    m_listener = std::move(listener);
    m_appId = appId;
    if (base().empty()) {
        SocialEvent ev;
        ev.phase = "loginFailed";
        deliver(ev);
        return;
    }
    if (m_token.empty()) {
        showLoginSheet();
        return;
    }
    // A saved session: the network is asked whether the token still holds.
    http("GET", "/me?fields=id", "", [this](const engine::HttpResponse& r) {
        SocialEvent ev;
        if (!r.isError && r.status >= 200 && r.status < 300) {
            ev.phase = "login";
            ev.token = m_token;
            deliver(ev);
        } else if (m_token.empty()) {
            // Refused: a first login again, with the sheet.
            showLoginSheet();
        } else {
            // The token is still held here, so the failure was not a refusal. The session stays,
            // and a later login can try it again without the sheet.
            m_engine.print("sandbox network: login failed (" + errorText(r) + ")");
            ev.phase = "loginFailed";
            deliver(ev);
        }
    });
}

// Runs from the sheet's "Log in" button, after the sheet has closed. It trades the player name and
// app id for a token and an account id.
void SandboxSocialNetwork::sendLogin() {
    const std::string body = "name=" + formEncode(m_playerName) + "&app_id=" + formEncode(m_appId);
    http("POST", "/sandbox/login", body, [this](const engine::HttpResponse& r) {
        SocialEvent ev;
        auto j = (!r.isError && r.status >= 200 && r.status < 300) ? parseObject(r.body) : std::nullopt;
        const std::string token = j ? engine::getString(*j, "access_token", "") : "";
        const std::string id = j ? engine::getString(*j, "id", "") : "";
        // Both values are required, because loadSession discards a stored session that lacks
        // either one. A network error, a non-2xx status and a body that is not an object also
        // arrive here, as empty texts.
        if (token.empty() || id.empty()) {
            m_engine.print("sandbox network: login failed (" + errorText(r) + ")");
            ev.phase = "loginFailed";
            deliver(ev);
            return;
        }
        m_accountId = id;
        m_accountName = m_playerName;
        m_token = token;
        // Comes after the three assignments, since saveSession writes the members and takes no
        // arguments.
        saveSession();
        ev.phase = "login";
        ev.token = token;
        deliver(ev);
    });
}

// Checks run from session to path to method, and the first that fails is reported as a request
// event with isError set. Nothing is sent in that case, and the caller still hears of it later, as
// with a real reply.
void SandboxSocialNetwork::request(const std::string& path, const std::string& method, const nlohmann::json& params) {
    auto fail = [this](const std::string& why) {
        SocialEvent ev;
        ev.type = SocialEvent::Type::request;
        ev.isError = true;
        ev.response = why;
        deliver(ev);
    };
    if (m_token.empty() || base().empty()) return fail("not logged in");
    if (!safeGraphPath(path)) {
        m_engine.print("sandbox network: refused graph path " + shorten(path, 40));
        return fail("bad path");
    }
    if (method != "GET" && method != "POST" && method != "DELETE") return fail("unsupported method " + method);

    Json p = params.is_object() ? params : Json::object();
    std::string target = "/" + path;
    std::string body;
    // GET carries its parameters in the query and POST in the body; DELETE sends the path alone.
    if (method == "GET") {
        std::string q = formBody(p);
        if (!q.empty()) target += "?" + q;
    } else if (method == "POST") {
        // A picture named by file: its bytes go as `source`.
        if (auto it = p.find("source"); it != p.end() && it->is_object()) {
            // Only "filename" is read from the object, and the file is always looked up in the
            // documents directory. A name with '/' or ".." is turned down so that it cannot point
            // to another directory.
            const std::string name = engine::getString(*it, "filename", "");
            if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
                return fail("bad source file");
            auto bytes = m_engine.files().readFile(m_engine.files().pathForFile(name, engine::BaseDir::documents));
            if (!bytes) return fail("source file missing");
            // The file's bytes replace the object that named it. From here they are an ordinary
            // string value, which formBody percent-encodes byte by byte, so a byte FF travels as
            // %FF.
            p["source"] = *bytes;
        }
        body = formBody(p);
    }
    http(method, target, body, [this](const engine::HttpResponse& r) {
        SocialEvent ev;
        ev.type = SocialEvent::Type::request;
        // A reply outside 200 to 299 counts as a failure, and the listener then gets a short
        // message in place of the body.
        ev.isError = r.isError || r.status < 200 || r.status >= 300;
        ev.response = ev.isError ? errorText(r) : r.body;
        deliver(ev);
    });
}

void SandboxSocialNetwork::publishInstall(const std::string& /*appId*/) {
    // The sandbox network keeps no install records; the notice needs no answer.
}

// Checks the session, then opens the feed sheet at once or first fetches names for the request
// sheet. Params that are not an object are replaced by an empty one, because value() throws on
// other JSON types.
void SandboxSocialNetwork::showDialog(const std::string& action, const nlohmann::json& params) {
    const Json p = params.is_object() ? params : Json::object();
    auto fail = [this](const std::string& why) {
        SocialEvent ev;
        ev.type = SocialEvent::Type::dialog;
        ev.isError = true;
        ev.response = why;
        deliver(ev);
    };
    if (m_token.empty() || base().empty()) return fail("not logged in");
    if (action == "feed") {
        showFeedDialog(p);
    } else if (action == "apprequests") {
        std::vector<std::string> ids;
        // "to" may be one id or several separated by commas, given as text or as a single number.
        // Entries that are not plain digits are reported and skipped, and the rest go on.
        for (const auto& id : splitIds(paramText(p.value("to", Json(""))))) {
            if (digits(id))
                ids.push_back(id);
            else
                m_engine.print("sandbox network: recipient id left out: " + shorten(id, 40));
        }
        fetchNames(p, std::move(ids));
    } else {
        fail("unknown dialog " + action);
    }
}

// The request sheet shows names, so they are fetched before it opens; if that fails, the game gets
// a dialog error and no sheet appears. The params travel along in the callbacks, as the dialog
// needs them after the reply.
void SandboxSocialNetwork::fetchNames(const nlohmann::json& params, std::vector<std::string> ids) {
    auto onFail = [this](const engine::HttpResponse& r) {
        SocialEvent ev;
        ev.type = SocialEvent::Type::dialog;
        ev.isError = true;
        ev.response = errorText(r);
        deliver(ev);
    };
    if (ids.empty()) {
        // No recipients named: every friend is offered.
        http("GET", "/me/friends", "", [this, params, onFail](const engine::HttpResponse& r) {
            auto j = (!r.isError && r.status >= 200 && r.status < 300) ? parseObject(r.body) : std::nullopt;
            if (!j) return onFail(r);
            // Entries whose id is not plain digits are left out, since sendAppRequests later joins
            // the ids with commas.
            std::vector<Friend> all;
            if (auto it = j->find("data"); it != j->end() && it->is_array())
                for (const auto& f : *it)
                    if (f.is_object() && digits(engine::getString(f, "id", "")))
                        all.push_back({engine::getString(f, "id", ""), engine::getString(f, "name", "")});
            showRequestsDialog(params, std::move(all));
        });
        return;
    }
    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    // The reply is read as an object keyed by id. Recipients are built by walking ids rather than
    // the reply, which keeps the order the game gave.
    http("GET", "/?ids=" + joined + "&fields=name", "", [this, params, ids, onFail](const engine::HttpResponse& r) {
        auto j = (!r.isError && r.status >= 200 && r.status < 300) ? parseObject(r.body) : std::nullopt;
        if (!j) return onFail(r);
        std::vector<Friend> recipients;
        for (const auto& id : ids) {
            std::string name = id;  // an id the network does not know is shown as it is
            if (auto it = j->find(id); it != j->end() && it->is_object()) name = engine::getString(*it, "name", id);
            recipients.push_back({id, name});
        }
        showRequestsDialog(params, std::move(recipients));
    });
}

// Posts the message to the recipients once the player has pressed Send. The reply becomes a
// form-encoded text for the game.
void SandboxSocialNetwork::sendAppRequests(const nlohmann::json& params, const std::vector<Friend>& recipients) {
    std::string to;
    for (const auto& f : recipients) to += (to.empty() ? "" : ",") + f.id;
    Json body{{"message", paramText(params.value("message", Json("")))},
              {"title", paramText(params.value("title", Json("")))},
              {"data", paramText(params.value("data", Json("")))},
              {"to", to}};
    http("POST", "/sandbox/apprequests", formBody(body), [this](const engine::HttpResponse& r) {
        SocialEvent ev;
        ev.type = SocialEvent::Type::dialog;
        auto j = (!r.isError && r.status >= 200 && r.status < 300) ? parseObject(r.body) : std::nullopt;
        if (!j) {
            ev.isError = true;
            ev.response = errorText(r);
            deliver(ev);
            return;
        }
        // The reply text the real dialog gives: the request id and one marker per recipient.
        std::string reply = "request=" + formEncode(paramText(j->value("request", Json(""))));
        if (auto it = j->find("to"); it != j->end() && it->is_array()) {
            size_t n = 0;
            // %5B and %5D are the encoded square brackets. A request "R1" sent to "7" and "8"
            // gives "request=R1&to%5B0%5D=7&to%5B1%5D=8".
            for (const auto& id : *it) reply += "&to%5B" + std::to_string(n++) + "%5D=" + formEncode(paramText(id));
        }
        ev.response = reply;
        deliver(ev);
    });
}

// ----- sheets

double SandboxSocialNetwork::openSheet(const std::string& title) {
    // Keeps to one sheet at a time. Callers must set m_sheetCancel after openSheet returns: set
    // earlier, it would be run by this call as the outcome of the sheet being replaced.
    closeSheet();
    auto& display = m_engine.display();
    const auto& area = m_engine.contentArea();
    const std::string& font = m_engine.native().font;
    const double left = area.screenOriginX, top = area.screenOriginY;
    const double w = area.actualContentWidth, h = area.actualContentHeight;
    const double cx = left + w / 2;

    m_sheet = display.newGroup(&m_engine.stage().system());
    m_sheet->name = "sandbox network sheet";
    // The dim covers the whole visible area, and its listener claims the touches it receives.
    auto dim = display.newRect(m_sheet.get(), cx, top + h / 2, w, h);
    dim->setFillColor(rgb(0, 0, 0, 0.5));
    dim->takesAllTouches = true;
    dim->addTouchListener([](engine::TouchEvent&) { return true; });

    // Laid out from the screen's top; finishSheet moves it to the middle once its height is known.
    m_sheetPanel = display.newGroup(m_sheet.get());
    // Leaves 12 units on each side up to a width of 300: a 320 wide screen gives 296, a 480 wide
    // one gives 300. The show functions repeat this formula to place their contents, so the two
    // must change together.
    const double panelW = std::min(w - 24, 300.0);
    const double panelTop = top;
    m_sheetPanelTop = panelTop;
    // The height of 100 is a placeholder, centred at +50 so that the box starts at panelTop;
    // finishSheet sets the real one.
    m_sheetPanelBox = display.newRoundedRect(m_sheetPanel.get(), cx, panelTop + 50, panelW, 100, 10);
    m_sheetPanelBox->setFillColor(rgb(250, 250, 252));
    m_sheetPanelBox->name = "sandbox network panel";
    // The header band says plainly which network this is.
    auto band = display.newRoundedRect(m_sheetPanel.get(), cx, panelTop + 18, panelW, 36, 10);
    band->setFillColor(rgb(59, 89, 152));
    // Squares off the band's lower corners. The band spans 0 to 36 below panelTop with a radius of
    // 10, and this strip covers 24 to 36.
    auto bandFill = display.newRect(m_sheetPanel.get(), cx, panelTop + 30, panelW, 12);
    bandFill->setFillColor(rgb(59, 89, 152));
    auto header = display.newText(m_sheetPanel.get(), "Sandbox network", cx, panelTop + 18, font, 16, 0,
                                  engine::TextAlign::center);
    header->setFillColor(rgb(255, 255, 255));
    return sheetText(shorten(title, 60), panelTop + 46, 15, rgb(30, 30, 36), panelW - 24) + 10;
}

// Takes y as the top of the text and returns its bottom, so calls can be chained down the panel.
// openSheet must have run, as the text goes into m_sheetPanel.
double SandboxSocialNetwork::sheetText(const std::string& text, double y, double size, const engine::Color& color,
                                       double width) {
    const auto& area = m_engine.contentArea();
    const double cx = area.screenOriginX + area.actualContentWidth / 2;
    auto t = m_engine.display().newText(m_sheetPanel.get(), text, cx, y, m_engine.native().font, size, width,
                                        engine::TextAlign::center);
    t->setFillColor(color);
    // The height is known only once the text exists, so it is created at y and then moved down by
    // half its height: y 50 and height 20 put the centre at 60 and return 70.
    t->y = y + t->height() / 2;
    return y + t->height();
}

// To be called last, with the bottom of the lowest item. Adding 14 for the margin, a bottom 186
// below the panel's top gives a height of 200; on a screen 480 high the panel then moves down by
// 140.
void SandboxSocialNetwork::finishSheet(double contentBottom) {
    const auto& area = m_engine.contentArea();
    const double top = area.screenOriginY, h = area.actualContentHeight;
    const double height = contentBottom + 14 - m_sheetPanelTop;
    m_sheetPanelBox->setSize(m_sheetPanelBox->width(), height);
    m_sheetPanelBox->y = m_sheetPanelTop + height / 2;
    // Centred; a sheet taller than the screen starts at its top, so its title stays in view.
    m_sheetPanel->y = std::max(0.0, (h - height) / 2) + top - m_sheetPanelTop;
}

// x and y are the button's centre, and its height is fixed at 38. The text does more than label
// it: a button that is not primary gets the cancel key only if its text is exactly "Cancel".
void SandboxSocialNetwork::addSheetButton(const std::string& text, double x, double y, double width, bool primary,
                                          std::function<void()> action) {
    auto& display = m_engine.display();
    const std::string& font = m_engine.native().font;
    auto b = display.newGroup(m_sheetPanel.get());
    b->name = "sandbox network " + text;
    auto bg = display.newRoundedRect(b.get(), x, y, width, 38, 8);
    bg->setFillColor(primary ? rgb(59, 89, 152) : rgb(226, 228, 234));
    auto t = display.newText(b.get(), text, x, y, font, 16, 0, engine::TextAlign::center);
    t->setFillColor(primary ? rgb(255, 255, 255) : rgb(59, 89, 152));
    // For the keyboard: Return presses the primary button, Escape and the back key Cancel.
    b->keyFocusable = true;
    b->keyLabel = text;
    b->keyRole = primary            ? engine::KeyRole::defaultAction
                 : text == "Cancel" ? engine::KeyRole::cancel
                                    : engine::KeyRole::normal;
    // A plain pointer, because the listener belongs to the button: capturing the shared pointer
    // would make the group keep itself alive.
    engine::DisplayObject* self = b.get();
    b->addTouchListener([this, self, action](engine::TouchEvent& ev) {
        if (ev.phase == engine::TouchEvent::Phase::began) {
            m_engine.stage().setFocus(self, ev.id);
        } else if (ev.phase == engine::TouchEvent::Phase::ended) {
            m_engine.stage().setFocus(nullptr, ev.id);
            // A release outside the button does nothing and leaves the sheet open. Inside, the
            // cancel outcome is cleared before closeSheet, or pressing "Send" would report a
            // cancellation as well.
            if (self->hitTest(ev.x, ev.y)) {
                // The sheet goes first; the action may open the next one.
                m_sheetCancel = nullptr;
                // Closing the sheet may destroy this listener along with the action it captured,
                // so a copy on the stack is what runs.
                auto act = action;
                closeSheet();
                act();
            }
        } else if (ev.phase == engine::TouchEvent::Phase::cancelled) {
            m_engine.stage().setFocus(nullptr, ev.id);
        }
        return true;
    });
}

void SandboxSocialNetwork::closeSheet() {
    if (!m_sheet) return;
    // m_sheet is emptied before the group is removed, so a nested call to closeSheet finds nothing
    // to do.
    auto sheet = std::move(m_sheet);
    m_sheet.reset();
    sheet->removeSelf();
    m_sheetPanel.reset();
    m_sheetPanelBox.reset();
    // A sheet replaced by another ends as cancelled.
    if (auto cancel = std::move(m_sheetCancel)) {
        // The member is cleared before the call, because a moved-from std::function has no defined
        // content and the outcome must run only once.
        m_sheetCancel = nullptr;
        cancel();
    }
}

void SandboxSocialNetwork::showLoginSheet() {
    const auto& area = m_engine.contentArea();
    const double cx = area.screenOriginX + area.actualContentWidth / 2;
    const double panelW = std::min(area.actualContentWidth - 24, 300.0);
    double y = openSheet("Log in to play with friends");
    y = sheetText("Account", y, 12, rgb(130, 130, 140)) + 2;
    y = sheetText(shorten(m_playerName, 40), y, 20, rgb(30, 30, 36), panelW - 24) + 6;
    y = sheetText("Accounts here are for testing the game only.", y, 10, rgb(140, 140, 150), panelW - 24) + 14;
    // Two buttons share the row. With a panel of 300 each is 132 wide and centred 72 from the
    // middle, which leaves 12 at both edges and 12 between them.
    const double bw = (panelW - 36) / 2;
    const double by = y + 19;
    // The same outcome is given twice: here for a sheet that is replaced by another, and below for
    // the Cancel button. Only one of them runs, since a pressed button clears this one first.
    m_sheetCancel = [this] {
        SocialEvent ev;
        ev.phase = "loginCancelled";
        deliver(ev);
    };
    addSheetButton("Cancel", cx - bw / 2 - 6, by, bw, false, [this] {
        SocialEvent ev;
        ev.phase = "loginCancelled";
        deliver(ev);
    });
    addSheetButton("Log in", cx + bw / 2 + 6, by, bw, true, [this] { sendLogin(); });
    finishSheet(by + 19);
}

// Shows the message and its recipients, and reports "cancelled" or sends. Both params and
// recipients are copied into the Send action, because this function has long returned when the
// button is pressed.
void SandboxSocialNetwork::showRequestsDialog(const nlohmann::json& params, std::vector<Friend> recipients) {
    const auto& area = m_engine.contentArea();
    const double cx = area.screenOriginX + area.actualContentWidth / 2;
    const double panelW = std::min(area.actualContentWidth - 24, 300.0);
    const std::string title = paramText(params.value("title", Json("")));
    double y = openSheet(title.empty() ? "Send a request" : title);
    y = sheetText(shorten(paramText(params.value("message", Json(""))), 200), y + 8, 13, rgb(50, 50, 58), panelW - 28) +
        16;
    // The recipients by name; a long list ends with how many more.
    std::string names;
    // Eight recipients show as six names followed by " and 2 more".
    const size_t shown = std::min<size_t>(recipients.size(), 6);
    for (size_t i = 0; i < shown; ++i) names += (i ? ", " : "") + shorten(recipients[i].name, 30);
    if (recipients.size() > shown) names += " and " + std::to_string(recipients.size() - shown) + " more";
    if (recipients.empty()) names = "(no friends to send to)";
    y = sheetText("To:", y, 12, rgb(130, 130, 140)) + 2;
    y = sheetText(names, y, 13, rgb(30, 30, 36), panelW - 28) + 14;
    const double bw = (panelW - 36) / 2;
    const double by = y + 19;
    auto cancelled = [this] {
        SocialEvent ev;
        ev.type = SocialEvent::Type::dialog;
        ev.response = "cancelled";
        deliver(ev);
    };
    m_sheetCancel = cancelled;
    addSheetButton("Cancel", cx - bw / 2 - 6, by, bw, false, cancelled);
    addSheetButton("Send", cx + bw / 2 + 6, by, bw, true, [this, params, recipients, cancelled] {
        // With nobody to send to, Send ends the dialog as the real one does: nothing sent.
        if (recipients.empty()) return cancelled();
        // The whole list is sent, including recipients the sheet only counted.
        sendAppRequests(params, recipients);
    });
    finishSheet(by + 19);
}

// Previews the post as a card and sends it on "Post". Shortening affects the preview only; the
// action works from the untouched params.
void SandboxSocialNetwork::showFeedDialog(const nlohmann::json& params) {
    auto& display = m_engine.display();
    const auto& area = m_engine.contentArea();
    const std::string& font = m_engine.native().font;
    const double cx = area.screenOriginX + area.actualContentWidth / 2;
    const double panelW = std::min(area.actualContentWidth - 24, 300.0);
    double y = openSheet("Post to your feed");
    // The post as a card: the message, then the link's name, caption, description and address.
    auto& measurer = display.measurer();
    const double textW = panelW - 40;
    auto fit = [&](std::string text, double size) {
        // An address has no place to wrap: it is cut to the card's width.
        if (measurer.lineWidth(font, size, text) <= textW) return text;
        while (!text.empty() && measurer.lineWidth(font, size, text + "...") > textW) text.pop_back();
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        // The loops above remove bytes, not characters, and may leave a lead byte without its
        // continuation bytes. It is dropped here, so the text never ends in half a character; a
        // complete multi-byte character at the end goes too.
        if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0xC0) text.pop_back();
        return text + "...";
    };
    // The card grows with the post; it is sized once its lines are laid out.
    auto card = display.newRoundedRect(m_sheetPanel.get(), cx, y, panelW - 24, 10, 6);
    card->setFillColor(rgb(238, 240, 245));
    const double cardTop = y;
    struct Line {
        const char* key;
        double size;
        engine::Color color;
        bool wrap;
    };
    const Line lines[] = {{"message", 13, rgb(30, 30, 36), true},
                          {"name", 15, rgb(30, 30, 36), false},
                          {"caption", 12, rgb(60, 60, 70), true},
                          {"description", 12, rgb(60, 60, 70), true},
                          {"link", 10, rgb(110, 110, 125), false}};
    double ly = y + 12;
    for (const auto& line : lines) {
        const std::string v = paramText(params.value(line.key, Json("")));
        if (v.empty()) continue;
        // Wrapped lines are limited by length alone. The name and the link stay on one line, so
        // they are cut by measured width after a first cut at 200 bytes that keeps the measuring
        // loop short.
        const std::string shown = line.wrap ? shorten(v, 90) : fit(shorten(v, 200), line.size);
        ly = sheetText(shown, ly, line.size, line.color, line.wrap ? textW : 0) + 6;
    }
    // A card with few or no lines is still 40 high. With cardTop at 100 and no lines, ly stays at
    // 112 and the bottom is max(118, 140), so the card's centre lies at 120.
    const double cardBottom = std::max(ly + 6, cardTop + 40);
    card->setSize(card->width(), cardBottom - cardTop);
    card->y = (cardTop + cardBottom) / 2;
    const double bw = (panelW - 36) / 2;
    // 14 is the gap below the card and 19 half the button's height, as by is the button's centre.
    const double by = cardBottom + 14 + 19;
    auto cancelled = [this] {
        SocialEvent ev;
        ev.type = SocialEvent::Type::dialog;
        ev.response = "cancelled";
        deliver(ev);
    };
    m_sheetCancel = cancelled;
    addSheetButton("Cancel", cx - bw / 2 - 6, by, bw, false, cancelled);
    addSheetButton("Post", cx + bw / 2 + 6, by, bw, true, [this, params] {
        Json body = Json::object();
        // Only these keys are sent, and only if the game gave them; anything else in params is
        // ignored. "picture" goes out although the card does not show it.
        for (const char* key : {"message", "link", "picture", "name", "caption", "description"})
            if (params.contains(key)) body[key] = paramText(params[key]);
        http("POST", "/me/feed", formBody(body), [this](const engine::HttpResponse& r) {
            SocialEvent ev;
            ev.type = SocialEvent::Type::dialog;
            auto j = (!r.isError && r.status >= 200 && r.status < 300) ? parseObject(r.body) : std::nullopt;
            if (!j) {
                ev.isError = true;
                ev.response = errorText(r);
            } else {
                // Takes "post_id", or "id" when that is absent, so a reply of {"id": "P1"} gives
                // "post_id=P1". With neither, the text is "post_id=" and the event still counts as
                // a success.
                ev.response = "post_id=" + formEncode(paramText(j->value("post_id", j->value("id", Json("")))));
            }
            deliver(ev);
        });
    });
    finishSheet(by + 19);
}

}  // namespace quibbly
