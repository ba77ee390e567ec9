#include "json_util.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

bool nestingWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            // Skip the string; an escaped character is never its end.
            while (p < end) {
                const char s = *p++;
                if (s == '\\') {
                    if (p < end) ++p;
                } else if (s == '"') {
                    break;
                }
            }
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return true;
}

size_t depthOf(const Json& j) {
    size_t deepest = 0;
    std::vector<std::pair<const Json*, size_t>> todo{{&j, 0}};
    while (!todo.empty()) {
        auto [v, d] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, d + 1);
        for (const auto& child : *v) todo.emplace_back(&child, d + 1);
    }
    return deepest;
}

std::optional<Json> parseJson(const std::string& text) {
    if (!nestingWithin(text)) return std::nullopt;
    // allow_exceptions=false turns every syntax error (invalid UTF-8 included) into a
    // discarded value; the try is only for allocation failure on absurd input.
    try {
        Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (...) {
        return std::nullopt;
    }
}

std::string toJson(const Json& j) {
    try {
        return j.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

namespace {

std::string hexOf(const unsigned char* digest, unsigned int len) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0f]);
    }
    return out;
}

}  // namespace

// MD5 by nettle: a small library (GnuTLS's own, so the embedded world's server shares it), where
// OpenSSL's libcrypto would be loaded before main for these two functions. The digests are MD5's
// whatever computes them: files saved by older versions check the same.
std::string md5Hex(const std::string& data) { return md5Hex({std::string_view(data)}); }

std::string md5Hex(std::initializer_list<std::string_view> parts) {
    md5_ctx ctx;
    md5_init(&ctx);
    for (std::string_view p : parts) md5_update(&ctx, p.size(), reinterpret_cast<const uint8_t*>(p.data()));
    unsigned char digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return hexOf(digest, sizeof digest);
}

std::string formatNumber(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (v == 0) return "0";  // also -0
    char buf[64];
    // Whole numbers that fit exactly print every digit ("%.14g" would switch to an exponent
    // from 1e14 on); the rest use 14 significant digits.
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.14g", v);
    }
    return buf;
}

std::string getString(const Json& obj, const char* key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get_ref<const std::string&>();
}

double getNumber(const Json& obj, const char* key, double fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    return it->get<double>();
}

int64_t getInt(const Json& obj, const char* key, int64_t fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned()) {
            uint64_t u = it->get<uint64_t>();
            return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? fallback : static_cast<int64_t>(u);
        }
        return it->get<int64_t>();
    }
    // A float: whole part, when it fits.
    double d = it->get<double>();
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return fallback;
    return static_cast<int64_t>(std::trunc(d));
}

bool getBool(const Json& obj, const char* key, bool fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

int64_t getSavedWhole(const Json& obj, const char* key, int64_t fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        return u > static_cast<uint64_t>(kMaxSavedWhole) ? kMaxSavedWhole : static_cast<int64_t>(u);
    }
    if (it->is_number_integer()) return std::clamp(it->get<int64_t>(), -kMaxSavedWhole, kMaxSavedWhole);
    const double d = it->get<double>();
    if (std::isnan(d)) return fallback;
    if (d >= static_cast<double>(kMaxSavedWhole)) return kMaxSavedWhole;
    if (d <= -static_cast<double>(kMaxSavedWhole)) return -kMaxSavedWhole;
    return static_cast<int64_t>(std::trunc(d));
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMaxSavedWhole : -kMaxSavedWhole;
    return std::clamp(sum, -kMaxSavedWhole, kMaxSavedWhole);
}

}  // namespace engine
