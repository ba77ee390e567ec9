/*
 * Judges URLs and redirects from their text alone, and records requests on their way to another
 * Http. The redirect check splits both addresses into scheme, host and port, which each yields
 * only after passing the http(s) test, and then compares the parts. The recorder notes a call
 * before forwarding it and hands back the inner object's id, so a later cancel can pass that id
 * straight on.
 */
#include "http.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace engine {

bool isHttpUrl(const std::string& url) {
    // Lowers only the URL's side, so prefix must be given in lower case.
    auto startsWithNoCase = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    size_t hostStart = 0;
    if (startsWithNoCase("http://"))
        hostStart = 7;
    else if (startsWithNoCase("https://"))
        hostStart = 8;
    else
        return false;
    // A host must follow, and no control characters or spaces anywhere (they could split
    // the request line).
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Unsigned, since a signed char above 0x7f would be negative and pass for a control
        // character.
        unsigned char u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

namespace {

struct Origin {
    std::string scheme, host;
    int port = 0;
};

// Scheme, host and port of an absolute http(s) URL (lower case; the scheme's port when none
// is given); nothing for anything else.
std::optional<Origin> originOf(const std::string& url) {
    if (!isHttpUrl(url)) return std::nullopt;
    Origin o;
    // Always found: isHttpUrl has already matched the scheme with its "://".
    const size_t colon = url.find("://");
    for (size_t i = 0; i < colon; ++i) o.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    size_t start = colon + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information goes before the port is looked for, as it may hold a colon itself:
    // "u:p@host:81" leaves "host:81".
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        // The brackets stay in the host, and the colons inside them are not taken for a port:
        // "[::1]:8080" gives "[::1]" and "8080".
        o.host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            portText = authority.substr(close + 2);
        }
    } else {
        const size_t c = authority.rfind(':');
        o.host = authority.substr(0, c);
        if (c != std::string::npos) portText = authority.substr(c + 1);
    }
    // Lower case, and without the trailing dots removed next, "HOST." and "host" compare equal.
    for (auto& ch : o.host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    while (!o.host.empty() && o.host.back() == '.') o.host.pop_back();
    if (o.host.empty()) return std::nullopt;
    if (portText.empty()) {
        // Filled in so that an https URL without a port equals the same one with ":443".
        o.port = o.scheme == "https" ? 443 : 80;
    } else {
        // At most five digits, so std::stoi cannot overflow.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return std::nullopt;
        o.port = std::stoi(portText);
    }
    return o;
}

}  // namespace

bool isRedirectAllowed(const std::string& from, const std::string& to, bool keepsBody, std::string& why) {
    auto a = originOf(from);
    auto b = originOf(to);
    if (!a || !b) {
        why = "redirect to an address that is not http or https";
        return false;
    }
    if (a->scheme == "https" && b->scheme != "https") {
        why = "redirect from https to http";
        return false;
    }
    // With a body even http to https on the same host is refused, because the scheme differs.
    if (keepsBody && (a->scheme != b->scheme || a->host != b->host || a->port != b->port)) {
        why = "redirect of a request with a body to another host";
        return false;
    }
    return true;
}

RequestId RecordingHttp::request(const HttpRequest& req, HttpCallback done) {
    m_sent.push_back(req);
    return m_inner.request(req, std::move(done));
}

RequestId RecordingHttp::download(const std::string& url, const std::string& destPath, HttpCallback done,
                                  int64_t timeoutMs) {
    // Downloads have no HttpRequest of their own, so one is built for the record only; the inner
    // object still gets a download call.
    HttpRequest rec;
    rec.method = "GET";
    rec.url = url;
    rec.timeoutMs = timeoutMs;
    rec.downloadPath = destPath;
    m_sent.push_back(rec);
    return m_inner.download(url, destPath, std::move(done), timeoutMs);
}

}  // namespace engine
