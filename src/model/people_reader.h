#pragma once
// Reads the people of a content reply ("master.jsp") in one pass over its text, without a
// parsed document: a reply of 100 000 people is some 36 MB, and a document of it would be as
// large again, beside the records being made from it. The whole text is checked as JSON (the
// grammar, UTF-8, escapes, numbers, a nesting depth of at most engine::kMaxJsonDepth), so a
// damaged reply is refused whole, as a parser would refuse it.
//
// An entry becomes a draft by the rules every loader of people applies: an object with a text
// `name` without the placeholder, `type` absent, null or the number 1 or 2, `fid` (else `id`)
// and `picurl` absent, null or texts, `truths` and `lies` absent, null or arrays (items that
// are no texts are dropped); a member named twice counts with its last value.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "model/person.h"

namespace quibbly {

class PeopleReader {
public:
    struct Handler {
        // A `celebs` array begins: a later one replaces an earlier one, so what the earlier one
        // gave is to be forgotten.
        std::function<void()> listBegins;
        // An entry with the shape of a person (the draft is reused for the next one).
        std::function<void(const PersonDraft&)> person;
    };
    struct Result {
        size_t count = 0;   // the array's items (people or not)
        size_t offset = 0;  // where the array's text lies in the reply
        size_t length = 0;
    };
    // The array when the text is a JSON object whose (last) `celebs` member is an array.
    static std::optional<Result> read(std::string_view text, int defaultType, const Handler& handler);
    // The same for a text that is the array itself (the cache file of such a list).
    static std::optional<Result> readList(std::string_view text, int defaultType, const Handler& handler);
};

}  // namespace quibbly
