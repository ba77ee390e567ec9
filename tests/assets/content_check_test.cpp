// Checks what the game ships under assets/: the packaged celebrity facts ("master.jsp"), the
// quiz-making templates ("templates.jsp"), the pictures, the sounds and the bundled fonts.
//
// The content files are written by hand, so the rules the game relies on are checked here:
// the loaders skip or blank anything holding the authors' placeholder "xxxxx", a question
// needs two different truths and one lie of the same person, a person's id is the trimmed
// name (so two people with one name overwrite each other), a lie's id is made from the name
// and the lie text (so a repeated lie is one lie), and statements are wrapped into a narrow
// column, so they must stay short. Every failure names the person or template and the rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef QUIBBLY_ASSETS_DIR
// Used when the build does not define the directory. The path is relative, so the tests then have
// to run from the folder that holds assets/.
#define QUIBBLY_ASSETS_DIR "assets"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Problems = std::vector<std::string>;

// Plays two parts: in a template's statement it marks where the choice goes and must be present,
// while in the other texts checked here it means unfinished content. The messages below spell it
// out literally, so a change here has to be made there too.
constexpr const char* kPlaceholder = "xxxxx";
// Statements are wrapped to about 235 content units at size 20; longer ones crowd the screen.
constexpr std::size_t kMaxStatementLength = 90;
// A lie may not be a small edit of one of its person's truths ("... with the Los Angeles
// Lakers." beside "... with the Chicago Bulls."): shown side by side, the pair gives the lie
// away. Similarity is 1 - (word edit distance / words in the longer statement), over
// case-folded words of letters and digits. A lie is refused beside a truth of the same
// person when its similarity is at least kMaxLieSimilarity and it keeps at least
// kMinSharedWords of the truth's words in order; short statements of one shape ("She wrote
// Dracula." beside "She wrote Frankenstein.") share too little to give anything away.
constexpr double kMaxLieSimilarity = 0.5;
// Both limits must be met before a lie is refused. "She wrote Dracula." beside "She wrote
// Frankenstein." has a similarity of 2/3, above the first limit, but shares two words and so
// passes.
constexpr std::size_t kMinSharedWords = 4;
// Both ends are allowed: 6 and 12 choices pass, 5 and 13 are reported.
constexpr std::size_t kMinChoices = 6;
constexpr std::size_t kMaxChoices = 12;

// Built on each call from the macro; the tests append "images", "sounds", "fonts" or a file name
// to it.
fs::path assetsDir() { return fs::path(QUIBBLY_ASSETS_DIR); }

// Binary mode keeps the bytes as stored, which the header checks below need. A file that cannot be
// opened gives an empty string rather than an error, and the parsers then report it as invalid
// JSON or as an unreadable picture or sound.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Matches anywhere in the text, also inside a longer word, and is case-sensitive.
bool hasPlaceholder(const std::string& s) { return s.find(kPlaceholder) != std::string::npos; }

// Length in characters, not bytes: names like "Frédéric Chopin" are UTF-8.
std::size_t codePoints(const std::string& s) {
    // In UTF-8 the bytes after the first one of a character have the form 10xxxxxx, so counting
    // the bytes that are not of that form counts characters. "Pelé" is five bytes and gives 4.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Strips spaces, tabs and line ends at both ends, and leaves blanks inside the text alone. The
// checks use it to find blank texts and to form a person's id.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A text that is empty or all blanks has no first character to keep; without this return,
    // substr would be called with npos and throw.
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Gives one indented line per problem, for the failure message of a test.
std::string joined(const Problems& problems) {
    std::string out;
    for (const auto& p : problems) out += "  " + p + "\n";
    return out;
}

// ---------------------------------------------------------------- celebrity facts

// The words of a statement: runs of letters (any non-ASCII byte counts as one) and digits,
// ASCII letters folded to lower case.
std::vector<std::string> wordsOf(const std::string& s) {
    // Punctuation and blanks both end a word, so "SHE WON!" and "She won." give the same two
    // words, and an apostrophe splits "didn't" into "didn" and "t".
    std::vector<std::string> words;
    std::string word;
    for (char ch : s) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for non-ASCII bytes, hence the unsigned copy.
        const auto c = static_cast<unsigned char>(ch);
        // Counting bytes from 0x80 up as letters keeps "Pelé" one word instead of cutting it at
        // the accent.
        if (std::isalnum(c) || c >= 0x80) {
            word += static_cast<char>(std::tolower(c));
        } else if (!word.empty()) {
            // The check for an empty word above makes a run of separators, such as a full stop and
            // a space, end one word and not add empty ones.
            words.push_back(word);
            word.clear();
        }
    }
    // A text that ends in a letter or digit has no separator to close its last word, so it is
    // added here.
    if (!word.empty()) words.push_back(word);
    return words;
}

