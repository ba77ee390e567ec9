// The curl backend with a name server that does not answer. The test binary stands in for
// the system resolver for one name ("silent-resolver.test"): the look-up blocks until the
// test lets it go, so nothing is ever sent to a name server. Every other name goes to the
// real getaddrinfo.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/backends.h"
#include "engine/http.h"

namespace {

constexpr const char* kSilentName = "silent-resolver.test";

// Look-ups of kSilentName: the n-th one blocks until n have been released.
struct SilentResolver {
    std::mutex mutex;
    std::condition_variable cv;
    int started = 0;
    int released = 0;
    int gaveUp = 0;  // the number of the last one that ran out of patience first
};
SilentResolver g_resolver;

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    using Fn = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::strcmp(node, kSilentName) == 0) {
        std::unique_lock<std::mutex> lock(g_resolver.mutex);
        const int ticket = ++g_resolver.started;
        g_resolver.cv.notify_all();
        // A real resolver gives up after its own time-outs; this one after 20 s, so a test
        // that fails does not hang.
        if (!g_resolver.cv.wait_for(lock, std::chrono::seconds(20), [&] { return g_resolver.released >= ticket; }))
            g_resolver.gaveUp = ticket;
        return EAI_NONAME;
    }
    return real ? real(node, service, hints, res) : EAI_FAIL;
}

namespace {

class SilentResolverTest : public ::testing::TestWithParam<bool> {};

// Cancelling the request (the end of a screen) and ending the backend (quitting) return while
// the look-up is still under way: the resolver thread is left to finish on its own.
TEST_P(SilentResolverTest, RemovingATransferNeverWaitsForTheLookUp) {
    const bool endBackend = GetParam();
    int ticket = 0;
    {
        std::lock_guard<std::mutex> lock(g_resolver.mutex);
        ticket = g_resolver.started + 1;
    }
    auto http = engine::makeCurlHttp();
    int calls = 0;
    engine::HttpRequest req;
    req.url = std::string("http://") + kSilentName + ":1/x";
    const engine::RequestId id = http->request(req, [&](const engine::HttpResponse&) { ++calls; });
    http->poll();  // curl starts the look-up
    {
        std::unique_lock<std::mutex> lock(g_resolver.mutex);
        ASSERT_TRUE(
            g_resolver.cv.wait_for(lock, std::chrono::seconds(20), [&] { return g_resolver.started >= ticket; }));
    }
    if (endBackend) {
        http.reset();
    } else {
        http->cancel(id);
        http->poll();
    }
    bool stillResolving = false;
    {
        std::lock_guard<std::mutex> lock(g_resolver.mutex);
        stillResolving = g_resolver.gaveUp != ticket;
        g_resolver.released = ticket;
    }
    g_resolver.cv.notify_all();
    EXPECT_TRUE(stillResolving) << "the removal waited for the resolver to give up";
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(CancelOrEnd, SilentResolverTest, ::testing::Bool());

}  // namespace
