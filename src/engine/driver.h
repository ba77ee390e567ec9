#pragma once
// The driver: one JSON object per input line, one JSON reply per line. Time stands still
// between commands. Built-in commands: advance, wait_network, tap, touch, key, type, scene, texts,
// images, tree, screenshot, draw, requests, lifecycle, quit. The game adds its own (state, events)
// and may extend "scene" (popups) through hooks.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Engine;
class Stage;
class Text;
class Image;

// What "tap" and "texts" see, shared with the test harness so tests and the driver agree:
// the topmost shown (visible through every ancestor, not fully transparent) text whose text
// is exactly the given one, or image created under the given file name; nullptr when none.
Text* findVisibleText(Stage& stage, const std::string& text);
Image* findVisibleImage(Stage& stage, const std::string& file);
// Touch-down at a content point, holdMs of frames (none when 0), touch-up at the same point.
void tapPoint(Engine& engine, double x, double y, int64_t holdMs = 0);

class Driver {
public:
    using Command = std::function<nlohmann::json(const nlohmann::json& request)>;
    explicit Driver(Engine& engine);
    // The most virtual time one command may run ("advance", "hold_ms", "max_ms"): a day.
    // Every frame of it is run (5.2 million a day, a quarter of a second in the optimised
    // build on an idle screen), so a span of years could not be answered within any wait a
    // caller would make; longer spans are sent as several commands.
    static constexpr int64_t kMaxSpanMs = 24LL * 3600 * 1000;
    // Replaces or adds a command; the returned object gets "ok": true unless it sets "ok".
    void addCommand(const std::string& name, Command fn);
    // Extra members for the "scene" reply (the game's popup stack).
    std::function<void(nlohmann::json& reply)> sceneExtras;
    // Handles one line; returns the reply line (without newline) once the saves the command
    // made are on disk. Sets quit when asked to end.
    std::string handleLine(const std::string& line, bool& quit);
    // Reads lines until "quit" or end of input; returns the exit code.
    int run(std::istream& in, std::ostream& out);

private:
    nlohmann::json dispatch(const nlohmann::json& req, bool& quit);
    Engine& m_engine;
    std::map<std::string, Command> m_commands;
};

}  // namespace engine