// How many words of a appear in b in the same order (longest common subsequence).
std::size_t sharedWords(const std::string& a, const std::string& b) {
    // Works row by row with two rows instead of a full table. prev[j] holds the result for the
    // words of x handled so far against the first j words of y; a matching pair extends the
    // diagonal value by one, and otherwise the better neighbour is carried on.
    const auto x = wordsOf(a), y = wordsOf(b);
    // Column 0 stands for no words of b. It is never written later, so it must start at 0 in both
    // rows.
    std::vector<std::size_t> prev(y.size() + 1, 0), cur(y.size() + 1, 0);
    for (std::size_t i = 1; i <= x.size(); ++i) {
        for (std::size_t j = 1; j <= y.size(); ++j)
            cur[j] = x[i - 1] == y[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        // After the swap the finished row is in prev, which is why the result is read from prev.
        // If a has no words the loop does not run and the zeros give 0.
        std::swap(prev, cur);
    }
    return prev[y.size()];
}

// 1 - word edit distance / words in the longer statement: 1 for the same words, 0 for
// nothing in common.
double similarity(const std::string& a, const std::string& b) {
    // The same two-row scheme as in sharedWords, but counting the fewest words to insert, delete
    // or replace to turn a into b.
    const auto x = wordsOf(a), y = wordsOf(b);
    // Two texts without words count as equal; this also keeps the division at the end from being
    // 0/0.
    if (x.empty() && y.empty()) return 1;
    std::vector<std::size_t> prev(y.size() + 1), cur(y.size() + 1);
    // Row 0: reaching the first j words of b from nothing takes j insertions.
    for (std::size_t j = 0; j <= y.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        // Column 0: removing the first i words of a takes i deletions. It has to be set for each
        // row because the swapped-in row holds old values.
        cur[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    // The distance is never more than the longer word count, so the result stays within 0 to 1.
    // "He painted Guernica in 1937." against the same with 1957 needs one replacement in five
    // words: 1 - 1/5 = 0.8.
    return 1.0 - static_cast<double>(prev[y.size()]) / static_cast<double>(std::max(x.size(), y.size()));
}

// Checks one list of statements ("truths" or "lies") of a person; returns the valid texts.
std::vector<std::string> checkStatements(const json& entry, const char* key, const std::string& who, Problems& out) {
    // Texts that are blank, too long or hold the placeholder are reported but still returned, so
    // they count in the caller's number and duplicate checks. Entries that are not strings are
    // left out.
    std::vector<std::string> texts;
    // A missing list is not reported here: the empty result makes the caller report too few truths
    // or no lie.
    if (!entry.contains(key)) return texts;
    const json& list = entry[key];
    if (!list.is_array()) {
        out.push_back(who + ": \"" + key + "\" must be an array of texts");
        return texts;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            // The index counts from 0, as in the JSON array: truths[1] is the second truth.
            out.push_back(who + ": " + key + "[" + std::to_string(i) + "] must be a text");
            continue;
        }
        const std::string text = list[i].get<std::string>();
        // The std::string in the middle is needed, since two plain character pointers cannot be
        // added.
        const std::string quoted = key + std::string(" \"") + text + "\"";
        // A blank text would show nothing between quotes, so this message gives its position
        // instead.
        if (trimmed(text).empty()) out.push_back(who + ": " + key + "[" + std::to_string(i) + "] is empty");
        if (hasPlaceholder(text)) out.push_back(who + ": " + quoted + " holds the placeholder xxxxx");
        // Counted in characters, so accents cost nothing extra. A text of exactly 90 passes; 91 is
        // reported.
        if (codePoints(text) > kMaxStatementLength)
            out.push_back(who + ": " + quoted + " is longer than " + std::to_string(kMaxStatementLength) +
                          " characters");
        texts.push_back(text);
    }
    return texts;
}

// Problems of a packaged celebrity file, each naming the person and the rule it breaks.
Problems checkCelebContent(const std::string& text) {
    // Gathers the problems of the whole file rather than stopping at the first, so one run shows
    // an author what there is to mend. Only a file whose outer shape is wrong returns early, since
    // there are no people to go through.
    Problems out;
    // The last argument turns off parse exceptions; broken text gives a discarded value, tested on
    // the next line.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return {"master.jsp: not valid JSON"};
    // The order matters: doc is const, and indexing a const object with a key it lacks is
    // undefined, so contains() has to come before doc["celebs"]. The same pattern guards the
    // members read below.
    if (!doc.is_object() || !doc.contains("celebs") || !doc["celebs"].is_array())
        return {"master.jsp: must be an object whose \"celebs\" member is an array"};

    // Shared by the whole list, to find an id that a previous person already took.
    std::set<std::string> ids;
    const json& celebs = doc["celebs"];
    for (std::size_t i = 0; i < celebs.size(); ++i) {
        const json& entry = celebs[i];
        // The position, counted from 1, names a person until a usable name is found.
        std::string who = "person #" + std::to_string(i + 1);
        if (!entry.is_object()) {
            out.push_back(who + ": must be an object");
            continue;
        }
        if (!entry.contains("name") || !entry["name"].is_string() ||
            trimmed(entry["name"].get<std::string>()).empty()) {
            out.push_back(who + ": has no name");
        } else {
            const std::string name = entry["name"].get<std::string>();
            // From here messages use the name as written, not trimmed, so stray blanks show
            // between the quotes.
            who = "person \"" + name + "\"";
            if (hasPlaceholder(name)) out.push_back(who + ": name holds the placeholder xxxxx");
            if (name != trimmed(name)) out.push_back(who + ": name has blanks before or after it");
        }
        // The record's id is its fid (or id) when given, else its trimmed name.
        std::optional<std::string> id;
        // The order gives fid precedence. Both members are still checked when both are present,
        // but the first text found is the one kept as the id.
        for (const char* key : {"fid", "id"}) {
            if (!entry.contains(key)) continue;
            if (!entry[key].is_string()) {
                // A member of the wrong type sets no id, so the record falls back to the name
                // below.
                out.push_back(who + ": \"" + key + "\" must be a text");
            } else {
                if (hasPlaceholder(entry[key].get<std::string>()))
                    out.push_back(who + ": " + key + " holds the placeholder xxxxx");
                if (!id) id = entry[key].get<std::string>();
            }
        }
        // Trimming makes "Ada Lovelace" and " Ada Lovelace" the same id, so the second one is
        // reported as a duplicate.
        if (!id && entry.contains("name") && entry["name"].is_string()) id = trimmed(entry["name"].get<std::string>());
        // insert() tells whether the id was new, so the later of two records gets the message.
        // Given ids and names share one set and can clash with each other. An empty id is passed
        // over, otherwise two nameless people would also count as duplicates.
        if (id && !id->empty() && !ids.insert(*id).second) out.push_back(who + ": duplicate name (or id) " + *id);

        // The integer test comes first so that get<int>() is not called on a text, which would
        // throw. A value written 1.0 is a floating-point number and is refused.
        if (entry.contains("type") && !(entry["type"].is_number_integer() && entry["type"].get<int>() == 1))
            out.push_back(who + ": type must be 1 (celebrity) when given");

        if (!entry.contains("picurl") || !entry["picurl"].is_string()) {
            out.push_back(who + ": has no picurl");
        } else {
            const std::string url = entry["picurl"].get<std::string>();
            if (hasPlaceholder(url)) out.push_back(who + ": picurl holds the placeholder xxxxx");
            // rfind with position 0 can match only at the very start, which makes it a prefix
            // test.
            if (url.rfind("https://", 0) != 0 || url.find("wikimedia.org/") == std::string::npos)
                out.push_back(who + ": picurl must be an https address on the Wikimedia image host");
        }

        // Both lists are read before the rules that compare them; each call adds its own problems
        // to out.
        const auto truths = checkStatements(entry, "truths", who, out);
        const auto lies = checkStatements(entry, "lies", who, out);
        // The sets compare exact texts, so statements that differ in case or punctuation count as
        // different.
        const std::set<std::string> distinctTruths(truths.begin(), truths.end());
        const std::set<std::string> distinctLies(lies.begin(), lies.end());
        // Counted on the set: "He won." listed twice is one truth and is reported.
        if (distinctTruths.size() < 2) out.push_back(who + ": needs at least two different truths");
        if (lies.empty()) out.push_back(who + ": needs at least one lie");
        if (distinctLies.size() != lies.size()) out.push_back(who + ": the same lie is listed twice");
        // Going through the distinct lies keeps a repeated lie from being reported twice against
        // the truths.
        for (const auto& lie : distinctLies) {
            // An exact copy has its own message, and skipping the rest avoids reporting it as a
            // near-copy too.
            if (distinctTruths.count(lie)) {
                out.push_back(who + ": \"" + lie + "\" is listed as a truth and as a lie");
                continue;
            }
            for (const auto& truth : distinctTruths) {
                const double sim = similarity(lie, truth);
                // "He won six NBA championships with the Los Angeles Lakers." beside "... with the
                // Chicago Bulls." shares 7 words and needs 3 edits in 10 words: similarity 0.7, so
                // it is refused.
                if (sim >= kMaxLieSimilarity && sharedWords(lie, truth) >= kMinSharedWords) {
                    std::ostringstream msg;
                    // Two significant digits: 6/7 is shown as 0.86.
                    msg.precision(2);
                    msg << who << ": the lie \"" << lie << "\" is a near-copy of the truth \"" << truth
                        << "\" (similarity " << sim << ", at most " << kMaxLieSimilarity << " below)";
                    out.push_back(msg.str());
                    // One close truth is enough to refuse the lie, so it gets at most one such
                    // message.
                    break;
                }
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- templates

Problems checkTemplateContent(const std::string& text) {
    // Follows the same plan as checkCelebContent: return early on a wrong outer shape, otherwise
    // go through the entries and gather the problems of each.
    Problems out;
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return {"templates.jsp: not valid JSON"};
    if (!doc.is_object() || !doc.contains("templates") || !doc["templates"].is_array())
        return {"templates.jsp: must be an object whose \"templates\" member is an array"};

    // Holds ids in their JSON form, so the number 7 and the text "7" are two different ids.
    std::set<std::string> ids;
    const json& templates = doc["templates"];
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const json& entry = templates[i];
        std::string who = "template #" + std::to_string(i + 1);
        if (!entry.is_object()) {
            out.push_back(who + ": must be an object");
            continue;
        }
        if (!entry.contains("id") || !(entry["id"].is_number() || entry["id"].is_string())) {
            out.push_back(who + ": has no id (a number or a text)");
        } else {
            // dump() writes a text id with its quotes, so messages read template 7 or template
            // "t"; the bad cases below expect exactly that.
            who = "template " + entry["id"].dump();
            if (!ids.insert(entry["id"].dump()).second) out.push_back(who + ": duplicate id");
            if (entry["id"].is_string() && hasPlaceholder(entry["id"].get<std::string>()))
                out.push_back(who + ": id holds the placeholder xxxxx");
        }
        // The type may be left out; when present it must be a whole number, as for a person.
        if (entry.contains("type") &&
            !(entry["type"].is_number_integer() && (entry["type"].get<int>() == 1 || entry["type"].get<int>() == 2)))
            out.push_back(who + ": type must be 1 or 2 when given");

        if (!entry.contains("prompt") || !entry["prompt"].is_string() ||
            trimmed(entry["prompt"].get<std::string>()).empty())
            out.push_back(who + ": has no prompt");
        else if (hasPlaceholder(entry["prompt"].get<std::string>()))
            out.push_back(who + ": prompt holds the placeholder xxxxx");

        // Set only when the statement is a text with a place for the choice. Otherwise it stays
        // empty and the length check of the filled statement is skipped, because there is nothing
        // to fill in.
        std::optional<std::string> statement;
        if (!entry.contains("statement") || !entry["statement"].is_string())
            out.push_back(who + ": has no statement");
        else if (!hasPlaceholder(entry["statement"].get<std::string>()))
            out.push_back(who + ": statement lacks the placeholder xxxxx for the choice");
        else
            statement = entry["statement"].get<std::string>();

        if (!entry.contains("choices") || !entry["choices"].is_array()) {
            out.push_back(who + ": has no array of choices");
            // The remaining checks all concern the choices, so without a list the next template is
            // taken up.
            continue;
        }
        const json& choices = entry["choices"];
        // Counts the entries as listed, including repeated or invalid ones, which get their own
        // message below.
        if (choices.size() < kMinChoices || choices.size() > kMaxChoices)
            out.push_back(who + ": has " + std::to_string(choices.size()) + " choices, needs " +
                          std::to_string(kMinChoices) + " to " + std::to_string(kMaxChoices));
        // Started afresh for each template: two templates may offer the same choice.
        std::set<std::string> seen;
        for (std::size_t c = 0; c < choices.size(); ++c) {
            if (!choices[c].is_string() || trimmed(choices[c].get<std::string>()).empty()) {
                // Positions in this message count from 1, unlike those in checkStatements.
                out.push_back(who + ": choice " + std::to_string(c + 1) + " must be a non-empty text");
                continue;
            }
            const std::string choice = choices[c].get<std::string>();
            if (!seen.insert(choice).second) out.push_back(who + ": choice \"" + choice + "\" is listed twice");
            if (hasPlaceholder(choice)) out.push_back(who + ": choice \"" + choice + "\" holds the placeholder xxxxx");
            // The choice itself has been checked by now; only the filled statement needs the text
            // around it.
            if (!statement) continue;
            // Works on a copy, because the next choice needs the statement with its placeholder
            // intact.
            std::string fact = *statement;
            // Replaces every occurrence. The search goes on behind the inserted choice; starting
            // over from the front would never end for a choice that holds the placeholder itself.
            for (auto at = fact.find(kPlaceholder); at != std::string::npos;
                 at = fact.find(kPlaceholder, at + choice.size()))
                fact.replace(at, std::string(kPlaceholder).size(), choice);
            if (codePoints(fact) > kMaxStatementLength)
                out.push_back(who + ": statement \"" + fact + "\" is longer than " +
                              std::to_string(kMaxStatementLength) + " characters");
        }
    }
    return out;
}

// ---------------------------------------------------------------- picture and sound headers

struct PixelSize {
    // Unsigned 32-bit fields hold both the 32-bit sizes of a PNG and the 16-bit ones of a JPEG
    // without conversion.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Lets the tests compare a whole size with EXPECT_EQ.
    bool operator==(const PixelSize&) const = default;
};

// Reads a 16-bit number with the high byte first, as PNG and JPEG store them: 02 D0 gives 720.
// There is no bounds check here, so callers must know that both bytes exist. The casts to unsigned
// char stop bytes from 0x80 up from turning negative.
std::uint32_t be16(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
// Two big-endian halves, the high one first; needs four bytes from at on.
std::uint32_t be32(const std::string& b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
// WAV files store the low byte first, so the loop starts at the last of the four bytes and shifts
// downwards: 44 AC 00 00 gives 44100.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Width and height from the IHDR chunk, which a PNG must start with.
std::optional<PixelSize> pngSize(const std::string& b) {
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, 4
    // of width and 4 of height. The size test comes first because the later reads rely on it.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // The header's data begins at 16, after the signature, the length and the type, with the width
    // first.
    return PixelSize{be32(b, 16), be32(b, 20)};
}

// Whether a PNG carries transparency: an alpha colour type, or a tRNS chunk before the image data.
bool pngHasAlpha(const std::string& b) {
    const int colourType = static_cast<unsigned char>(b[25]);
    // Types 4 and 6 are grey and RGB with an alpha channel. The other types can be transparent
    // only through a tRNS chunk, so the chunks have to be searched for them.
    if (colourType == 4 || colourType == 6) return true;
    // Starts at the first chunk, right behind the signature; the condition leaves room for a
    // chunk's length and type.
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const std::uint32_t length = be32(b, at);
        const std::string type = b.substr(at + 4, 4);
        if (type == "tRNS") return true;
        // tRNS has to stand before the image data, so there is no use in looking further.
        if (type == "IDAT") return false;
        // The length counts only the data; the other 12 bytes are the length field, the type and
        // the checksum. The 13-byte header chunk thus leads from 8 to 33.
        at += 12 + length;
    }
    return false;
}

// Width and height from the first start-of-frame segment of a JPEG.
std::optional<PixelSize> jpegSize(const std::string& b) {
    // A JPEG opens with the start-of-image marker FF D8.
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    // Goes from segment to segment; four bytes are needed for a marker and its length.
    while (at + 4 <= b.size()) {
        // A segment must begin with FF. Anything else means the walk has lost its place, and the
        // file counts as unreadable.
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            // Moves one byte only, so that the second FF is tried as the start of the marker.
            ++at;
            continue;
        }
        // These stand alone, with no length behind them; reading one would take the next segment's
        // bytes for a size and jump to a wrong place.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // markers without a length
            at += 2;
            continue;
        }
        const std::uint32_t length = be16(b, at + 2);
        // The frame markers run from C0 to CF with three exceptions: C4 holds Huffman tables, C8
        // is reserved and CC sets arithmetic coding.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The width ends at offset 8 from the marker, so nine bytes must be present.
            if (at + 9 > b.size()) return std::nullopt;
            // After the marker, the length and one byte of sample precision comes the height, then
            // the width, hence the swapped offsets.
            return PixelSize{be16(b, at + 7), be16(b, at + 5)};
        }
        // A segment's length includes its own two bytes but not the marker's two, so a length of
        // 16 at position 2 leads to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

// The size a picture's file name promises: "name_WxH.ext", or "name_N.ext" (also "Icon-152.png") for a square.
std::optional<PixelSize> sizeFromName(const std::string& fileName) {
    // The end anchor makes the last number count: in "friends_menu_step_1_549x117.png" the "_1" is
    // followed by neither "x" nor the extension, so the size is 549x117. Being static, the pattern
    // is compiled once.
    static const std::regex pattern(R"([_-](\d+)(?:x(\d+))?\.(png|jpg)$)");
    std::smatch m;
    if (!std::regex_search(fileName, m, pattern)) return std::nullopt;
    const auto w = static_cast<std::uint32_t>(std::stoul(m[1].str()));
    // The second number is optional; "heart_86x68.png" gives 86 by 68, while "share_gray_128.png"
    // gives 128 both ways.
    const auto h = m[2].matched ? static_cast<std::uint32_t>(std::stoul(m[2].str())) : w;
    return PixelSize{w, h};
}

// Writes a size in the form used in file names, so that a failure can be compared with the name at
// a glance.
std::string describe(const PixelSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
// GoogleTest finds this through the argument's namespace and prints sizes with it instead of raw
// bytes, so it has to stay in the same namespace as PixelSize.
void PrintTo(const PixelSize& s, std::ostream* os) { *os << describe(s); }

// Duration of a PCM WAV file in seconds, from its format and data chunks.
std::optional<double> wavSeconds(const std::string& b) {
    // The opening 12 bytes are "RIFF", a size and "WAVE"; the chunks follow from position 12.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    // Stays 0 until a format chunk has been read, which marks the rate as unknown.
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t length = le32(b, at + 4);
        // The byte rate lies 8 bytes into the chunk's data, behind the format tag, the channel
        // count and the sample rate, and the data itself starts 8 bytes after at. The identifier
        // ends in a space.
        if (id == "fmt " && at + 20 <= b.size()) byteRate = le32(b, at + 16);
        // The format chunk must have come first: without a rate the length says nothing about
        // time, and dividing by 0 is avoided. With a rate of 88200, a length of 44100 gives 0.5
        // seconds.
        if (id == "data")
            return byteRate ? std::optional<double>(static_cast<double>(length) / byteRate) : std::nullopt;
        // Chunks are padded to an even length and the padding is not counted in the length: 5
        // bytes of data take up 6.
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// Duration of an MPEG-1 Layer III stream in seconds, by walking its frames (1152 samples each).
std::optional<double> mp3Seconds(const std::string& b) {
    std::size_t at = 0;
    // A leading ID3 tag is not audio and has to be jumped over, or the walk would find no frame at
    // the start.
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
        std::size_t tag = 0;
        // The tag's size uses seven bits of each of four bytes: 00 00 02 01 is 2 * 128 + 1 = 257.
        for (std::size_t i = 6; i < 10; ++i) tag = (tag << 7) | (static_cast<unsigned char>(b[i]) & 0x7F);
        // The stored size leaves out the tag's own 10-byte header.
        at = 10 + tag;
    }
    // Indexed by the upper four bits of a frame's third byte. The zeros at both ends mark indexes
    // that give no usable bit rate.
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    // Indexed by two bits of the same byte; the last entry is a reserved value.
    static const int kRate[4] = {44100, 48000, 32000, 0};
    std::size_t frames = 0;
    int rate = 0;
    while (at + 4 <= b.size()) {
        const auto h0 = static_cast<unsigned char>(b[at]);
        const auto h1 = static_cast<unsigned char>(b[at + 1]);
        const auto h2 = static_cast<unsigned char>(b[at + 2]);
        // The mask ignores the lowest bit, which only tells whether a checksum follows, so FA and
        // FB are both accepted. Whatever is not such a frame ends the walk, for instance a tag
        // after the audio.
        if (h0 != 0xFF || (h1 & 0xFE) != 0xFA) break;  // sync, MPEG-1, Layer III
        const int kbps = kKbps[h2 >> 4];
        rate = kRate[(h2 >> 2) & 3];
        // Without both values the frame's length cannot be worked out, so the next frame cannot be
        // found; a zero rate would also be a divisor below.
        if (kbps == 0 || rate == 0) return std::nullopt;
        // Frame length in bytes, rounded down, plus one when the padding bit is set. At 128 kbps
        // and 44100 Hz, 144 * 128000 / 44100 gives 417, or 418 with padding.
        at += static_cast<std::size_t>(144 * kbps * 1000 / rate + ((h2 >> 1) & 1));
        ++frames;
    }
    // No frame at the start means this is not a stream the walk understands. It also keeps rate
    // from being 0 in the division, since a counted frame has set it.
    if (frames == 0) return std::nullopt;
    // Uses the sample rate of the last frame for the whole stream. 50 frames at 44100 Hz are 57600
    // samples, about 1.31 seconds.
    return static_cast<double>(frames) * 1152.0 / rate;
}

// ---------------------------------------------------------------- what the game names

// Every picture the screens, popups and widgets load, under the names they use.
const std::vector<std::string> kPictures = {
    "background_720x1280.jpg",
    "background2_720x1280.jpg",
    "logo_545x548.png",
    "truetruefalse_719x82.png",
    "btn_friends_516x118.png",
    "btn_celebrities_516x117.png",
    "btn_leaderboards_410x93.png",
    "btn1_background_516x118.png",
    "btn2_background_641x165.png",
    "sound_on_pimsel_120.png",
    "sound_off_pimsel_120.png",
    "music_on_pimsel_120.png",
    "music_off_pimsel_120.png",
    "gamecenter_gray_128.png",
    "gpgs_achievements_gray_128.png",
    "share_gray_128.png",
    "checkmark_selected_110.png",
    "checkmark_unselected_110.png",
    "x_selected_110.png",
    "x_unselected_110.png",
    "x_selected_orange_110.png",
    "fact_bg_612x82.png",
    "gray_divider_338x13.png",
    "heart_86x68.png",
    "pimsel_heart_82x69.png",
    "pimsel_heart_mail_110x89.png",
    "ticket_132x72.png",
    "back_107x96.png",
    "result_correct_384x384.png",
    "result_streakbonus_384x384.png",
    "friends_menu_step_1_549x117.png",
    "friends_menu_step_2_562x117.png",
    "friends_menu_step_3_567x117.png",
    "playing_instructions_671x569.png",
    "template_instructions_507x334.png",
};

// maxSeconds is an exclusive limit: a sound must be shorter than it, not equal to it.
struct SoundFile {
    const char* name;
    double maxSeconds;
};
// The click and toggle sounds must be short; the two result sounds may ring a little longer.
const std::vector<SoundFile> kSounds = {
    {"_button_click.wav", 1.0},
    {"_button_click_low_volume.wav", 1.0},
    {"click2.mp3", 1.0},
    {"error.mp3", 1.0},
    {"gentle_sweet_click_1.mp3", 1.0},
    {"clang.mp3", 2.0},
    {"funnysound3.mp3", 2.0},
    {"streak_bonus.mp3", 2.0},
};

// ---------------------------------------------------------------- shipped content

TEST(ShippedContent, CelebritiesFollowTheContentRules) {
    // Runs the rules over the real file; the ContentCheck tests below show with small made-up
    // files that the same rules do report what they should.
    const fs::path path = assetsDir() / "master.jsp";
    // Stops here when the file is missing, so the message gives its path instead of "not valid
    // JSON", which is what empty text would lead to.
    ASSERT_TRUE(fs::exists(path)) << path;
    const Problems problems = checkCelebContent(readFile(path));
    EXPECT_TRUE(problems.empty()) << "master.jsp breaks " << problems.size() << " rule(s):\n" << joined(problems);
}

TEST(ShippedContent, CelebritiesAreManyAndWellStocked) {
    // Parsed once more because checkCelebContent returns problems and not the document.
    const json doc = json::parse(readFile(assetsDir() / "master.jsp"), nullptr, false);
    // Ends the test on a wrong shape, since the lines below index the const document.
    ASSERT_TRUE(doc.is_object() && doc.contains("celebs") && doc["celebs"].is_array());
    // Enough that a player does not run out in an evening.
    EXPECT_GE(doc["celebs"].size(), 150u) << "the game ships at least 150 celebrities";
    std::size_t lies = 0;
    // value() supplies an empty array for a person without lies, who then adds 0 to the sum.
    for (const auto& person : doc["celebs"]) lies += person.value("lies", json::array()).size();
    EXPECT_GE(lies, 450u) << "the game ships at least 450 celebrity lies";
    // Stricter than checkCelebContent, which accepts two truths and one lie. Each shortfall is
    // reported under the person's name, and the loop goes on to the next.
    for (const auto& person : doc["celebs"]) {
        const std::string name = person.value("name", std::string("(no name)"));
        EXPECT_GE(person.value("truths", json::array()).size(), 4u) << "person \"" << name << "\": needs 4 truths";
        EXPECT_GE(person.value("lies", json::array()).size(), 3u) << "person \"" << name << "\": needs 3 lies";
    }
}

TEST(ShippedContent, TemplatesFollowTheContentRules) {
    // Applies the rules first and the number of templates after, each with its own message.
    const fs::path path = assetsDir() / "templates.jsp";
    ASSERT_TRUE(fs::exists(path)) << path;
    const Problems problems = checkTemplateContent(readFile(path));
    EXPECT_TRUE(problems.empty()) << "templates.jsp breaks " << problems.size() << " rule(s):\n" << joined(problems);
    // The count needs the document itself, which the check above does not hand back.
    const json doc = json::parse(readFile(path), nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("templates"));
    EXPECT_GE(doc["templates"].size(), 24u) << "the game ships at least 24 templates";
}

// ---------------------------------------------------------------- the checks themselves

// A person and a template that satisfy every rule; each bad case below breaks one.
const char* const kGoodPerson =
    R"({"name": "Ada Lovelace", "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ada.jpg",
        "truths": ["She was born in 1815.", "She wrote about the Analytical Engine."],
        "lies": ["She built the first electronic computer."]})";
// Has six choices, the fewest allowed. The duplicate-id case lists it twice and expects "template
// 7" in the message, so its id matters there.
const char* const kGoodTemplate =
    R"({"id": 7, "prompt": "Which of these countries have you visited?", "statement": "I have been to xxxxx.",
        "choices": ["France", "Italy", "Japan", "Mexico", "Canada", "Brazil"]})";

// Wraps comma-separated entries in the outer object. Nothing is checked here, so faulty entries
// reach the check as written.
std::string celebFile(const std::string& entries) { return R"({"celebs": [)" + entries + "]}"; }
// The counterpart for templates; the outer key is the one checkTemplateContent asks for.
std::string templateFile(const std::string& entries) { return R"({"templates": [)" + entries + "]}"; }

// Guards the other direction: if a rule refused good content, the bad cases could still pass.
// Comparing with an empty list makes a failure print the unexpected problems.
TEST(ContentCheck, AcceptsWellFormedContent) {
    EXPECT_EQ(checkCelebContent(celebFile(kGoodPerson)), Problems{});
    EXPECT_EQ(checkTemplateContent(templateFile(kGoodTemplate)), Problems{});
}

// One made-up file with a single intended fault, and what the report about it has to say.
struct BadCase {
    const char* what;
    // A std::string because many cases are put together from pieces at run time.
    std::string file;
    const char* subject;  // the person or template the message must name
    const char* rule;     // words of the rule the message must state
};

// Both texts must stand in the same message. Further problems are allowed, since one fault can
// break two rules: truths of ["A.", 2] are reported for the number and also for having fewer than
// two truths.
void expectReported(const Problems& problems, const BadCase& c) {
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.find(c.subject) != std::string::npos && p.find(c.rule) != std::string::npos;
    });
    EXPECT_TRUE(found) << c.what << ": expected a problem naming '" << c.subject << "' and '" << c.rule << "', got:\n"
                       << joined(problems);
}

