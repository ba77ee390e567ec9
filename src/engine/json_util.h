#pragma once
// JSON and MD5 helpers. Untrusted text is parsed without exceptions escaping.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

// The deepest nesting of arrays and objects that parseJson accepts, for every text the game
// reads: replies, content, save files, the configuration, the driver's commands. Real
// records nest a handful of levels. The JSON library copies, encodes and compares values
// recursively, so a value nested without bound (a 200 KB reply of 100 000 "[") would run
// the stack out; past this depth the text is refused before it is parsed.
constexpr size_t kMaxJsonDepth = 128;

// Parses text; nothing for invalid JSON (including invalid UTF-8 inside strings) and for
// text nested deeper than kMaxJsonDepth.
std::optional<Json> parseJson(const std::string& text);
// True when the arrays and objects of the text (valid JSON or not) nest at most maxDepth
// deep; brackets inside strings do not count. One pass, no recursion.
bool nestingWithin(std::string_view text, size_t maxDepth = kMaxJsonDepth);
// Nesting depth of a value: 0 for a scalar, 1 for a flat array or object. No recursion.
size_t depthOf(const Json& j);
// Encodes compactly; invalid UTF-8 in strings is replaced, never thrown.
std::string toJson(const Json& j);

// Lower-case hexadecimal MD5 of the bytes.
std::string md5Hex(const std::string& data);
// The digest of the parts one after the other, as md5Hex of their concatenation (without
// making it: a part can be a save file of many megabytes).
std::string md5Hex(std::initializer_list<std::string_view> parts);

// Numbers as the system writes them: whole numbers without a decimal point, others with up
// to 14 significant digits ("%.14g").
std::string formatNumber(double v);

// Typed reads of untrusted JSON: the fallback when the member is missing or of another type.
std::string getString(const Json& obj, const char* key, const std::string& fallback = "");
double getNumber(const Json& obj, const char* key, double fallback = 0);
int64_t getInt(const Json& obj, const char* key, int64_t fallback = 0);
bool getBool(const Json& obj, const char* key, bool fallback = false);

// Saved counters and times are whole numbers within +-kMaxSavedWhole (2^53 - 1: every JSON
// reader gives such a number back exactly).
constexpr int64_t kMaxSavedWhole = 9007199254740991;
// A stored whole number, held within +-kMaxSavedWhole (a larger one, or a float, is taken
// at that bound or its whole part); the fallback when the member is missing or no number.
int64_t getSavedWhole(const Json& obj, const char* key, int64_t fallback = 0);
// a + b held within +-kMaxSavedWhole: a counter that reaches the bound stays there instead
// of wrapping (and a saved counter still loads as what was saved).
int64_t saturatingAdd(int64_t a, int64_t b);

}  // namespace engine
