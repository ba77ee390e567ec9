#pragma once
// The numbered on-screen log: each line is drawn in one of 18 slots (8 on the wrist device)
// from the top of the screen down, fades out after a while, disappears when touched, and is
// written to the console too. Lines live on the stage's overlay layer, above every scene.
// The log loads before the font table and the screen metrics; it reads them only when a
// line is shown.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "kit/colors.h"
#include "kit/platform_flags.h"

namespace engine {
class Engine;
}

namespace kit {

class Fonts;
class Screen;

struct LogOptions {
    engine::Color textColor = Colors::white;
    engine::Color bgColor = Colors::verydarkblue;
    std::optional<int> pos;  // forces the slot and the line number
    int64_t time = 10000;    // ms until faded out; 0 keeps the line until touched
    double fontSize = 9;
    int fontNum = 0;
    bool dontPrint = false;
};

class Log {
public:
    Log(engine::Engine& engine, Fonts& fonts, const Screen& screen, const PlatformFlags& platform);

    void show(const std::string& text, const LogOptions& options = {});

    int slotCounter() const { return m_slot; }
    int lineCounter() const { return m_line; }
    int numSlots() const { return m_numSlots; }
    // Groups of the lines still on screen, oldest first.
    std::vector<std::shared_ptr<engine::Group>> linesShowing() const;

private:
    engine::Engine& m_engine;
    Fonts& m_fonts;
    const Screen& m_screen;
    bool m_isGear;
    int m_slot = 0;
    int m_line = 0;
    int m_numSlots;
    std::vector<std::weak_ptr<engine::Group>> m_lines;
};

}  // namespace kit
