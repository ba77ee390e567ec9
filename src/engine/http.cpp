#include "http.h"

#include <algorithm>
#include <cctype>

namespace engine {

bool isHttpUrl(const std::string& url) {
    auto startsWithNoCase = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    size_t hostStart = 0;
    if (startsWithNoCase("http://")) hostStart = 7;
    else if (startsWithNoCase("https://")) hostStart = 8;
    else return false;
    // A host must follow, and no control characters or spaces anywhere (they could split
    // the request line).
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

RequestId RecordingHttp::request(const HttpRequest& req, HttpCallback done) {
    m_sent.push_back(req);
    return m_inner.request(req, std::move(done));
}

RequestId RecordingHttp::download(const std::string& url, const std::string& destPath, HttpCallback done,
                                  int64_t timeoutMs) {
    HttpRequest rec;
    rec.method = "GET";
    rec.url = url;
    rec.timeoutMs = timeoutMs;
    rec.downloadPath = destPath;
    m_sent.push_back(rec);
    return m_inner.download(url, destPath, std::move(done), timeoutMs);
}

}  // namespace engine
