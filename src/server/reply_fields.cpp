/*
 * Turns one loosely typed JSON field into text, with a fallback for whatever cannot be written
 * cleanly.
 */
#include "server/reply_fields.h"

#include <cmath>
#include <cstdint>

namespace quibbly {

std::string textField(const nlohmann::json& record, const char* key, const std::string& fallback) {
    if (!record.is_object()) return fallback;
    auto it = record.find(key);
    if (it == record.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return it->dump();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // Below 1e18 the cast to int64_t cannot overflow. 42.0 becomes "42", while 2.5 gives
        // fallback.
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e18)
            return std::to_string(static_cast<int64_t>(v));
    }
    return fallback;
}

}  // namespace quibbly
