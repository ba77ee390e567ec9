// The HTTP of a game run with --offline: nothing leaves the process. Every request and
// download completes, at the next poll, as a transport failure, in the order they were made.
#include <deque>
#include <utility>

#include "../backends.h"

namespace engine {

namespace {

class OfflineHttp : public Http {
public:
    RequestId request(const HttpRequest&, HttpCallback done) override { return queue(std::move(done)); }
    RequestId download(const std::string&, const std::string&, HttpCallback done, int64_t) override {
        return queue(std::move(done));
    }
    void cancel(RequestId id) override {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->first == id) {
                m_pending.erase(it);
                return;
            }
        }
    }
    void poll() override {
        // Completions queued by these callbacks wait for the next poll.
        std::deque<std::pair<RequestId, HttpCallback>> due;
        due.swap(m_pending);
        HttpResponse failed;
        failed.isError = true;
        failed.errorMessage = "offline";
        for (auto& [id, done] : due) {
            if (done) done(failed);
        }
    }
    size_t pendingCount() const override { return m_pending.size(); }
    void waitForActivity(int) override {}

private:
    RequestId queue(HttpCallback done) {
        RequestId id = ++m_next;
        m_pending.emplace_back(id, std::move(done));
        return id;
    }
    std::deque<std::pair<RequestId, HttpCallback>> m_pending;
    RequestId m_next = 0;
};

}  // namespace

std::unique_ptr<Http> makeOfflineHttp() { return std::make_unique<OfflineHttp>(); }

}  // namespace engine
