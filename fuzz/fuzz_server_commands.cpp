// quibbly-server's application (backend/backend.h) on a real database: every command's
// parameter reading, the sandbox network's graph requests and the content paths, as a client
// on the wire may send them. The input is an HTTP request in text:
//
//   METHOD PATH[?QUERY]
//   header-name: value        (any number, then an empty line)
//   body
//
// "@fid@"/"@tok@" and "@fid2@"/"@tok2@" stand for two logged-in players' ids and tokens, so
// inputs get past the token check. Besides not crashing: every reply of the command server
// is a JSON object whose `status` is non-zero exactly when the HTTP status is not 200, and every
// graph reply is JSON. (The check-in's reply, the settings table, has no `status`.)
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backend/backend.h"
#include "backend/db.h"
#include "backend/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Player {
    std::string id, token;
};

// One database for many inputs (opening one per input would leave little time to fuzz),
// made afresh every kInputsPerDatabase inputs so that what inputs add stays small.
class World {
public:
    static constexpr int kInputsPerDatabase = 2000;

    World() {
        const char* tmp = std::getenv("TMPDIR");
        m_dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("quibbly-fuzz-server-" + std::to_string(::getpid()));
    }
    ~World() { close(); }

    backend::Backend& backend() {
        if (!m_backend || ++m_inputs > kInputsPerDatabase) open();
        return *m_backend;
    }
    const Player& player(int i) const { return m_players[i]; }
    // The clock moves on with every input, so the sandbox friends' acts come due.
    void tick() { m_now += 37; }

private:
    void open() {
        close();
        fs::create_directories(m_dir);
        m_inputs = 0;
        m_store = std::make_unique<backend::SqliteStore>((m_dir / "fuzz.db").string());
        backend::BackendOptions o;
        o.contentDir = QUIBBLY_ASSETS_DIR;
        o.settings =
            json{{"sandbox", {{"lifeGiftDelaySeconds", 60}, {"inviteDelaySeconds", 60}, {"playDelaySeconds", 60}}}};
        o.clock = [this] { return m_now; };
        m_backend = std::make_unique<backend::Backend>(*m_store, o);
        for (int i = 0; i < 2; ++i) {
            backend::RawRequest login;
            login.method = "POST";
            login.path = "/sandbox/login";
            login.headers.emplace_back("content-type", "application/x-www-form-urlencoded");
            login.body = i == 0 ? "name=Fuzz+One" : "name=Fuzz+Two";
            json r = json::parse(m_backend->handle(login).body);
            m_players[i] = {r.at("id").get<std::string>(), r.at("access_token").get<std::string>()};
        }
    }
    void close() {
        m_backend.reset();
        m_store.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path m_dir;
    int m_inputs = 0;
    int64_t m_now = 1767225600;
    std::unique_ptr<backend::SqliteStore> m_store;
    std::unique_ptr<backend::Backend> m_backend;
    Player m_players[2];
};

World& world() {
    static World w;
    return w;
}

void replaceAll(std::string& s, std::string_view from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

std::string_view line(std::string_view& rest) {
    size_t nl = rest.find('\n');
    std::string_view l = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    backend::Backend& b = w.backend();
    w.tick();
    std::string text(reinterpret_cast<const char*>(data), size);
    replaceAll(text, "@fid@", w.player(0).id);
    replaceAll(text, "@tok@", w.player(0).token);
    replaceAll(text, "@fid2@", w.player(1).id);
    replaceAll(text, "@tok2@", w.player(1).token);

    std::string_view rest = text;
    backend::RawRequest r;
    std::string_view first = line(rest);
    size_t space = first.find(' ');
    if (space == std::string_view::npos) return 0;
    r.method = std::string(first.substr(0, space));
    std::string_view target = first.substr(space + 1);
    size_t q = target.find('?');
    r.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
    while (!rest.empty()) {
        std::string_view h = line(rest);
        if (h.empty()) break;
        size_t colon = h.find(':');
        if (colon == std::string_view::npos) continue;
        std::string key(h.substr(0, colon));
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string_view value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        r.headers.emplace_back(std::move(key), std::string(value));
    }
    r.body = std::string(rest);
    r.host = "127.0.0.1:8080";

    backend::Response reply = b.handle(r);
    if (reply.status < 100 || reply.status > 599) std::abort();
    const bool content = r.method == "GET" && (r.path.rfind("/quibbly/", 0) == 0 || r.path == "/quibbly_rate_this.jsp");
    const bool picture = reply.contentType == "image/png";
    if (content || picture) return 0;
    json j = json::parse(reply.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) std::abort();
    if (backend::isCommandPath(r)) {
        // The check-in's reply is the settings table, without a `status`.
        auto s = j.find("status");
        const bool good = s == j.end() || (s->is_number_integer() && s->get<int64_t>() == 0);
        if (reply.status == 200 ? !good : (s == j.end() || !s->is_number_integer() || good)) std::abort();
    }
    return 0;
}
