/*
 * Answers the game's HTTP requests through three doors: content files held in memory, the Games_
 * commands, and a graph interface for login, profiles, posts and app requests. handle is the entry
 * point; it checks the body size, runs acts that have come due, routes the request and turns an
 * exception into an error reply in the format of the door that was used. The constructor loads
 * settings, content and templates and seeds the sandbox friends before a request can arrive.
 * m_nextDue caches when the store next has work, so code that may schedule an act must call
 * refreshNextDue afterwards.
 */
#include "backend/backend.h"

#include <nettle/memops.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "backend/avatar.h"
#include "backend/db.h"
#include "backend/json_writer.h"

namespace backend {

using nlohmann::json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";

// Each byte becomes two lower-case digits, the high half first, so 0xAF gives "af" and the text is
// twice as long as the input.
std::string toHex(const unsigned char* p, size_t n) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(hex[p[i] >> 4]);
        out.push_back(hex[p[i] & 15]);
    }
    return out;
}

// With the replace handler, text that is not valid UTF-8 gets replacement characters; the
// library's default would throw while the reply is being written.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Sets the body only, so status and content type stay at the defaults of Response.
Response written(JsonWriter& w) {
    Response r;
    r.body = w.take();
    return r;
}

Response jsonReply(int status, const json& body) {
    Response r;
    r.status = status;
    r.contentType = kJsonType;
    r.body = dump(body);
    return r;
}

// A command's failure: a JSON reply whose `status` is not 0; nothing was written.
Response commandError(int httpStatus, int status, const std::string& message) {
    return jsonReply(httpStatus, json{{"status", status}, {"error", message}});
}

// Statuses of failed commands.
enum CommandStatus { kBadRequest = 1, kUnauthorized = 2, kNotFound = 3, kTooLarge = 4, kServerError = 5 };

// The graph's failures: 190 is the token refused.
Response graphError(int httpStatus, int code, const std::string& message) {
    json e{{"message", message}, {"code", code}};
    // Only a refused token carries a type; for other codes the field is left out.
    if (code == 190) e["type"] = "OAuthException";
    return jsonReply(httpStatus, json{{"error", e}});
}

// False means that the file could not be opened. An empty file counts as read and gives an empty
// text.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::optional<int64_t> parseId(std::string_view text) {
    // 18 digits always fit in an int64_t, whose largest value has 19, so the conversion below
    // cannot overflow and its result needs no check. Zero is refused, while leading zeros pass:
    // "007" gives 7.
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    if (v <= 0) return std::nullopt;
    return v;
}

// Accepts a leading minus but no plus sign or blanks, and a lone "-" is refused. Callers that need
// a value of zero or more must test the sign themselves. The limit of 15 characters, sign
// included, rules out overflow.
std::optional<int64_t> parseWhole(std::string_view text) {
    if (text.empty() || text.size() > 15) return std::nullopt;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// A picture size as the game writes it: a whole number, or one with a fraction (it asks for
// 1.5 times a displayed size, "253.3125"), rounded up to whole pixels.
std::optional<int64_t> parsePictureSize(std::string_view text) {
    // "253.3125" gives 254 and "253.000" gives 253, while "253." and ".5" are refused because
    // digits are needed on both sides of the point. Without a point, dot is npos and substr takes
    // the whole text.
    const size_t dot = text.find('.');
    auto whole = parseWhole(text.substr(0, dot));
    // The first character is read only after parseWhole has shown that the text is not empty.
    // Testing it catches "-0.5", whose whole part parses as 0 and would otherwise round up to 1.
    if (!whole || text[0] == '-') return std::nullopt;
    if (dot == std::string_view::npos) return whole;
    std::string_view fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 14) return std::nullopt;
    bool rest = false;
    for (char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        // Only whether some digit differs from zero matters, so the fraction is never converted to
        // a number.
        rest |= c != '0';
    }
    return *whole + (rest ? 1 : 0);
}

// Counts the bytes that do not continue a character (continuation bytes look like 10xxxxxx), so
// "é" counts once although it takes two bytes. The result is a character count only for valid
// UTF-8, which the caller must check first.
size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Bytes from 0x80 up pass, so characters outside ASCII are not mistaken for control characters.
bool hasControl(std::string_view s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

json accountJson(const Account& a) {
    return json{{"id", std::to_string(a.id)}, {"name", a.name},     {"first_name", a.firstName},
                {"last_name", a.lastName},    {"locale", a.locale}, {"gender", a.gender}};
}

// Only the asked fields (comma-separated) of an account; `id` always.
json selectFields(const json& full, const std::optional<std::string>& fields) {
    // No list at all means the full object, whereas an empty list leaves just the id. Unknown
    // names are skipped without an error: "name,foo" gives id and name.
    if (!fields) return full;
    json out{{"id", full["id"]}};
    std::string_view rest = *fields;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string key(rest.substr(0, comma));
        if (full.contains(key)) out[key] = full[key];
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

// A Host header fit to go back into an address: host name or address and port only.
std::optional<std::string> safeHost(const RawRequest& r) {
    // One character outside the allowed set, such as a slash or a blank, discards the whole host;
    // nothing is cut out or escaped. Callers must be ready to build their reply without an
    // address.
    std::string host = r.header("host").value_or(r.host);
    if (host.empty() || host.size() > 255) return std::nullopt;
    for (char c : host) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
            return std::nullopt;
    }
    return host;
}

// The text value of a field, checked against a byte limit; an error message otherwise.
std::optional<std::string> limitedField(const Form& f, const char* key, size_t maxBytes, std::string& error) {
    // An absent field and an overlong one both return nullopt; only the error text tells them
    // apart. The error is never cleared here, so several calls can share one string and the caller
    // may check it once at the end.
    auto v = f.get(key);
    if (!v) return std::nullopt;
    if (v->size() > maxBytes) {
        error = std::string(key) + " is longer than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return v;
}

}  // namespace

// Whole seconds, the same unit as the delay settings that the constructor reads.
int64_t systemClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Tokens come from the kernel's random source (getrandom), their digests from nettle's SHA-256
// (the library GnuTLS, and so the server, already loads): OpenSSL's libcrypto is not needed.
std::string newAccessToken() {
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until all 16 are filled. They become a token of 32 hex digits.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // A token must not be built from bytes that were never filled. During a login the
        // exception reaches handle, which answers with status 500.
        if (n <= 0) throw std::runtime_error("no random bytes for a token");
        got += static_cast<size_t>(n);
    }
    return toHex(bytes, sizeof bytes);
}

