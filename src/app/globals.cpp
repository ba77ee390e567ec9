/*
 * Gathers the game's constants in one record: service ids from the engine configuration,
 * achievement ids for the running platform, sound effects, back-key routes and default settings.
 * The constructor needs a finished DeviceProfile, since its platform flags decide which
 * achievement table is used. The engine is kept by reference and used again for each handled back
 * key, so it must outlive this object.
 */
#include "app/globals.h"

#include "app/device_profile.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/sounds.h"

namespace quibbly {

// The second column cannot be derived from the first: FB_SEND_GIFT, for one, maps to
// quibbly_send_lives. An achievement added here also needs a row in defaultAndroidId and an
// ACH_ID_ field set in the constructor.
const Globals::AchievementRow Globals::kAchievements[9] = {
    {"FB_LOGIN", "quibbly_fb_login"},       {"FB_FRIENDS", "quibbly_fb_friends"},
    {"FB_SEND_GIFT", "quibbly_send_lives"}, {"MAKE_QUIZZES", "quibbly_make_quizzes"},
    {"CORRECT_10", "quibbly_correct_10"},   {"CORRECT_50", "quibbly_correct_50"},
    {"CORRECT_100", "quibbly_correct_100"}, {"CORRECT_200", "quibbly_correct_200"},
    {"CORRECT_500", "quibbly_correct_500"},
};

namespace {

// Google Play Games issues opaque 18-character ids; these stand in until the configuration
// gives the real ones.
std::string defaultAndroidId(const std::string& generic) {
    static const char* kIds[9][2] = {
        {"FB_LOGIN", "CgkIq9bB4YQbEAIQAQ"},     {"FB_FRIENDS", "CgkIq9bB4YQbEAIQAg"},
        {"FB_SEND_GIFT", "CgkIq9bB4YQbEAIQAw"}, {"MAKE_QUIZZES", "CgkIq9bB4YQbEAIQBA"},
        {"CORRECT_10", "CgkIq9bB4YQbEAIQBQ"},   {"CORRECT_50", "CgkIq9bB4YQbEAIQBg"},
        {"CORRECT_100", "CgkIq9bB4YQbEAIQBw"},  {"CORRECT_200", "CgkIq9bB4YQbEAIQCA"},
        {"CORRECT_500", "CgkIq9bB4YQbEAIQCQ"},
    };
    // The match is exact and case-sensitive, so the first column must spell the generic ids as
    // kAchievements does.
    for (const auto& row : kIds)
        if (generic == row[0]) return row[1];
    return generic;
}

// A configured text, or the fallback when the configuration leaves it out or empty.
std::string configText(const nlohmann::json& config, const char* key, const std::string& fallback) {
    // Asking with an empty default makes an absent key and an empty value look the same, and both
    // then take the fallback.
    std::string v = engine::getString(config, key, "");
    return v.empty() ? fallback : v;
}

}  // namespace

// For "CORRECT_10", iOS gives "quibbly_correct_10", while Android looks up
// "ACH_ID_CORRECT_10_ANDROID" in the configuration before turning to the built-in table. On other
// platforms, and for an id that no table knows, the generic id comes back unchanged, so the result
// is not empty unless the argument was.
std::string Globals::achievementIdFor(const std::string& genericId, bool ios, bool android,
                                      const nlohmann::json& config) {
    if (ios) {
        for (const auto& row : kAchievements)
            if (genericId == row.generic) return row.ios;
        return genericId;
    }
    if (android) {
        std::string key = "ACH_ID_" + genericId + "_ANDROID";
        std::string configured = engine::getString(config, key.c_str(), "");
        return configured.empty() ? defaultAndroidId(genericId) : configured;
    }
    return genericId;
}

Globals::Globals(engine::Engine& engine, const DeviceProfile& device) : m_engine(engine) {
    const auto& config = engine.config();
    APP_ONLINE_ICON = configText(config, "APP_ONLINE_ICON", "http://www.orvanta.com/quibbly/Icon-152.png");
    SUPPORT_EMAIL = configText(config, "SUPPORT_EMAIL", "support@orvanta.com");
    APPLE_APP_ID = configText(config, "APPLE_APP_ID", "000000000");
    GAMETHRIVE_APP_KEY = configText(config, "GAMETHRIVE_APP_KEY", "00000000-0000-0000-0000-000000000000");
    GOOGLE_PROJECT_NUMBER = configText(config, "GOOGLE_PROJECT_NUMBER", "000000000000");
    FB_API_KEY = configText(config, "FB_API_KEY", "0000000000");
    sharing_url = configText(config, "sharing_url", "http://www.orvanta.com/quibbly");

    bool ios = device.platform.ios, android = device.platform.android;
    ACH_ID_FB_LOGIN = achievementIdFor("FB_LOGIN", ios, android, config);
    ACH_ID_FB_FRIENDS = achievementIdFor("FB_FRIENDS", ios, android, config);
    ACH_ID_FB_SEND_GIFT = achievementIdFor("FB_SEND_GIFT", ios, android, config);
    ACH_ID_MAKE_QUIZZES = achievementIdFor("MAKE_QUIZZES", ios, android, config);
    ACH_ID_CORRECT_10 = achievementIdFor("CORRECT_10", ios, android, config);
    ACH_ID_CORRECT_50 = achievementIdFor("CORRECT_50", ios, android, config);
    ACH_ID_CORRECT_100 = achievementIdFor("CORRECT_100", ios, android, config);
    ACH_ID_CORRECT_200 = achievementIdFor("CORRECT_200", ios, android, config);
    ACH_ID_CORRECT_500 = achievementIdFor("CORRECT_500", ios, android, config);
}

// The first argument is the name under which a sound is registered, the second its file. The two
// names ending in _fast load the same files as their plain counterparts, but through
// loadEventSound, so a replaced click file changes both variants.
void Globals::makeAppSpecificSounds(kit::Sounds& sounds) const {
    sounds.add("error", sounds.loadSound("sounds/error.mp3"));
    sounds.add("gentle_sweet_click", sounds.loadSound("sounds/gentle_sweet_click_1.mp3"));
    sounds.add("click2", sounds.loadSound("sounds/click2.mp3"));
    sounds.add("clang", sounds.loadSound("sounds/clang.mp3"));
    sounds.add("funnysound3", sounds.loadSound("sounds/funnysound3.mp3"));
    // The streak bonus has a sound of its own, louder in spirit than a plain correct answer.
    sounds.add("streak_bonus", sounds.loadSound("sounds/streak_bonus.mp3"));
    sounds.add("gentle_sweet_click_fast", sounds.loadEventSound("sounds/gentle_sweet_click_1.mp3"));
    sounds.add("click2_fast", sounds.loadEventSound("sounds/click2.mp3"));
}

void Globals::makeBgMusic(kit::Sounds& sounds) const { sounds.bg_music.clear(); }

// Walks back one level per press: from scene_leaderboard to scene_leaderboard_menu, and from there
// to scene_title. False means that no scene was changed and the key is still the caller's to
// handle.
bool Globals::onBackButtonPressed(const std::string& currentScene, const std::string&) {
    if (currentScene == "scene_leaderboard") {
        m_engine.scenes().gotoScene("scene_leaderboard_menu");
        return true;
    }
    if (currentScene == "scene_template" || currentScene == "scene_leaderboard_menu") {
        m_engine.scenes().gotoScene("scene_title");
        return true;
    }
    return false;
}

// Plain assignment overwrites a value already stored under the same key, so player or server
// values must be merged in after this call. The key texts, "lives_rengeration_timer" included,
// must match what readers ask for letter by letter.
void Globals::addAppSpecificSettings(nlohmann::json& t) {
    t["lives_rengeration_timer"] = 20;
    t["lives_max_basic"] = 10;
    t["lives_max_upgraded"] = 25;
    t["lives_allow_earn_above_max"] = true;
    t["iap_pid_extra_lives"] = "com.orvanta.quibbly.extra_lives";
    t["iap_cost_for_extra_lives"] = 99;
}

}  // namespace quibbly
