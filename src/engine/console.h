#pragma once
// Diagnostics. Lines go to standard output, or to standard error when standard output
// carries the driver's replies; every line is also kept so tests can read them.
#include <iostream>
#include <string>
#include <vector>

namespace engine {

class Console {
public:
    void print(const std::string& line);
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& part) const;
    void clear() { m_lines.clear(); }
    bool toStderr = false;
    bool quiet = false;  // keep lines without writing them (tests)

private:
    std::vector<std::string> m_lines;
};

}  // namespace engine