// The store is handed this digest and not the token, both at login and at each token check, so a
// change of the hash or its hex form would make tokens already issued unrecognisable. The text has
// 64 characters.
std::string tokenDigest(const std::string& token) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, token.size(), reinterpret_cast<const uint8_t*>(token.data()));
    unsigned char md[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof md, md);
    return toHex(md, sizeof md);
}

// The lengths are compared first because memeql_sec reads a.size() bytes from both texts.
bool sameDigest(const std::string& a, const std::string& b) {
    // In constant time: how much of a guessed digest matched is not told by the time taken.
    return a.size() == b.size() &&
           memeql_sec(reinterpret_cast<const uint8_t*>(a.data()), reinterpret_cast<const uint8_t*>(b.data()), a.size());
}

// No chance is involved: colours of play, scores and facts follow from a friend's position k, so
// the same templates give the same friends at each start.
std::vector<Store::SandboxFriend> Backend::sandboxFriends(const json& templates) {
    struct Who {
        const char* first;
        const char* last;
        const char* gender;
        bool playing;
    };
    // Clearly fictional people; the last two do not play yet.
    const Who people[] = {{"Wren", "Applebury", "female", true},   {"Otto", "Marrowfield", "male", true},
                          {"Juniper", "Quist", "female", true},    {"Basil", "Thornwick", "male", true},
                          {"Clementine", "Fogg", "female", false}, {"Rafferty", "Lum", "male", false}};
    // A template is used only when its statement has the placeholder xxxxx and it offers at least
    // three choices. If none qualifies, the friends are still created, but without facts.
    std::vector<json> usable;
    if (templates.is_array()) {
        for (const auto& t : templates) {
            if (t.is_object() && t.contains("id") &&
                t.value("statement", std::string()).find("xxxxx") != std::string::npos && t.contains("choices") &&
                t["choices"].is_array() && t["choices"].size() >= 3)
                usable.push_back(t);
        }
    }
    std::vector<Store::SandboxFriend> out;
    int k = 0;
    for (const auto& p : people) {
        Store::SandboxFriend f;
        f.account.name = std::string(p.first) + " " + p.last;
        f.account.firstName = p.first;
        f.account.lastName = p.last;
        f.account.gender = p.gender;
        f.account.locale = "en_US";
        f.account.playing = p.playing;
        f.account.sandbox = true;
        // Only the first friend, k = 0, gets this flag.
        f.playsNewQuizzes = k == 0;
        // Gives each friend a different score: k = 0 has 3 right and 1 wrong, k = 5 has 13 right
        // and 3 wrong.
        f.celebCorrect = 3 + k * 2;
        f.celebIncorrect = 1 + k % 3;
        // Two templates each, four choices of each: three true, one not.
        for (size_t n = 0; n < 2 && !usable.empty(); ++n) {
            // Neighbouring friends take neighbouring pairs, wrapping round at the end: with 5
            // usable templates, k = 2 gets numbers 4 and 0.
            const json& t = usable[(static_cast<size_t>(k) * 2 + n) % usable.size()];
            const std::string statement = t["statement"].get<std::string>();
            const json& choices = t["choices"];
            std::vector<FactInput> facts;
            for (size_t c = 0; c < 4 && c < choices.size(); ++c) {
                // Steps of three from a start that depends on the friend: with 5 choices, k = 1
                // picks 1, 4, 2 and 0.
                size_t pick = (static_cast<size_t>(k) + c * 3) % choices.size();
                if (!choices[pick].is_string()) continue;
                std::string fact = statement;
                for (size_t at = fact.find("xxxxx"); at != std::string::npos; at = fact.find("xxxxx", at))
                    fact.replace(at, 5, choices[pick].get<std::string>());
                // The steps may return to a choice already used: with 6 choices, c = 2 lands on
                // the same one as c = 0. The repeated fact is then dropped, so a template may end
                // up with fewer than four.
                bool duplicate =
                    std::any_of(facts.begin(), facts.end(), [&](const FactInput& x) { return x.fact == fact; });
                if (!duplicate) facts.push_back({fact, c != 1});
            }
            // A numeric id is written out as text, so 12 and "12" name the same template.
            // Games_QuibblySaveFacts converts ids the same way, and the two must stay in step.
            std::string id = t["id"].is_string() ? t["id"].get<std::string>() : t["id"].dump();
            f.factsByTemplate.emplace_back(id, std::move(facts));
        }
        out.push_back(std::move(f));
        ++k;
    }
    return out;
}

