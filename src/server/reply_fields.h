#pragma once
// Reading one field of a server reply whose types nobody promises: the screens' boards and
// the social popups' requests and friends both read ids and names this way.
#include <nlohmann/json.hpp>
#include <string>

namespace quibbly {

// A text field as text: text stays, a whole number is written without decimals, anything
// else gives fallback.
std::string textField(const nlohmann::json& record, const char* key, const std::string& fallback = "");

}  // namespace quibbly
