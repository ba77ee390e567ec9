// The real HTTP backend: libcurl's multi interface, driven from the game thread. Transfers
// progress only inside poll() and waitForActivity(); completions are queued and delivered
// by poll(), one per request. curl's headers stay inside this file.
//
// libcurl is loaded at run time, on a thread of its own started by startLoadingCurl() or the
// first CurlHttp, not linked: it brings some thirty shared libraries (TLS, Kerberos, LDAP,
// SSH) and its TLS library's set-up, which every start would otherwise wait for before main.
// The GnuTLS build of libcurl: its chain loads GnuTLS anyway (for RTMP), and with it curl's
// start does not set up OpenSSL as well (some 0.5 MB and 1-2 ms less than the OpenSSL build);
// certificates are checked the same way, against the system's store. Requests
// made before it is ready wait, in order; the next poll() waits for the library if need be
// and starts them, so a request is under way from the first poll after it, as when linked.
#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/runtime_library.h"
#include "engine/backends.h"
#include "engine/guard.h"

namespace engine {

namespace {

// The functions of libcurl used here, from the library loaded at run time.
struct CurlApi {
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url) url = nullptr;
    std::string error;  // why the library is unusable; empty when loaded
};

// Set by the program before the first load (bindCurlToItsOwnDependencies).
std::atomic<bool> g_ownFirst{false};

CurlApi loadCurl() {
    CurlApi api;
    base::RuntimeLibrary lib("libcurl-gnutls.so.4", g_ownFirst.load() ? base::RuntimeLibrary::Binding::ownFirst
                                                                      : base::RuntimeLibrary::Binding::programFirst);
    lib.bind(api.easy_cleanup, "curl_easy_cleanup");
    lib.bind(api.easy_getinfo, "curl_easy_getinfo");
    lib.bind(api.easy_init, "curl_easy_init");
    lib.bind(api.easy_setopt, "curl_easy_setopt");
    lib.bind(api.easy_strerror, "curl_easy_strerror");
    lib.bind(api.free, "curl_free");
    lib.bind(api.global_init, "curl_global_init");
    lib.bind(api.multi_add_handle, "curl_multi_add_handle");
    lib.bind(api.multi_cleanup, "curl_multi_cleanup");
    lib.bind(api.multi_info_read, "curl_multi_info_read");
    lib.bind(api.multi_init, "curl_multi_init");
    lib.bind(api.multi_perform, "curl_multi_perform");
    lib.bind(api.multi_poll, "curl_multi_poll");
    lib.bind(api.multi_remove_handle, "curl_multi_remove_handle");
    lib.bind(api.slist_append, "curl_slist_append");
    lib.bind(api.slist_free_all, "curl_slist_free_all");
    lib.bind(api.url_cleanup, "curl_url_cleanup");
    lib.bind(api.url_get, "curl_url_get");
    lib.bind(api.url_set, "curl_url_set");
    lib.bind(api.url, "curl_url");
    if (!lib.ok()) {
        api.error = lib.error();
        return api;
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) api.error = "libcurl did not start";
    return api;
}

std::atomic<bool> g_loadStarted{false};

// Loaded once per process, by the first call; the library is never unloaded.
std::shared_future<CurlApi>& curlLoad() {
    static std::shared_future<CurlApi> load = [] {
        g_loadStarted.store(true);
        return std::async(std::launch::async, loadCurl).share();
    }();
    return load;
}

// Whether the library is loaded, waiting up to waitMs for it (-1: as long as it takes).
bool curlReady(int waitMs = 0) {
    if (waitMs < 0) {
        curlLoad().wait();
        return true;
    }
    return curlLoad().wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready;
}

// Only once curlReady() said so.
const CurlApi& curl() { return curlLoad().get(); }

constexpr long kConnectLimitMs = 10000;
// Spare room after a body, for parsers that read whole blocks (see write below).
constexpr size_t kReadPastEnd = 64;
constexpr long kMaxRedirects = 5;

struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpCallback done;
    std::string body;
    size_t received = 0;
    size_t maxBody = kMaxReplyBytes;  // the request's cap
    bool tooBig = false;
    // Downloads: the temporary file beside the destination. Written unbuffered: curl hands
    // over chunks of up to 16 KB.
    int fd = -1;
    std::string tempPath, destPath;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Redirects are looked at before curl follows them.
    bool hasBody = false;
    bool hasAuthorization = false;  // sent again on every hop, whatever the status
    long lastStatus = 0;
    std::string refusedRedirect;  // why, when one was refused
};

