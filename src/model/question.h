#pragma once
// `question`: the one question the player is working on (a lie, two different truths of the
// same person and the position of the lie), kept in "question.txt" across restarts. Answers
// are recorded here: a correct one identifies the lie and ends the question, a wrong one
// counts against it. Results go to the command server for a player logged in to the social
// network; the game does not wait for them.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"
#include "model/lie.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
class Toast;
}  // namespace kit

namespace quibbly {

using Json = nlohmann::json;

class Analytics;
class PlayerIdentity;
class GameAnalytics;
class PersonStore;
class ResultsListener;
class ServerRequests;

struct Question {
    Lie lie;
    std::string personId;
    int type = 0;
    std::vector<std::string> truths;  // exactly two different texts
    int answer = 1;                   // position 1..3 of the lie
    int64_t numTimesGuessedWrong = 0;
    bool operator==(const Question&) const = default;
};
Json toJson(const Question& q);
// Nothing unless the record has the right shape (two truths, an answer 1..3, a lie).
std::optional<Question> questionFrom(const Json& j);

struct QuestionSavedData {
    std::optional<Question> currentQuestion;
};
Json toJson(const QuestionSavedData& d);

class QuestionStore {
public:
    static constexpr const char* kFileName = "question.txt";

    QuestionStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, PersonStore& person, LieCatalogue& lie,
                  ServerRequests& requests, const PlayerIdentity& identity, Analytics& analytics,
                  GameAnalytics& gameAnalytics, ResultsListener& results);

    QuestionSavedData savedData;

    // Draws a new current question of the type (or none when no lie of it is left), saves it
    // and returns it.
    std::optional<Question> generateRandom(int type);
    // Records an answer to the current question.
    void answered(const Question& question, bool correct);

    void save();

private:
    void reportResult(const Question& question, bool correct);
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Toast& m_toast;
    PersonStore& m_person;
    LieCatalogue& m_lie;
    ServerRequests& m_requests;
    const PlayerIdentity& m_identity;
    ResultsListener& m_results;
    Analytics& m_analytics;
    GameAnalytics& m_gameAnalytics;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
