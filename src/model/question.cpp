/*
 * Turns a lie and its person into a three-way question, keeps that question on disk and settles
 * the player's answers. The constructor restores the saved question, generateRandom replaces it,
 * and answered ends it or counts a miss; the last two write savedData back through save. JSON goes
 * out through the toJson overloads and comes back through questionFrom, so a member changed in one
 * must be changed in the other. Reporting to the server comes last, after the local state is
 * saved, and its outcome changes nothing in savedData.
 */
#include "model/question.h"

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "model/person.h"
#include "model/progress.h"
#include "platform/analytics.h"
#include "server/player_identity.h"
#include "server/requests.h"

namespace quibbly {

Json toJson(const Question& q) {
    return Json{{"lie", toJson(q.lie)}, {"personId", q.personId}, {"type", q.type},
                {"truths", q.truths},   {"answer", q.answer},     {"numTimesGuessedWrong", q.numTimesGuessedWrong}};
}

// Checks shape before reading: a missing or wrongly typed member gives nullopt, which the
// constructor stores as no current question.
std::optional<Question> questionFrom(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto lie = j.find("lie");
    if (lie == j.end()) return std::nullopt;
    auto parsedLie = lieFrom(*lie);
    if (!parsedLie) return std::nullopt;
    Question q;
    q.lie = *parsedLie;
    auto personId = j.find("personId");
    auto type = j.find("type");
    auto truths = j.find("truths");
    auto answer = j.find("answer");
    // Each end() test must stay before the use of its iterator, as the short circuit is what keeps
    // a missing member from being dereferenced.
    if (personId == j.end() || !personId->is_string() || type == j.end() || !type->is_number_integer() ||
        truths == j.end() || !truths->is_array() || truths->size() != 2 || answer == j.end() ||
        !answer->is_number_integer())
        return std::nullopt;
    for (const auto& t : *truths) {
        if (!t.is_string()) return std::nullopt;
        q.truths.push_back(t.get<std::string>());
    }
    q.personId = personId->get<std::string>();
    q.type = type->get<int>();
    q.answer = answer->get<int>();
    // The lie takes one of three places beside the two truths, so a saved 0 or 4 drops the whole
    // record.
    if (q.answer < 1 || q.answer > 3) return std::nullopt;
    q.numTimesGuessedWrong = engine::getSavedWhole(j, "numTimesGuessedWrong", 0);
    return q;
}

// Without a question this gives an empty object, which the constructor reads back as no question.
Json toJson(const QuestionSavedData& d) {
    Json j = Json::object();
    if (d.currentQuestion) j["currentQuestion"] = toJson(*d.currentQuestion);
    return j;
}

QuestionStore::QuestionStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, PersonStore& person,
                             LieCatalogue& lie, ServerRequests& requests, const PlayerIdentity& identity,
                             Analytics& analytics, GameAnalytics& gameAnalytics, ResultsListener& results)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_person(person),
      m_lie(lie),
      m_requests(requests),
      m_identity(identity),
      m_results(results),
      m_analytics(analytics),
      m_gameAnalytics(gameAnalytics) {
    auto loaded = m_saver.Load(kFileName);
    if (loaded && loaded->is_object()) {
        auto it = loaded->find("currentQuestion");
        if (it != loaded->end()) savedData.currentQuestion = questionFrom(*it);
    }
}

void QuestionStore::save() { m_saver.Save(toJson(savedData), kFileName); }

std::optional<Question> QuestionStore::generateRandom(int type) {
    std::optional<Question> q;
    auto lie = m_lie.getRandomLieToPlay(type);
    if (lie) {
        const Person* p = m_person.find(type, lie->personId);
        // The catalogue lists only lies of people with two different truths; a person that
        // is gone makes no question rather than a question that cannot be shown.
        if (p) {
            Question made;
            made.lie = *lie;
            made.personId = lie->personId;
            made.type = p->type;
            // The loop below ends only because of this test: with truths "a", "a" it would draw
            // forever.
            if (p->hasTwoDifferentTruths()) {
                auto& rnd = m_engine.random();
                const int64_t n = static_cast<int64_t>(p->truthCount());
                while (made.truths.size() < 2) {
                    // The draw is used as 1..n, hence the -1 for the index. Texts are compared,
                    // not indices, since a person may list a truth twice: with "a", "a", "b",
                    // draws 1, 2, 3 take "a", reject the second "a" and take "b". The view points
                    // into the person's record, so emplace_back copies it into a string the
                    // question owns.
                    const std::string_view t = p->truth(static_cast<size_t>(rnd.upTo(n) - 1));
                    if (made.truths.empty() || made.truths[0] != t) made.truths.emplace_back(t);
                }
                made.answer = static_cast<int>(rnd.upTo(3));
                made.numTimesGuessedWrong = 0;
                q = std::move(made);
            }
        }
    }
    // Runs for an empty result too, so a failed draw replaces the previous question with none, in
    // memory and in the file.
    savedData.currentQuestion = q;
    save();
    return q;
}

void QuestionStore::answered(const Question& question, bool correct) {
    if (correct) {
        savedData.currentQuestion.reset();
        m_lie.markAsIdentified(question.lie);
        m_analytics.logEvent("question answered correctly");
        m_gameAnalytics.designEvent("Answered:Correct");
        save();
    } else {
        // The miss is counted in the stored question, not in the caller's const argument, and the
        // question stays current for another try.
        if (savedData.currentQuestion) {
            savedData.currentQuestion->numTimesGuessedWrong =
                engine::saturatingAdd(savedData.currentQuestion->numTimesGuessedWrong, 1);
        }
        m_analytics.logEvent("question answered incorrectly");
        m_gameAnalytics.designEvent("Answered:Incorrect");
        save();
    }
    if (m_identity.IsLoggedIn()) reportResult(question, correct);
}

void QuestionStore::reportResult(const Question& question, bool correct) {
    // Celebrities are reported under one shared word, friends by their own id, encoded because it
    // becomes part of a parameter string. A correct celebrity answer ends in
    // "&playees=CELEBS&corrects=1".
    std::string playees =
        question.type == TYPE_CELEB ? "CELEBS" : kit::StringExtensions::urlEncode(std::string_view(question.personId));
    std::string params = m_identity.generateFbParams() + "&" + m_requests.getParametersForServer() +
                         "&playees=" + playees + (correct ? "&corrects=1" : "&corrects=0");
    m_requests.send(m_requests.commandPOST("Games_QuibblyReportResults", params),
                    m_lifetime.bind([this](const engine::HttpResponse& resp) {
                        // A failed request ends silently and is not sent again; the toast is only
                        // for a reply that arrived but was not accepted.
                        if (resp.isError) return;
                        if (ServerRequests::isGood(ServerRequests::decodeObject(resp.body))) {
                            m_results.resultsReported();
                        } else {
                            kit::ToastOptions o;
                            o.textColor = kit::Colors::red();
                            o.time = 2000;
                            m_toast.show("Error reporting results.", o);
                        }
                    }));
}

}  // namespace quibbly
