#pragma once
// `heart_display`: the player's lives ("heart_display.txt": the count and the start of the
// current regeneration period), their regeneration (one life per period up to the maximum,
// caught up from the stored anchor after the game was closed), and the heart widget.
//
// One tick after loading (after the settings have their game keys and saved values) a
// missing count becomes `lives_max_basic` and a missing anchor 0. The regeneration timer
// fires every 1000 ms for the life of the process; settings are read at every use.
//
// Widgets are display groups owned by the screen that shows them; they hold the store
// weakly through a liveness flag, so a widget left on the stage outliving the game does no
// harm.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/display.h"
#include "engine/lifetime.h"
#include "engine/timers.h"

namespace engine {
class Engine;
}
namespace kit {
class Fonts;
class Saver;
class Screen;
class Sounds;
class Utils;
}  // namespace kit

namespace quibbly {

using Json = nlohmann::json;

class Globals;
class HeartDisplay;
class Settings;

struct HeartWidgetOptions {
    std::function<void()> touchCallback;  // none: touches pass through
    bool showTimer = false;
    bool useDarkCountdownColor = false;
};

class HeartWidget : public engine::Group {
public:
    static constexpr double kHeartWidth = 34.4;
    static constexpr double kHeartHeight = 27.2;
    static constexpr const char* kHeartFile = "images/heart_86x68.png";

    HeartWidget(HeartDisplay& store, HeartWidgetOptions options);

    int64_t getLivesAmountDisplayed() const { return m_shown; }
    void updateLivesDisplay(int64_t count, bool pulse);
    void updateTimerDisplay();
    void destroy();

    const std::shared_ptr<engine::Image>& heart() const { return m_heart; }
    const std::shared_ptr<engine::EmbossedText>& countText() const { return m_count; }
    const std::shared_ptr<engine::EmbossedText>& countdownText() const { return m_countdown; }
    bool destroyed() const { return m_destroyed; }

private:
    friend class HeartDisplay;
    void build();
    bool onTouch(engine::TouchEvent& ev);
    HeartDisplay& m_store;
    engine::Owner m_storeAlive;  // the module's lifetime: the widget may outlive it
    HeartWidgetOptions m_options;
    std::shared_ptr<engine::Image> m_heart;
    std::shared_ptr<engine::EmbossedText> m_count;
    std::shared_ptr<engine::EmbossedText> m_countdown;
    int64_t m_shown = 0;
    engine::TimerId countDownTimer = 0;
    bool m_destroyed = false;
};
using HeartWidgetPtr = std::shared_ptr<HeartWidget>;

struct HeartSavedData {
    std::optional<int64_t> lives;
    std::optional<int64_t> livesTimerAnchor;
};
Json toJson(const HeartSavedData& d);
HeartSavedData heartSavedDataFrom(const Json& j);

class HeartDisplay {
public:
    static constexpr const char* kFileName = "heart_display.txt";
    static constexpr int64_t kTickMs = 1000;

    HeartDisplay(engine::Engine& engine, kit::Saver& saver, Settings& settings, const Globals& globals,
                 kit::Fonts& fonts, kit::Screen& screen, kit::Sounds& sounds, kit::Utils& utils);
    ~HeartDisplay();

    HeartSavedData savedData;

    int64_t getLives() const { return savedData.lives.value_or(0); }
    int64_t getLivesTimerAnchor() const { return savedData.livesTimerAnchor.value_or(0); }
    int64_t getMaxLives() const;
    // Seconds per regenerated life.
    int64_t periodSeconds() const;
    void setLives(int64_t count);
    void addLives(int64_t amount, HeartWidget* widget = nullptr, bool pulse = false);
    void subtractLife(HeartWidget* widget = nullptr, bool flyingHeart = false);

    // The system's `new`: a heart widget inserted into the parent group.
    HeartWidgetPtr newWidget(engine::Group& parent, HeartWidgetOptions options = {});

    // One firing of the regeneration timer.
    void regenerate();
    engine::TimerId livesTimer = 0;

    void save();
    // The deferred start-up step (runs once).
    void runDeferredStep();

private:
    friend class HeartWidget;
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    Settings& m_settings;
    const Globals& m_globals;
    kit::Fonts& m_fonts;
    kit::Screen& m_screen;
    kit::Sounds& m_sounds;
    kit::Utils& m_utils;
    bool m_deferredDone = false;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
