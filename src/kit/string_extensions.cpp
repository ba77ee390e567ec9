/*
 * Trims, encodes, searches and splits byte strings, completes sentences and shrinks a font size
 * until a line fits. The pattern work is a backtracking matcher over views of the text and the
 * pattern: find validates the pattern, then tries match from one start position after another, and
 * contains and split are built on find. match walks plain items in a loop and hands those marked
 * '*', '+' or '-' to maxExpand or minExpand, which call match again for the rest of the pattern. A
 * bad pattern gives an empty result and a message through the optional error pointer; a plain
 * mismatch writes no message.
 */
#include "kit/string_extensions.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "kit/fact_hash.h"
#include "kit/fonts.h"

namespace kit {

namespace {

// Fixed ASCII ranges: a byte from 128 up belongs to none of these classes, so a complement such as
// %W matches each byte of a multi-byte UTF-8 character.
bool isSpaceByte(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool isAlpha(unsigned char c) { return isUpper(c) || isLower(c); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlnum(unsigned char c) { return isAlpha(c) || isDigit(c); }
bool isCntrl(unsigned char c) { return c < 32 || c == 127; }
bool isGraph(unsigned char c) { return c > 32 && c < 127; }
bool isPunct(unsigned char c) { return isGraph(c) && !isAlnum(c); }
bool isXDigit(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The pattern matcher. Patterns are validated before matching, so matching itself never
// meets a malformed item; recursion is bounded by the number of items in the pattern.
class Matcher {
public:
    Matcher(std::string_view s, std::string_view p) : m_s(s), m_p(p) {}

    // Checks the whole pattern; "" when it is well formed.
    std::string validate() const {
        // Captures still open. A parenthesis inside a set or after '%' is skipped with its item
        // and not counted, so "[(]" leaves this at 0.
        int depth = 0;
        size_t i = 0;
        if (i < m_p.size() && m_p[i] == '^') ++i;
        while (i < m_p.size()) {
            char c = m_p[i];
            if (c == '(') {
                ++depth;
                ++i;
            } else if (c == ')') {
                if (depth == 0) return "invalid pattern capture (unmatched ')')";
                --depth;
                ++i;
            } else if (c == '%') {
                if (i + 1 >= m_p.size()) return "malformed pattern (ends with '%')";
                unsigned char n = static_cast<unsigned char>(m_p[i + 1]);
                if (isDigit(n)) return "unsupported pattern item (back-reference)";
                if (n == 'b' || n == 'f') return "unsupported pattern item (%b, %f)";
                i += 2;
            } else if (c == '[') {
                size_t end = setEnd(i);
                if (end == std::string_view::npos) return "malformed pattern (missing ']')";
                i = end;
            } else {
                ++i;
            }
        }
        if (depth != 0) return "unfinished capture";
        return "";
    }

    // Where the match of the pattern from pattern position pi at text position si ends, or npos.
    size_t match(size_t si, size_t pi, int depth = 0) {
        // Only repeated items recurse, one level each, so the limit stops a chain of more than
        // kMaxDepth of them. The flag tells this apart from a plain mismatch, since both return
        // npos.
        if (depth > kMaxDepth) {
            m_tooComplex = true;
            return npos;
        }
        while (true) {
            if (pi == m_p.size()) return si;
            char pc = m_p[pi];
            if (pc == '(' || pc == ')') {  // captures only group here
                // The parenthesis is dropped alone, so a mark after ')' does not repeat the group:
                // in "(ab)*" the '*' is matched as an ordinary byte.
                ++pi;
                continue;
            }
            // '$' is an anchor only as the last byte; in "a$b" it matches a dollar sign.
            if (pc == '$' && pi + 1 == m_p.size()) return si == m_s.size() ? si : npos;
            size_t ep = itemEnd(pi);
            // False at the end of the text too, where '?', '*' and '-' can still match nothing and
            // let the rest of the pattern succeed.
            bool m = si < m_s.size() && singleMatch(static_cast<unsigned char>(m_s[si]), pi, ep);
            char q = ep < m_p.size() ? m_p[ep] : '\0';
            if (q == '?') {
                if (m) {
                    // Taking the byte is tried first; if the rest then fails, the loop goes on
                    // without it. "a?ab" on "ab" needs the second way.
                    size_t r = match(si + 1, ep + 1, depth + 1);
                    if (r != npos) return r;
                }
                pi = ep + 1;
                continue;
            }
            if (q == '+') return m ? maxExpand(si + 1, pi, ep, depth) : npos;
            if (q == '*') return maxExpand(si, pi, ep, depth);
            if (q == '-') return minExpand(si, pi, ep, depth);
            if (!m) return npos;
            ++si;
            pi = ep;
        }
    }

    bool tooComplex() const { return m_tooComplex; }
    static constexpr size_t npos = std::string_view::npos;

private:
    static constexpr int kMaxDepth = 200;

    // End (one past ']') of the set opening at i, or npos when it is not closed.
    size_t setEnd(size_t i) const {
        size_t p = i + 1;
        if (p < m_p.size() && m_p[p] == '^') ++p;
        // The first byte of the set is taken as is, even a ']'.
        do {
            if (p >= m_p.size()) return npos;
            char c = m_p[p++];
            if (c == '%') {
                if (p >= m_p.size()) return npos;
                // Skips the byte after '%', so "[%]]" closes at its last bracket.
                ++p;
            }
        } while (p >= m_p.size() || m_p[p] != ']');
        return p + 1;
    }

    // One past the single item starting at pi (before any repetition mark).
    size_t itemEnd(size_t pi) const {
        char c = m_p[pi];
        if (c == '%') return pi + 2;
        if (c == '[') return setEnd(pi);
        return pi + 1;
    }

    static bool classMatch(unsigned char c, unsigned char cl) {
        bool res;
        // Setting bit 0x20 folds a class letter to lower case, so 'D' and 'd' share a case; the
        // upper-case test after the switch then inverts the answer for 'D'.
        switch (cl | 0x20) {
            case 'a':
                res = isAlpha(c);
                break;
            case 'c':
                res = isCntrl(c);
                break;
            case 'd':
                res = isDigit(c);
                break;
            case 'g':
                res = isGraph(c);
                break;
            case 'l':
                res = isLower(c);
                break;
            case 'p':
                res = isPunct(c);
                break;
            case 's':
                res = isSpaceByte(c);
                break;
            case 'u':
                res = isUpper(c);
                break;
            case 'w':
                res = isAlnum(c);
                break;
            case 'x':
                res = isXDigit(c);
                break;
            default:
                return cl == c;  // an escaped byte stands for itself
        }
        if (isUpper(cl)) res = !res;
        return res;
    }

    bool setMatch(unsigned char c, size_t p, size_t ec) const {
        // p at '[', ec at the closing ']'.
        bool sig = true;
        if (m_p[p + 1] == '^') {
            // sig is what a hit returns, and a miss returns its opposite, so "[^0-9]" gives false
            // for '5' and true for 'x'.
            sig = false;
            ++p;
        }
        while (++p < ec) {
            unsigned char pc = static_cast<unsigned char>(m_p[p]);
            if (pc == '%') {
                ++p;
                if (classMatch(c, static_cast<unsigned char>(m_p[p]))) return sig;
            } else if (p + 2 < ec && m_p[p + 1] == '-') {
                // A range needs a byte on both sides of '-' before the closing bracket; in "[a-]"
                // the '-' is an ordinary member. Both ends count, so "[a-c]" takes 'a' and 'c'.
                unsigned char hi = static_cast<unsigned char>(m_p[p + 2]);
                p += 2;
                if (pc <= c && c <= hi) return sig;
            } else if (pc == c) {
                return sig;
            }
        }
        return !sig;
    }

    bool singleMatch(unsigned char c, size_t pi, size_t ep) const {
        char pc = m_p[pi];
        if (pc == '.') return true;
        if (pc == '%') return classMatch(c, static_cast<unsigned char>(m_p[pi + 1]));
        if (pc == '[') return setMatch(c, pi, ep - 1);
        return static_cast<unsigned char>(pc) == c;
    }

    // Greedy: counts how many bytes the item can take, then gives them back one at a time until
    // the rest matches. "a*ab" on "aaab" takes three, fails at 'b', gives one back and ends at 4.
    size_t maxExpand(size_t si, size_t pi, size_t ep, int depth) {
        size_t n = 0;
        while (si + n < m_s.size() && singleMatch(static_cast<unsigned char>(m_s[si + n]), pi, ep)) ++n;
        while (true) {
            size_t r = match(si + n, ep + 1, depth + 1);
            if (r != npos) return r;
            if (m_tooComplex || n == 0) return npos;
            --n;
        }
    }

    // Lazy: tries the rest first and takes one more byte only when that fails. On "a,b," the
    // pattern ".-," ends at 2, where ".*," ends at 4.
    size_t minExpand(size_t si, size_t pi, size_t ep, int depth) {
        while (true) {
            size_t r = match(si, ep + 1, depth + 1);
            if (r != npos) return r;
            if (m_tooComplex) return npos;
            if (si < m_s.size() && singleMatch(static_cast<unsigned char>(m_s[si]), pi, ep)) {
                ++si;
            } else {
                return npos;
            }
        }
    }

    std::string_view m_s, m_p;
    bool m_tooComplex = false;
};

void setError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

}  // namespace

StringExtensions::StringExtensions(engine::Engine& engine, Fonts& fonts) : m_engine(engine), m_fonts(fonts) {}

std::string StringExtensions::trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isSpaceByte(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && isSpaceByte(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

std::string StringExtensions::urlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, because c >> 4 is used as an index and a plain char can be negative. Byte 0xC3
        // becomes "%C3".
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "%0D%0A";  // the newline becomes CR LF, and both are encoded
        } else if (c == ' ') {
            out += '+';
        } else if (isAlnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

std::optional<std::string> StringExtensions::urlEncode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return urlEncode(std::string_view(*text));
}

std::optional<StringExtensions::Match> StringExtensions::find(std::string_view text, std::string_view pattern,
                                                              size_t init, std::string* error) {
    Matcher m(text, pattern);
    std::string problem = m.validate();
    if (!problem.empty()) {
        setError(error, problem);
        return std::nullopt;
    }
    // An anchored pattern is tried at init alone, so '^' stands for init and not for the start of
    // the text; split therefore meets the anchor afresh at each piece.
    bool anchor = !pattern.empty() && pattern[0] == '^';
    size_t pstart = anchor ? 1 : 0;
    size_t s = init;
    if (s > text.size()) return std::nullopt;
    do {
        size_t e = m.match(s, pstart);
        if (m.tooComplex()) {
            setError(error, "pattern too complex");
            return std::nullopt;
        }
        if (e != Matcher::npos) return Match{s, e};
        // The end of the text is a start position too: "%d*" on an empty text matches the empty
        // range 0 to 0.
        ++s;
    } while (s <= text.size() && !anchor);
    return std::nullopt;
}

bool StringExtensions::contains(std::string_view text, std::string_view pattern, std::string* error) {
    return find(text, pattern, 0, error).has_value();
}

bool StringExtensions::startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string> StringExtensions::split(std::string_view text, std::string_view separator,
                                                 std::string* error) {
    std::vector<std::string> pieces;
    std::string problem;
    Matcher check(text, separator);
    problem = check.validate();
    if (!problem.empty()) {
        setError(error, problem);
        return {};
    }
    size_t pos = 0;
    bool first = true;
    while (pos <= text.size()) {
        std::optional<Match> m = find(text, separator, pos, &problem);
        if (!problem.empty()) {
            setError(error, problem);
            return {};
        }
        if (!m) break;
        // An empty match would leave pos where it is and the loop would never end. Pieces gathered
        // so far are dropped with the error.
        if (m->end == m->start) {
            setError(error, "separator matches the empty text");
            return {};
        }
        std::string piece(text.substr(pos, m->start - pos));
        // Only an empty piece at the very start is dropped; later ones stay. ",a,,b" split at ","
        // gives "a", "", "b".
        if (!(first && piece.empty())) pieces.push_back(std::move(piece));
        first = false;
        pos = m->end;
    }
    // Nothing is added after a separator that ends the text: "a," gives only "a".
    if (pos < text.size()) pieces.emplace_back(text.substr(pos));
    return pieces;
}

double StringExtensions::getQuarnHashValue(std::string_view text) { return FactHash::of(text); }

std::string StringExtensions::getQuarnHash(std::string_view text) { return FactHash::text(FactHash::of(text)); }

std::string StringExtensions::addPeriod(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return ".";
    auto isEnd = [](char c) { return c == '.' || c == '!' || c == '?'; };
    char last = t.back();
    // The byte before the last is tested too, so a sentence whose end mark stands just inside a
    // closing quote stays as it is.
    if (isEnd(last) || (t.size() >= 2 && isEnd(t[t.size() - 2]))) return t;
    if (last == '"' || last == '\'') {
        // The period goes inside the closing quote: say "hi" becomes say "hi."
        std::string out = t.substr(0, t.size() - 1);
        out += '.';
        out += last;
        return out;
    }
    t += '.';
    return t;
}

std::optional<std::string> StringExtensions::addPeriod(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return addPeriod(std::string_view(*text));
}

double StringExtensions::getFontSizeThatFit(std::string_view text, double startSize, double maxWidth,
                                            int fontNum) const {
    engine::TextMeasurer& measurer = m_engine.display().measurer();
    std::string font = m_fonts.font(fontNum);
    std::string line(text);
    // A startSize of 1 or less comes back unmeasured, and at the floor the line may still be wider
    // than maxWidth.
    double size = startSize;
    while (size > 1 && measurer.lineWidth(font, size, line) > maxWidth) size -= 1;
    return size;
}

}  // namespace kit