struct Completion {
    RequestId id;
    HttpCallback done;
    HttpResponse resp;
};

HttpResponse errorResponse(std::string message) {
    HttpResponse r;
    r.isError = true;
    r.errorMessage = std::move(message);
    return r;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->received + n > t->maxBody) {
        t->tooBig = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->received += n;
    if (t->fd >= 0) {
        size_t off = 0;
        while (off < n) {
            ssize_t w = ::write(t->fd, data + off, n - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return 0;
            off += static_cast<size_t>(w);
        }
    } else {
        if (t->body.empty() && t->easy) {
            // Room for the whole body at once when its length is announced: a large reply is
            // then not copied again each time the text outgrows its memory. The 64 bytes beyond
            // it let a parser that reads in blocks past the end (simdjson) read the body where
            // it is, rather than from a copy of its own.
            curl_off_t length = -1;
            if (curl().easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                static_cast<uint64_t>(length) <= t->maxBody)
                t->body.reserve(static_cast<size_t>(length) + kReadPastEnd);
        }
        t->body.append(data, n);
    }
    return n;
}

// Each header line of each reply, the redirects' included: a redirect that may not be
// followed ends the transfer here (CURLE_WRITE_ERROR) before curl sends anything to its
// address.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t sp = line.find(' ');
        t->lastStatus = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
        return n;
    }
    if (t->lastStatus < 300 || t->lastStatus > 399 || line.size() < 9 || strncasecmp(line.c_str(), "location:", 9) != 0)
        return n;
    std::string location = line.substr(9);
    const size_t first = location.find_first_not_of(" \t");
    location = first == std::string::npos ? std::string() : location.substr(first);
    char* current = nullptr;
    curl().easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &current);
    const std::string from = current ? current : "";
    // The address curl would go to: the Location resolved against the current one.
    std::string to;
    if (CURLU* u = curl().url()) {
        char* out = nullptr;
        if (curl().url_set(u, CURLUPART_URL, from.c_str(), 0) == CURLUE_OK &&
            curl().url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
            curl().url_get(u, CURLUPART_URL, &out, 0) == CURLUE_OK) {
            to = out;
        }
        curl().free(out);
        curl().url_cleanup(u);
    }
    const bool keepsBody = (t->hasBody && (t->lastStatus == 307 || t->lastStatus == 308)) || t->hasAuthorization;
    std::string why;
    if (!to.empty() && isRedirectAllowed(from, to, keepsBody, why)) return n;
    t->refusedRedirect = why.empty() ? "unreadable redirect address" : why;
    return 0;
}

class CurlHttp : public Http {
public:
    // Starts loading libcurl, if nothing has yet.
    CurlHttp() { curlReady(); }

    ~CurlHttp() override {
        // The load ends before its client does, so it never overlaps the program's end.
        curlReady(-1);
        for (auto& [easy, t] : m_transfers) discard(*t);
        m_transfers.clear();
        if (m_multi) curl().multi_cleanup(m_multi);
    }

    RequestId request(const HttpRequest& req, HttpCallback done) override {
        RequestId id = m_next++;
        std::string why;
        if (!check(req, why)) {
            m_ready.push_back({id, std::move(done), errorResponse(why)});
        } else if (!m_waiting.empty() || !curlReady()) {
            m_waiting.push_back({id, req, std::move(done)});
        } else if (!start(id, req, done, why)) {
            m_ready.push_back({id, std::move(done), errorResponse(why)});
        }
        return id;
    }

    RequestId download(const std::string& url, const std::string& destPath, HttpCallback done,
                       int64_t timeoutMs) override {
        HttpRequest req;
        req.url = url;
        req.downloadPath = destPath;
        req.timeoutMs = timeoutMs;
        return request(req, std::move(done));
    }

