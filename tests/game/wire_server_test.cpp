// The wire as a real server on 127.0.0.1 receives it, through the engine's real HTTP stack:
// the check-in's request line and header, a form POST's body and headers, and the reply
// applied in turn.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/backends.h"
#include "engine/engine.h"
#include "kit/saver.h"
#include "shell/game.h"

using nlohmann::json;

namespace {

// Answers every request with one JSON body and keeps the raw requests.
class JsonServer {
public:
    // Listens on a port picked by the system, so runs do not compete for a fixed one. If bind or
    // listen fails, m_port stays 0 and no thread starts, which the test checks before going on.
    explicit JsonServer(std::string body) : m_body(std::move(body)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Zeroing the structure leaves the port at 0, which asks the system for a free one;
        // getsockname then tells which it chose.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listen, 8) == 0) {
            socklen_t len = sizeof addr;
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
            m_port = ntohs(addr.sin_port);
            // Started last, in the constructor's body, when all the members the loop uses have
            // been initialised.
            m_thread = std::thread([this] { loop(); });
        }
    }
    // The order matters: the flag is set first, the shutdown wakes a thread blocked in accept, and
    // the descriptor is closed only after the join, so the loop cannot be using it then.
    ~JsonServer() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Returns a copy made under the lock, because the server thread may append at the same time.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // Serves one connection at a time and one request on each; closing the socket afterwards
    // matches the "Connection: close" in the reply.
    void loop() {
        while (!m_stop) {
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            std::string in;
            char buf[4096];
            // The full size of the request in bytes; npos means that the end of the headers has
            // not been seen yet.
            size_t need = std::string::npos;
            while (true) {
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, static_cast<size_t>(n));
                // Searches all the text so far and not just the latest piece, since the blank line
                // may be split between two reads.
                size_t head = in.find("\r\n\r\n");
                if (head != std::string::npos && need == std::string::npos) {
                    size_t length = 0;
                    std::string lower = in.substr(0, head);
                    // Header names may come in any case, so the search runs on a lower-case copy.
                    // The cast to unsigned char is needed because tolower is undefined for
                    // negative values.
                    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    // Without this header, as in a plain GET, the length stays 0 and the request
                    // is complete at the blank line. The 16 skips the name, the colon and the
                    // space.
                    if (size_t cl = lower.find("content-length: "); cl != std::string::npos)
                        length = std::stoul(lower.substr(cl + 16));
                    // The 4 counts the blank line's own characters: with headers of 100 bytes and
                    // a body of 30, the request is complete at 134 bytes.
                    need = head + 4 + length;
                }
                if (need != std::string::npos && in.size() >= need) break;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Stored before the reply goes out, so once the client has its answer the request
                // can already be read through requests().
                m_requests.push_back(in);
            }
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }
    std::string m_body;
    int m_listen = -1, m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

TEST(WireServer, TheCommandServerReceivesTheCheckInAndAReportAsSent) {
    JsonServer server(R"({"status":0,"ads_exit_chance":50})");
    ASSERT_NE(server.port(), 0);
    // The process id keeps runs at the same time apart, and the removal clears what an earlier run
    // with the same id may have left.
    std::string docs = (std::filesystem::temp_directory_path() / ("quibbly-wire-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(docs);
    {
        engine::EngineSetup s;
        // The game's time is virtual while the HTTP traffic is real, so the loop in runUntil has
        // to serve both.
        s.clock = std::make_unique<engine::VirtualClock>(1767225600);
        s.backend = engine::makeHeadlessBackend(640, 960, {});
        s.http = engine::makeCurlHttp();
        s.documentsDir = docs;
        s.resourcesDir = QUIBBLY_ASSETS_DIR;
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        // Both server roles point at the one test server, so the requests are told apart below by
        // their Command parameter.
        s.config = json{{"commandServer", host}, {"contentServer", host}, {"FB_API_KEY", "1234567890"}};
        engine::deviceByName("android", s.device);
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine::Engine eng(std::move(s));
        // Saved before the game is built, so the login data is there when it is read. The space in
        // the token shows the form encoding: "a b" must arrive as "a+b".
        kit::Saver(eng).Save(json{{"fb_id", "42"}, {"fb_access_token", "a b"}, {"fbNumLogin", 1}}, "fb.txt");
        quibbly::Game game(eng, quibbly::PlatformServices{});
        game.start();
        // Each round waits a little for the network and then moves the virtual clock by one step.
        // The limit of 400 rounds turns a missing reply into a failed check instead of an endless
        // wait.
        auto runUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 400 && !done(); ++i) {
                eng.rawHttp().waitForActivity(10);
                eng.advance(1);
            }
        };
        // The latency gets its value once the check-in has been answered, so it serves as the sign
        // that the reply has arrived.
        runUntil([&] { return game.settings.getInternetLatency() != quibbly::Settings::kNoLatency; });
        ASSERT_EQ(game.settings.t["ads_exit_chance"], 50);

        quibbly::Question q;
        q.lie = {"l", "friend 7", quibbly::TYPE_FRIEND, "1", 1};
        q.personId = "friend 7";
        q.type = quibbly::TYPE_FRIEND;
        q.truths = {"a", "b"};
        game.question.answered(q, true);
        runUntil([&] { return eng.rawHttp().pendingCount() == 0; });

        auto received = server.requests();
        std::string checkIn, report;
        for (const auto& r : received) {
            if (r.find("Command=Games_GetSettings2") != std::string::npos) checkIn = r;
            if (r.find("Command=Games_QuibblyReportResults") != std::string::npos) report = r;
        }
        ASSERT_FALSE(checkIn.empty());
        // Searching backwards from position 0 makes this a test of how the text starts. The
        // expected text shows the query encoding: a space becomes "+" and a dot "%2E", so 4.4.2
        // reads 4%2E4%2E2.
        EXPECT_EQ(checkIn.rfind("GET /es/s/Ctrl?Command=Games_GetSettings2&game=quibbly&av=103&platform=android"
                                "&model=Nexus+5&platformVersion=4%2E4%2E2&",
                                0),
                  0u)
            << checkIn;
        EXPECT_NE(checkIn.find("\r\nAccept-Language: en-US\r\n"), std::string::npos);

        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report.rfind("POST /es/s/CP HTTP/1.1\r\n", 0), 0u) << report;
        EXPECT_NE(report.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
        EXPECT_NE(report.find("\r\nAccept-Language: en-US\r\n"), std::string::npos);
        std::string body = report.substr(report.find("\r\n\r\n") + 4);
        // Compares the whole body, so an extra, missing or reordered field fails. The id and token
        // come from the saved login, "friend 7" is encoded as "friend+7", and the answer given as
        // true becomes corrects=1.
        EXPECT_EQ(body, "Command=Games_QuibblyReportResults&faid=1234567890&fid=42&ftok=a+b&" +
                            game.requests.getParametersForServer() + "&playees=friend+7&corrects=1");
    }
    // Done outside the inner scope, when the game and the engine that use the directory have been
    // destroyed.
    std::filesystem::remove_all(docs);
}

}  // namespace
