/*
 * Reads the program's command line into LaunchOptions and builds the JSON configuration the game
 * starts with. parseArgs comes first, since loadConfig takes the configuration path and server
 * addresses from its result. loadConfig then lays the sources over each other, later ones winning:
 * packaged defaults, the user's file, --server, and the options for a single server. Both stop at
 * the first problem, returning false with a one-line message in `error`.
 */
#include "cli.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "device.h"
#include "files.h"
#include "json_util.h"

namespace engine {

namespace {

bool parseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    // from_chars takes no leading space or sign for an unsigned type and reports overflow through
    // `ec`. It stops quietly at the first non-digit, so the end test is what refuses "12x".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// WxH in pixels, each side 1..16384.
bool parseWindow(std::string_view text, int& w, int& h) {
    // Only the first 'x' splits, so "640x960x2" leaves "960x2" for the height and fails there. An
    // upper-case 'X' is not accepted.
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUnsigned(text.substr(0, x), a) || !parseUnsigned(text.substr(x + 1), b)) return false;
    // The range is tested on the 64-bit values, before the casts to int could cut them down.
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// HOST[:PORT]: a host name or IPv4 address (letters, digits, '.', '-'), or a bracketed IPv6
// address, and an optional port 1..65535. The value becomes part of every server URL, so
// anything that could add a path, credentials or another scheme is refused.
bool validServer(std::string_view text) {
    if (text.empty()) return false;
    std::string_view host = text, port;
    if (text.front() == '[') {
        size_t close = text.find(']');
        // `close` is 1 for "[]", an address with nothing in it.
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : text.substr(1, close - 1)) {
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        }
        // For "[::1]:8080" `close` is 4, so the characters checked are "::1" and the rest is
        // ":8080", which leaves 8080 as the port. Nothing but a colon and a port may follow the
        // bracket.
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // An IPv6 address without brackets does not get through: splitting "::1" at its last colon
        // leaves ":" as the host, and a colon is not among the host's allowed characters.
        size_t colon = text.rfind(':');
        if (colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            // An empty `port` means "none given" further down, so "host:" has to be refused here.
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '-' || host.front() == '.') return false;
        for (char c : host) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
        }
    }
    if (!port.empty()) {
        uint64_t p = 0;
        if (!parseUnsigned(port, p) || p < 1 || p > 65535) return false;
    }
    return true;
}

const char* typeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "true or false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::null:
            return "null";
        default:
            return "a value";
    }
}

bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
    // The JSON library keeps signed, unsigned and floating numbers as separate types; without this
    // line a default of 1 would refuse 1.5 or -1.
    if (a.is_number() && b.is_number()) return true;
    return a.type() == b.type();
}