// The order of the steps matters: the templates come out of the loaded content, the friends are
// made from the templates, and the due time is read last so that it covers whatever the seeding
// may have scheduled. The body reads m_options because options has already been moved from.
Backend::Backend(Store& store, BackendOptions options) : m_store(store), m_options(std::move(options)) {
    // Packaged defaults under the settings file.
    m_checkin = json{{"useSSL", false}, {"dialog", false}};
    if (m_options.settings.is_object() && m_options.settings.contains("checkin") &&
        m_options.settings["checkin"].is_object()) {
        // Overrides key by key: a default that the file does not mention stays, and a key unknown
        // here is passed on to the client.
        for (auto it = m_options.settings["checkin"].begin(); it != m_options.settings["checkin"].end(); ++it)
            m_checkin[it.key()] = it.value();
    }
    // The check-in never asks for HTTPS unless this server serves it.
    m_checkin["useSSL"] = m_options.tls;
    // The check-in reply is the same for all callers, so it is turned into text once and copied
    // from then on.
    m_checkinBody = dump(m_checkin);
    if (m_options.settings.is_object() && m_options.settings.contains("sandbox") &&
        m_options.settings["sandbox"].is_object()) {
        const json& s = m_options.settings["sandbox"];
        // A value that is missing, negative or not an integer leaves the built-in delay in place.
        // Zero is accepted.
        auto seconds = [&](const char* key, int64_t& out) {
            if (s.contains(key) && s[key].is_number_integer() && s[key].get<int64_t>() >= 0)
                out = s[key].get<int64_t>();
        };
        seconds("lifeGiftDelaySeconds", m_timing.lifeGiftDelay);
        seconds("inviteDelaySeconds", m_timing.inviteDelay);
        seconds("playDelaySeconds", m_timing.playDelay);
    }
    // "appRequests": {"perDay": N}: the asks (and the gifts) of one sender to one recipient that
    // are listed a day; 1 when absent.
    if (m_options.settings.is_object() && m_options.settings.contains("appRequests") &&
        m_options.settings["appRequests"].is_object()) {
        const json& r = m_options.settings["appRequests"];
        // Values below 1 are ignored, so this setting cannot switch the listing of requests off.
        if (r.contains("perDay") && r["perDay"].is_number_integer() && r["perDay"].get<int64_t>() >= 1)
            m_store.setAppRequestsPerDay(r["perDay"].get<int64_t>());
    }

    const std::pair<const char*, const char*> files[] = {
        {"/quibbly/master.jsp", "master.jsp"},
        {"/quibbly/templates.jsp", "templates.jsp"},
        {"/quibbly/language.jsp", "language.jsp"},
        {"/quibbly_rate_this.jsp", "quibbly_rate_this.jsp"},
    };
    for (const auto& [path, file] : files) {
        std::string body;
        // A file that cannot be read does not stop the start; its path is simply absent from the
        // map and content answers 404 for it.
        if (!readFile(m_options.contentDir + "/" + file, body)) continue;
        std::string type = std::string(file) == "quibbly_rate_this.jsp" ? "text/html; charset=utf-8" : kJsonType;
        m_content[path] = {type, body};
    }
    if (auto it = m_content.find("/quibbly/templates.jsp"); it != m_content.end()) {
        // Parsing runs with exceptions off, so a broken file gives a discarded value that fails
        // the is_object test. The text is still served as it stands, but no template is known then
        // and Games_QuibblySaveFacts answers "no such template".
        json t = json::parse(it->second.second, nullptr, false);
        if (t.is_object() && t.contains("templates")) m_templates = t["templates"];
    }
    m_store.seedSandboxFriends(sandboxFriends(m_templates), m_options.clock());
    refreshNextDue();
}

// Only the photo upload carries a picture in its body and gets the larger limit. The path here
// must match the route in graph exactly, or uploads would be held to the command limit.
size_t Backend::bodyLimitFor(const std::string& method, const std::string& path) {
    if (method == "POST" && path == "/me/photos") return RequestLimits::maxPhotoBody;
    return RequestLimits::maxCommandBody;
}

// With nothing scheduled the time becomes INT64_MAX, which keeps runDueActs from calling the store
// at all.
void Backend::refreshNextDue() { m_nextDue = m_store.nextActDue().value_or(INT64_MAX); }

void Backend::runDueActs() {
    int64_t now = m_options.clock();
    // While nothing is due, a request pays for one read of the cached time and no store access. An
    // act due exactly now does run.
    if (now < m_nextDue.load()) return;
    m_store.runDueActs(now);
    refreshNextDue();
}