TEST(ContentCheck, ReportsEachBrokenCelebrityRuleByPerson) {
    // A picture member that follows the rules, shared by the cases so that the picture rule stays
    // quiet where something else is tested.
    const std::string url = R"("picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/X.jpg")";
    // The subject tells which label is expected: the file name when the outer shape is wrong, the
    // position when there is no name, and otherwise the quoted name. The over-long truth has 91
    // characters, one more than allowed.
    const std::vector<BadCase> cases = {
        {"not JSON", "{\"celebs\": [", "master.jsp", "not valid JSON"},
        {"celebs not an array", R"({"celebs": {}})", "master.jsp", "\"celebs\" member is an array"},
        {"one truth written twice",
         celebFile(R"({"name": "Pelé", )" + url + R"(, "truths": ["He won.", "He won."], "lies": ["He lost."]})"),
         "person \"Pelé\"", "two different truths"},
        {"no lies", celebFile(R"({"name": "Pelé", )" + url + R"(, "truths": ["A.", "B."], "lies": []})"),
         "person \"Pelé\"", "at least one lie"},
        {"placeholder in a lie",
         celebFile(R"({"name": "Pelé", )" + url + R"(, "truths": ["A.", "B."], "lies": ["He was born in xxxxx."]})"),
         "person \"Pelé\"", "placeholder"},
        {"placeholder in the name",
         celebFile(R"({"name": "Name xxxxx", )" + url + R"(, "truths": ["A.", "B."], "lies": ["C."]})"),
         "person \"Name xxxxx\"", "placeholder"},
        {"same person twice",
         celebFile(std::string(kGoodPerson) + "," + R"({"name": " Ada Lovelace", )" + url +
                   R"(, "truths": ["A.", "B."], "lies": ["C."]})"),
         "person \" Ada Lovelace\"", "duplicate name"},
        {"statement too long",
         celebFile(R"({"name": "Pelé", )" + url + R"(, "truths": ["A.", ")" + std::string(91, 'a') +
                   R"("], "lies": ["C."]})"),
         "person \"Pelé\"", "longer than 90"},
        {"missing picture", celebFile(R"({"name": "Pelé", "truths": ["A.", "B."], "lies": ["C."]})"), "person \"Pelé\"",
         "picurl"},
        {"picture elsewhere",
         celebFile(R"({"name": "Pelé", "picurl": "http://example.org/p.jpg", "truths": ["A.", "B."], "lies": ["C."]})"),
         "person \"Pelé\"", "Wikimedia"},
        {"a lie that is also a truth",
         celebFile(R"({"name": "Pelé", )" + url + R"(, "truths": ["A.", "B."], "lies": ["B."]})"), "person \"Pelé\"",
         "as a truth and as a lie"},
        {"no name", celebFile(R"({)" + url + R"(, "truths": ["A.", "B."], "lies": ["C."]})"), "person #1", "no name"},
        {"a lie that is a small edit of a truth",
         celebFile(R"({"name": "Michael Jordan", )" + url +
                   R"(, "truths": ["He won six NBA championships with the Chicago Bulls.", "B."],
                      "lies": ["He won six NBA championships with the Los Angeles Lakers."]})"),
         "person \"Michael Jordan\"", "near-copy of the truth"},
        {"a lie that changes only a year",
         celebFile(R"({"name": "Steve Jobs", )" + url +
                   R"(, "truths": ["He introduced the first iPhone in 2007.", "B."],
                      "lies": ["He introduced the first iPhone in 2001."]})"),
         "person \"Steve Jobs\"", "near-copy"},
        {"statements not texts", celebFile(R"({"name": "Pelé", )" + url + R"(, "truths": ["A.", 2], "lies": ["C."]})"),
         "person \"Pelé\"", "must be a text"},
    };
    // Checks each case by itself, so a failing one does not hide those after it.
    for (const auto& c : cases) expectReported(checkCelebContent(c.file), c);
}

