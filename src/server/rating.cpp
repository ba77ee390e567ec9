/*
 * Decides when to ask the player about the game and records the answers that stop further asking.
 * checkforRatingPopup() counts checks and opens the first alert when one is due; that alert's
 * callback leads either to a mail or, through a timer, to showRatingPrompt(). The callbacks run
 * later, change savedData and pass it to the saver, so Rating must outlive an open alert.
 */
#include "server/rating.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/saver.h"
#include "platform/analytics.h"
#include "platform/mail.h"
#include "server/requests.h"
#include "server/settings.h"

namespace quibbly {

void to_json(nlohmann::json& j, const RatingSavedData& d) {
    j = nlohmann::json{{"numberOfChecks", d.numberOfChecks},
                       {"optedOut", d.optedOut},
                       {"saidDontLike", d.saidDontLike},
                       {"alreadyRated", d.alreadyRated}};
}

// Each field is checked by itself, so one damaged value costs only that field; a flag stored as 1
// or "true" reads as false.
RatingSavedData ratingSavedDataFrom(const nlohmann::json& j) {
    RatingSavedData d;
    if (!j.is_object()) return d;
    auto flag = [&](const char* key, bool& out) {
        if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
    };
    if (auto it = j.find("numberOfChecks"); it != j.end() && it->is_number()) {
        double v = it->get<double>();
        // A count outside any sensible range is damage; start over.
        if (v >= 0 && v < 1e15) d.numberOfChecks = static_cast<int64_t>(v);
    }
    flag("optedOut", d.optedOut);
    flag("saidDontLike", d.saidDontLike);
    flag("alreadyRated", d.alreadyRated);
    return d;
}

Rating::Rating(engine::Engine& engine, kit::Saver& saver, Settings& settings, Analytics& analytics, Mail& mail,
               const Globals& globals, ServerRequests& requests)
    : m_engine(engine),
      m_saver(saver),
      m_settings(settings),
      m_analytics(analytics),
      m_mail(mail),
      m_globals(globals),
      m_requests(requests) {
    if (auto loaded = m_saver.Load(kFileName)) savedData = ratingSavedDataFrom(*loaded);
    // Writes back what survived the checks, so damaged fields are replaced by defaults in the file
    // too.
    save();
}

nlohmann::json Rating::toJson() const { return savedData; }

void Rating::save() { m_saver.Save(toJson(), kFileName); }

std::optional<bool> Rating::checkforRatingPopup() {
    if (savedData.optedOut || savedData.saidDontLike || savedData.alreadyRated) return std::nullopt;
    ++savedData.numberOfChecks;
    save();
    const int64_t mod = m_settings.getInt("ask_for_rating_freq_mod", 12);
    // A setting of 0 turns the prompt off and must not reach the remainder, while checks are still
    // counted. With 12, checks 12 and 24 are due and check 13 is not.
    if (mod != 0 && savedData.numberOfChecks % mod == 0) {
        showEnjoymentPrompt();
        return true;
    }
    return false;
}

void Rating::showEnjoymentPrompt() {
    m_engine.native().showAlert("Are you enjoying Quibbly?", "", {"Yes!", "No, tell us why"}, [this](int index) {
        // Buttons are numbered from 1; other indexes change nothing. "Yes!" stores nothing by
        // itself, so after "Later" in the second alert the checks go on.
        if (index == 1) {
            m_engine.timers().after(kRatingPromptDelayMs, [this] { showRatingPrompt(); });
        } else if (index == 2) {
            MailRequest mail;
            if (!m_globals.SUPPORT_EMAIL.empty()) mail.to.push_back(m_globals.SUPPORT_EMAIL);
            mail.subject = "Quibbly Feedback";
            mail.body = "<Enter Suggestions>";
            m_mail.compose(mail);
            // Set once the mail form was requested; whether a mail is sent is not looked at.
            savedData.saidDontLike = true;
            save();
            m_analytics.logEvent("Rating - email bc dislike");
        }
    });
}

void Rating::showRatingPrompt() {
    std::vector<std::string> buttons{"Rate Now", "Later"};
    // Added last, so the first two buttons keep indexes 1 and 2 whether or not it is there.
    if (m_settings.getBool("allow_rating_optout", true)) buttons.push_back("Don't ask again");
    m_engine.native().showAlert("Rate Quibbly now.", "Thanks for your support!", buttons, [this](int index) {
        if (index == 1) {
            // Recorded on the press alone, before the browser opens: nothing reports back whether
            // a rating was given.
            savedData.alreadyRated = true;
            save();
            m_engine.native().openURL(m_requests.contentURL(kRatingPagePath));
            m_analytics.logEvent("Rating - rated");
        } else if (index == 2) {
            m_analytics.logEvent("Rating - rate later");
        } else if (index == 3) {
            savedData.optedOut = true;
            save();
            m_analytics.logEvent("Rating - opted out");
        }
    });
}

}  // namespace quibbly
