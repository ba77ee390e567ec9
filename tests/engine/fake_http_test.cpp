// The scripted HTTP double and the recording wrapper, on the virtual clock.
#include "support/fake_http.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/clock.h"

namespace {

namespace fs = std::filesystem;
using engine::FakeHttp;
using engine::HttpRequest;
using engine::HttpResponse;

// Checks the scripted HTTP double and the recording wrapper without a network. A test scripts
// rules, sends requests whose callbacks write into an Outcome, then moves the virtual clock and
// polls, and the completions are expected from that poll. Clock and double belong to the fixture,
// so each test starts with no rules and nothing pending. The wrapper gets its own pair, and the
// URL check at the end is a plain table.
struct Outcome {
    int calls = 0;
    HttpResponse resp;
    // Stays -1 until a completion arrives, so a delivery at time 0 can be told from none.
    int64_t atMs = -1;
};

class FakeHttpTest : public ::testing::Test {
protected:
    // The callback keeps a reference to o, so the Outcome must outlive the request. It counts
    // calls instead of setting a flag, which makes a second delivery visible.
    engine::HttpCallback record(Outcome& o) {
        return [this, &o](const HttpResponse& r) {
            ++o.calls;
            o.resp = r;
            o.atMs = clock.nowMs();
        };
    }
    engine::RequestId get(const std::string& url, Outcome& o) {
        HttpRequest req;
        req.url = url;
        return http.request(req, record(o));
    }
    // The clock moves before the poll, so a completion run by this poll records ms as its time.
    // Calling it twice with the same ms gives a second poll without any time passing.
    void at(int64_t ms) {
        clock.setNowMs(ms);
        http.poll();
    }
    // Must stay above http, which is constructed from it: members are initialised in declaration
    // order.
    engine::VirtualClock clock;
    FakeHttp http{clock};
};

TEST_F(FakeHttpTest, RuleAnswersAtItsDelayExactlyOnce) {
    http.respond("/es/s/Ctrl", 200, "{\"status\":0}", 800);
    Outcome o;
    get("http://cmd.example/es/s/Ctrl?Command=Games_GetSettings2", o);
    at(0);
    at(799);
    EXPECT_EQ(o.calls, 0);
    EXPECT_EQ(http.pendingCount(), 1u);
    at(800);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.atMs, 800);
    EXPECT_EQ(o.resp.status, 200);
    EXPECT_EQ(o.resp.body, "{\"status\":0}");
    at(5000);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(http.pendingCount(), 0u);
}

TEST_F(FakeHttpTest, UnmatchedRequestWaitsForARuleOrAHandAnswer) {
    Outcome a, b;
    get("http://content.example/quibbly/master.jsp", a);
    auto idB = get("http://content.example/quibbly/templates.jsp", b);
    at(10000);
    EXPECT_EQ(a.calls + b.calls, 0);
    ASSERT_NE(http.pendingRequest(idB), nullptr);
    EXPECT_EQ(http.pendingRequest(idB)->url, "http://content.example/quibbly/templates.jsp");

    http.respond("master", 200, "[]", 100);  // the delay counts from when the rule arrives
    // The rule came at 10000 with a delay of 100, so the answer is due at 10100, however long the
    // request has waited already.
    at(10099);
    EXPECT_EQ(a.calls, 0);
    at(10100);
    EXPECT_EQ(a.calls, 1);

    HttpResponse hand;
    hand.status = 503;
    EXPECT_TRUE(http.answer(idB, hand));
    EXPECT_EQ(b.calls, 0);  // answers arrive on the next poll, never inside answer()
    http.poll();
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(b.resp.status, 503);
    EXPECT_FALSE(http.answer(idB, hand));  // no longer pending
}

TEST_F(FakeHttpTest, NewestMatchingRuleWinsAndOnceRulesAreUsedUp) {
    http.respond("settings", 200, "general");
    FakeHttp::Rule first;
    first.urlContains = "settings";
    first.response.isError = true;
    first.response.status = 200;  // an error never carries a status
    first.once = true;
    // Newer than the general rule, so it takes the first request; being a once rule it is then
    // used up, and the second request falls back to "general".
    http.addRule(first);
    Outcome o1, o2, o3;
    get("http://x/settings", o1);
    get("http://x/settings", o2);
    get("http://x/other", o3);
    at(0);
    EXPECT_TRUE(o1.resp.isError);
    EXPECT_EQ(o1.resp.status, 0);
    EXPECT_FALSE(o2.resp.isError);
    EXPECT_EQ(o2.resp.body, "general");
    // No rule's text occurs in this URL, so the request stays unanswered.
    EXPECT_EQ(o3.calls, 0);
}

TEST_F(FakeHttpTest, CompletionsRunInDueOrderAndMayCancelLaterOnes) {
    http.respond("/slow", 200, "slow", 300);
    http.respond("/fast", 200, "fast", 100);
    http.fail("/down", 200);
    std::vector<std::string> order;
    engine::RequestId slowId = 0;
    HttpRequest req;
    req.url = "http://x/slow";
    slowId = http.request(req, [&](const HttpResponse&) { order.push_back("slow"); });
    req.url = "http://x/down";
    http.request(req, [&](const HttpResponse& r) {
        order.push_back(r.isError ? "down-error" : "down-ok");
        // Cancels a request whose answer is already due in the poll now running; its callback must
        // still be dropped.
        http.cancel(slowId);
    });
    req.url = "http://x/fast";
    http.request(req, [&](const HttpResponse&) { order.push_back("fast"); });
    at(1000);  // all three are due in the same poll
    // Sent as slow, down, fast but due at 300, 200 and 100, so "fast" runs first and "down-error"
    // removes "slow" before its turn.
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "down-error"}));
    EXPECT_EQ(http.pendingCount(), 0u);
}