    void cancel(RequestId id) override {
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (it->id == id) {
                m_waiting.erase(it);
                return;
            }
        }
        for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
            if (it->second->id == id) {
                discard(*it->second);
                m_transfers.erase(it);
                return;
            }
        }
        for (auto it = m_ready.begin(); it != m_ready.end(); ++it) {
            if (it->id == id) {
                m_ready.erase(it);
                return;
            }
        }
    }

    void poll() override {
        if (m_polling) return;  // a completion calling poll() again gets nothing more
        m_polling = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_polling};
        // Requests made before the library was there start now, so a request is under way
        // from the first poll after it was made, as ever (the load began with the program).
        if (!m_waiting.empty()) curlReady(-1);
        startWaiting();
        progress();
        // Only what was ready when this poll began; a completion may cancel the ones after
        // it, or start new requests that complete on a later poll.
        size_t n = m_ready.size();
        while (n-- > 0 && !m_ready.empty()) {
            Completion c = std::move(m_ready.front());
            m_ready.pop_front();
            if (c.done) runGuarded("a network completion", [&] { c.done(c.resp); });
        }
    }

    size_t pendingCount() const override { return m_waiting.size() + m_transfers.size() + m_ready.size(); }

    void waitForActivity(int maxMs) override {
        if (!m_waiting.empty() && m_ready.empty() && maxMs > 0) {
            // The library is still loading: the wait goes to it.
            const auto begin = std::chrono::steady_clock::now();
            curlReady(maxMs);
            maxMs -= static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                    .count());
            startWaiting();
        }
        if (!m_ready.empty() || m_transfers.empty() || maxMs <= 0) return;
        progress();
        if (!m_ready.empty() || m_transfers.empty()) return;
        int numfds = 0;
        // curl_multi_poll shortens the wait to curl's own next time-out.
        curl().multi_poll(m_multi, nullptr, 0, maxMs, &numfds);
        progress();
    }

