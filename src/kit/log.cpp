/*
 * Draws numbered lines on the overlay and lets them remove themselves. show advances the slot and
 * line counters, builds a group of box and label, and leaves its removal to a touch or to the end
 * of the fade. The log keeps weak pointers only, so the display alone decides how long a line
 * lives.
 */
#include "kit/log.h"

#include "engine/engine.h"
#include "kit/fonts.h"
#include "kit/screen.h"

namespace kit {

Log::Log(engine::Engine& engine, Fonts& fonts, const Screen& screen, const PlatformFlags& platform)
    : m_engine(engine),
      m_fonts(fonts),
      m_screen(screen),
      m_isGear(platform.isGear),
      m_numSlots(platform.isGear ? 8 : 18) {}

void Log::show(const std::string& text, const LogOptions& options) {
    const double fontSize = m_isGear ? options.fontSize * 2 : options.fontSize;
    m_slot += 1;
    m_line += 1;
    // Both counters continue from a forced position: after pos 5 the next line is number 6 in slot
    // 6.
    if (options.pos) {
        m_slot = *options.pos;
        m_line = *options.pos;
    }
    // Only the slot wraps. With 18 slots, pos 20 draws "20)" in slot 1.
    if (m_slot > m_numSlots) m_slot = 1;

    const std::string line = std::to_string(m_line) + ") " + text;
    engine::DisplayFactory& display = m_engine.display();
    auto group = display.newGroup(&m_engine.stage().overlay());
    group->name = "log line";
    auto label = display.newText(group.get(), line, 0, m_fonts.offset(options.fontNum) * fontSize,
                                 m_fonts.font(options.fontNum), fontSize);
    label->setFillColor(options.textColor);
    // Sized from the finished label, so it is made second, without a parent, and inserted at index
    // 0 to lie behind the text.
    auto box = display.newRoundedRect(nullptr, 0, 0, label->width() + 1.5 * fontSize, label->height() + 0.75 * fontSize,
                                      fontSize / 2);
    box->setFillColor(options.bgColor);
    box->strokeWidth = 1;
    box->setStrokeColor(Colors::gray);
    group->insert(0, box);
    group->x = m_screen.centerX;
    // Dividing by one more than the slot count keeps the last slot off the bottom edge: slot 18
    // sits at 18/19 of the height.
    group->y = m_screen.screenTop + m_screen.screenHeight * m_slot / (m_numSlots + 1);

    std::weak_ptr<engine::Group> weak = group;
    group->addTouchListener([eng = &m_engine, weak](engine::TouchEvent& ev) {
        if (ev.phase != engine::TouchEvent::Phase::began) return false;
        if (auto g = weak.lock()) {
            // Ends the running fade first, so that it does not go on working on a removed group.
            eng->transitions().cancelAllOf(g.get());
            g->removeSelf();
        }
        return true;
    });

    if (options.time > 0) {
        engine::TweenParams p;
        p.alpha = 0;
        // A fifth of the time fully visible, the rest fading: 10000 ms gives 2000 and 8000.
        p.delay = options.time / 5;
        p.time = options.time * 4 / 5;
        p.onComplete = [weak]() {
            if (auto g = weak.lock()) g->removeSelf();
        };
        m_engine.transitions().to(group, p);
    }

    m_lines.push_back(weak);
    // Forget lines that are gone, so a long run does not collect them.
    std::erase_if(m_lines, [](const std::weak_ptr<engine::Group>& w) {
        auto g = w.lock();
        return !g || g->isRemoved();
    });

    if (!options.dontPrint) m_engine.print(line);
}

std::vector<std::shared_ptr<engine::Group>> Log::linesShowing() const {
    std::vector<std::shared_ptr<engine::Group>> out;
    for (const auto& w : m_lines) {
        auto g = w.lock();
        if (g && !g->isRemoved()) out.push_back(g);
    }
    return out;
}

}  // namespace kit
