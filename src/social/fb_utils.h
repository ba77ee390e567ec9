#pragma once
// `fb_utils`: the player's social identity. For now it reads the saved record "fb.txt" with
// its defaults and answers IsLoggedIn, GetUserId and the social parameter string from it;
// logging in, the pending social command and the dialogs come with the social module.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}
namespace kit {
class Log;
class Saver;
}  // namespace kit

namespace quibbly {

using Json = nlohmann::json;

class Globals;

class FbUtils {
public:
    static constexpr const char* kFileName = "fb.txt";

    FbUtils(engine::Engine& engine, kit::Saver& saver, kit::Log& log, const Globals& globals);

    // The saved record with its defaults filled in.
    Json savedData;

    // True when an access token and a user id are saved and a login succeeded before.
    bool IsLoggedIn() const;
    // The saved user id, or nothing.
    std::optional<std::string> GetUserId() const;
    std::string GetAppId() const;
    Json& GetfbSavedData() { return savedData; }
    int64_t NumFriendsWithAppInstalled() const;
    int64_t getNumRequestsSentEver() const;
    // "&faid=<app id>" then "&fid=", "&fn=", "&fun=", "&floc=", "&fgen=", "&ftok=" for what the
    // session holds.
    std::string generateFbParams() const;

    // A user id as text: text stays, a number becomes its whole-number text, any other type
    // is reported on the on-screen log and its plain text form is used.
    std::string fbUserIdAsString(const Json& id);

    static Json defaults();

private:
    std::optional<std::string> text(const char* key) const;
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Log& m_log;
    const Globals& m_globals;
};

}  // namespace quibbly
