#pragma once
// Writes JSON text straight into a string, for the long replies (friends' facts, leaderboards,
// app requests, friends), which would otherwise be built as a tree first. Texts are written as
// they are stored: valid UTF-8, with quotes, backslashes and control characters escaped.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
        m_out.push_back(':');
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
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        m_out.append(digits, static_cast<size_t>(end - digits));
        return *this;
    }
    JsonWriter& value(int v) { return value(static_cast<int64_t>(v)); }
    JsonWriter& value(bool v) {
        separate();
        m_out += v ? "true" : "false";
        return *this;
    }
    // A member: key then value.
    template <typename T>
    JsonWriter& member(std::string_view k, const T& v) {
        key(k);
        return value(v);
    }
    std::string take() { return std::move(m_out); }
    void reserve(size_t n) { m_out.reserve(n); }

private:
    JsonWriter& open(char c) {
        separate();
        m_out.push_back(c);
        m_first.push_back(true);
        return *this;
    }
    JsonWriter& close(char c) {
        m_out.push_back(c);
        if (!m_first.empty()) m_first.pop_back();
        return *this;
    }
    // A comma before every element but the first of its container; none after a key.
    void separate() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_first.empty()) return;
        if (!m_first.back()) m_out.push_back(',');
        m_first.back() = false;
    }
    // Runs of plain characters are appended whole; the long replies are mostly such runs.
    void quoted(std::string_view s) {
        static const char* hex = "0123456789abcdef";
        m_out.push_back('"');
        size_t plain = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            auto c = static_cast<unsigned char>(s[i]);
            if (c != '"' && c != '\\' && c >= 0x20) continue;
            m_out.append(s.data() + plain, i - plain);
            plain = i + 1;
            if (c == '"' || c == '\\') {
                m_out.push_back('\\');
                m_out.push_back(s[i]);
            } else {
                m_out += "\\u00";
                m_out.push_back(hex[c >> 4]);
                m_out.push_back(hex[c & 15]);
            }
        }
        m_out.append(s.data() + plain, s.size() - plain);
        m_out.push_back('"');
    }
    std::string m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
};

}  // namespace backend
