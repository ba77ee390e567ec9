#pragma once
// The wire of quibbly-server: a raw HTTP request as the front receives it, the reply it
// sends, and the pure parsers between them (form bodies and query strings, multipart bodies,
// UTF-8 checks, the command a request names). Nothing here touches a socket, a clock or the
// store, so every parser can be driven with arbitrary bytes (tests, fuzzing).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

// Header names are kept lower-cased.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RawRequest {
    std::string method;  // "GET", "POST", "DELETE", ...
    std::string path;    // the path as sent, still percent-encoded, without the query
    std::string query;   // the raw query string after '?', still percent-encoded
    HeaderList headers;
    std::string body;
    std::string host;  // the Host header, for addresses the reply hands back

    std::optional<std::string> header(std::string_view lowerName) const;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
};

// Ordered key/value pairs of a form; repeated keys stay, in order.
struct Form {
    std::vector<std::pair<std::string, std::string>> pairs;

    // The first value under the key.
    std::optional<std::string> get(std::string_view key) const;
    std::vector<std::string> getAll(std::string_view key) const;
    size_t count(std::string_view key) const;
};

// Limits that hold for every parse.
struct WireLimits {
    size_t maxPairs = 1000;
};

// Percent-decoding as forms use it: '+' is a space, %XX a byte (hex in either case). False
// for a '%' that is not followed by two hex digits.
bool urlDecode(std::string_view in, std::string& out);
// The form encoding the game's requests use: letters, digits and '*-._' stay, a space is '+',
// every other byte %XX.
std::string urlEncode(std::string_view in);

// "a=1&b=2&a=3": every pair in order, duplicates kept, empty segments skipped, a key without
// '=' has an empty value. Nothing when a part is badly encoded or there are too many pairs.
std::optional<Form> parseForm(std::string_view raw, const WireLimits& limits = {}, std::string* error = nullptr);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

// A multipart/form-data body: the named parts' contents, in order. Nothing when the body is
// not well formed for the boundary.
std::optional<Form> parseMultipart(std::string_view body, std::string_view contentType, std::string* error = nullptr);

// The body of a POST as a form: url-encoded, or multipart when the content type says so.
std::optional<Form> parseBodyForm(const RawRequest& request, std::string* error = nullptr);

// A command of the command server: GET /es/s/Ctrl?Command=NAME&... or POST /es/s/CP with the
// body Command=NAME&... Every field, the command name included, is in `fields` in the order
// sent. `error` says why a request is not a well-formed command.
struct ParsedCommand {
    bool ok = false;
    std::string error;
    std::string name;
    Form fields;
};
bool isCommandPath(const RawRequest& request);
ParsedCommand parseCommand(const RawRequest& request);

}  // namespace backend
