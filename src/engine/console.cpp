/*
 * Stores each line before the quiet check, so searches cover silenced output too.
 */
#include "console.h"

namespace engine {

void Console::print(const std::string& line) {
    m_lines.push_back(line);
    if (quiet) return;
    std::ostream& out = toStderr ? std::cerr : std::cout;
    out << line << '\n';
    // Piped standard output could otherwise linger in its buffer.
    out.flush();
}

bool Console::contains(const std::string& part) const {
    for (const auto& l : m_lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace engine