// The size is checked before anything is parsed. Errors keep the shape of the interface in use:
// commands get a numeric status with a text, graph calls get an error object.
Response Backend::handle(const RawRequest& request) {
    try {
        if (request.body.size() > bodyLimitFor(request.method, request.path)) {
            if (isCommandPath(request))
                return commandError(413, kTooLarge,
                                    "request body over " + std::to_string(RequestLimits::maxCommandBody) + " bytes");
            return graphError(413, 413, "request body too large");
        }
        if (isCommandPath(request)) {
            // Runs before command opens its read scope, so the reply already shows what the due
            // acts wrote.
            runDueActs();
            return command(request);
        }
        // Content needs neither the store nor a token, so it is answered without running due acts.
        // Only GET is taken here; another method on the same path goes on to graph.
        if (request.method == "GET" &&
            (request.path.rfind("/quibbly/", 0) == 0 || request.path == "/quibbly_rate_this.jsp"))
            return content(request);
        runDueActs();
        return graph(request);
    } catch (const std::exception& e) {
        // A store failure: nothing was committed.
        if (isCommandPath(request)) return commandError(500, kServerError, std::string("server error: ") + e.what());
        return graphError(500, 2, "server error");
    }
}

Response Backend::content(const RawRequest& request) {
    if (request.path.find("..") != std::string::npos || request.path.find('%') != std::string::npos)
        return jsonReply(400, json{{"status", kBadRequest}, {"error", "bad content path"}});
    // The map holds just the files read at construction, and the disk is not touched here. An
    // edited file therefore shows only once a new Backend has been built.
    auto it = m_content.find(request.path);
    if (it == m_content.end()) return jsonReply(404, json{{"status", kNotFound}, {"error", "no such content file"}});
    Response r;
    r.contentType = it->second.first;
    r.body = it->second.second;
    return r;
}

