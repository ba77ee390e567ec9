#pragma once
// Hardware keys and application life-cycle events.
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct KeyEvent {
    // SDL's key name in lower case ("tab", "return", "space", "escape", "left", "1", "t");
    // "back" is the hardware back key, which Escape and Backspace are on desktop.
    std::string keyName;
    std::string phase;  // "down" or "up"
    bool shift = false;
};

struct SystemEvent {
    // "applicationStart", "applicationSuspend", "applicationResume", "applicationExit"
    std::string type;
};

class Input {
public:
    // Key listeners run newest first until one reports handled.
    int addKeyListener(std::function<bool(const KeyEvent&)> fn);
    void removeKeyListener(int token);
    bool dispatchKey(const KeyEvent& ev);

    int addSystemListener(std::function<void(const SystemEvent&)> fn);
    void removeSystemListener(int token);
    void dispatchSystem(const SystemEvent& ev);

private:
    int m_next = 1;
    std::vector<std::pair<int, std::function<bool(const KeyEvent&)>>> m_key;
    std::vector<std::pair<int, std::function<void(const SystemEvent&)>>> m_system;
};

}  // namespace engine
