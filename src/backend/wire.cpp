/*
 * Turns the raw text of an HTTP request into decoded key/value pairs, and a command request into a
 * name with its fields. parseCommand picks the query or the body by path and method, splits it
 * with parseForm, which decodes each key and value through urlDecode, then checks the UTF-8 and
 * the Command field. parseBodyForm chooses between parseForm and parseMultipart by content type.
 * The parsers keep no state between calls; a failed parse comes back as an empty optional, or as
 * `ok` left false, with a one-line reason.
 */
#include "backend/wire.h"

#include <cctype>

namespace backend {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A parameter of a header value such as `boundary=...` or `name="..."`.
std::optional<std::string> headerParam(std::string_view value, std::string_view name) {
    // The parameter name found in the text is lower-cased before the comparison, so `name` must be
    // passed in lower case. The value keeps its case. In `form-data; name="a"` the first part has
    // no '=' and is passed over, and the second yields a without its quotes.
    size_t pos = 0;
    while (pos < value.size()) {
        size_t semi = value.find(';', pos);
        std::string_view part =
            trim(value.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
        size_t eq = part.find('=');
        if (eq != std::string_view::npos && lower(trim(part.substr(0, eq))) == name) {
            std::string_view v = trim(part.substr(eq + 1));
            // A lone quote is both front and back, so without the length test size() - 2 would
            // wrap around for a one-character value.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
        if (semi == std::string_view::npos) break;
        pos = semi + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RawRequest::header(std::string_view lowerName) const {
    // The comparison is exact, so it relies on the stored names being lower-case already. Of a
    // repeated header the first one wins.
    for (const auto& [k, v] : headers) {
        if (k == lowerName) return v;
    }
    return std::nullopt;
}

std::optional<std::string> Form::get(std::string_view key) const {
    for (const auto& [k, v] : pairs) {
        if (k == key) return v;
    }
    return std::nullopt;
}

std::vector<std::string> Form::getAll(std::string_view key) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : pairs) {
        if (k == key) out.push_back(v);
    }
    return out;
}

size_t Form::count(std::string_view key) const {
    size_t n = 0;
    for (const auto& [k, v] : pairs) n += (k == key);
    return n;
}

bool urlDecode(std::string_view in, std::string& out) {
    // After a failure `out` holds whatever was decoded before the bad escape, so callers must look
    // at the result first.
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the input: "%4" has size 2 and i + 2 is 2, so it is
            // refused, while "%41" has size 3 and gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

std::string urlEncode(std::string_view in) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(in.size() * 3);
    // Taking the bytes as unsigned keeps those from 0x80 up non-negative, as isalnum and the index
    // c >> 4 need. In the default C locale byte 0xE9 picks hex[14] and hex[9] and becomes %E9.
    for (unsigned char c : in) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::optional<Form> parseForm(std::string_view raw, const WireLimits& limits, std::string* error) {
    Form form;
    size_t pos = 0;
    // `pos` equals raw.size() for an empty input or after a trailing '&'; the segment is then
    // empty and the loop ends without adding a pair.
    while (pos <= raw.size()) {
        size_t amp = raw.find('&', pos);
        if (amp == std::string_view::npos) amp = raw.size();
        std::string_view segment = raw.substr(pos, amp - pos);
        pos = amp + 1;
        if (segment.empty()) {
            if (amp == raw.size()) break;
            continue;
        }
        // Tested before the append, so exactly maxPairs pairs pass and one more non-empty segment
        // fails the whole parse.
        if (form.pairs.size() >= limits.maxPairs) {
            if (error) *error = "too many fields (at most " + std::to_string(limits.maxPairs) + ")";
            return std::nullopt;
        }
        // Splitting comes before decoding, so an encoded %26 or %3D stays inside its key or value.
        // Only the first '=' separates: "a=b=c" gives the key a and the value b=c. Without one,
        // `eq` is npos and substr takes the whole segment as the key.
        size_t eq = segment.find('=');
        std::string key, value;
        if (!urlDecode(segment.substr(0, eq), key) ||
            (eq != std::string_view::npos && !urlDecode(segment.substr(eq + 1), value))) {
            if (error) *error = "badly encoded field";
            return std::nullopt;
        }
        form.pairs.emplace_back(std::move(key), std::move(value));
        if (amp == raw.size()) break;
    }
    return form;
}

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        // `min` is the smallest code point that needs a sequence of this length; a smaller result
        // means an overlong form.
        uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // E2 82 AC gives 0x20AC, above the three-byte minimum 0x800, and passes. C0 80 gives 0,
        // below the two-byte minimum 0x80, and is refused.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::optional<Form> parseMultipart(std::string_view body, std::string_view contentType, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<Form> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto boundary = headerParam(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return fail("multipart body without a boundary");
    const std::string delimiter = "--" + *boundary;
    Form form;
    // Anything before the first delimiter is skipped. From here on `pos` stands just past a
    // delimiter at the top of each round, where "--" ends the body and a line break opens another
    // part.
    size_t pos = body.find(delimiter);
    if (pos == std::string_view::npos) return fail("multipart body without its boundary");
    pos += delimiter.size();
    while (true) {
        if (body.substr(pos, 2) == "--") return form;  // the closing delimiter
        if (body.substr(pos, 2) != "\r\n") return fail("malformed multipart delimiter");
        pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string_view::npos) return fail("multipart part without headers");
        std::string_view head = body.substr(pos, headEnd - pos);
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and left out of the content. The content itself is copied byte for
        // byte, without any decoding.
        size_t next = body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string_view::npos) return fail("multipart part without an end");
        std::string_view content = body.substr(headEnd + 4, next - (headEnd + 4));
        std::optional<std::string> name;
        size_t lineStart = 0;
        while (lineStart <= head.size()) {
            size_t lineEnd = head.find("\r\n", lineStart);
            std::string_view line = head.substr(
                lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
            size_t colon = line.find(':');
            if (colon != std::string_view::npos && lower(trim(line.substr(0, colon))) == "content-disposition") {
                name = headerParam(line.substr(colon + 1), "name");
            }
            if (lineEnd == std::string_view::npos) break;
            lineStart = lineEnd + 2;
        }
        if (!name) return fail("multipart part without a name");
        if (form.pairs.size() >= WireLimits{}.maxPairs) return fail("too many fields");
        form.pairs.emplace_back(*name, std::string(content));
        pos = next + 2 + delimiter.size();
    }
}

std::optional<Form> parseBodyForm(const RawRequest& request, std::string* error) {
    // The lower-cased copy serves only for the prefix test, which lets parameters follow the type.
    // parseMultipart gets the header as sent, because a boundary is case-sensitive. Any other
    // type, or none, is parsed as url-encoded.
    std::string type = lower(request.header("content-type").value_or(""));
    if (type.rfind("multipart/form-data", 0) == 0) {
        return parseMultipart(request.body, request.header("content-type").value_or(""), error);
    }
    return parseForm(request.body, {}, error);
}

bool isCommandPath(const RawRequest& request) { return request.path == "/es/s/Ctrl" || request.path == "/es/s/CP"; }

ParsedCommand parseCommand(const RawRequest& request) {
    ParsedCommand out;
    std::string_view raw;
    if (request.path == "/es/s/Ctrl") {
        if (request.method != "GET") {
            out.error = "commands on /es/s/Ctrl are sent with GET";
            return out;
        }
        raw = request.query;
    } else if (request.path == "/es/s/CP") {
        if (request.method != "POST") {
            out.error = "commands on /es/s/CP are sent with POST";
            return out;
        }
        std::string type = lower(request.header("content-type").value_or(""));
        if (type.rfind("application/x-www-form-urlencoded", 0) != 0) {
            out.error = "a command body must be application/x-www-form-urlencoded";
            return out;
        }
        raw = request.body;
    } else {
        out.error = "not a command address";
        return out;
    }
    std::string error;
    auto form = parseForm(raw, {}, &error);
    if (!form) {
        out.error = error;
        return out;
    }
    // Checked after decoding, since an escape such as %FF can produce any byte. A key that is
    // itself malformed is shown as "?", which keeps the error text valid UTF-8.
    for (const auto& [k, v] : form->pairs) {
        if (!isValidUtf8(k) || !isValidUtf8(v)) {
            out.error = "field " + (isValidUtf8(k) ? k : std::string("?")) + " is not valid UTF-8";
            return out;
        }
    }
    auto name = form->get("Command");
    if (!name || name->empty()) {
        out.error = "missing Command";
        return out;
    }
    // get() returned only the first value, so a second Command would otherwise go unnoticed in the
    // fields.
    if (form->count("Command") != 1) {
        out.error = "Command given more than once";
        return out;
    }
    out.name = *name;
    out.fields = std::move(*form);
    // Set last, so each early return above leaves `ok` false beside its error.
    out.ok = true;
    return out;
}

}  // namespace backend