// The parser's place of a syntax error, "line L, column C", from its message.
std::string errorPlace(const std::string& what) {
    size_t at = what.find("line ");
    if (at == std::string::npos) return "";
    size_t end = what.find(':', at);
    return what.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A configuration is a few kilobytes; anything past this is no configuration.
constexpr size_t kMaxConfigBytes = 1024 * 1024;

// The file through the same bounded read and depth-limited parse as every other text from
// outside the program; the parser runs a second time only to place a syntax error.
bool readJsonObject(const std::string& path, nlohmann::json& out, std::string& error) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    // When the size cannot be read, the number returned means nothing, so `ec` is tested first and
    // the read below reports the failure. The read is given the same limit, as the file may grow
    // between the two steps.
    if (!ec && bytes > kMaxConfigBytes) {
        error = "configuration file " + path + " is larger than 1 MiB";
        return false;
    }
    auto text = Files::readFileAt(path, kMaxConfigBytes);
    if (!text) {
        error = "cannot read configuration file " + path;
        return false;
    }
    // This has to come before any parsing: the second parse below calls the JSON library directly
    // and has only this check to bound its depth.
    if (!nestingWithin(*text)) {
        error = "configuration file " + path + " nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    auto j = parseJson(*text);
    if (!j) {
        std::string place;
        try {
            const nlohmann::json again = nlohmann::json::parse(*text);  // throws: the error's place
            (void)again;
        } catch (const nlohmann::json::parse_error& e) {
            // The place is a help, not a condition: if the second parse throws something else or
            // does not throw, the message goes out without it.
            place = errorPlace(e.what());
        } catch (...) {
        }
        error = "configuration file " + path + " is not valid JSON" + (place.empty() ? "" : " (" + place + ")");
        return false;
    }
    // Valid JSON such as [1, 2] stops here. checkOverlay and loadConfig go through the result by
    // key, which needs an object.
    if (!j->is_object()) {
        error = "configuration file " + path + " is not a JSON object";
        return false;
    }
    // `out` is written only on success, so a failed read leaves the caller's value as it was.
    out = std::move(*j);
    return true;
}

// A file laid over the packaged defaults may set only keys the defaults have, each to a value
// of the same kind; server keys also take only HOST[:PORT], since they become part of URLs.
bool checkOverlay(const std::string& path, const nlohmann::json& defaults, const nlohmann::json& overlay,
                  std::string& error) {
    // Only the top level is compared. The keys inside a nested object are not looked at, and
    // loadConfig replaces such an object as a whole.
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        const std::string& key = it.key();
        auto d = defaults.find(key);
        if (d == defaults.end()) {
            error = "configuration file " + path + ": unknown key \"" + key + "\"";
            return false;
        }
        if (!sameKind(*d, it.value())) {
            error = "configuration file " + path + ": \"" + key + "\" must be " + typeName(*d) + ", not " +
                    typeName(it.value());
            return false;
        }
        // A key counts as a server key by its ending: "commandServer" has 13 characters and the
        // six from index 7 on are "Server". The length test keeps the subtraction from wrapping
        // for short keys and leaves out a key that is just "Server".
        bool serverKey = key.size() > 6 && key.compare(key.size() - 6, 6, "Server") == 0;
        if (serverKey && it.value().is_string() && !validServer(it.value().get<std::string>())) {
            error = "configuration file " + path + ": \"" + key + "\" needs HOST[:PORT] (got \"" +
                    it.value().get<std::string>() + "\")";
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseArgs(int argc, char** argv, LaunchOptions& out, std::string& error) {
    // Options are taken from left to right and a repeated one overwrites the earlier value. `out`
    // is filled along the way, so after a failure it may hold the options read before the bad one.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        // --name=value is accepted as well as --name value.
        if (arg.rfind("--", 0) == 0) {
            // The first '=' splits, so a value may contain more of them: "--documents=/a=b" gives
            // the path /a=b. `inlineValue` is kept apart from `value` because "--config=" does
            // give a value, an empty one.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto flagOnly = [&]() {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };
        // Moves `i` past the argument it takes, so the loop does not read the value as an option.
        // The next argument is taken as it stands, even when it begins with "--".
        auto takeValue = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!flagOnly()) return false;
            out.help = true;
        } else if (arg == "--headless") {
            if (!flagOnly()) return false;
            out.headless = true;
        } else if (arg == "--version") {
            if (!flagOnly()) return false;
            out.version = true;
        } else if (arg == "--fullscreen") {
            if (!flagOnly()) return false;
            out.fullscreen = true;
        } else if (arg == "--driver") {
            if (!flagOnly()) return false;
            out.driver = true;
        } else if (arg == "--documents" || arg == "--resources" || arg == "--config") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = arg + " needs a non-empty path";
                return false;
            }
            if (arg == "--documents")
                out.documentsDir = value;
            else if (arg == "--resources")
                out.resourcesDir = value;
            else
                out.configFile = value;
        } else if (arg == "--epoch") {
            if (!takeValue()) return false;
            uint64_t v = 0;
            // The upper limit also makes the cast to a signed 64-bit value below lossless.
            if (!parseUnsigned(value, v) || v > 253402300799ULL) {  // up to the year 9999
                error = "--epoch needs whole seconds since 1970 (got \"" + value + "\")";
                return false;
            }
            out.epoch = static_cast<int64_t>(v);
        } else if (arg == "--seed") {
            if (!takeValue()) return false;
            uint64_t v = 0;
            if (!parseUnsigned(value, v)) {
                error = "--seed needs a non-negative whole number (got \"" + value + "\")";
                return false;
            }
            out.seed = v;
            // Any 64-bit value is a possible seed, 0 included, so a separate flag has to tell
            // "given" from "not given".
            out.seedGiven = true;
        } else if (arg == "--device") {
            if (!takeValue()) return false;
            // Filled only to learn whether the name is known; the options keep the name.
            DeviceInfo probe;
            if (!deviceByName(value, probe)) {
                error = "--device must be desktop, ios or android (got \"" + value + "\")";
                return false;
            }
            out.device = value;
        } else if (arg == "--window") {
            if (!takeValue()) return false;
            int w = 0, h = 0;
            if (!parseWindow(value, w, h)) {
                error = "--window needs WIDTHxHEIGHT in pixels, 1 to 16384 each (got \"" + value + "\")";
                return false;
            }
            out.windowWidth = w;
            out.windowHeight = h;
            out.windowGiven = true;
        } else if (arg == "--offline") {
            if (!flagOnly()) return false;
            out.offline = true;
        } else if (arg == "--server") {
            if (!takeValue()) return false;
            // validServer allows a missing port, so the second test demands a colon. It searches
            // from the closing bracket, if there is one, so that the colons inside an IPv6 address
            // do not count: "[::1]" and "localhost" are refused, "[::1]:8080" and "localhost:8080"
            // pass.
            if (!validServer(value) ||
                value.find(':', value.rfind(']') == std::string::npos ? 0 : value.rfind(']')) == std::string::npos) {
                error = "--server needs HOST:PORT (got \"" + value + "\")";
                return false;
            }
            out.server = value;
        } else if (arg == "--command-server" || arg == "--content-server") {
            if (!takeValue()) return false;
            if (!validServer(value)) {
                error = arg + " needs HOST[:PORT] (got \"" + value + "\")";
                return false;
            }
            if (arg == "--command-server")
                out.commandServer = value;
            else
                out.contentServer = value;
        } else if (arg == "--player") {
            if (!takeValue()) return false;
            // The sandbox network takes 1 to 64 characters without control characters.
            bool ok = !value.empty() && value.size() <= 256;
            // The limit above counts bytes, and 64 characters of four UTF-8 bytes each make 256.
            // Reading the bytes as unsigned lets those from 0x80 up pass; as signed values they
            // would be negative and look like control characters.
            for (unsigned char c : value)
                if (c < 0x20 || c == 0x7F) ok = false;
            if (!ok) {
                error = "--player needs a name of printable characters";
                return false;
            }
            out.player = value;
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    // Tested after the loop, so the order of the two options does not matter.
    if (out.offline && !out.server.empty()) {
        error = "--offline and --server cannot be combined";
        return false;
    }
    return true;
}

std::string usageText() {
    return "usage: quibbly [options]\n"
           "\n"
           "  --headless                no window; the virtual clock, offscreen rendering\n"
           "  --driver                  read JSON commands on standard input, one reply per line\n"
           "                            (implies --headless)\n"
           "  --documents DIR           player data directory (default $XDG_DATA_HOME/quibbly,\n"
           "                            else ~/.local/share/quibbly)\n"
           "  --resources DIR           packaged assets directory (default: assets beside the program)\n"
           "  --config FILE             JSON configuration laid over the packaged config.json\n"
           "  --server HOST:PORT        one quibbly-server for commands, content and the sandbox\n"
           "                            social network (default: the game's own embedded server)\n"
           "  --offline                 no server at all: nothing is fetched, the packaged content serves\n"
           "  --command-server HOST[:PORT]  the command server (overrides the configuration)\n"
           "  --content-server HOST[:PORT]  the content server (overrides the configuration)\n"
           "  --player NAME             the sandbox social network's account (default: the user's\n"
           "                            login name)\n"
           "  --device NAME             simulated device: desktop (default), ios or android\n"
           "  --epoch SECONDS           start of the virtual wall clock, seconds since 1970\n"
           "  --seed N                  seed of the engine's random generator\n"
           "  --window WxH              window or screenshot size in pixels (default: the window\n"
           "                            fits the screen; 640x960 headless)\n"
           "  --fullscreen              start in fullscreen (F11 or Alt+Return switches)\n"
           "  --version                 print the version and exit\n"
           "  --help                    show this text\n";
}

bool loadConfig(const std::string& resourcesDir, const LaunchOptions& opts, nlohmann::json& out, std::string& error) {
    // Starting from an empty object drops whatever the caller had in `out` and gives the steps
    // below an object to set keys in, even when there is no packaged file.
    out = nlohmann::json::object();
    // The packaged defaults. A resources directory without them gives an empty configuration
    // (the game falls back to its own defaults); a broken file is an error.
    std::string packaged = resourcesDir.empty() ? "config.json" : resourcesDir + "/config.json";
    std::error_code ec;
    // The overload with `ec` does not throw; a path that cannot be examined counts as absent.
    if (std::filesystem::exists(packaged, ec)) {
        if (!readJsonObject(packaged, out, error)) return false;
    }
    if (!opts.configFile.empty()) {
        nlohmann::json overlay;
        if (!readJsonObject(opts.configFile, overlay, error)) return false;
        // Without packaged defaults there is nothing to check the keys against.
        if (!out.empty() && !checkOverlay(opts.configFile, out, overlay, error)) return false;
        // Each key replaces the packaged value whole, without merging nested objects. Keys the
        // file does not mention keep their defaults.
        for (auto it = overlay.begin(); it != overlay.end(); ++it) out[it.key()] = it.value();
    }
    // Comes after the file, so the command line wins over it, and before the two single options,
    // so that --server with --content-server changes only the content address. The values were
    // checked in parseArgs and are not checked again here.
    if (!opts.server.empty()) {
        out["commandServer"] = opts.server;
        out["contentServer"] = opts.server;
        out["facebookGraphServer"] = opts.server;
    }
    if (!opts.commandServer.empty()) out["commandServer"] = opts.commandServer;
    if (!opts.contentServer.empty()) out["contentServer"] = opts.contentServer;
    return true;
}

}  // namespace engine
