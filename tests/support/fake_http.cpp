/*
 * Answers HTTP requests from scripted rules on a clock the test controls. A request is logged,
 * matched against the rules at once and queued; a match stores the response and a due time in the
 * queued entry. An entry without a due time waits until addRule() or answer() gives it one.
 * Callbacks run only inside poll(), so the caller holds the request id before its completion can
 * run.
 */
#include "support/fake_http.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/clock.h"
#include "engine/guard.h"

namespace engine {

namespace {

bool is2xx(int status) { return status >= 200 && status < 300; }

// Writes beside the destination and renames, so a reader never sees half a file (as the real
// backend does).
bool writeDownload(const std::string& dest, const std::string& content) {
    std::string tmp = dest + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        // Checked after close() because buffered bytes may only reach the disk then, so a full
        // disk can go unnoticed until this point.
        if (out.fail()) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), dest.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

void FakeHttp::addRule(Rule rule) {
    m_rules.push_back(std::move(rule));
    // Requests that were waiting for a rule may match now; their delay counts from now.
    for (auto& p : m_pending) {
        // Entries that already have a due time keep the answer they matched earlier. A once rule
        // goes to the oldest waiting request it fits, and later ones keep waiting.
        if (!p.dueMs) match(p);
    }
}

void FakeHttp::respond(const std::string& urlContains, int status, const std::string& body, int64_t delayMs) {
    Rule r;
    r.urlContains = urlContains;
    r.response.status = status;
    r.response.body = body;
    r.delayMs = delayMs;
    addRule(std::move(r));
}

void FakeHttp::fail(const std::string& urlContains, int64_t delayMs) {
    Rule r;
    r.urlContains = urlContains;
    r.response.isError = true;
    r.response.errorMessage = "connection refused (scripted)";
    r.delayMs = delayMs;
    addRule(std::move(r));
}

// The newest matching rule wins, so a test can override a general rule with a specific or
// one-time one.
void FakeHttp::match(Pending& p) {
    // Tested before the rules, so no rule can answer such a URL. The error is due immediately but
    // still arrives through poll().
    if (!isHttpUrl(p.req.url)) {
        p.resp = HttpResponse{};
        p.resp.isError = true;
        p.resp.errorMessage = "unsupported URL: only http and https are allowed";
        p.dueMs = m_clock.nowMs();
        return;
    }
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it) {
        if (p.req.url.find(it->urlContains) == std::string::npos) continue;
        p.resp = it->response;
        if (p.resp.isError) p.resp.status = 0;
        p.downloadContent = it->downloadContent;
        // A negative delay counts as zero. Matched at 1000 with a delay of 250, the request is due
        // at 1250.
        p.dueMs = m_clock.nowMs() + std::max<int64_t>(0, it->delayMs);
        // base() of a reverse iterator points one element further on, so next(it).base() is the
        // matched rule itself: for index 2, it.base() is index 3 and this is index 2. The erase
        // invalidates the iterator, so the loop must end here.
        if (it->once) m_rules.erase(std::next(it).base());
        return;
    }
}

RequestId FakeHttp::request(const HttpRequest& req, HttpCallback done) {
    m_log.push_back(req);
    Pending p{m_next++, req, std::move(done), std::nullopt, {}, {}};
    match(p);
    m_pending.push_back(std::move(p));
    return m_pending.back().id;
}

RequestId FakeHttp::download(const std::string& url, const std::string& destPath, HttpCallback done,
                             int64_t timeoutMs) {
    HttpRequest req;
    req.url = url;
    req.downloadPath = destPath;
    req.timeoutMs = timeoutMs;
    return request(req, std::move(done));
}

// The callback is dropped without being run; an id that is no longer pending changes nothing.
void FakeHttp::cancel(RequestId id) {
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [&](const Pending& p) { return p.id == id; }),
                    m_pending.end());
}

void FakeHttp::poll() {
    // Only what is due when the poll starts: a request made by a completion is answered on a
    // later poll, as on the real network.
    int64_t now = m_clock.nowMs();
    // Holds ids, not iterators, because callbacks may change m_pending. Sorting the pairs orders
    // by due time, then by id: (50, 3), (20, 4), (20, 2) completes as 2, 4, 3.
    std::vector<std::pair<int64_t, RequestId>> due;
    for (const auto& p : m_pending) {
        if (p.dueMs && *p.dueMs <= now) due.emplace_back(*p.dueMs, p.id);
    }
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
        const RequestId id = entry.second;
        // An earlier completion may have cancelled this one.
        auto it =
            std::find_if(m_pending.begin(), m_pending.end(), [&, id = id](const Pending& p) { return p.id == id; });
        if (it == m_pending.end()) continue;
        // Taken out of the list before its callback runs, since the callback may add or cancel
        // requests and so move the elements.
        Pending p = std::move(*it);
        m_pending.erase(it);
        HttpResponse resp = std::move(p.resp);
        if (!p.req.downloadPath.empty()) {
            // A download's content goes to the file alone, and only for a 2xx status; a 404 leaves
            // the destination untouched.
            resp.body.clear();
            if (!resp.isError && is2xx(resp.status) && !writeDownload(p.req.downloadPath, p.downloadContent)) {
                resp.isError = true;
                resp.status = 0;
                resp.errorMessage = "cannot write " + p.req.downloadPath;
            }
        }
        if (p.done) runGuarded("a network completion", [&] { p.done(resp); });
    }
}

size_t FakeHttp::pendingCount() const { return m_pending.size(); }

// Also replaces an answer a rule has already scheduled, and makes it due now. Returns false once
// the request was delivered or cancelled.
bool FakeHttp::answer(RequestId id, const HttpResponse& resp, const std::string& downloadContent) {
    for (auto& p : m_pending) {
        if (p.id != id) continue;
        p.resp = resp;
        if (p.resp.isError) p.resp.status = 0;
        p.downloadContent = downloadContent;
        p.dueMs = m_clock.nowMs();
        return true;
    }
    return false;
}

std::vector<RequestId> FakeHttp::pendingIds() const {
    std::vector<RequestId> ids;
    for (const auto& p : m_pending) ids.push_back(p.id);
    return ids;
}

// The pointer refers into m_pending, so use it before anything adds, cancels or delivers a
// request.
const HttpRequest* FakeHttp::pendingRequest(RequestId id) const {
    for (const auto& p : m_pending) {
        if (p.id == id) return &p.req;
    }
    return nullptr;
}

}  // namespace engine
