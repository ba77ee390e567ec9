/*
 * Keeps the player's friends list in memory and in a save file, and replaces it from the server
 * once it is too old or empty. possiblyFetchAndSaveFriends either calls back at once from the
 * saved list or sends a request, whose reply getFriendsListener filters, joins and hands to
 * saveAllFriends before it runs the waiting callback. The getters read savedData directly, so they
 * answer from the last good list while a fetch runs or after one fails.
 */
#include "social/fb_friends.h"

#include <set>

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "server/requests.h"
#include "social/fb_utils.h"

namespace quibbly {

// Leaves savedData an object holding both fields, whatever the file contained. The const getters
// index "allFriends" without checking, and nlohmann's const operator[] must not be given a missing
// key.
FbFriends::FbFriends(engine::Engine& engine, kit::Saver& saver, ServerRequests& requests, FbUtils& fbUtils)
    : m_engine(engine), m_saver(saver), m_requests(requests), m_fbUtils(fbUtils) {
    auto loaded = m_saver.Load(kFileName);
    savedData = (loaded && loaded->is_object()) ? *loaded : Json::object();
    // An edited file with fields of the wrong type reads as the defaults.
    if (!savedData.contains("allFriends") || !savedData["allFriends"].is_array())
        savedData["allFriends"] = Json::array();
    // A stamp of 0 makes the age the whole time since the epoch, so the first
    // possiblyFetchAndSaveFriends fetches.
    if (!savedData.contains("lastTimeSaved") || !savedData["lastTimeSaved"].is_number()) savedData["lastTimeSaved"] = 0;
}

void FbFriends::save() { m_saver.Save(savedData, kFileName); }

void FbFriends::saveAllFriends(const Json& friends) {
    // A value that is not an array empties the list, and an empty list is fetched again however
    // new its stamp is.
    savedData["allFriends"] = friends.is_array() ? friends : Json::array();
    savedData["lastTimeSaved"] = m_engine.epochSeconds();
    save();
}

int64_t FbFriends::getNumFriends() const { return static_cast<int64_t>(savedData["allFriends"].size()); }

Json FbFriends::getFriendsWhoHaveInstalled() const {
    Json out = Json::array();
    // A record without `installed` counts as not installed, and entries that are not objects are
    // passed over, since the constructor checks the array but not what is in it.
    for (const auto& f : savedData["allFriends"])
        if (f.is_object() && engine::getBool(f, "installed", false)) out.push_back(f);
    return out;
}

Json FbFriends::getRandomFriend() const {
    const auto& all = savedData["allFriends"];
    if (all.empty()) return Json();
    // The draw counts from 1: with 3 entries, 1 to 3 becomes index 0 to 2.
    return all[static_cast<size_t>(m_engine.random().range(1, static_cast<int64_t>(all.size())) - 1)];
}

void FbFriends::possiblyFetchAndSaveFriends(std::function<void()> callback) {
    m_callback = std::move(callback);
    const double age = static_cast<double>(m_engine.epochSeconds()) - engine::getNumber(savedData, "lastTimeSaved", 0);
    // A list saved 43199 seconds ago is used as it is, one saved 43200 seconds ago is fetched
    // again. In the first case the callback runs before this function returns.
    if (age < kMaxAgeSec && getNumFriends() > 0) {
        auto cb = std::move(m_callback);
        m_callback = nullptr;
        if (cb) cb();
        return;
    }
    auto req = m_requests.commandPOST("Games_GetFriends",
                                      std::string("&game=") + APP_ID + m_fbUtils.generateFbParams() +
                                          "&getTopFriends=false&forceFBV2=true&" + m_requests.getParametersForServer());
    m_fetching = true;
    m_requests.send(req, m_lifetime.bind([this](const engine::HttpResponse& r) {
        getFriendsListener(r.isError, r.status, r.body);
    }));
}

void FbFriends::getFriendsListener(bool isError, int status, const std::string& body) {
    // Cleared before the callback runs, so fetching() already answers false inside it.
    m_fetching = false;
    if (isError) {
        m_engine.print("fb_friends: Games_GetFriends failed (network error); the list is kept");
    } else {
        auto reply = ServerRequests::decodeObject(body);
        if (!ServerRequests::isGood(reply)) {
            m_engine.print("fb_friends: Games_GetFriends gave a bad reply (HTTP " + std::to_string(status) +
                           "); the list is kept");
        } else {
            Json joined = Json::array();
            size_t skipped = 0;
            // Joined in this order, which becomes the list order; a key that is missing or not an
            // array adds nothing.
            for (const char* key : {"friends", "invitable_friends"}) {
                auto it = reply->find(key);
                if (it == reply->end() || !it->is_array()) continue;
                for (const auto& f : *it) {
                    // Only records with a text id can be shown, picked or asked.
                    if (f.is_object() && f.contains("id") && f["id"].is_string()) {
                        joined.push_back(f);
                    } else {
                        ++skipped;
                    }
                }
            }
            std::set<std::string> ids;
            size_t duplicates = 0;
            // Counts repeats for the log and removes none: ids A, B, A give 1, and both A records
            // are saved.
            for (const auto& f : joined)
                if (!ids.insert(f["id"].get<std::string>()).second) ++duplicates;
            if (duplicates)
                m_engine.print("fb_friends: the list names " + std::to_string(duplicates) + " friends twice");
            if (skipped)
                m_engine.print("fb_friends: " + std::to_string(skipped) +
                               " friend entries without a text id were skipped");
            // An empty result leaves the old list and its old stamp, so the next call tries the
            // server again.
            if (!joined.empty()) saveAllFriends(joined);
        }
    }
    // Moved out and cleared first, so a callback that asks for friends again can store a new one
    // without losing it here.
    auto cb = std::move(m_callback);
    m_callback = nullptr;
    if (cb) cb();
}

}  // namespace quibbly
