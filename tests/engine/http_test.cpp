// The curl backend against real servers on 127.0.0.1: every request ends in exactly one
// completion with the right flags, downloads appear only when complete, cancel drops the
// completion. Waiting is only ever on network I/O, through waitForActivity.
#include "engine/http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "engine/backends.h"
#include "support/local_http_server.h"

namespace {

namespace fs = std::filesystem;
using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_http::LocalHttpServer;

// Exercises the curl backend end to end against a small local server. A test sends requests, then
// alternates waitForActivity and poll until the callback has filled an Outcome, and polls a little
// longer to catch a completion that comes twice. Each test gets a fresh server, backend and
// directory, so request counts and directory listings start from zero. The redirect rules are
// checked first as a plain function over pairs of URLs, then in real transfers between two
// servers.
struct Outcome {
    int calls = 0;
    HttpResponse resp;
};

// Keeps a reference to o, so o has to live until the completion has run, the request is cancelled
// or the backend is gone.
engine::HttpCallback record(Outcome& o) {
    return [&o](const HttpResponse& r) {
        ++o.calls;
        o.resp = r;
    };
}

// A file that cannot be opened reads as an empty string, so callers compare with text that is not
// empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class CurlHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test talks to 127.0.0.1 only; a proxy from the environment must not intercept.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) ::unsetenv(v);
        // A fatal failure in SetUp skips the test body, so the tests can count on a running
        // server.
        ASSERT_TRUE(server.ok());
        http = engine::makeCurlHttp();
        // Process id and test name together keep tests running in parallel out of each other's
        // directories, which matters because several tests count the files in theirs.
        dir = fs::temp_directory_path() / ("quibbly_http_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The backend goes first, so no transfer still has a file open in the directory when it is
        // removed, and none is left talking to the server when that is destroyed.
        http.reset();
        fs::remove_all(dir);
    }

    // Delivers completions until cond holds or about 30 s of real waiting have passed.
    bool runUntil(const std::function<bool()>& cond) {
        // 600 rounds of up to 50 ms make the 30 s. The condition is tested before each round, so
        // one that already holds costs neither a wait nor a poll.
        for (int i = 0; i < 600 && !cond(); ++i) {
            http->waitForActivity(50);
            http->poll();
        }
        // Tested once more because the last round may have been the one that fulfilled it.
        return cond();
    }
    // Runs a request to its completion, then a few more polls that must deliver nothing.
    Outcome get(const std::string& url, int64_t timeoutMs = 10000) {
        Outcome o;
        HttpRequest req;
        req.url = url;
        req.timeoutMs = timeoutMs;
        http->request(req, record(o));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. After a time-out the caller sees calls still at 0.
        EXPECT_TRUE(runUntil([&] { return o.calls > 0; })) << url;
        settle();
        return o;
    }
    // Gives a late or repeated completion the chance to show up; without it, a check for exactly
    // one call could pass too early.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            http->waitForActivity(10);
            http->poll();
        }
    }
    // Lists whatever is there under any name, so tests can find a temporary file without knowing
    // what the backend calls it.
    std::vector<fs::path> filesInDir() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        return out;
    }

    LocalHttpServer server;
    std::unique_ptr<Http> http;
    fs::path dir;
};

TEST_F(CurlHttpTest, RepliesGiveTheirStatusAndBodyOnce) {
    struct Case {
        const char* path;
        int status;
        std::string body;
    };
    std::string bytes;
    // Every byte value once, NUL, CR and LF included, so a body cut at a NUL or altered as text
    // would not compare equal.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    const Case cases[] = {
        {"/ok", 200, "hello"}, {"/missing", 404, "not here"},  // a non-2xx status is a reply, not a transport error
        {"/empty", 200, ""},   {"/binary", 200, bytes},       {"/redirect-ok", 200, "hello"},
    };
    for (const auto& c : cases) {
        Outcome o = get(server.url(c.path));
        EXPECT_EQ(o.calls, 1) << c.path;
        EXPECT_FALSE(o.resp.isError) << c.path << ": " << o.resp.errorMessage;
        EXPECT_EQ(o.resp.status, c.status) << c.path;
        EXPECT_EQ(o.resp.body, c.body) << c.path;
    }
    EXPECT_EQ(http->pendingCount(), 0u);
}

