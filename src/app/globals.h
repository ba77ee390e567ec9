#pragma once
// `globals`: the game's identity, its ids at outside services, the achievement ids of the
// running platform, the app's own sounds, the back-button routes and the app-specific
// settings keys. The skin fields (kit::Skin) are part of this record; the `skin` module
// fills them when it loads.
//
// Ids and addresses at outside services are configuration: each is read from the engine's
// configuration under the constant's own name (for example "FB_API_KEY"), with a neutral
// default. Constructed once, before every other module; read-only afterwards except for the
// skin fields.
#include <nlohmann/json.hpp>
#include <string>

#include "kit/sounds.h"
#include "kit/widget_skin.h"

namespace engine {
class Engine;
}

namespace quibbly {

class DeviceProfile;

// App constants with process-wide names.
inline constexpr int APP_VERSION = 103;
inline constexpr const char* APP_NAME = "Quibbly";
inline constexpr const char* APP_ID = "quibbly";
inline constexpr const char* PACKAGE_NAME = "com.orvanta.quibbly";

// Globals is also the game's part of the sound table (kit::GameSounds).
class Globals : public kit::Skin, public kit::GameSounds {
public:
    Globals(engine::Engine& engine, const DeviceProfile& device);

    std::string APP_ONLINE_ICON;
    std::string SUPPORT_EMAIL;
    std::string APPLE_APP_ID;
    std::string GAMETHRIVE_APP_KEY;
    std::string GOOGLE_PROJECT_NUMBER;
    std::string FB_API_KEY;
    std::string sharing_url;
    bool DONT_LOGIN_TO_GPGS_ON_FIRST_RUN = false;
    int ACH_FB_FRIENDS_NUMBER = 3;

    // Achievement ids for the running platform: the Game Center id on iOS, the Google Play
    // Games id on Android, the generic id elsewhere.
    std::string ACH_ID_FB_LOGIN;
    std::string ACH_ID_FB_FRIENDS;
    std::string ACH_ID_FB_SEND_GIFT;
    std::string ACH_ID_MAKE_QUIZZES;
    std::string ACH_ID_CORRECT_10;
    std::string ACH_ID_CORRECT_50;
    std::string ACH_ID_CORRECT_100;
    std::string ACH_ID_CORRECT_200;
    std::string ACH_ID_CORRECT_500;

    static constexpr const char* MOMENT_BEAT_PERSONAL_BEST_IN_CLASSIC = "Personal best in Classic!";
    static constexpr const char* MOMENT_GREAT_SCORE_IN_CLASSIC = "Great score in Classic!";

    // The achievement ids of one platform ("ios", "android", anything else: generic), by
    // generic id. Android ids come from the configuration ("ACH_ID_CORRECT_10_ANDROID"...).
    struct AchievementRow {
        const char* generic;
        const char* ios;
    };
    static const AchievementRow kAchievements[9];
    static std::string achievementIdFor(const std::string& genericId, bool ios, bool android,
                                        const nlohmann::json& config);

    // Loads the seven app sounds into the sound table (the sound module calls it once).
    void makeAppSpecificSounds(kit::Sounds& sounds) const override;
    // The game has no music tracks.
    void makeBgMusic(kit::Sounds& sounds) const override;
    // Returns true when it has handled the back key. The overlay scene name is not used.
    bool onBackButtonPressed(const std::string& currentScene, const std::string& overlayScene);
    // Writes the six game keys with their defaults into the settings table.
    static void addAppSpecificSettings(nlohmann::json& t);

private:
    engine::Engine& m_engine;
};

}  // namespace quibbly
