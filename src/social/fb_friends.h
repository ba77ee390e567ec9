#pragma once
// `fb_friends`: the player's friends as the command server lists them (Games_GetFriends),
// kept in the guarded save file "friends.txt" and fetched again at most every 12 hours while
// the list is not empty. The ask-friends popup picks recipients from it; the first login of
// each run refreshes it.
//
// One waiting callback: a second call before the reply replaces the first, which is then
// never called. The callback always runs once the fetch ends, after a failure too. Game
// thread only.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

using Json = nlohmann::json;

class FbUtils;
class ServerRequests;

class FbFriends {
public:
    static constexpr const char* kFileName = "friends.txt";
    // A list younger than this (and not empty) is not fetched again.
    static constexpr int64_t kMaxAgeSec = 43200;

    FbFriends(engine::Engine& engine, kit::Saver& saver, ServerRequests& requests, FbUtils& fbUtils);
    FbFriends(const FbFriends&) = delete;
    FbFriends& operator=(const FbFriends&) = delete;

    // `allFriends` (friend records as the server sends them: `id`, `name`, `installed`)
    // and `lastTimeSaved` (epoch seconds of the last replacement).
    Json savedData;

    // Makes friends the list, stamps it with now and saves.
    void saveAllFriends(const Json& friends);
    int64_t getNumFriends() const;
    // The records whose `installed` is true, in list order.
    Json getFriendsWhoHaveInstalled() const;
    // A uniformly random entry; call only when the list is not empty (else null).
    Json getRandomFriend() const;
    // Makes sure the list is at most 12 hours old, then calls back (callback may be empty).
    void possiblyFetchAndSaveFriends(std::function<void()> callback = {});

    // A fetch is under way.
    bool fetching() const { return m_fetching; }

private:
    void getFriendsListener(bool isError, int status, const std::string& body);
    void save();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    ServerRequests& m_requests;
    FbUtils& m_fbUtils;
    std::function<void()> m_callback;
    bool m_fetching = false;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