TEST(ContentCheck, LieSimilarityMeasuresWordEdits) {
    // Both statements and the similarity worked out by hand from their words.
    struct Case {
        const char* a;
        const char* b;
        double expected;
    };
    // In the third pair one word of five stays and four are replaced, 1 - 4/5 = 0.2. The last pair
    // takes the early return for texts without words.
    const std::vector<Case> cases = {
        {"He was born in 1879.", "He was born in 1879.", 1.0},
        {"He painted Guernica in 1937.", "He painted Guernica in 1957.", 0.8},  // one word of five
        {"He was born in London.", "He wrote the opera Carmen.", 0.2},          // only "he"
        {"She won.", "SHE WON!", 1.0},                                          // case and punctuation
        {"", "", 1.0},
    };
    // Compared with a tolerance, because values such as 0.8 have no exact binary form.
    for (const auto& c : cases) EXPECT_NEAR(similarity(c.a, c.b), c.expected, 1e-9) << c.a << " / " << c.b;
    // Four shared words just reach kMinSharedWords, so together with a similarity of 0.8 such a
    // pair would be refused.
    EXPECT_EQ(sharedWords("He painted Guernica in 1957.", "He painted Guernica in 1937."), 4u);
    // Two shared words stay below the limit, which is what lets the Mary Shelley lie through in
    // the check that follows.
    EXPECT_EQ(sharedWords("She wrote Dracula.", "She wrote Frankenstein."), 2u);
    // Same shape, too short to give the lie away: accepted.
    EXPECT_EQ(checkCelebContent(celebFile(
                  R"({"name": "Mary Shelley", "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/M.jpg",
                      "truths": ["She wrote Frankenstein.", "She married Percy Shelley."], "lies": ["She wrote Dracula."]})")),
              Problems{});
    // A lie about another matter passes beside the truths of the same person.
    EXPECT_EQ(checkCelebContent(celebFile(
                  R"({"name": "Michael Jordan", "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/J.jpg",
                      "truths": ["He won six NBA championships with the Chicago Bulls.", "He played baseball too."],
                      "lies": ["He was the first pick of the 1984 NBA draft."]})")),
              Problems{});
}

