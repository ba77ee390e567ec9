#pragma once
// Reading the boards of `leaderboard` as the server sent them: every field may be missing or of
// the wrong type, so each is read with a fallback (an id or name that is a number becomes its
// whole-number text, a count that is not a number or is negative counts 0, counts are capped
// at a billion). Shared by the two leaderboard scenes.
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "kit/buttons.h"
#include "server/reply_fields.h"

namespace engine {
class Group;
}
namespace kit {
class Screen;
}

namespace quibbly {

struct BoardFields {
    std::string uid;                                   // UID_Playee ("CELEBS" for the celebrities' board)
    std::string name;                                  // Name_Playee
    nlohmann::json entries = nlohmann::json::array();  // the first entries that are records (see boardFields)
    size_t numEntries = 0;                             // every entry that is a record
};

struct EntryFields {
    std::string uid;   // UID_Player
    std::string name;  // Name_Player, else "Unknown Name"
    int64_t correct = 0, incorrect = 0;
};

constexpr int64_t kMaxCount = 1000000000;

// Keeps at most keepEntries of the entries (a board may hold thousands; a screen shows 50).
BoardFields boardFields(const nlohmann::json& board, size_t keepEntries = std::numeric_limits<size_t>::max());
EntryFields entryFields(const nlohmann::json& entry);
// "<p>%  <c>/<t>" with p = 100 c / t rounded up; "0%  0/0" when nobody answered.
std::string scoreText(int64_t correct, int64_t incorrect);
// The name up to its first space.
std::string firstName(const std::string& fullName);

// The back button of both scenes ("images/back_107x96.png" in the top-left corner).
kit::ButtonPtr addBackButton(kit::Buttons& buttons, const kit::Screen& screen, engine::Group& view,
                             std::function<void()> action);

}  // namespace quibbly