Response Backend::command(const RawRequest& request) {
    // Control runs downwards from here: parse, check the name, then let the two commands that can
    // do without a player answer, then authenticate, then answer the others. A branch placed below
    // the authentication may rely on a proven player; one placed above may not.
    ParsedCommand cmd = parseCommand(request);
    if (!cmd.ok) return commandError(400, kBadRequest, cmd.error);
    // The token check and the command's reads in one transaction.
    auto reads = m_store.readScope();
    const Form& f = cmd.fields;
    const int64_t now = m_options.clock();
    const std::string& name = cmd.name;

    // The last name, Games_GetAppRequests, has no test of its own and is answered by the end of
    // this method. A name added here without a branch would therefore get the reply for app
    // requests.
    static const char* const known[] = {
        "Games_GetSettings2",     "Games_QuibblyGetFacts", "Games_QuibblyGetResults", "Games_QuibblyReportResults",
        "Games_QuibblySaveFacts", "Games_ReportLTV",       "Games_NewUser",           "Games_GetFriends",
        "Games_GetAppRequests"};
    // Cutting the name at 64 bytes may split a UTF-8 character; dump replaces the broken
    // remainder, so the error reply can still be written.
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; }))
        return commandError(400, kBadRequest, "unknown command " + name.substr(0, 64));
    if (name == "Games_GetSettings2" && request.method != "GET")
        return commandError(400, kBadRequest, name + " is sent with GET");

    // The player a command names: `fid` with its token `ftok`.
    std::optional<int64_t> player;
    std::string authError;
    auto authenticate = [&]() -> bool {
        // player is set only on success and authError only on failure. A valid token is not
        // enough: it must belong to the very account that fid names.
        auto fid = f.get("fid");
        auto ftok = f.get("ftok");
        if (!fid || !ftok) {
            authError = "fid and ftok are required";
            return false;
        }
        auto id = parseId(*fid);
        if (!id) {
            authError = "fid is not an account id";
            return false;
        }
        // Bounds the text that gets hashed; tokens made by newAccessToken have 32 characters and
        // fit easily.
        if (ftok->empty() || ftok->size() > 256) {
            authError = "bad token";
            return false;
        }
        std::string digest = tokenDigest(*ftok);
        auto owner = m_store.accountForToken(digest);
        if (!owner || *owner != *id) {
            authError = "the token is not the player's";
            return false;
        }
        player = id;
        return true;
    };

    // Lifetime values, as both the check-in and Games_ReportLTV carry them.
    auto ltvFrom = [&](LtvValues& v, std::string& error) -> bool {
        const std::pair<const char*, int64_t*> keys[] = {
            {"numSessions", &v.numSessions},       {"numPurchases", &v.numPurchases},
            {"purchaseAmount", &v.purchaseAmount}, {"numAdsViewed", &v.numAdsViewed},
            {"numAdsClicked", &v.numAdsClicked},   {"gamesPlayed", &v.gamesPlayed}};
        // All six values are required. The loop stops at the first bad one and may leave v partly
        // filled, so callers use v only after a true result.
        for (const auto& [key, out] : keys) {
            auto text = f.get(key);
            if (!text) {
                error = std::string("missing ") + key;
                return false;
            }
            auto n = parseWhole(*text);
            // parseWhole lets a minus through, so negative counts are turned away here.
            if (!n || *n < 0) {
                error = std::string(key) + " is not a whole number";
                return false;
            }
            *out = *n;
        }
        return true;
    };

    if (name == "Games_GetSettings2") {
        if (f.get("game").value_or("") != "quibbly") return commandError(400, kBadRequest, "game must be quibbly");
        LtvValues v;
        std::string error;
        auto did = f.get("did").value_or("");
        // Storing the values is a side effect of the check-in. When the device id or one of the
        // numbers is missing or malformed, nothing is stored and the client still gets its
        // settings.
        if (!did.empty() && did.size() <= 200 && ltvFrom(v, error)) m_store.storeLtv(did, std::nullopt, v, now);
        Response r;
        r.body = m_checkinBody;
        return r;
    }

    if (name == "Games_ReportLTV") {
        if (f.get("game").value_or("") != "quibbly") return commandError(400, kBadRequest, "game must be quibbly");
        // The player is optional, but a fid that is sent must come with its valid token; a failed
        // check refuses the whole report instead of storing it without an owner.
        if (f.get("fid") && !authenticate()) return commandError(401, kUnauthorized, authError);
        LtvValues v;
        std::string error;
        if (!ltvFrom(v, error)) return commandError(400, kBadRequest, error);
        std::string did = f.get("did").value_or("");
        if (did.size() > 200) return commandError(400, kBadRequest, "did is too long");
        // Without a device id the account stands in for it: player 42 is stored under
        // "account:42". With neither of the two there is no key to store under.
        if (did.empty()) {
            if (!player) return commandError(400, kBadRequest, "no device id");
            did = "account:" + std::to_string(*player);
        }
        m_store.storeLtv(did, player, v, now);
        return jsonReply(200, json{{"status", 0}});
    }

    // Every other command names a player.
    if (!authenticate()) return commandError(401, kUnauthorized, authError);
    // authenticate has just succeeded, so player holds a value from here on.
    const int64_t me = *player;

    if (name == "Games_QuibblyGetFacts") {
        FriendsFacts ff = m_store.friendsFacts(me, m_options.limits);
        JsonWriter w;
        // An estimate that saves regrowing the buffer; longer names or facts do not break it.
        w.reserve(64 * (ff.friends.size() + ff.facts.size()) + 64);
        w.beginObject().member("status", 0).key("friends").beginArray();
        for (const auto& a : ff.friends) {
            // fid and id carry the same account id. The facts follow in one flat list of their
            // own, and a client joins them to the friends by comparing UID with it.
            w.beginObject().member("type", 2).key("fid").numberText(a.id).key("id").numberText(a.id);
            w.member("name", a.name).endObject();
        }
        w.endArray().key("friend_facts").beginArray();
        for (const auto& x : ff.facts) {
            w.beginObject()
                .key("UID")
                .numberText(x.accountId)
                .member("Fact", x.fact)
                .member("Truth", x.truth)
                .endObject();
        }
        w.endArray().endObject();
        return written(w);
    }

    if (name == "Games_QuibblyGetResults") {
        JsonWriter w;
        const std::vector<Board> boards = m_store.leaderboards(me, m_options.limits);
        size_t entries = 0;
        for (const auto& b : boards) entries += b.entries.size();
        // Boards and entries are counted first for the estimate: 3 boards of 10 entries reserve
        // 128 * 33 + 64 = 4288 bytes. It is only a hint.
        w.reserve(128 * (boards.size() + entries) + 64);
        w.beginObject().member("status", 0).key("leaderboards").beginArray();
        for (const auto& b : boards) {
            w.beginObject()
                .member("UID_Playee", b.playee)
                .member("Name_Playee", b.playeeName)
                .key("entries")
                .beginArray();
            for (const auto& e : b.entries) {
                w.beginObject()
                    .key("UID_Player")
                    .numberText(e.playerId)
                    .member("Name_Player", e.playerName)
                    .member("NumCorrect", e.numCorrect)
                    .member("NumIncorrect", e.numIncorrect)
                    .endObject();
            }
            w.endArray().endObject();
        }
        w.endArray().endObject();
        return written(w);
    }

    if (name == "Games_QuibblyReportResults") {
        auto playee = f.get("playees");
        auto corrects = f.get("corrects");
        if (!playee || !corrects) return commandError(400, kBadRequest, "playees and corrects are required");
        // Despite the plural names, exactly one value of each is accepted, because only one result
        // is passed to the store below.
        if (f.count("playees") != 1 || f.count("corrects") != 1)
            return commandError(400, kBadRequest, "one playee and one result per report");
        if (*corrects != "0" && *corrects != "1") return commandError(400, kBadRequest, "corrects must be 0 or 1");
        std::string key = *playee;
        if (key != "CELEBS") {
            // CELEBS is the one key that is not an account. Other values must name an existing
            // account different from the player's own.
            auto id = parseId(key);
            if (!id) return commandError(400, kBadRequest, "playees must be CELEBS or an account id");
            if (*id == me) return commandError(400, kBadRequest, "a player does not report on their own quizzes");
            if (!m_store.account(*id)) return commandError(404, kNotFound, "no such playee");
            // Writing the number back removes leading zeros, so "007" and "7" count towards the
            // same playee.
            key = std::to_string(*id);
        }
        m_store.reportResult(me, key, *corrects == "1");
        return jsonReply(200, json{{"status", 0}});
    }

    if (name == "Games_QuibblySaveFacts") {
        auto templateId = f.get("templateId");
        if (!templateId || templateId->empty() || templateId->size() > 64)
            return commandError(400, kBadRequest, "templateId is required (at most 64 bytes)");
        if (f.count("templateId") != 1) return commandError(400, kBadRequest, "one templateId per save");
        bool knownTemplate = false;
        // The ids are compared as text, after the same conversion that sandboxFriends uses. If no
        // templates were loaded, m_templates is no array and the save ends with 404.
        if (m_templates.is_array()) {
            for (const auto& t : m_templates) {
                if (!t.is_object() || !t.contains("id")) continue;
                std::string id = t["id"].is_string() ? t["id"].get<std::string>() : t["id"].dump();
                if (id == *templateId) knownTemplate = true;
            }
        }
        if (!knownTemplate) return commandError(404, kNotFound, "no such template");
        std::vector<std::string> facts = f.getAll("facts"), truths = f.getAll("truths");
        // Facts and truths are matched by index later, so equal counts are a precondition of the
        // loop that builds the input.
        if (facts.size() != truths.size()) return commandError(400, kBadRequest, "facts and truths come in pairs");
        if (facts.empty()) return commandError(400, kBadRequest, "no facts to save");
        if (facts.size() > RequestLimits::maxFactsPerSave)
            return commandError(413, kTooLarge,
                                "at most " + std::to_string(RequestLimits::maxFactsPerSave) + " facts per save");
        // Each truth follows its fact.
        size_t seenFacts = 0, seenTruths = 0;
        // Equal counts do not prove the order. At each truth, the truths seen so far may not
        // outnumber the facts: fact, truth, fact, truth passes, as does fact, fact, truth, truth,
        // but a truth at the very start is refused.
        for (const auto& [k, v] : f.pairs) {
            if (k == "facts") ++seenFacts;
            if (k == "truths" && ++seenTruths > seenFacts)
                return commandError(400, kBadRequest, "a truth before its fact");
        }
        // The whole list is checked before the store is called, so one bad entry means that none
        // of the facts is saved.
        std::vector<FactInput> input;
        for (size_t i = 0; i < facts.size(); ++i) {
            if (facts[i].empty() || facts[i].size() > RequestLimits::maxFactBytes)
                return commandError(400, kBadRequest,
                                    "a fact must have 1 to " + std::to_string(RequestLimits::maxFactBytes) + " bytes");
            if (truths[i] != "0" && truths[i] != "1") return commandError(400, kBadRequest, "truths must be 0 or 1");
            input.push_back({facts[i], truths[i] == "1"});
        }
        m_store.saveFacts(me, *templateId, input, now, m_timing);
        // saveFacts is given the delays and may schedule an act. Without this call the cached time
        // would stay as it was, and an earlier new act would wait until something else refreshed
        // it.
        refreshNextDue();
        return jsonReply(200, json{{"status", 0}});
    }

    if (name == "Games_NewUser") {
        std::string error;
        auto fn = limitedField(f, "fn", RequestLimits::maxTextBytes, error);
        auto floc = limitedField(f, "floc", 32, error);
        auto fgen = limitedField(f, "fgen", 32, error);
        // One test serves all three fields, because limitedField leaves the shared error set once
        // a field was too long.
        if (!error.empty()) return commandError(400, kBadRequest, error);
        // An empty name is treated as not sent, so the store does not receive it as a new name.
        if (fn && fn->empty()) fn.reset();
        int64_t friendsWithApp = m_store.newUser(me, fn, floc, fgen, now);
        return jsonReply(200, json{{"status", 0}, {"friends_with_app", friendsWithApp}});
    }

    if (name == "Games_GetFriends") {
        if (f.get("game").value_or("") != "quibbly") return commandError(400, kBadRequest, "game must be quibbly");
        // The limit is applied to the whole list before it is split, so playing and invitable
        // friends share it.
        std::vector<Account> all = m_store.friendsOf(me, m_options.limits.friends);
        JsonWriter w;
        w.reserve(64 * all.size() + 64);
        w.beginObject().member("status", 0);
        // Goes through the same list twice, first for those who play and then for the rest, so
        // each friend appears in exactly one of the arrays. Both arrays are present even when
        // empty.
        for (bool playing : {true, false}) {
            w.key(playing ? "friends" : "invitable_friends").beginArray();
            for (const auto& a : all) {
                if (a.playing != playing) continue;
                w.beginObject()
                    .member("id", std::to_string(a.id))
                    .member("name", a.name)
                    .member("installed", a.playing)
                    .endObject();
            }
            w.endArray();
        }
        w.endObject();
        return written(w);
    }

    // Games_GetAppRequests. includeFakes is accepted; this server never invents requests.
    if (auto del = f.get("delete"); del && *del != "false")
        return commandError(400, kBadRequest, "delete must be false (requests are deleted one by one)");
    // The picture address is built from the host the client itself used, so it leads back to this
    // server. If the host is missing or malformed, the picture object is left out and the request
    // is still listed.
    auto host = safeHost(request);
    std::string scheme = m_options.tls ? "https://" : "http://";
    const std::vector<AppRequestRow> rows = m_store.appRequests(me, now, m_options.limits);
    JsonWriter w;
    w.reserve(128 + 384 * rows.size());
    w.beginObject().member("status", 0).member("currenttime", now).key("apprequests").beginArray();
    for (const auto& r : rows) {
        const std::string from = std::to_string(r.from.id);
        w.beginObject()
            .member("id", std::to_string(r.id))
            .key("from")
            .beginObject()
            .member("id", from)
            .member("name", r.from.name);
        if (host) {
            w.key("picture")
                .beginObject()
                .key("data")
                .beginObject()
                .member("url", scheme + *host + "/" + from + "/picture?type=square&width=75&height=75")
                .endObject()
                .endObject();
        }
        w.endObject()
            .member("data", r.data)
            .member("message", r.message)
            .member("created_time", r.createdAt)
            .endObject();
    }
    w.endArray().endObject();
    return written(w);
}