TEST(ContentCheck, ReportsEachBrokenTemplateRuleByTemplate) {
    // A list of the smallest allowed size, for cases whose fault lies elsewhere; single letters
    // keep the filled statements short.
    const std::string six = R"(["a", "b", "c", "d", "e", "f"])";
    // The cases on the number of choices use 5 and 13, one step outside either end. The text id
    // "t" also shows that quotes appear in the label, while the entry without an id is known by
    // its position.
    const std::vector<BadCase> cases = {
        {"not JSON", "[", "templates.jsp", "not valid JSON"},
        {"statement without a blank",
         templateFile(R"({"id": 3, "prompt": "Where?", "statement": "I have been there.", "choices": )" + six + "}"),
         "template 3", "lacks the placeholder"},
        {"placeholder in the prompt",
         templateFile(R"({"id": 3, "prompt": "Where xxxxx?", "statement": "I xxxxx.", "choices": )" + six + "}"),
         "template 3", "prompt holds the placeholder"},
        {"placeholder in a choice",
         templateFile(
             R"({"id": 3, "prompt": "Where?", "statement": "I xxxxx.", "choices": ["a", "b", "c", "d", "e", "xxxxx"]})"),
         "template 3", "holds the placeholder"},
        {"too few choices",
         templateFile(
             R"({"id": 3, "prompt": "Where?", "statement": "I xxxxx.", "choices": ["a", "b", "c", "d", "e"]})"),
         "template 3", "needs 6 to 12"},
        {"too many choices",
         templateFile(
             R"({"id": "t", "prompt": "Where?", "statement": "I xxxxx.", "choices": ["a","b","c","d","e","f","g","h","i","j","k","l","m"]})"),
         "template \"t\"", "needs 6 to 12"},
        {"same id twice", templateFile(std::string(kGoodTemplate) + "," + kGoodTemplate), "template 7", "duplicate id"},
        {"a choice twice",
         templateFile(
             R"({"id": 3, "prompt": "Where?", "statement": "I xxxxx.", "choices": ["a", "b", "c", "d", "e", "a"]})"),
         "template 3", "listed twice"},
        {"filled statement too long",
         templateFile(
             R"({"id": 3, "prompt": "Where?", "statement": "I have been to xxxxx.", "choices": ["a", "b", "c", "d", "e", ")" +
             std::string(80, 'z') + R"("]})"),
         "template 3", "longer than 90"},
        {"no prompt", templateFile(R"({"id": 3, "statement": "I xxxxx.", "choices": )" + six + "}"), "template 3",
         "no prompt"},
        {"no id", templateFile(R"({"prompt": "Where?", "statement": "I xxxxx.", "choices": )" + six + "}"),
         "template #1", "no id"},
    };
    // As for people, each case runs by itself and must yield a message with both its label and its
    // rule.
    for (const auto& c : cases) expectReported(checkTemplateContent(c.file), c);
}

