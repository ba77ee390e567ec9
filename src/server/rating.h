#pragma once
// `rating`: now and then asks the player whether they enjoy the game. "Yes!" leads to the
// rating prompt and the rating page in the system browser; "No, tell us why" to a mail to
// the support address. Either answer, or "Don't ask again", ends the prompting for good.
//
// State lives in the guarded save file "rating.txt", saved once when the module loads and
// after every change. The prompts are native alerts; their answers arrive later as events.
// Game thread only.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

class Analytics;
class Globals;
class Mail;
class ServerRequests;
class Settings;

struct RatingSavedData {
    int64_t numberOfChecks = 0;
    bool optedOut = false;
    bool saidDontLike = false;
    bool alreadyRated = false;
};
void to_json(nlohmann::json& j, const RatingSavedData& d);
// Missing or wrongly typed fields take their defaults.
RatingSavedData ratingSavedDataFrom(const nlohmann::json& j);

class Rating {
public:
    static constexpr const char* kFileName = "rating.txt";
    static constexpr int64_t kRatingPromptDelayMs = 33;
    static constexpr const char* kRatingPagePath = "/quibbly_rate_this.jsp";

    Rating(engine::Engine& engine, kit::Saver& saver, Settings& settings, Analytics& analytics, Mail& mail,
           const Globals& globals, ServerRequests& requests);

    // Counts a check and shows the enjoyment prompt when it is due: true when shown, false
    // when not due, nothing when prompting has ended for good (no count then).
    std::optional<bool> checkforRatingPopup();

    RatingSavedData savedData;
    nlohmann::json toJson() const;

    // The two prompts (also reachable for tests).
    void showEnjoymentPrompt();
    void showRatingPrompt();

private:
    void save();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    Settings& m_settings;
    Analytics& m_analytics;
    Mail& m_mail;
    const Globals& m_globals;
    ServerRequests& m_requests;
};

}  // namespace quibbly
