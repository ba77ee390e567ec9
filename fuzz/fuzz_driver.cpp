// The driver's command lines, one per line of the input (at most 16), against the whole
// game. Spans above 10 s of virtual time are left out (each frame of them is run, so they
// only make the fuzzer slow; refusing the ones past the limit is cheap and stays in), and
// screenshots are only checked, never written, so no input can write a file anywhere.
#include <sstream>

#include "engine/driver.h"
#include "engine/json_util.h"
#include "fuzz_world.h"

namespace {

bool slow(const std::string& line) {
    auto j = engine::parseJson(line);
    if (!j || !j->is_object()) return false;
    for (const char* key : {"ms", "hold_ms", "max_ms"}) {
        auto it = j->find(key);
        if (it != j->end() && it->is_number()) {
            const double v = it->get<double>();
            if (v > 10000 && v <= static_cast<double>(engine::Driver::kMaxSpanMs)) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quibbly::fuzz::FuzzWorld w;
    auto& game = w.boot(true);
    engine::Driver& driver = w.testEngine().driver();
    game.addDriverCommands(driver);
    driver.addCommand("screenshot", [](const nlohmann::json& req) {
        if (!req.contains("path") || !req["path"].is_string()) return nlohmann::json{{"ok", false}, {"error", "path"}};
        return nlohmann::json{{"path", req["path"]}};
    });
    std::istringstream in(quibbly::fuzz::text(data, size));
    std::string line;
    for (int n = 0; n < 16 && std::getline(in, line); ++n) {
        if (slow(line)) continue;
        bool quit = false;
        const std::string reply = driver.handleLine(line, quit);
        auto parsed = engine::parseJson(reply);
        if (!parsed || !parsed->is_object() || !parsed->contains("ok")) __builtin_trap();
        if (quit) break;
    }
    return 0;
}