// ---------------------------------------------------------------- pictures, sounds, fonts

TEST(ShippedPictures, EveryNamedPictureExists) {
    // EXPECT rather than ASSERT, so one run lists all the missing pictures.
    for (const auto& name : kPictures)
        EXPECT_TRUE(fs::is_regular_file(assetsDir() / "images" / name)) << "missing picture images/" << name;
    // The icon lies directly in assets/, not in images/, and so is not part of kPictures.
    EXPECT_TRUE(fs::is_regular_file(assetsDir() / "Icon-152.png")) << "missing app icon Icon-152.png";
}

TEST(ShippedPictures, EveryPictureHasThePixelSizeItsNameGives) {
    // Goes by what is in the directory and not by kPictures, so a picture that is not listed there
    // must keep to the naming rule too.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(assetsDir() / "images"))
        if (e.is_regular_file()) files.push_back(e.path());
    // Added by hand because the directory walk does not reach it.
    files.push_back(assetsDir() / "Icon-152.png");
    // Keeps the loop from passing on an empty or half-filled directory.
    ASSERT_GE(files.size(), kPictures.size());
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        const auto promised = sizeFromName(name);
        // Also catches files of another type, since the pattern accepts only .png and .jpg.
        if (!promised) {
            ADD_FAILURE() << name << ": a picture's name must end in _WxH or _N and .png or .jpg";
            continue;
        }
        const std::string bytes = readFile(path);
        // The extension picks the reader, so a PNG saved under a .jpg name is reported as not
        // readable.
        const bool jpeg = path.extension() == ".jpg";
        const auto actual = jpeg ? jpegSize(bytes) : pngSize(bytes);
        // Must be ruled out before the comparison below reads the value.
        if (!actual) {
            ADD_FAILURE() << name << ": not a readable " << (jpeg ? "JPEG" : "PNG") << " file";
            continue;
        }
        EXPECT_EQ(*actual, *promised) << name << ": is " << describe(*actual) << " pixels, its name says "
                                      << describe(*promised);
    }
}

