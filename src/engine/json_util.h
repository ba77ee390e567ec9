#pragma once
// JSON and MD5 helpers. Untrusted text is parsed without exceptions escaping.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// Parses text; nothing for invalid JSON (including invalid UTF-8 inside strings).
std::optional<Json> parseJson(const std::string& text);
// Encodes compactly; invalid UTF-8 in strings is replaced, never thrown.
std::string toJson(const Json& j);

// Lower-case hexadecimal MD5 of the bytes.
std::string md5Hex(const std::string& data);

// Numbers as the system writes them: whole numbers without a decimal point, others with up
// to 14 significant digits ("%.14g").
std::string formatNumber(double v);

// Typed reads of untrusted JSON: the fallback when the member is missing or of another type.
std::string getString(const Json& obj, const char* key, const std::string& fallback = "");
double getNumber(const Json& obj, const char* key, double fallback = 0);
int64_t getInt(const Json& obj, const char* key, int64_t fallback = 0);
bool getBool(const Json& obj, const char* key, bool fallback = false);

}  // namespace engine