private:
    // What can be refused before libcurl is there.
    static bool check(const HttpRequest& req, std::string& why) {
        if (!isHttpUrl(req.url)) {
            why = "unsupported URL: only http and https are allowed";
            return false;
        }
        if (req.method != "GET" && req.method != "POST" && req.method != "DELETE") {
            why = "unsupported method " + req.method;
            return false;
        }
        for (const auto& [name, value] : req.headers) {
            if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) {
                why = "malformed header";
                return false;
            }
        }
        return true;
    }

    // The requests that waited for the library, in the order they were made, once it is there.
    void startWaiting() {
        if (m_waiting.empty() || !curlReady()) return;
        std::deque<Waiting> waiting;
        waiting.swap(m_waiting);
        for (Waiting& w : waiting) {
            std::string why;
            if (!start(w.id, w.req, w.done, why)) m_ready.push_back({w.id, std::move(w.done), errorResponse(why)});
        }
    }

    // Only once the library is ready.
    bool start(RequestId id, const HttpRequest& req, HttpCallback& done, std::string& why) {
        if (!curl().error.empty()) {
            why = "HTTP is unavailable: " + curl().error;
            return false;
        }
        if (!m_multi) m_multi = curl().multi_init();
        if (!m_multi) {
            why = "HTTP is unavailable";
            return false;
        }
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->easy = curl().easy_init();
        if (!t->easy) {
            why = "HTTP is unavailable";
            return false;
        }
        if (!req.downloadPath.empty()) {
            t->destPath = req.downloadPath;
            std::string tmpl = req.downloadPath + ".part-XXXXXX";
            std::vector<char> buf(tmpl.begin(), tmpl.end());
            buf.push_back('\0');
            int fd = ::mkstemp(buf.data());
            if (fd < 0) {
                curl().easy_cleanup(t->easy);
                why = "cannot create " + tmpl + ": " + std::strerror(errno);
                return false;
            }
            // mkstemp makes the file owner-only, as everything in the documents directory.
            t->tempPath = buf.data();
            t->fd = fd;
        }

        CURL* e = t->easy;
        curl().easy_setopt(e, CURLOPT_URL, req.url.c_str());
        curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // An https request never goes on over plain http (onHeader checks this too).
        const bool secure = strncasecmp(req.url.c_str(), "https:", 6) == 0;
        curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        t->hasBody = req.method == "POST";
        for (const auto& [name, value] : req.headers) {
            (void)value;
            if (strcasecmp(name.c_str(), "Authorization") == 0) t->hasAuthorization = true;
        }
        curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Removing a transfer whose name is still being resolved leaves curl's resolver
        // thread to finish on its own instead of waiting for it: a silent name server
        // would otherwise hold up a cancel, the end of a screen or quitting for as long as
        // the system resolver takes to give up.
        curl().easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        long overall =
            req.timeoutMs > 0 ? static_cast<long>(std::min<int64_t>(req.timeoutMs, 24LL * 3600 * 1000)) : 30000L;
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, overall);
        curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectLimitMs, overall));
        t->maxBody = req.maxBodyBytes;
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl().easy_setopt(e, CURLOPT_USERAGENT, "Quibbly/1.0");
        curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (req.method == "POST") {
            curl().easy_setopt(e, CURLOPT_POST, 1L);
            curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
            curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
            // No "Expect: 100-continue" round trip for larger bodies.
            t->headers = curl().slist_append(t->headers, "Expect:");
        } else if (req.method == "DELETE") {
            curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
        }
        for (const auto& [name, value] : req.headers) {
            // "Name;" is curl's way to send a header with an empty value ("Name:" removes it).
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headers = curl().slist_append(t->headers, line.c_str());
        }
        if (t->headers) curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        if (curl().multi_add_handle(m_multi, e) != CURLM_OK) {
            discard(*t);
            why = "HTTP is unavailable";
            return false;
        }
        t->done = std::move(done);
        m_transfers.emplace(e, std::move(t));
        return true;
    }

    // Runs transfers and moves finished ones to the ready queue.
    void progress() {
        if (!m_multi || m_transfers.empty()) return;
        int running = 0;
        curl().multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl().multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = m_transfers.find(msg->easy_handle);
            if (it == m_transfers.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            m_transfers.erase(it);
            m_ready.push_back({t->id, std::move(t->done), finish(*t, msg->data.result)});
        }
    }

    HttpResponse finish(Transfer& t, CURLcode result) {
        HttpResponse resp;
        long status = 0;
        if (result == CURLE_OK) {
            curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            resp.status = static_cast<int>(status);
            if (t.fd >= 0) {
                bool ok = ::close(t.fd) == 0;
                t.fd = -1;
                if (resp.status >= 200 && resp.status < 300) {
                    if (!ok || std::rename(t.tempPath.c_str(), t.destPath.c_str()) != 0) {
                        resp = errorResponse("cannot write " + t.destPath);
                    } else {
                        t.tempPath.clear();  // now the destination; keep it
                    }
                }
            } else {
                resp.body = std::move(t.body);
            }
        } else if (!t.refusedRedirect.empty()) {
            resp = errorResponse("redirect not followed: " + t.refusedRedirect);
        } else if (t.tooBig || result == CURLE_FILESIZE_EXCEEDED) {
            resp = errorResponse("reply larger than " + std::to_string(t.maxBody) + " bytes");
        } else {
            resp = errorResponse(t.errorBuffer[0] ? t.errorBuffer : curl().easy_strerror(result));
        }
        discard(t);
        return resp;
    }

    // Removes a transfer from curl and deletes an unfinished download.
    void discard(Transfer& t) {
        if (t.easy) {
            curl().multi_remove_handle(m_multi, t.easy);
            curl().easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) {
            curl().slist_free_all(t.headers);
            t.headers = nullptr;
        }
        if (t.fd >= 0) {
            ::close(t.fd);
            t.fd = -1;
        }
        if (!t.tempPath.empty()) {
            ::unlink(t.tempPath.c_str());
            t.tempPath.clear();
        }
    }

    struct Waiting {
        RequestId id;
        HttpRequest req;
        HttpCallback done;
    };
    std::deque<Waiting> m_waiting;  // made before libcurl was loaded
    CURLM* m_multi = nullptr;       // made with the first transfer
    std::map<CURL*, std::unique_ptr<Transfer>> m_transfers;
    std::deque<Completion> m_ready;
    RequestId m_next = 1;
    bool m_polling = false;
};

}  // namespace

std::unique_ptr<Http> makeCurlHttp() { return std::make_unique<CurlHttp>(); }

void bindCurlToItsOwnDependencies() { g_ownFirst.store(true); }

void startLoadingCurl() { curlReady(); }

void finishLoadingCurl() {
    if (g_loadStarted.load()) curlReady(-1);
}

}  // namespace engine
