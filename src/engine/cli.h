#pragma once
// Command-line options and the configuration file.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

struct LaunchOptions {
    bool headless = false;
    bool driver = false;
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    std::string documentsDir;   // "" : Files::defaultDocumentsDir()
    std::string resourcesDir;   // "" : found beside the executable
    std::string configFile;     // "" : the packaged defaults only
    std::string commandServer;  // HOST[:PORT], overrides the configuration
    std::string contentServer;  // HOST[:PORT]
    std::string player;         // "" : the user's login name
    std::string server;         // HOST:PORT of one quibbly-server for all three hosts
    bool offline = false;       // no server at all: every request fails, nothing is fetched
    std::string device = "desktop";
    int64_t epoch = -1;  // virtual wall clock start; -1: the real time at start
    uint64_t seed = 0;   // 0: none given
    bool seedGiven = false;
    int windowWidth = 640, windowHeight = 960;
    bool windowGiven = false;  // --window: that size; else the window fits the screen
};

// False with a message for unknown flags and malformed values.
bool parseArgs(int argc, char** argv, LaunchOptions& out, std::string& error);
std::string usageText();

// The packaged defaults ("config.json" in the resources directory), overlaid member by
// member with the file given by --config, then with --command-server / --content-server
// (keys "commandServer" and "contentServer"); --server sets those two and
// "facebookGraphServer" first, so the specific flags still win. False with one line when a
// file is unreadable or not a JSON object (with the parser's line and column for broken
// JSON), or when the --config file has a key the packaged defaults lack or a value of another
// kind.
bool loadConfig(const std::string& resourcesDir, const LaunchOptions& opts, nlohmann::json& out, std::string& error);

}  // namespace engine