TEST(ShippedPictures, PicturesDrawnOverOthersAreTransparent) {
    // Everything but the two full-screen backgrounds lies over something else.
    for (const auto& name : kPictures) {
        // The two backgrounds are the .jpg entries of the list, so the extension is enough to
        // leave them out.
        if (name.find(".png") == std::string::npos) continue;
        const std::string bytes = readFile(assetsDir() / "images" / name);
        // Covers missing files as well: their bytes are empty, and the existence test names them.
        if (!pngSize(bytes)) continue;  // reported by the size test
        EXPECT_TRUE(pngHasAlpha(bytes)) << name << ": has no transparency";
    }
}

TEST(ShippedSounds, EverySoundExistsAndIsShort) {
    for (const auto& s : kSounds) {
        // Existence is tested apart from readability, because readFile gives an empty string for a
        // missing file and the two faults need different messages.
        const fs::path path = assetsDir() / "sounds" / s.name;
        if (!fs::is_regular_file(path)) {
            ADD_FAILURE() << "missing sound sounds/" << s.name;
            continue;
        }
        const std::string bytes = readFile(path);
        const bool wav = path.extension() == ".wav";
        // Both readers work the duration out from the file's own headers and return nothing when
        // they cannot.
        const auto seconds = wav ? wavSeconds(bytes) : mp3Seconds(bytes);
        if (!seconds) {
            ADD_FAILURE() << s.name << ": not a readable " << (wav ? "PCM WAV" : "MPEG-1 Layer III") << " file";
            continue;
        }
        // A small lower limit finds files with a proper header but next to no sound data.
        EXPECT_GT(*seconds, 0.01) << s.name << ": is silent or empty";
        EXPECT_LT(*seconds, s.maxSeconds)
            << s.name << ": lasts " << *seconds << " s, at most " << s.maxSeconds << " s allowed";
    }
}

TEST(ShippedFonts, BundledFontsAndLicencesArePresent) {
    for (const char* name : {"AmaticSC-Bold.ttf", "RobotoCondensed-Regular.ttf"}) {
        // A missing font gives an empty string, which fails the size test below.
        const std::string bytes = readFile(assetsDir() / "fonts" / name);
        // The length of 4 is given because the literal begins with a zero byte and would otherwise
        // be taken as empty. These bytes open a font with TrueType outlines; an OpenType font with
        // CFF outlines begins with "OTTO" and is refused.
        EXPECT_TRUE(bytes.size() > 4 && bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0)
            << "fonts/" << name << ": missing or not a TrueType font";
    }
    for (const char* name : {"OFL-AmaticSC.txt", "OFL-RobotoCondensed.txt"}) {
        const std::string text = readFile(assetsDir() / "fonts" / name);
        // Looks for the licence's title in capitals, so an empty, missing or different text fails.
        EXPECT_NE(text.find("SIL OPEN FONT LICENSE"), std::string::npos)
            << "fonts/" << name << ": licence text missing";
    }
}

}  // namespace
