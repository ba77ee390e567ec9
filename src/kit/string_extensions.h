#pragma once
// Text operations. Texts are byte strings (UTF-8 by convention); every operation works on
// bytes and accepts any bytes, invalid UTF-8 and NUL included.
//
// contains and split take a pattern: "." any byte; "%a %d %l %s %u %w %x %p %c %g" classes
// (upper case: complement); "%" before a non-alphanumeric byte is that byte; "[...]" sets
// with ranges, classes and "^" for the complement; "*", "+", "-", "?" after a single
// item; "^" and "$" anchors; "(...)" captures (grouping only). A pattern ending in a lone
// "%", or leaving a set or a capture open, is an error: the result is false (contains) or
// empty (split) and the message goes to *error when one is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace kit {

class Fonts;

class StringExtensions {
public:
    // getFontSizeThatFit measures on the engine's real fonts; everything else is static.
    StringExtensions(engine::Engine& engine, Fonts& fonts);

    static std::string trim(std::string_view text);
    static std::string urlEncode(std::string_view text);
    static std::optional<std::string> urlEncode(const std::optional<std::string>& text);
    static std::string urlEncode(const char* text) { return urlEncode(std::string_view(text)); }
    static std::string urlEncode(const std::string& text) { return urlEncode(std::string_view(text)); }
    static bool contains(std::string_view text, std::string_view pattern, std::string* error = nullptr);
    static bool startsWith(std::string_view text, std::string_view prefix);
    static std::vector<std::string> split(std::string_view text, std::string_view separator,
                                          std::string* error = nullptr);
    // Fact hash, text form ("%.14g"): "abc" gives "638.55618134518".
    static std::string getQuarnHash(std::string_view text);
    static double getQuarnHashValue(std::string_view text);
    static std::string addPeriod(std::string_view text);
    static std::optional<std::string> addPeriod(const std::optional<std::string>& text);
    static std::string addPeriod(const char* text) { return addPeriod(std::string_view(text)); }
    static std::string addPeriod(const std::string& text) { return addPeriod(std::string_view(text)); }

    // First size, counting down by 1 from startSize, at which the text on one line in the
    // font fits maxWidth. Sizes stop at 1, where nothing smaller can be read.
    double getFontSizeThatFit(std::string_view text, double startSize, double maxWidth, int fontNum) const;

    // Pattern search: the byte range of the first match at or after init, or nothing.
    struct Match {
        size_t start = 0, end = 0;
    };
    static std::optional<Match> find(std::string_view text, std::string_view pattern, size_t init = 0,
                                     std::string* error = nullptr);

private:
    engine::Engine& m_engine;
    Fonts& m_fonts;
};

}  // namespace kit
