/*
 * Turns JSON boards into plain structs in two stages: boardFields keeps entry records as raw JSON,
 * and entryFields decodes one such record at a time. scoreText and firstName make display text
 * from plain values, and addBackButton places a button. Nothing here keeps state between calls.
 */
#include "screens/leaderboard_fields.h"

#include <cmath>

#include "kit/screen.h"

namespace quibbly {

namespace {

int64_t countField(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    if (!(v > 0)) return 0;  // negative, zero and NaN
    // Capped while still a double, because casting a double beyond the int64_t range is undefined;
    // infinity ends here too.
    if (v >= static_cast<double>(kMaxCount)) return kMaxCount;
    return static_cast<int64_t>(v);
}

}  // namespace

BoardFields boardFields(const nlohmann::json& board, size_t keepEntries) {
    BoardFields b;
    if (!board.is_object()) return b;
    b.uid = textField(board, "UID_Playee");
    b.name = textField(board, "Name_Playee");
    auto it = board.find("entries");
    if (it != board.end() && it->is_array())
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            // With keepEntries 2 and the entries {}, 5, {}, {}, two are kept and numEntries is 3.
            if (b.numEntries < keepEntries) b.entries.push_back(e);
            ++b.numEntries;
        }
    return b;
}

EntryFields entryFields(const nlohmann::json& entry) {
    EntryFields e;
    e.uid = textField(entry, "UID_Player");
    e.name = textField(entry, "Name_Player", "Unknown Name");
    if (entry.is_object()) {
        e.correct = countField(entry, "NumCorrect");
        e.incorrect = countField(entry, "NumIncorrect");
    }
    return e;
}

std::string scoreText(int64_t correct, int64_t incorrect) {
    const int64_t total = correct + incorrect;
    // Adding total - 1 makes the integer division round up: 1 of 3 gives (100 + 2) / 3 = 34.
    // Counts capped at kMaxCount keep the product far from overflow.
    const int64_t percent = total > 0 ? (100 * correct + total - 1) / total : 0;
    return std::to_string(percent) + "%  " + std::to_string(correct) + "/" + std::to_string(total);
}

std::string firstName(const std::string& fullName) {
    const size_t space = fullName.find(' ');
    return space == std::string::npos ? fullName : fullName.substr(0, space);
}

kit::ButtonPtr addBackButton(kit::Buttons& buttons, const kit::Screen& s, engine::Group& view,
                             std::function<void()> action) {
    kit::ButtonOptions o;
    o.fixedWidth = 107.0 / 2;
    o.fixedHeight = 96.0 / 2;
    o.group = &view;
    auto b = buttons.newGraphical("images/back_107x96.png", std::move(action), o);
    b->x = s.screenLeft + 6 + *o.fixedWidth / 2;
    b->y = s.screenTop + 4 + *o.fixedHeight / 2;
    return b;
}

}  // namespace quibbly
