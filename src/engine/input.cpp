/*
 * Registers callbacks for keys and for life-cycle events and passes events to them. Both lists
 * draw tokens from one counter, so a token names one listener across the two. A key stops at the
 * first listener that handles it, while a system event goes on through its whole list.
 */
#include "input.h"

#include "guard.h"

namespace engine {

int Input::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
    int token = m_next++;
    m_key.emplace_back(token, std::move(fn));
    return token;
}

void Input::removeKeyListener(int token) {
    for (auto it = m_key.begin(); it != m_key.end(); ++it)
        if (it->first == token) {
            m_key.erase(it);
            return;
        }
}

bool Input::dispatchKey(const KeyEvent& ev) {
    // A listener may add or remove listeners while it runs: work on a copy, and skip the ones
    // removed meanwhile.
    auto snapshot = m_key;
    // With tokens 1, 2 and 3, 3 runs first; if it removes 2 and returns false, 1 is next.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        bool present = false;
        for (const auto& k : m_key)
            if (k.first == it->first) present = true;
        if (!present) continue;
        bool handled = false;
        // A false from runGuarded counts as handled, so older listeners do not get the key.
        if (it->second && !runGuarded("a key listener", [&] { handled = it->second(ev); })) return true;
        if (handled) return true;
    }
    return false;
}

int Input::addSystemListener(std::function<void(const SystemEvent&)> fn) {
    int token = m_next++;
    m_system.emplace_back(token, std::move(fn));
    return token;
}

void Input::removeSystemListener(int token) {
    for (auto it = m_system.begin(); it != m_system.end(); ++it)
        if (it->first == token) {
            m_system.erase(it);
            return;
        }
}

void Input::dispatchSystem(const SystemEvent& ev) {
    auto snapshot = m_system;
    for (const auto& s : snapshot) {
        bool present = false;
        for (const auto& k : m_system)
            if (k.first == s.first) present = true;
        // Oldest first; the guard's result is ignored, so a false from it does not stop later
        // listeners.
        if (present && s.second) runGuarded("a system event listener", [&] { s.second(ev); });
    }
}

}  // namespace engine
