#pragma once
// The tests' HTTP server on 127.0.0.1: one thread per connection, every raw request kept.
// Made with a JSON body, it answers every request with that body (a command or content
// server that always says the same). Made without, the behaviour is chosen by the request
// path, one path for each misbehaviour of a real server (the HTTP backend's tests):
//   /ok          200 "hello"                 /missing   404 "not here"
//   /echo        200, the raw request back   /binary    200, the bytes 0..255
//   /empty       200, no body                /close     closes without replying
//   /hang        reads the request, never answers (until the server stops)
//   /reset       resets the connection (RST) instead of replying
//   /garbage     a line that is not HTTP, then closes
//   /truncated   promises 2000 bytes, sends 1000, closes
//   /partial     promises 2000 bytes, sends 1000, waits for releasePartial(), sends the rest
//   /huge        a body over the client's size cap, without a length header
//   /redirect-ok 302 to /ok                  /redirect-file  302 to file:///etc/passwd
//   /redirect-set  the status and Location given to setRedirect()
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"

namespace testing_http {

class LocalHttpServer {
public:
    explicit LocalHttpServer(std::optional<std::string> jsonForEveryRequest = std::nullopt)
        : m_json(std::move(jsonForEveryRequest)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listen, 16) == 0) {
            socklen_t len = sizeof addr;
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
            m_port = ntohs(addr.sin_port);
            m_acceptor = std::thread([this] { acceptLoop(); });
        }
    }

    ~LocalHttpServer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            for (int fd : m_clients) ::shutdown(fd, SHUT_RDWR);
        }
        m_cv.notify_all();
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_acceptor.joinable()) m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            workers.swap(m_workers);
        }
        for (auto& t : workers) t.join();
        ::close(m_listen);
    }

    bool ok() const { return m_port != 0; }
    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // Raw requests received so far (head and body).
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    bool partialHalfSent() const { return m_halfSent.load(); }
    void releasePartial() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }

    void setRedirect(int status, const std::string& location) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_redirectStatus = status;
        m_redirectLocation = location;
    }

    static constexpr size_t kHugeBytes = engine::kMaxReplyBytes + (1u << 20);

    // From now on `path` is answered with this body.
    void setReply(const std::string& path, std::string body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = Scripted{std::move(body), 0};
    }
    // From now on `path` is answered with a body of `bytes` bytes announced by its
    // Content-Length, sent until all of it is sent or the client has gone.
    void setLongReply(const std::string& path, size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = Scripted{std::string(), bytes};
    }

private:
    void acceptLoop() {
        for (;;) {
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;  // shut down
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                ::close(fd);
                return;
            }
            m_clients.push_back(fd);
            m_workers.emplace_back([this, fd] { serve(fd); });
        }
    }

    static bool sendAll(int fd, const std::string& data) {
        size_t off = 0;
        while (off < data.size()) {
            ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads the head and a body of Content-Length bytes.
    static std::string readRequest(int fd) {
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return in;
            in.append(buf, static_cast<size_t>(n));
        }
        size_t length = 0;
        std::string head = in.substr(0, headEnd);
        std::string lowerHead = head;
        for (auto& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t cl = lowerHead.find("\r\ncontent-length:");
        if (cl != std::string::npos) length = std::stoul(head.substr(cl + 17));
        while (in.size() < headEnd + 4 + length) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
        }
        return in;
    }

    static std::string reply(const std::string& statusLine, const std::string& body, const std::string& extra = "") {
        return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }

    void serve(int fd) {
        std::string req = readRequest(fd);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(req);
        }
        size_t sp1 = req.find(' '), sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
        std::string path = sp2 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
        if (size_t q = path.find('?'); q != std::string::npos) path.resize(q);

        std::optional<Scripted> scripted;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (auto it = m_replies.find(path); it != m_replies.end()) scripted = it->second;
        }
        if (m_json) {
            sendAll(fd, reply("200 OK", *m_json, "Content-Type: application/json\r\n"));
        } else if (scripted && scripted->longBytes == 0) {
            sendAll(fd, reply("200 OK", scripted->body, "Content-Type: application/json\r\n"));
        } else if (scripted) {
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(scripted->longBytes) +
                            "\r\nConnection: close\r\n\r\n");
            std::string chunk(1 << 20, 'z');
            for (size_t sent = 0; sent < scripted->longBytes; sent += chunk.size()) {
                if (scripted->longBytes - sent < chunk.size()) chunk.resize(scripted->longBytes - sent);
                if (!sendAll(fd, chunk)) break;
            }
        } else if (path == "/ok") {
            sendAll(fd, reply("200 OK", "hello"));
        } else if (path == "/missing") {
            sendAll(fd, reply("404 Not Found", "not here"));
        } else if (path == "/echo") {
            sendAll(fd, reply("200 OK", req));
        } else if (path == "/binary") {
            std::string body;
            for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
            sendAll(fd, reply("200 OK", body));
        } else if (path == "/empty") {
            sendAll(fd, reply("200 OK", ""));
        } else if (path == "/hang") {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping; });
        } else if (path == "/reset") {
            linger hard{1, 0};  // close() then sends RST, not FIN
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        } else if (path == "/garbage") {
            sendAll(fd, "this is not HTTP at all\r\n\r\n");
        } else if (path == "/truncated") {
            sendAll(fd,
                    "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n" + std::string(1000, 'a'));
        } else if (path == "/partial") {
            sendAll(fd,
                    "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n" + std::string(1000, 'a'));
            m_halfSent = true;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping || m_released; });
            bool send = !m_stopping;
            lock.unlock();
            if (send) sendAll(fd, std::string(1000, 'b'));
        } else if (path == "/huge") {
            sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            std::string chunk(1 << 20, 'z');
            for (size_t sent = 0; sent < kHugeBytes; sent += chunk.size()) {
                if (!sendAll(fd, chunk)) break;
            }
        } else if (path == "/redirect-ok") {
            sendAll(fd, reply("302 Found", "", "Location: /ok\r\n"));
        } else if (path == "/redirect-set") {
            std::string status, location;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                status = std::to_string(m_redirectStatus) + " Redirect";
                location = m_redirectLocation;
            }
            sendAll(fd, reply(status, "", "Location: " + location + "\r\n"));
        } else if (path == "/redirect-file") {
            sendAll(fd, reply("302 Found", "", "Location: file:///etc/passwd\r\n"));
        }
        // "/close" and anything unknown: close without a reply.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (*it == fd) {
                m_clients.erase(it);
                break;
            }
        }
        ::close(fd);
    }

    const std::optional<std::string> m_json;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stopping = false;
    bool m_released = false;
    std::atomic<bool> m_halfSent{false};
    std::vector<int> m_clients;
    std::vector<std::thread> m_workers;
    std::vector<std::string> m_requests;
    int m_redirectStatus = 302;
    std::string m_redirectLocation = "/ok";
    struct Scripted {
        std::string body;
        size_t longBytes = 0;  // set: a body of this many bytes instead
    };
    std::map<std::string, Scripted> m_replies;
};

}  // namespace testing_http