TEST_F(FakeHttpTest, RequestMadeByACompletionIsAnsweredOnALaterPoll) {
    http.respond("/a", 200, "a");
    http.respond("/b", 200, "b");
    Outcome b;
    HttpRequest req;
    req.url = "http://x/a";
    http.request(req, [&](const HttpResponse&) { get("http://x/b", b); });
    at(0);
    EXPECT_EQ(b.calls, 0);
    // The time is the same as before: it takes another poll, not a later clock, to answer the
    // nested request.
    at(0);
    EXPECT_EQ(b.calls, 1);
}

TEST_F(FakeHttpTest, CancelAndNonHttpSchemes) {
    http.respond("", 200, "anything");
    Outcome cancelled, fileScheme;
    auto id = get("http://x/ok", cancelled);
    http.cancel(id);
    get("file:///etc/passwd", fileScheme);
    at(0);
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(fileScheme.calls, 1);
    EXPECT_TRUE(fileScheme.resp.isError);
    EXPECT_EQ(http.requests().size(), 2u);  // both were still recorded as sent
}

TEST_F(FakeHttpTest, DownloadWritesContentOnlyOn2xx) {
    // The process id keeps parallel runs apart, and the removal below clears what an earlier run
    // with the same id left.
    fs::path dir = fs::temp_directory_path() / ("quibbly_fake_http_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    FakeHttp::Rule ok;
    ok.urlContains = "good.png";
    ok.response.status = 200;
    ok.downloadContent = "PNGDATA";
    http.addRule(ok);
    // Copied from ok, so it carries the same content: the 404 alone must keep the file from being
    // written.
    FakeHttp::Rule missing = ok;
    missing.urlContains = "gone.png";
    missing.response.status = 404;
    http.addRule(missing);

    Outcome good, gone;
    http.download("http://x/good.png", (dir / "good.png").string(), record(good));
    http.download("http://x/gone.png", (dir / "gone.png").string(), record(gone));
    at(0);
    EXPECT_EQ(good.resp.status, 200);
    std::ifstream in(dir / "good.png", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "PNGDATA");
    EXPECT_EQ(gone.resp.status, 404);
    EXPECT_FALSE(fs::exists(dir / "gone.png"));
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.requests()[0].downloadPath, (dir / "good.png").string());

    Outcome unwritable;
    // The good.png rule still answers 200 here, so the error can come only from the directory that
    // does not exist.
    http.download("http://x/good.png", (dir / "missing-dir" / "good.png").string(), record(unwritable));
    at(0);
    EXPECT_TRUE(unwritable.resp.isError);
    fs::remove_all(dir);
}

TEST(RecordingHttpTest, RecordsEverythingAndPassesItOn) {
    engine::VirtualClock clock;
    FakeHttp inner(clock);
    inner.respond("/ok", 200, "fine");
    engine::RecordingHttp http(inner);
    HttpRequest req;
    req.method = "POST";
    req.url = "http://x/ok";
    req.headers = {{"Accept-Language", "en-US"}};
    req.body = "a=1";
    int calls = 0;
    // Adds 1 only for a 200, so the count checks the status as well as the delivery.
    http.request(req, [&](const HttpResponse& r) { calls += r.status == 200; });
    // No rule matches this URL, so the download stays pending and nothing is written; only what
    // was recorded matters, including the default method and the 8000 ms timeout.
    http.download(
        "http://x/pic", "/nonexistent/pic.png", [](const HttpResponse&) {}, 8000);
    EXPECT_EQ(http.pendingCount(), 2u);
    http.poll();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(http.sent().size(), 2u);
    EXPECT_EQ(http.sent()[0].method, "POST");
    EXPECT_EQ(http.sent()[0].body, "a=1");
    EXPECT_EQ(http.sent()[0].headers, req.headers);
    EXPECT_EQ(http.sent()[1].method, "GET");
    EXPECT_EQ(http.sent()[1].downloadPath, "/nonexistent/pic.png");
    EXPECT_EQ(http.sent()[1].timeoutMs, 8000);
    EXPECT_EQ(inner.requests().size(), 2u);
}

TEST(IsHttpUrlTest, OnlyAbsoluteHttpAndHttps) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme is compared without regard to case, both slashes and a host are required, and a
    // space or line break anywhere rules the URL out.
    const Case cases[] = {
        {"http://127.0.0.1:9/es/s/Ctrl?a=1", true},
        {"HTTPS://example.com", true},
        {"https://example.com/quibbly/master.jsp", true},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"http:/example.com", false},
        {"http://", false},
        {"http:///path", false},
        {"httpx://example.com", false},
        {"http://exa mple.com/", false},
        {"http://example.com/\r\nX: y", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::isHttpUrl(c.url), c.ok) << c.url;
}

}  // namespace
