#pragma once
// The driver: one JSON object per input line, one JSON reply per line. Time stands still
// between commands. Built-in commands: advance, wait_network, tap, touch, key, scene, texts,
// images, tree, screenshot, requests, lifecycle, quit. The game adds its own (state, events)
// and may extend "scene" (popups) through hooks.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;

class Driver {
public:
    using Command = std::function<nlohmann::json(const nlohmann::json& request)>;
    explicit Driver(Engine& engine);
    // Replaces or adds a command; the returned object gets "ok": true unless it sets "ok".
    void addCommand(const std::string& name, Command fn);
    // Extra members for the "scene" reply (the game's popup stack).
    std::function<void(nlohmann::json& reply)> sceneExtras;
    // Handles one line; returns the reply line (without newline). Sets quit when asked to end.
    std::string handleLine(const std::string& line, bool& quit);
    // Reads lines until "quit" or end of input; returns the exit code.
    int run(std::istream& in, std::ostream& out);

private:
    nlohmann::json dispatch(const nlohmann::json& req, bool& quit);
    Engine& m_engine;
    std::map<std::string, Command> m_commands;
};

}  // namespace engine