TEST_F(CurlHttpTest, TransportFailuresAreOneErrorCompletion) {
    // A bound socket that never listens: connecting to it is refused.
    int refused = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still zero, so the system picks a free one, and getsockname reads it
    // back for the URL.
    ASSERT_EQ(::bind(refused, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(refused, reinterpret_cast<sockaddr*>(&addr), &len);
    // The socket stays open until after the loop, which keeps the port taken while the refused
    // case runs.
    std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    struct Case {
        std::string what, url;
        int64_t timeoutMs;
    };
    // The 300 ms belong to the one case that is meant to run into its timeout; the others get
    // ample time to fail for their own reason.
    const Case cases[] = {
        {"closed without reply", server.url("/close"), 10000},
        {"connection reset", server.url("/reset"), 10000},
        {"garbage instead of HTTP", server.url("/garbage"), 10000},
        {"body shorter than promised", server.url("/truncated"), 10000},
        {"never answers", server.url("/hang"), 300},
        {"refused", refusedUrl, 10000},
        {"unknown host", "http://nonexistent.invalid/", 10000},
        {"redirect to another scheme", server.url("/redirect-file"), 10000},
        {"reply over the size cap", server.url("/huge"), 20000},
        {"file scheme", "file:///etc/passwd", 10000},
        {"ftp scheme", "ftp://127.0.0.1/", 10000},
        {"no host", "http:///ok", 10000},
        {"not a URL", "hello", 10000},
    };
    for (const auto& c : cases) {
        Outcome o = get(c.url, c.timeoutMs);
        EXPECT_EQ(o.calls, 1) << c.what;
        EXPECT_TRUE(o.resp.isError) << c.what;
        // Holds also when part of a reply had arrived before the failure: neither its status nor
        // the bytes so far are handed on.
        EXPECT_EQ(o.resp.status, 0) << c.what;
        EXPECT_TRUE(o.resp.body.empty()) << c.what;
        EXPECT_FALSE(o.resp.errorMessage.empty()) << c.what;
    }
    ::close(refused);
    EXPECT_EQ(http->pendingCount(), 0u);
}

// A request may take a larger or a smaller body than the default cap: a body is taken up to
// and including its request's cap, and one larger is one error completion, refused at once
// when its length is announced and as soon as it passes the cap when it is not.
TEST_F(CurlHttpTest, EachRequestTakesABodyUpToItsOwnCap) {
    server.setLongReply("/long", 300000);
    struct Case {
        std::string what, path;
        size_t cap;
        size_t bodyBytes;  // 0: refused
    };
    // The /binary body is 256 bytes long, so a cap of 256 takes it whole and a cap of 255 refuses
    // it.
    const Case cases[] = {
        {"announced length at the cap", "/binary", 256, 256},
        {"announced length one over the cap", "/binary", 255, 0},
        {"announced length far over the cap", "/long", 1000, 0},
        {"announced length within a cap above the default", "/long", engine::kMaxReplyBytes + 1, 300000},
        {"unannounced body over the cap", "/huge", 1u << 20, 0},
    };
    for (const auto& c : cases) {
        Outcome o;
        HttpRequest req;
        req.url = server.url(c.path);
        req.maxBodyBytes = c.cap;
        http->request(req, record(o));
        ASSERT_TRUE(runUntil([&] { return o.calls > 0; })) << c.what;
        settle();
        EXPECT_EQ(o.calls, 1) << c.what;
        EXPECT_EQ(http->pendingCount(), 0u) << c.what;
        if (c.bodyBytes) {
            EXPECT_FALSE(o.resp.isError) << c.what << ": " << o.resp.errorMessage;
            EXPECT_EQ(o.resp.body.size(), c.bodyBytes) << c.what;
        } else {
            EXPECT_TRUE(o.resp.isError) << c.what;
            EXPECT_TRUE(o.resp.body.empty()) << c.what;
            // The message must name this request's own cap, for example "larger than 255", so a
            // refusal for another reason or under the default cap does not pass.
            EXPECT_NE(o.resp.errorMessage.find("larger than " + std::to_string(c.cap)), std::string::npos)
                << c.what << ": " << o.resp.errorMessage;
        }
    }
}

TEST_F(CurlHttpTest, RefusedSchemeIsDeliveredByPollNotInsideRequest) {
    Outcome o;
    HttpRequest req;
    req.url = "file:///etc/passwd";
    http->request(req, record(o));
    EXPECT_EQ(o.calls, 0);
    // The refused request counts as pending until its completion has been delivered.
    EXPECT_EQ(http->pendingCount(), 1u);
    // A single poll without waiting is enough, as no network is involved.
    http->poll();
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.resp.isError);
}

TEST_F(CurlHttpTest, PostSendsBodyAndHeadersAsGiven) {
    Outcome o;
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/echo");
    req.headers = {
        {"Content-Type", "application/x-www-form-urlencoded"}, {"Accept-Language", "en-US"}, {"X-Empty", ""}};
    // Larger than curl's threshold for "Expect: 100-continue", and with bytes that need care.
    req.body = "Command=Save&data=" + std::string(2000, 'q') + "&x=%26%3D";
    http->request(req, record(o));
    ASSERT_TRUE(runUntil([&] { return o.calls > 0; }));
    ASSERT_FALSE(o.resp.isError) << o.resp.errorMessage;
    const std::string& echoed = o.resp.body;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(echoed.rfind("POST /echo HTTP/1.1\r\n", 0), 0u) << echoed.substr(0, 80);
    // The line breaks on both sides make this match a whole header line, not a piece of a longer
    // one.
    EXPECT_NE(echoed.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(echoed.find("\r\nAccept-Language: en-US\r\n"), std::string::npos);
    // curl takes a header written as a name and a bare colon as a request to leave it out, so an
    // empty value needs its own form to be sent at all.
    EXPECT_NE(echoed.find("\r\nX-Empty:"), std::string::npos);
    // With that header curl would hold the body back and wait for the server's interim reply
    // first.
    EXPECT_EQ(echoed.find("Expect:"), std::string::npos);
    size_t headEnd = echoed.find("\r\n\r\n");
    // Must be fatal: with npos the addition below would wrap round to 3 and compare from the wrong
    // place.
    ASSERT_NE(headEnd, std::string::npos);
    // Byte for byte, so the escapes %26 and %3D must arrive neither decoded nor escaped again.
    EXPECT_EQ(echoed.substr(headEnd + 4), req.body);
}

TEST_F(CurlHttpTest, HeaderWithLineBreakIsRefusedNotSent) {
    Outcome o;
    HttpRequest req;
    req.url = server.url("/echo");
    // Written out as it is, this value would end its own line and put a second header, X-Injected,
    // into the request.
    req.headers = {{"X-Name", "a\r\nX-Injected: 1"}};
    http->request(req, record(o));
    ASSERT_TRUE(runUntil([&] { return o.calls > 0; }));
    EXPECT_TRUE(o.resp.isError);
    // The refusal comes before anything is sent, not as an answer from the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlHttpTest, DownloadAppearsOnlyWhenComplete) {
    fs::path dest = dir / "pic.png";
    Outcome o;
    http->download(server.url("/partial"), dest.string(), record(o));
    // Half the body is on its way: something may be on disk, never under the final name.
    ASSERT_TRUE(runUntil([&] {
        if (!server.partialHalfSent()) return false;
        for (const auto& p : filesInDir()) {
            // The first half is 1000 bytes. That the server has sent it does not mean it is on
            // disk yet, so the file size is awaited as well.
            if (fs::file_size(p) == 1000) return true;
        }
        return false;
    }));
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(o.calls, 0);
    // The server holds the second half back until this call, which keeps the half-done state above
    // stable while it is checked.
    server.releasePartial();
    ASSERT_TRUE(runUntil([&] { return o.calls > 0; }));
    settle();
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.resp.isError) << o.resp.errorMessage;
    EXPECT_EQ(o.resp.status, 200);
    // The content went to the file, so the response carries only the status.
    EXPECT_TRUE(o.resp.body.empty());
    EXPECT_EQ(readAll(dest), std::string(1000, 'a') + std::string(1000, 'b'));
    EXPECT_EQ(filesInDir().size(), 1u);  // no temporary file left beside it
}

TEST_F(CurlHttpTest, FailedDownloadsLeaveNothingAndKeepAnOldFile) {
    struct Case {
        const char* path;
        bool isError;
        int status;
    };
    // A 404 is a complete reply and no error, yet its body must not replace the picture; the other
    // two break off during the transfer.
    const Case cases[] = {{"/missing", false, 404}, {"/truncated", true, 0}, {"/close", true, 0}};
    for (const auto& c : cases) {
        fs::path dest = dir / "offer.png";
        { std::ofstream(dest) << "old picture"; }
        Outcome o;
        http->download(server.url(c.path), dest.string(), record(o));
        ASSERT_TRUE(runUntil([&] { return o.calls > 0; })) << c.path;
        settle();
        EXPECT_EQ(o.calls, 1) << c.path;
        EXPECT_EQ(o.resp.isError, c.isError) << c.path;
        EXPECT_EQ(o.resp.status, c.status) << c.path;
        EXPECT_EQ(readAll(dest), "old picture") << c.path;
        // The one file is the old picture, so no temporary file was left beside it.
        EXPECT_EQ(filesInDir().size(), 1u) << c.path;
    }
}

TEST_F(CurlHttpTest, DownloadIntoMissingDirectoryIsAnError) {
    Outcome o;
    http->download(server.url("/ok"), (dir / "no" / "such" / "file").string(), record(o));
    ASSERT_TRUE(runUntil([&] { return o.calls > 0; }));
    EXPECT_TRUE(o.resp.isError);
    // An unusable destination is noticed before the request goes out, so the server sees nothing.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlHttpTest, CancelSuppressesTheCompletion) {
    Outcome cancelled, hanging, other;
    HttpRequest req;
    req.url = server.url("/ok");
    auto id = http->request(req, record(cancelled));
    req.url = server.url("/hang");
    auto hangId = http->request(req, record(hanging));
    req.url = server.url("/ok");
    http->request(req, record(other));
    http->cancel(id);
    http->cancel(hangId);
    // The third request serves as the marker: once it is done, the cancelled one for the same path
    // has had about as long to complete.
    ASSERT_TRUE(runUntil([&] { return other.calls > 0; }));
    settle();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(hanging.calls, 0);
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(http->pendingCount(), 0u);
    http->cancel(id);  // cancelling again, or a finished request, is harmless
    http->cancel(12345);
}

TEST_F(CurlHttpTest, CompletionMayCancelAnotherThatIsAlreadyDone) {
    // Whichever of the two finishes first cancels the other, even when both finished in the
    // same poll: exactly one completion runs.
    int calls = 0;
    // Captured by reference, because b is not known yet when the first callback is made. Both ids
    // are set before the first poll, so each callback sees the other's real id.
    engine::RequestId a = 0, b = 0;
    HttpRequest req;
    req.url = server.url("/ok");
    a = http->request(req, [&](const HttpResponse&) {
        ++calls;
        http->cancel(b);
    });
    b = http->request(req, [&](const HttpResponse&) {
        ++calls;
        http->cancel(a);
    });
    // Also waits for the pending count to reach 0, so the cancelled request is known to be gone
    // and not merely late.
    ASSERT_TRUE(runUntil([&] { return calls > 0 && http->pendingCount() == 0; }));
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_F(CurlHttpTest, CompletionMayStartANewRequest) {
    Outcome second;
    int firstCalls = 0;
    HttpRequest req;
    req.url = server.url("/missing");
    http->request(req, [&](const HttpResponse&) {
        ++firstCalls;
        HttpRequest next;
        next.url = server.url("/ok");
        // Called while poll is delivering a completion, so the backend must accept a new transfer
        // at that point and carry it through in later polls.
        http->request(next, record(second));
    });
    ASSERT_TRUE(runUntil([&] { return second.calls > 0; }));
    settle();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.resp.body, "hello");
}

TEST_F(CurlHttpTest, DestroyingWithTransfersInFlightDeletesPartialDownloads) {
    Outcome o;
    http->download(server.url("/partial"), (dir / "x.bin").string(), record(o));
    // Waits until a file exists; otherwise the check for an empty directory would pass with
    // nothing to delete.
    ASSERT_TRUE(runUntil([&] { return server.partialHalfSent() && !filesInDir().empty(); }));
    http.reset();
    // Ending the backend drops the callback; it does not report an error through it.
    EXPECT_EQ(o.calls, 0);
    EXPECT_TRUE(filesInDir().empty());
}

// A POST's body carries the player's access token: a 307 or 308 would send it again to
// whatever address the server names, and an https request must never go on in the clear.
TEST(RedirectRules, NoBodyToAnotherOriginAndNeverFromHttpsToHttp) {
    struct Case {
        const char* from;
        const char* to;
        bool keepsBody;
        bool allowed;
    };
    // Two URLs share an origin when scheme, host and port agree. Case in the host does not count,
    // a missing port equals the scheme's default (80 or 443), a user name is ignored, and the
    // colons inside a bracketed IPv6 address are not taken for the port.
    const Case cases[] = {
        {"http://a.test/x", "http://a.test/y", true, true},
        {"http://a.test/x", "http://A.TEST:80/y", true, true},
        {"http://a.test/x", "http://b.test/y", true, false},
        {"http://a.test/x", "http://a.test:8080/y", true, false},
        {"http://a.test/x", "https://a.test/y", true, false},  // another origin, with the body
        {"http://a.test/x", "http://b.test/y", false, true},   // a GET may go anywhere over http(s)
        {"http://a.test/x", "https://b.test/y", false, true},
        {"https://a.test/x", "https://a.test:443/y", true, true},
        {"https://a.test/x", "http://a.test/y", false, false},
        {"https://a.test/x", "http://a.test/y", true, false},
        {"https://a.test/x", "https://b.test/y", false, true},
        {"http://user@a.test/x", "http://a.test/y", true, true},
        {"http://[::1]:81/x", "http://[::1]:81/y", true, true},
        {"http://[::1]:81/x", "http://[::1]:82/y", true, false},
        {"http://a.test/x", "file:///etc/passwd", false, false},
        {"http://a.test/x", "http://", false, false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(engine::isRedirectAllowed(c.from, c.to, c.keepsBody, why), c.allowed) << c.from << " -> " << c.to;
        if (!c.allowed) {
            // Each refusal has to give a reason.
            EXPECT_FALSE(why.empty()) << c.to;
        }
    }
}

TEST_F(CurlHttpTest, ARedirectNeverTakesTheBodyToAnotherServer) {
    LocalHttpServer other;
    ASSERT_TRUE(other.ok());
    // Sets what /redirect-set answers next, then posts a body with a recognisable token to it, so
    // the token can be looked for wherever the redirect leads.
    auto post = [&](int status, const std::string& location) {
        server.setRedirect(status, location);
        Outcome o;
        HttpRequest req;
        req.method = "POST";
        req.url = server.url("/redirect-set");
        req.body = "Command=Games_NewUser&ftok=secret-token";
        http->request(req, record(o));
        EXPECT_TRUE(runUntil([&] { return o.calls > 0; }));
        settle();
        EXPECT_EQ(o.calls, 1);
        return o;
    };
    // Counts the requests a server received that contain the token anywhere, in the headers or the
    // body.
    auto bodiesAt = [](LocalHttpServer& s) {
        size_t n = 0;
        for (const auto& r : s.requests())
            if (r.find("secret-token") != std::string::npos) ++n;
        return n;
    };
    for (int status : {307, 308}) {
        Outcome o = post(status, other.url("/echo"));
        EXPECT_TRUE(o.resp.isError) << status;
        // Tells a refused redirect from other transport errors, which would also set isError.
        EXPECT_NE(o.resp.errorMessage.find("redirect not followed"), std::string::npos) << o.resp.errorMessage;
        EXPECT_EQ(other.requests().size(), 0u) << status << ": nothing reached the other server";
    }
    // The same server may take it again.
    Outcome same = post(307, server.url("/echo"));
    EXPECT_FALSE(same.resp.isError) << same.resp.errorMessage;
    // The path echoes the request back, so the token in the reply shows that the body was sent a
    // second time.
    EXPECT_NE(same.resp.body.find("secret-token"), std::string::npos);
    // A 303 (or 301, 302) makes the next request a GET without the body: it may go elsewhere.
    Outcome seeOther = post(303, other.url("/ok"));
    EXPECT_FALSE(seeOther.resp.isError) << seeOther.resp.errorMessage;
    EXPECT_EQ(seeOther.resp.body, "hello");
    // The first request this server has seen: the 307 and 308 before it left the count at 0.
    EXPECT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(bodiesAt(other), 0u);
    // A GET has no body to carry.
    server.setRedirect(307, other.url("/ok"));
    Outcome get307 = get(server.url("/redirect-set"));
    EXPECT_FALSE(get307.resp.isError) << get307.resp.errorMessage;
    EXPECT_EQ(get307.resp.body, "hello");
    // Unless it carries the token in its Authorization header, which every hop would get.
    const size_t seen = other.requests().size();
    server.setRedirect(302, other.url("/ok"));
    Outcome bearer;
    HttpRequest withToken;
    withToken.url = server.url("/redirect-set");
    // The GET has no body and its 302 leads to another http server, which is otherwise allowed, so
    // this header is the reason for the refusal.
    withToken.headers = {{"Authorization", "Bearer secret-token"}};
    http->request(withToken, record(bearer));
    EXPECT_TRUE(runUntil([&] { return bearer.calls > 0; }));
    EXPECT_TRUE(bearer.resp.isError);
    // Still the two requests from the 303 and from the plain GET; the one with the token added
    // none.
    EXPECT_EQ(other.requests().size(), seen);
}

}  // namespace
