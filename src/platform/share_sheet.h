#pragma once
// The system share sheet, as the game reaches it: a message, a link and a picture handed to
// the platform, either for one service (Facebook, Twitter, Sina Weibo) or for whatever the
// player picks (no service). What the sheet looks like is the platform's; the game only
// hands over the three items and learns whether the player sent or cancelled.
//
// Backends: a desktop sandbox that shows, in the engine's system layer above everything, a
// sheet with exactly what would be sent and the buttons "Send" and "Cancel" (sending appends
// one JSON line to "outbox.log" in the documents directory); and a test double that keeps
// every request. The sandbox sheet is also what the mail and text-message sandboxes show.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
class Group;
}  // namespace engine

namespace quibbly {

struct ShareRequest {
    // "" (no particular service), "facebook", "twitter" or "sinaweibo".
    std::string service;
    std::string message;
    std::string url;
    std::string image;  // full path of the picture file
    nlohmann::json toJson() const;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // done (may be empty) runs once: true when the player sent, false when cancelled.
    virtual void show(const ShareRequest& request, std::function<void(bool sent)> done = {}) = 0;
};

// The sandbox sheet shared by the share, mail and text-message sandboxes: a dimmed screen, a
// white panel with a title, labelled fields shown verbatim (quotes and line breaks included),
// and "Cancel" and "Send". At most one sheet is up; opening another replaces it (the replaced
// one counts as cancelled). Safe to call from a button's action.
class SandboxSheet {
public:
    explicit SandboxSheet(engine::Engine& engine);
    ~SandboxSheet();
    using Fields = std::vector<std::pair<std::string, std::string>>;  // label, value
    // record: the line appended to "outbox.log" when the player sends. editable: labels of
    // fields the player may type into, each with the member of record that the typed text
    // replaces. picture: full path of a picture shown under the fields ("" for none).
    void open(const std::string& title, const Fields& fields, nlohmann::json record, std::function<void(bool)> done,
              const std::map<std::string, std::string>& editable = {}, const std::string& picture = "");
    bool isOpen() const;
    // Closes the sheet as if Cancel was pressed.
    void cancel();

private:
    void finish(bool sent);
    void appendToOutbox(const nlohmann::json& line);
    engine::Engine& m_engine;
    std::shared_ptr<engine::Group> m_group;
    nlohmann::json m_record;
    std::function<void(bool)> m_done;
};

class SandboxShareSheet : public ShareSheet {
public:
    explicit SandboxShareSheet(SandboxSheet& sheet) : m_sheet(sheet) {}
    void show(const ShareRequest& request, std::function<void(bool)> done = {}) override;

private:
    SandboxSheet& m_sheet;
};

// Test double: keeps every request and answers at once with `sends`.
class TestShareSheet : public ShareSheet {
public:
    void show(const ShareRequest& request, std::function<void(bool)> done = {}) override {
        shown.push_back(request);
        if (done) done(sends);
    }
    bool sends = true;
    std::vector<ShareRequest> shown;
};

// The title shown on a sheet for a service ("Share", "Facebook", "Twitter", "Sina Weibo").
std::string shareServiceTitle(const std::string& service);

}  // namespace quibbly
