/*
 * Reads JSON text holding a list of people in one forward pass, building no document tree, and
 * hands each usable entry to the caller's handler as a PersonDraft. Control runs from an object or
 * array through its items to one entry, whose members are gathered first and judged only once the
 * entry has closed, so member order does not matter. Malformed JSON anywhere ends the read with no
 * result, while a well-formed entry that breaks the rules for a person is merely skipped. People
 * are handed over during the pass, so a read that returns nothing may already have called the
 * handler.
 */
#include "model/people_reader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include "engine/json_util.h"

namespace quibbly {

namespace {

// Only JSON's four whitespace characters count; std::isspace would also take vertical tab and form
// feed, and depends on the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// What a member of an entry held, its last time.
enum class Kind { absent, null, text, number, list, other };

// value means something only while kind is text; otherwise it may still hold an earlier entry's
// string.
struct TextMember {
    Kind kind = Kind::absent;
    std::string value;
};

struct ListMember {
    Kind kind = Kind::absent;
    std::vector<std::string> items;
    // items never shrinks, so strings past count are left over from earlier entries. After an
    // entry with five truths, one with two leaves items.size() at 5 and count at 2.
    size_t count = 0;  // items[0..count) are this entry's
};

// A recursive-descent parser over [m_begin, m_end) with m_p as its only cursor. Its reading
// methods return false on malformed input and do not put m_p or m_depth back; that works because
// every such false is passed straight up and ends the whole read. The text and the handler are
// referenced, not copied, so both must outlive the Reader.
class Reader {
public:
    Reader(std::string_view text, int defaultType, const PeopleReader::Handler& handler)
        : m_begin(text.data()),
          m_p(text.data()),
          m_end(text.data() + text.size()),
          m_defaultType(defaultType),
          m_handler(handler) {}

    std::optional<PeopleReader::Result> read() {
        skipSpace();
        if (!topObject()) return std::nullopt;
        skipSpace();
        // Anything but whitespace after the object is an error, and so is a text whose last
        // `celebs` member is missing or not an array.
        if (m_p != m_end || !m_haveList) return std::nullopt;
        return m_list;
    }

    // For a text that is itself the array. The result's offset then equals the amount of leading
    // whitespace.
    std::optional<PeopleReader::Result> readList() {
        skipSpace();
        if (m_p == m_end || *m_p != '[' || !peopleList()) return std::nullopt;
        skipSpace();
        if (m_p != m_end) return std::nullopt;
        return m_list;
    }

private:
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    size_t m_depth = 0;
    int m_defaultType;
    const PeopleReader::Handler& m_handler;
    bool m_haveList = false;  // the last `celebs` member is an array
    PeopleReader::Result m_list;
    // One buffer shared by objects at every depth: reading a nested object overwrites the key of
    // the one around it.
    std::string m_key;
    // One entry's members, kept from entry to entry so their strings keep their memory.
    Kind m_typeKind = Kind::absent;
    double m_type = 0;
    TextMember m_name, m_fid, m_id, m_picurl;
    ListMember m_truths, m_lies;
    PersonDraft m_draft;

    void skipSpace() {
        while (m_p != m_end && isSpace(*m_p)) ++m_p;
    }
    bool take(char c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }
    // Objects and arrays share this count. It bounds the recursion through value(), so deeply
    // nested input fails instead of exhausting the stack.
    bool enter() { return ++m_depth <= engine::kMaxJsonDepth; }
    void leave() { --m_depth; }

    bool hex4(uint32_t& v) {
        if (m_end - m_p < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // A character of more than one byte: checked as UTF-8 (no overlong forms, no surrogates,
    // nothing above U+10FFFF) and copied.
    bool multiByte(std::string* out) {
        const auto* u = reinterpret_cast<const unsigned char*>(m_p);
        const size_t left = static_cast<size_t>(m_end - m_p);
        const unsigned char c = u[0];
        size_t n = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        // Bytes C0 and C1 could only start overlong forms, hence the start at C2. The narrowed
        // second byte does the rest: E0 9F BF would be an overlong U+07FF, ED A0 80 the surrogate
        // U+D800, and F4 90 80 80 the value just above U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Must come before the continuation bytes are read, since a character may be cut off by
        // the end of the text.
        if (left < n) return false;
        if (u[1] < lo || u[1] > hi) return false;
        for (size_t i = 2; i < n; ++i)
            if (u[i] < 0x80 || u[i] > 0xBF) return false;
        if (out) out->append(m_p, n);
        m_p += n;
        return true;
    }

    // A string (the opening quote is next); its text into out unless out is null.
    bool string(std::string* out) {
        if (!take('"')) return false;
        if (out) out->clear();
        for (;;) {
            const char* run = m_p;
            // Plain ASCII is scanned as a run and appended in one go; the loop stops at whatever
            // needs a decision: the closing quote, an escape, a control character or a multi-byte
            // character.
            while (m_p != m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++m_p;
            }
            if (out && m_p != run) out->append(run, static_cast<size_t>(m_p - run));
            if (m_p == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!multiByte(out)) return false;
                continue;
            }
            ++m_p;  // the backslash
            if (m_p == m_end) return false;
            const char e = *m_p++;
            char plain = 0;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    plain = e;
                    break;
                case 'b':
                    plain = '\b';
                    break;
                case 'f':
                    plain = '\f';
                    break;
                case 'n':
                    plain = '\n';
                    break;
                case 'r':
                    plain = '\r';
                    break;
                case 't':
                    plain = '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a second half alone
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (out) appendUtf8(*out, cp);
                    continue;
                }
                default:
                    return false;
            }
            if (out) *out += plain;
        }
    }

