#pragma once
// Asynchronous HTTP: every request and download ends in exactly one completion, delivered on
// the game thread from poll() (the run loop's network phase). Only http and https URLs are
// accepted; anything else completes with isError. A download is written to a temporary file
// beside its destination and renamed into place only when complete and successful (2xx).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Replies are data the game holds in memory; a body above its request's cap is refused as an
// error, before it is all received (at once when its announced length is above the cap). This
// is the cap of every reply and download unless the request names another: the commands'
// replies and the pictures are far below it, and most are decoded into documents several
// times their size.
inline constexpr size_t kMaxReplyBytes = 32u * 1024u * 1024u;

struct HttpRequest {
    std::string method = "GET";  // "GET", "POST" or "DELETE"
    std::string url;
    Headers headers;
    std::string body;
    int64_t timeoutMs = 30000;  // overall limit; connecting is limited separately (10 s)
    std::string downloadPath;   // set for downloads
    // The largest body taken: a request whose reply is read without a document of it (the
    // celebrity content) may take more.
    size_t maxBodyBytes = kMaxReplyBytes;
};

struct HttpResponse {
    bool isError = false;  // transport failure: refused, unknown host, reset, time limit, bad URL
    int status = 0;        // HTTP status (0 when isError)
    std::string body;      // empty for downloads
    std::string errorMessage;
};

using RequestId = uint64_t;

// True for absolute http:// and https:// URLs (scheme in any case) with a host; every Http
// refuses anything else with an isError completion.
bool isHttpUrl(const std::string& url);
// The completion may take what it needs from the response (a large body is moved, not copied).
using HttpCallback = std::function<void(HttpResponse&)>;

// Whether a redirect from one absolute http(s) URL to another may be followed. Never from
// https to http (what was sent encrypted would go in the clear), and never with the body to
// another origin (scheme, host or port): a POST's body carries the player's access token,
// and a 307 or 308 sends it again as it is. keepsBody is true for those two statuses of a
// request with a body (301, 302 and 303 make the next request a GET without one), and for
// every redirect of a request with an Authorization header. False
// with why set when refused or when either URL cannot be read.
bool isRedirectAllowed(const std::string& from, const std::string& to, bool keepsBody, std::string& why);

class Http {
public:
    virtual ~Http() = default;
    virtual RequestId request(const HttpRequest& req, HttpCallback done) = 0;
    virtual RequestId download(const std::string& url, const std::string& destPath, HttpCallback done,
                               int64_t timeoutMs = 30000) = 0;
    // Drops a request: its completion never runs.
    virtual void cancel(RequestId id) = 0;
    // Delivers every completion that has arrived.
    virtual void poll() = 0;
    virtual size_t pendingCount() const = 0;
    // Blocks up to maxMs of real time until some transfer makes progress (driver only).
    virtual void waitForActivity(int maxMs) = 0;
    // True when completions come due on the virtual clock (a test double with set delays), so
    // waiting for them means moving the clock; a real transport's replies arrive in real time
    // whatever the clock says.
    virtual bool completesInVirtualTime() const { return false; }
};

// Keeps a record of everything sent, for the driver and tests, and passes it on.
class RecordingHttp : public Http {
public:
    explicit RecordingHttp(Http& inner) : m_inner(inner) {}
    RequestId request(const HttpRequest& req, HttpCallback done) override;
    RequestId download(const std::string& url, const std::string& destPath, HttpCallback done,
                       int64_t timeoutMs = 30000) override;
    void cancel(RequestId id) override { m_inner.cancel(id); }
    void poll() override { m_inner.poll(); }
    size_t pendingCount() const override { return m_inner.pendingCount(); }
    void waitForActivity(int maxMs) override { m_inner.waitForActivity(maxMs); }
    bool completesInVirtualTime() const override { return m_inner.completesInVirtualTime(); }
    const std::vector<HttpRequest>& sent() const { return m_sent; }

private:
    Http& m_inner;
    std::vector<HttpRequest> m_sent;
};

}  // namespace engine
