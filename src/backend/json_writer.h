#pragma once
// Writes JSON text straight into a string, for the long replies (friends' facts, leaderboards,
// app requests, friends), which would otherwise be built as a tree first. Texts are written as
// they are stored: valid UTF-8, with quotes, backslashes and control characters escaped.
//
// The long replies are tens of kilobytes of short texts, so the writer keeps its own length
// and writes bytes in place: room for a whole text (at its longest, escaped) is made once,
// instead of a check of the string's capacity for every byte.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace backend {

class JsonWriter {
public:
    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }
    JsonWriter& key(std::string_view k) {
        separate();
        quoted(k);
        put(':');
        m_afterKey = true;
        return *this;
    }
    JsonWriter& value(std::string_view v) {
        separate();
        quoted(v);
        return *this;
    }
    JsonWriter& value(const char* v) { return value(std::string_view(v)); }
    JsonWriter& value(const std::string& v) { return value(std::string_view(v)); }
    JsonWriter& value(int64_t v) {
        separate();
        char* p = room(24);
        m_size = static_cast<size_t>(std::to_chars(p, p + 24, v).ptr - m_out.data());
        return *this;
    }
    JsonWriter& value(int v) { return value(static_cast<int64_t>(v)); }
    JsonWriter& value(bool v) {
        separate();
        put(v ? std::string_view("true") : std::string_view("false"));
        return *this;
    }
    // A whole number written as a text ("123"): the ids on the wire.
    JsonWriter& numberText(int64_t v) {
        separate();
        char* p = room(26);
        *p++ = '"';
        p = std::to_chars(p, p + 24, v).ptr;
        *p++ = '"';
        m_size = static_cast<size_t>(p - m_out.data());
        return *this;
    }
    // A member: key then value.
    template <typename T>
    JsonWriter& member(std::string_view k, const T& v) {
        key(k);
        return value(v);
    }
    std::string take() {
        m_out.resize(m_size);
        m_size = 0;
        return std::move(m_out);
    }
    void reserve(size_t n) {
        if (n > m_out.size()) m_out.resize(n);
    }

private:
    // Room for n more bytes at the end; the pointer is where they go.
    char* room(size_t n) {
        if (m_size + n > m_out.size()) m_out.resize(std::max(m_out.size() * 2, m_size + n + 256));
        return m_out.data() + m_size;
    }
    void put(char c) {
        *room(1) = c;
        ++m_size;
    }
    void put(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        m_size += s.size();
    }
    JsonWriter& open(char c) {
        separate();
        put(c);
        if (m_depth == kMaxDepth) throw std::logic_error("JSON nested too deeply");
        m_first[m_depth++] = true;
        return *this;
    }
    JsonWriter& close(char c) {
        put(c);
        if (m_depth > 0) --m_depth;
        return *this;
    }
    // A comma before every element but the first of its container; none after a key.
    void separate() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_depth == 0) return;
        if (!m_first[m_depth - 1]) put(',');
        m_first[m_depth - 1] = false;
    }
    void quoted(std::string_view s) {
        static const char* hex = "0123456789abcdef";
        // At its longest every byte is written as \u00XX.
        char* p = room(s.size() * 6 + 2);
        char* const start = p;
        *p++ = '"';
        for (char ch : s) {
            auto c = static_cast<unsigned char>(ch);
            if (c >= 0x20 && c != '"' && c != '\\') {
                *p++ = ch;
            } else if (c == '"' || c == '\\') {
                *p++ = '\\';
                *p++ = ch;
            } else {
                std::memcpy(p, "\\u00", 4);
                p[4] = hex[c >> 4];
                p[5] = hex[c & 15];
                p += 6;
            }
        }
        *p++ = '"';
        m_size += static_cast<size_t>(p - start);
    }

    static constexpr int kMaxDepth = 32;
    std::string m_out;  // its size is the room made; m_size bytes of it are written
    size_t m_size = 0;
    bool m_first[kMaxDepth] = {};
    int m_depth = 0;
    bool m_afterKey = false;
};

}  // namespace backend