// Routes are tried from top to bottom, and the order carries the access rule: pictures and the
// login come before the token check, everything below it acts for the account in me. A new route
// that needs an account belongs below that check.
Response Backend::graph(const RawRequest& request) {
    const int64_t now = m_options.clock();
    std::string error;
    auto query = parseForm(request.query, {}, &error);
    if (!query) return graphError(400, 100, error);
    // Covers the query once for all routes. Body fields are checked one by one where they are
    // used, because the photo in source is binary and would fail such a test.
    for (const auto& [k, v] : query->pairs) {
        if (!isValidUtf8(k) || !isValidUtf8(v)) return graphError(400, 100, "query is not valid UTF-8");
    }
    // Set for each POST that gets past this point, which is why the POST routes below use it
    // without testing it.
    std::optional<Form> body;
    if (request.method == "POST") {
        body = parseBodyForm(request, &error);
        if (!body) return graphError(400, 100, error);
    }
    const std::string& path = request.path;

    // Profile pictures are public.
    if (request.method == "GET" && path.size() > 9 && path.compare(path.size() - 8, 8, "/picture") == 0) {
        // Cuts the id out between the first slash and "/picture": "/42/picture" has 11 characters,
        // so substr(1, 2) gives "42". The length test above ensures that at least one character is
        // left.
        auto id = parseId(std::string_view(path).substr(1, path.size() - 9));
        if (!id || !m_store.account(*id)) return graphError(404, 803, "no such profile");
        int size = 50;
        const std::string type = query->get("type").value_or("square");
        if (type == "normal")
            size = 100;
        else if (type == "large")
            size = 200;
        for (const char* key : {"width", "height"}) {
            if (auto v = query->get(key)) {
                auto n = parsePictureSize(*v);
                // The check follows the rounding, so "1024.5" becomes 1025 and is refused. Sizes
                // from 1 to 7 pass here and are raised to 8 by drawAvatarPng.
                if (!n || *n < 1 || *n > kMaxAvatarSize)
                    return graphError(400, 100, std::string(key) + " must be 1 to 1024");
                // The picture is square, so two numbers become one. A width replaces the size
                // named by type, while a height can only raise it: type=large with width 80 and
                // height 60 gives 80, and type=square with height 30 alone stays at 50. This
                // depends on width being handled first.
                size = std::max(key == std::string("width") ? 0 : size, static_cast<int>(*n));
            }
        }
        Response r;
        r.contentType = "image/png";
        r.body = drawAvatarPng(*id, size);
        return r;
    }

    if (request.method == "POST" && path == "/sandbox/login") {
        auto name = body->get("name");
        // The UTF-8 test must come before utf8Length, whose count means characters only for valid
        // text.
        if (!name || name->empty() || !isValidUtf8(*name) || utf8Length(*name) > RequestLimits::maxNameChars ||
            hasControl(*name))
            return graphError(400, 100, "name must be 1 to 64 characters of UTF-8 without control characters");
        // The store gets the digest only, so the token cannot be read back from it later; the
        // client has to keep the one in this reply.
        std::string token = newAccessToken();
        Account a = m_store.login(*name, tokenDigest(token), now);
        return jsonReply(200, json{{"id", std::to_string(a.id)}, {"name", a.name}, {"access_token", token}});
    }

    // Everything else acts for the token's account.
    std::optional<std::string> token;
    // The header wins over the query, and the query over the body. A header that says "Bearer "
    // with nothing after it still counts as a choice: the empty token is refused and the other two
    // places are not tried.
    if (auto h = request.header("authorization"); h && h->rfind("Bearer ", 0) == 0) token = h->substr(7);
    if (!token) token = query->get("access_token");
    if (!token && body) token = body->get("access_token");
    if (!token || token->empty() || token->size() > 256) return graphError(401, 190, "an access token is required");
    // The token check and the reads that follow in one transaction.
    auto reads = m_store.readScope();
    auto me = m_store.accountForToken(tokenDigest(*token));
    if (!me) return graphError(401, 190, "the access token is not valid");

    if (request.method == "GET" && path == "/me") {
        auto a = m_store.account(*me);
        // A valid token does not prove that the account's row can still be read, so the lookup is
        // checked before it is used.
        if (!a) return graphError(401, 190, "the account is gone");
        return jsonReply(200, selectFields(accountJson(*a), query->get("fields")));
    }
    if (request.method == "GET" && path == "/me/friends") {
        json data = json::array();
        for (const auto& a : m_store.friendsOf(*me, m_options.limits.friends))
            data.push_back(json{{"id", std::to_string(a.id)}, {"name", a.name}, {"installed", a.playing}});
        return jsonReply(200, json{{"data", data}});
    }
    if (request.method == "GET" && path == "/") {
        auto idsText = query->get("ids");
        if (!idsText) return graphError(400, 100, "ids is required");
        std::vector<int64_t> ids;
        std::string_view rest = *idsText;
        // A trailing comma is accepted, because the loop ends once nothing is left, but "1,,2"
        // fails on the empty piece. An empty ids value gives an empty object and no error.
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            if (auto id = parseId(rest.substr(0, comma)))
                ids.push_back(*id);
            else
                return graphError(400, 100, "ids must be account ids");
            // Tested inside the loop, so an overlong list is refused at the 101st id without
            // parsing the rest.
            if (ids.size() > RequestLimits::maxIds) return graphError(400, 100, "at most 100 ids");
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        json out = json::object();
        for (const auto& a : m_store.accounts(ids)) {
            json full = accountJson(a);
            full["installed"] = a.playing;
            // The reply is keyed by id, so an account asked for twice appears once. installed is
            // sent only when fields names it, since the default list is id and name.
            out[std::to_string(a.id)] = selectFields(full, query->get("fields").value_or("id,name"));
        }
        return jsonReply(200, out);
    }
    if (request.method == "POST" && (path == "/me/feed" || path == "/me/photos")) {
        PostInput post;
        post.kind = path == "/me/feed" ? "feed" : "photo";
        const std::pair<const char*, std::string*> fields[] = {
            {"message", &post.message}, {"link", &post.link},       {"picture", &post.picture},
            {"name", &post.name},       {"caption", &post.caption}, {"description", &post.description}};
        for (const auto& [key, out] : fields) {
            // A field that is not sent keeps the default of PostInput; none of these six is
            // required.
            if (auto v = body->get(key)) {
                if (v->size() > RequestLimits::maxTextBytes || !isValidUtf8(*v))
                    return graphError(400, 100, std::string(key) + " must be UTF-8 of at most 2000 bytes");
                *out = *v;
            }
        }
        // Only a photo post needs source. Its bytes are taken as they come, and their size was
        // already limited by handle.
        if (post.kind == "photo") {
            auto source = body->get("source");
            if (!source || source->empty()) return graphError(400, 324, "source (the picture) is required");
            post.photo = *source;
        }
        int64_t id = m_store.createPost(*me, post, now);
        return jsonReply(200, json{{"id", std::to_string(id)}, {"post_id", std::to_string(id)}});
    }
    if (request.method == "POST" && path == "/sandbox/apprequests") {
        AppRequestInput input;
        // Pairs each field with its target and its own byte limit, so one loop can check and copy
        // all three.
        const std::pair<const char*, std::pair<std::string*, size_t>> fields[] = {
            {"message", {&input.message, RequestLimits::maxTextBytes}},
            {"title", {&input.title, RequestLimits::maxTextBytes}},
            {"data", {&input.data, RequestLimits::maxDataBytes}}};
        for (const auto& [key, spec] : fields) {
            if (auto v = body->get(key)) {
                if (v->size() > spec.second || !isValidUtf8(*v))
                    return graphError(400, 100, std::string(key) + " is too long or not UTF-8");
                *spec.first = *v;
            }
        }
        std::vector<int64_t> to;
        const std::string toText = body->get("to").value_or("");
        std::string_view rest = toText;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            auto id = parseId(rest.substr(0, comma));
            if (!id) return graphError(400, 100, "to must be account ids separated by commas");
            if (*id == *me) return graphError(400, 100, "a request cannot go to its sender");
            // A recipient named twice gets a single request. The limit below then counts different
            // accounts, not the entries as typed.
            if (std::find(to.begin(), to.end(), *id) == to.end()) to.push_back(*id);
            if (to.size() > RequestLimits::maxRecipients) return graphError(400, 100, "at most 50 recipients");
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        if (to.empty()) return graphError(400, 100, "to needs at least one recipient");
        // Comparing the counts works only because duplicates were dropped above; otherwise a list
        // such as "5,5" could ask for two and find one. An empty list has already been refused.
        if (m_store.accounts(to).size() != to.size()) return graphError(400, 100, "a recipient is not a friend");
        auto ids = m_store.createAppRequests(*me, to, input, now, m_timing);
        // As after saving facts, the new requests may have scheduled acts that are due earlier
        // than the cached time.
        refreshNextDue();
        json requests = json::array(), recipients = json::array();
        // Pairs ids[i] with to[i], so it relies on the store returning the ids in the order of the
        // recipients. request then repeats the first of them.
        for (size_t i = 0; i < ids.size(); ++i) {
            requests.push_back(std::to_string(ids[i]));
            recipients.push_back(std::to_string(to[i]));
        }
        return jsonReply(200, json{{"request", requests[0]}, {"requests", requests}, {"to", recipients}});
    }
    if (request.method == "DELETE") {
        // The test for an empty path matters: substr(1) on an empty text would throw and turn a
        // bad address into a server error. For "/123" the id is 123.
        auto id = parseId(std::string_view(path).substr(path.empty() ? 0 : 1));
        if (!id) return graphError(404, 803, "no such object");
        // The store is given both the request and the caller's account, and it decides alone
        // whether the deletion is allowed; each outcome maps to one reply.
        switch (m_store.deleteAppRequest(*id, *me, now)) {
            case DeleteOutcome::deleted:
                return jsonReply(200, json{{"success", true}});
            case DeleteOutcome::notFound:
                return graphError(404, 803, "no such request");
            case DeleteOutcome::notRecipient:
                return graphError(403, 200, "only the request's recipient may delete it");
        }
    }
    // Also reached by a known path with the wrong method, such as GET on /me/feed. Since the token
    // is checked earlier, a caller without one gets 401 for an unknown address, not 404.
    return graphError(404, 803, "unknown address");
}

}  // namespace backend
