// Finding and opening the window module: the places looked at, and one line naming the path
// and the loader's reason when a module cannot be used.
#include "engine/window_module_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/sdl/window_module.h"

namespace fs = std::filesystem;
using namespace engine;

TEST(WindowModuleLoader, LooksAtTheInstalledPlaceThenBesideTheProgram) {
    std::vector<std::string> places = windowModulePlaces("/opt/game/bin");
    ASSERT_EQ(places.size(), 2u);
    // Installed: outside the program's directory, under the prefix's library directory.
    EXPECT_EQ(places[0].rfind("/opt/game/", 0), 0u) << places[0];
    EXPECT_EQ(places[0].find("/opt/game/bin/"), std::string::npos) << places[0];
    EXPECT_NE(places[0].find("/quibbly/quibbly-window.so"), std::string::npos) << places[0];
    // A build tree: beside the program.
    EXPECT_EQ(places[1], "/opt/game/bin/quibbly-window.so");
}

TEST(WindowModuleLoader, AModuleThatCannotBeUsedIsNamedWithTheLoadersReason) {
    char tmpl[] = "/tmp/quibbly_module_XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    const std::string missing = (dir / "quibbly-window.so").string();
    const std::string broken = (dir / "broken.so").string();
    std::ofstream(broken) << "not a shared object\n";
    for (const std::string& path : {missing, broken}) {
        std::string error;
        EXPECT_EQ(openWindowModule(path, error), nullptr);
        EXPECT_EQ(error.rfind("cannot load the window module " + path + ": ", 0), 0u) << error;
        // The loader's own words, on the same line.
        EXPECT_GT(error.size(), ("cannot load the window module " + path + ": ").size()) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // A shared object that is not the module: opened, but without the entry point.
    std::string error;
    EXPECT_EQ(openWindowModule("libm.so.6", error), nullptr);
    EXPECT_EQ(error, "cannot load the window module libm.so.6: libm.so.6 lacks quibbly_window_module");
    fs::remove_all(dir);
}
