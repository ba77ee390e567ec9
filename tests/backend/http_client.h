/*
 * Turns a method, target and body into request text, sends it and parses the answer into a Reply.
 * The convenience calls go through request(), which hands its bytes to raw(); raw() connects when
 * needed, sends, reads and may retry once. Bytes received beyond one reply stay in a buffer for
 * the next, and disconnecting discards them. A connection failure or timeout comes back as a Reply
 * with ok false. Nothing is locked, so each thread needs its own client.
 */
#pragma once
// A blocking HTTP/1.1 client over one keep-alive connection to 127.0.0.1, for the backend's
// tests and benchmarks: sends a request, reads the whole reply (Content-Length bodies). Each
// read waits at most a few seconds, so a broken server fails a test instead of hanging it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backend_test {

// Check ok before trusting the rest: status and contentType can already be filled in when the body
// did not arrive in full.
struct Reply {
    bool ok = false;  // a whole reply arrived
    int status = 0;
    std::string contentType;
    std::string body;
};

class HttpClient {
public:
    // Opens no connection yet; the first request does. The timeout applies to each wait for data,
    // not to the whole reply.
    explicit HttpClient(int port, int timeoutMs = 10000) : m_port(port), m_timeoutMs(timeoutMs) {}
    ~HttpClient() { disconnect(); }
    // The object owns its socket, and a copy would close the same descriptor a second time.
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool connect() {
        disconnect();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            disconnect();
            return false;
        }
        return true;
    }
    void disconnect() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        // Leftover bytes belong to the old connection and would otherwise be read as the start of
        // the next reply.
        m_buffer.clear();
    }
    bool connected() const { return m_fd >= 0; }

    Reply request(const std::string& method, const std::string& target, const std::string& body = "",
                  const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_port) + "\r\n";
        for (const auto& [k, v] : headers) req += k + ": " + v + "\r\n";
        // A POST states its length even when it is 0, so the server knows that no body follows.
        if (!body.empty() || method == "POST") req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        req += "\r\n";
        req += body;
        return raw(req);
    }
    Reply get(const std::string& target) { return request("GET", target); }
    Reply postForm(const std::string& target, const std::string& body) {
        return request("POST", target, body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // Sends bytes as they are and reads one reply; reconnects once when a kept-alive
    // connection was closed by the server.
    Reply raw(const std::string& bytes) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!connected() && !connect()) return {};
            if (!sendAll(bytes)) {
                disconnect();
                continue;
            }
            Reply r = readReply();
            if (r.ok) return r;
            bool nothing = m_gotNothing;
            disconnect();
            // Retries only if not a single byte of a reply came, as happens when the server has
            // closed an idle connection. Once part of a reply has arrived, the request was
            // received and is not sent again.
            if (!nothing) return r;
        }
        return {};
    }

private:
    bool sendAll(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer an error return; without it SIGPIPE would end the
            // test process.
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return sent > 0;  // a server that refused the body may close early
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool fill() {
        pollfd p{m_fd, POLLIN, 0};
        // Zero means the time ran out and a negative value an error; both end the read.
        if (::poll(&p, 1, m_timeoutMs) <= 0) return false;
        char buf[65536];
        ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        m_buffer.append(buf, static_cast<size_t>(n));
        return true;
    }
    Reply readReply() {
        Reply r;
        m_gotNothing = m_buffer.empty();
        size_t head;
        while ((head = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) return r;
            m_gotNothing = false;
        }
        std::string headers = m_buffer.substr(0, head);
        m_buffer.erase(0, head + 4);
        // "HTTP/1.1 200" is exactly 12 characters, with the status code starting at offset 9.
        if (headers.size() < 12) return r;
        r.status = std::atoi(headers.c_str() + 9);
        size_t length = 0;
        bool close = false;
        size_t pos = headers.find("\r\n");
        while (pos != std::string::npos) {
            size_t end = headers.find("\r\n", pos + 2);
            std::string line = headers.substr(pos + 2, end == std::string::npos ? std::string::npos : end - pos - 2);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string key = line.substr(0, colon);
                // Header names are case-insensitive in HTTP, so they are lowered before comparing.
                for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                if (key == "content-length") length = std::stoul(value);
                if (key == "content-type") r.contentType = value;
                if (key == "connection" && value.find("close") != std::string::npos) close = true;
            }
            pos = end;
        }
        while (m_buffer.size() < length) {
            if (!fill()) return r;
        }
        r.body = m_buffer.substr(0, length);
        // Removes only this reply's body and keeps anything after it.
        m_buffer.erase(0, length);
        r.ok = true;
        // Closing now makes the next request open a new connection instead of first failing on
        // this one.
        if (close) disconnect();
        return r;
    }

    int m_port;
    int m_timeoutMs;
    int m_fd = -1;
    std::string m_buffer;
    bool m_gotNothing = false;
};

}  // namespace backend_test