    // A number by the JSON grammar; one beyond the range of a double is refused.
    bool number(double* out) {
        const char* start = m_p;
        take('-');
        if (m_p == m_end) return false;
        auto digits = [&] {
            const char* d = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
            return m_p != d;
        };
        // A leading zero stands alone. In 01 the number ends after the 0, and the caller then
        // fails on the 1 because it expects a comma or a closing bracket.
        if (*m_p == '0') {
            ++m_p;
        } else if (!digits()) {
            return false;
        }
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digits()) return false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (!digits()) return false;
        }
        double v = 0;
        // The grammar was checked by hand above because from_chars is laxer: it would take 01
        // whole, or inf. Requiring ptr to reach m_p makes sure both agree on where the number
        // ends.
        auto [ptr, ec] = std::from_chars(start, m_p, v);
        if (ec != std::errc() || ptr != m_p || !std::isfinite(v)) return false;
        if (out) *out = v;
        return true;
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word) return false;
        m_p += word.size();
        return true;
    }

    // Any value, checked and passed over.
    bool value() {
        if (m_p == m_end) return false;
        switch (*m_p) {
            case '"':
                return string(nullptr);
            case '{':
                // Skipped values go through the same checks as used ones, so an error inside an
                // unknown member still fails the read.
                return object([this](const std::string&) { return value(); });
            case '[':
                return array([this] { return value(); });
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number(nullptr);
        }
    }

    // An object (next); member(key) reads each member's value.
    template <class Member>
    bool object(Member&& member) {
        if (!take('{') || !enter()) return false;
        skipSpace();
        if (take('}')) {
            leave();
            return true;
        }
        for (;;) {
            skipSpace();
            if (!string(&m_key)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            // The key passed is m_key itself, so a member callback must finish comparing it before
            // it reads a value that may contain an object.
            if (!member(m_key)) return false;
            skipSpace();
            // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is
            // refused.
            if (take(',')) continue;
            if (!take('}')) return false;
            leave();
            return true;
        }
    }

    // An array (next); item() reads each item.
    template <class Item>
    bool array(Item&& item) {
        if (!take('[') || !enter()) return false;
        skipSpace();
        if (take(']')) {
            leave();
            return true;
        }
        for (;;) {
            skipSpace();
            if (!item()) return false;
            skipSpace();
            if (take(',')) continue;
            if (!take(']')) return false;
            leave();
            return true;
        }
    }

    bool topObject() {
        return object([this](const std::string& key) {
            // Only the outermost object gets this callback; a `celebs` key deeper down is passed
            // over like any other member.
            if (key != "celebs") return value();
            if (m_p == m_end || *m_p != '[') {
                // A later duplicate that is not an array cancels an earlier list, so read()
                // returns nothing although that list's people were handed over.
                m_haveList = false;
                return value();
            }
            m_haveList = true;
            return peopleList();
        });
    }

    // The list of people that starts at m_p (its '[').
    bool peopleList() {
        // With duplicate `celebs` arrays the result describes the last one. listBegins is called
        // for each, which lets the handler tell a new list from more people of the old one.
        m_list = PeopleReader::Result();
        m_list.offset = static_cast<size_t>(m_p - m_begin);
        if (m_handler.listBegins) m_handler.listBegins();
        const bool ok = array([this] {
            // Counts every item, including non-objects and entries makeDraft refuses, so count can
            // exceed the number of people handed over.
            ++m_list.count;
            if (m_p == m_end || *m_p != '{') return value();
            return entry();
        });
        // Spans both brackets: for {"celebs": [1]} offset is 11, length 3 and count 1.
        m_list.length = static_cast<size_t>(m_p - m_begin) - m_list.offset;
        return ok;
    }

    bool textMember(TextMember& m) {
        if (m_p != m_end && *m_p == '"') {
            m.kind = Kind::text;
            return string(&m.value);
        }
        // The first character is enough to tell null: if the word turns out to be something else,
        // value() fails and the whole read with it.
        m.kind = (m_p != m_end && *m_p == 'n') ? Kind::null : Kind::other;
        return value();
    }

    bool listMember(ListMember& m) {
        if (m_p == m_end || *m_p != '[') {
            m.kind = (m_p != m_end && *m_p == 'n') ? Kind::null : Kind::other;
            m.count = 0;
            return value();
        }
        m.kind = Kind::list;
        // Starting over here makes a repeated member replace the earlier list instead of adding to
        // it.
        m.count = 0;
        return array([this, &m] {
            // Items that are not strings are checked but dropped, so ["a", 5, "b"] gives two
            // items.
            if (m_p == m_end || *m_p != '"') return value();
            if (m.count == m.items.size()) m.items.emplace_back();
            return string(&m.items[m.count++]);
        });
    }

    bool entry() {
        // Only kinds and counts are reset, which is enough to hide the previous entry's values
        // while keeping their memory.
        m_typeKind = Kind::absent;
        for (TextMember* t : {&m_name, &m_fid, &m_id, &m_picurl}) t->kind = Kind::absent;
        for (ListMember* l : {&m_truths, &m_lies}) {
            l->kind = Kind::absent;
            l->count = 0;
        }
        const bool ok = object([this](const std::string& key) {
            if (key == "type") {
                if (m_p != m_end && (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))) {
                    m_typeKind = Kind::number;
                    return number(&m_type);
                }
                m_typeKind = (m_p != m_end && *m_p == 'n') ? Kind::null : Kind::other;
                return value();
            }
            if (key == "name") return textMember(m_name);
            if (key == "fid") return textMember(m_fid);
            if (key == "id") return textMember(m_id);
            if (key == "picurl") return textMember(m_picurl);
            if (key == "truths") return listMember(m_truths);
            if (key == "lies") return listMember(m_lies);
            return value();
        });
        if (!ok) return false;
        // A refused draft still returns true below, since the JSON was sound and reading goes on.
        // m_draft is a single object, refilled for the next accepted entry.
        if (makeDraft() && m_handler.person) m_handler.person(m_draft);
        return true;
    }

    static bool absentOrNull(Kind k) { return k == Kind::absent || k == Kind::null; }

    // The entry's members by the rules of a person; false when the entry is skipped.
    bool makeDraft() {
        int type = m_defaultType;
        if (!absentOrNull(m_typeKind)) {
            if (m_typeKind != Kind::number) return false;
            // Compared as a double before the cast, so a fraction such as 1.5 is refused rather
            // than cut down to a whole number.
            if (m_type != TYPE_CELEB && m_type != TYPE_FRIEND) return false;
            type = static_cast<int>(m_type);
        }
        if (m_name.kind != Kind::text || m_name.value.find(kEntryPlaceholder) != std::string::npos) return false;
        const TextMember* fid = &m_fid;
        // `id` stands in only when `fid` is absent or null. A `fid` of the wrong kind, say 5,
        // skips the entry even if `id` is a good text.
        if (absentOrNull(fid->kind)) {
            fid = &m_id;
            if (absentOrNull(fid->kind)) fid = nullptr;
        }
        if (fid && fid->kind != Kind::text) return false;
        if (!absentOrNull(m_picurl.kind) && m_picurl.kind != Kind::text) return false;
        for (const ListMember* l : {&m_truths, &m_lies})
            if (!absentOrNull(l->kind) && l->kind != Kind::list) return false;

        // Nothing in the draft is touched until all checks have passed. From here on every field
        // must be set, or it would keep the previous person's value.
        PersonDraft& d = m_draft;
        d.type = type;
        d.name.assign(m_name.value);
        trimNameInPlace(d.name);
        auto assign = [](std::optional<std::string>& to, const std::string* from) {
            if (!from) {
                to.reset();
            } else if (to) {
                to->assign(*from);
            } else {
                to.emplace(*from);
            }
        };
        // A placeholder in the name drops the whole entry, but in the fid or picture it only
        // leaves that field empty; `id` is not tried in its place.
        const bool fidKept = fid && fid->value.find(kEntryPlaceholder) == std::string::npos;
        assign(d.fid, fidKept ? &fid->value : nullptr);
        const bool picKept = m_picurl.kind == Kind::text && m_picurl.value.find(kEntryPlaceholder) == std::string::npos;
        assign(d.picurl, picKept ? &m_picurl.value : nullptr);
        auto copy = [](const ListMember& from, std::vector<std::string>& to) {
            // Sized by count, not items.size(), which would bring in an earlier entry's strings.
            to.resize(from.count);
            for (size_t i = 0; i < from.count; ++i) to[i].assign(from.items[i]);
        };
        copy(m_truths, d.truths);
        copy(m_lies, d.lies);
        return true;
    }
};

}  // namespace

// The Reader lives only for this call, so the handler's callbacks run before it returns.
std::optional<PeopleReader::Result> PeopleReader::read(std::string_view text, int defaultType, const Handler& handler) {
    return Reader(text, defaultType, handler).read();
}

std::optional<PeopleReader::Result> PeopleReader::readList(std::string_view text, int defaultType,
                                                           const Handler& handler) {
    return Reader(text, defaultType, handler).readList();
}

}  // namespace quibbly
