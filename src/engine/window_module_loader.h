#pragma once
// How the program finds and opens the window module (engine/sdl/window_module.h): once per
// process, on the first window or audio asked for; a headless run never opens it.
#include <string>
#include <vector>

namespace engine {

struct WindowModule;

// The places looked at, in order, for a program in this directory: the installed layout
// (PREFIX/bin/quibbly with the module under PREFIX/lib/quibbly), then beside the program (a
// build tree).
std::vector<std::string> windowModulePlaces(const std::string& programDir);

// The module at this path, opened and checked; nullptr with one line in error (the path and
// the loader's own words) when it cannot be used. A module opened stays open.
const WindowModule* openWindowModule(const std::string& path, std::string& error);

// The program's module: the first of windowModulePlaces that exists for the directory of the
// running program, opened once (any thread); nullptr with the same line for every caller when
// it is missing or cannot be used.
const WindowModule* windowModule(std::string& error);

}  // namespace engine
