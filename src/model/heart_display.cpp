/*
 * Keeps the player's count of lives, refills it over time and draws it as a heart with a number
 * and an optional countdown. HeartDisplay owns the saved record: the constructor loads it, a
 * deferred step completes it, and then the add, subtract and set calls and a timer running
 * regenerate change it. A HeartWidget keeps only the number it shows and reads the store again
 * each second, which is how changes made without a widget reach the screen. Once built, it checks
 * that the store is still alive before using it.
 */
#include "model/heart_display.h"

#include <cmath>
#include <cstdio>

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/saver.h"
#include "kit/screen.h"
#include "kit/sounds.h"
#include "kit/utils.h"
#include "server/settings.h"

namespace quibbly {

namespace {

std::optional<int64_t> wholeNumberAtLeastZero(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    double d = it->get<double>();
    // The cap of 9.0e15 lies below 2^53, so whole numbers up to it are exact in a double and the
    // cast cannot overflow. 7.9 gives 7; a negative number counts as missing.
    if (!std::isfinite(d) || d < 0 || d > 9.0e15) return std::nullopt;
    return static_cast<int64_t>(std::floor(d));
}

std::string twoDigits(int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

}  // namespace

Json toJson(const HeartSavedData& d) {
    Json j = Json::object();
    // An unset field is left out rather than written as 0, so heartSavedDataFrom reads it back as
    // missing and the deferred step can fill it in.
    if (d.lives) j["lives"] = *d.lives;
    if (d.livesTimerAnchor) j["livesTimerAnchor"] = *d.livesTimerAnchor;
    return j;
}

HeartSavedData heartSavedDataFrom(const Json& j) {
    HeartSavedData d;
    if (!j.is_object()) return d;
    d.lives = wholeNumberAtLeastZero(j, "lives");
    d.livesTimerAnchor = wholeNumberAtLeastZero(j, "livesTimerAnchor");
    return d;
}

HeartDisplay::HeartDisplay(engine::Engine& engine, kit::Saver& saver, Settings& settings, const Globals& globals,
                           kit::Fonts& fonts, kit::Screen& screen, kit::Sounds& sounds, kit::Utils& utils)
    : m_engine(engine),
      m_saver(saver),
      m_settings(settings),
      m_globals(globals),
      m_fonts(fonts),
      m_screen(screen),
      m_sounds(sounds),
      m_utils(utils) {
    savedData = heartSavedDataFrom(m_saver.Load(kFileName).value_or(Json::object()));
    m_engine.timers().after(
        1, [this] { runDeferredStep(); }, m_lifetime.owner());
    livesTimer = m_engine.timers().performWithDelay(
        kTickMs, [this](const engine::TimerEvent&) { regenerate(); }, 0, m_lifetime.owner());
}

HeartDisplay::~HeartDisplay() { m_engine.timers().cancel(livesTimer); }

void HeartDisplay::runDeferredStep() {
    if (m_deferredDone) return;
    m_deferredDone = true;
    // Only gaps are filled, so a saved count of 0 stays 0. An anchor of 0 means that no period is
    // running.
    if (!savedData.lives) savedData.lives = getMaxLives();
    if (!savedData.livesTimerAnchor) savedData.livesTimerAnchor = 0;
    save();
}

void HeartDisplay::save() { m_saver.Save(toJson(savedData), kFileName); }

int64_t HeartDisplay::getMaxLives() const {
    int64_t m = m_settings.getInt("lives_max_basic", 10);
    return m < 0 ? 0 : m;
}

int64_t HeartDisplay::periodSeconds() const {
    // A period that is not positive (a bad server value) would make every second a new
    // life and a division by zero; the default period applies then.
    double minutes = m_settings.getNumber("lives_rengeration_timer", 20);
    // 0.5 minutes gives 30 seconds; 0.005 rounds to 0 and falls back to 1200, the default 20
    // minutes.
    int64_t p = static_cast<int64_t>(std::llround(minutes * 60.0));
    return (std::isfinite(minutes) && p >= 1) ? p : 1200;
}

void HeartDisplay::setLives(int64_t count) {
    savedData.lives = count;
    save();
}

void HeartDisplay::addLives(int64_t amount, HeartWidget* widget, bool pulse) {
    int64_t count = getLives() + amount;
    int64_t max = getMaxLives();
    // With a maximum of 10, adding 3 to 9 gives 12 when the setting allows it, else 10. The cap
    // applies to the sum, so with the setting off a count already above the maximum drops to it.
    if (count > max && !m_settings.getBool("lives_allow_earn_above_max", true)) count = max;
    savedData.lives = count;
    save();
    if (widget) {
        widget->updateLivesDisplay(count, pulse);
        widget->updateTimerDisplay();
    }
}

void HeartDisplay::subtractLife(HeartWidget* widget, bool flyingHeart) {
    int64_t count = getLives() - 1;
    if (count < 0) count = 0;
    savedData.lives = count;
    save();
    if (!widget) return;
    widget->updateLivesDisplay(count, false);
    widget->updateTimerDisplay();
    auto self = std::static_pointer_cast<engine::DisplayObject>(widget->shared_from_this());
    m_utils.shakeGroup(self, 10);
    if (flyingHeart && widget->parent()) {
        // The flying heart is a child of the widget's parent, not of the widget, so the shake does
        // not move it and the widget's x and y fit it unchanged.
        auto heart = m_engine.display().newImage(widget->parent(), HeartWidget::kHeartFile, HeartWidget::kHeartWidth,
                                                 HeartWidget::kHeartHeight);
        heart->x = widget->x;
        heart->y = widget->y;
        engine::TweenParams params;
        params.time = 1000;
        params.y = m_screen.H34;
        params.rotation = heart->rotation + 180;
        params.alpha = 0.1;
        std::weak_ptr<engine::Image> weak = heart;
        params.onComplete = [weak] {
            if (auto h = weak.lock()) h->removeSelf();
        };
        m_engine.transitions().to(heart, params);
    }
}

void HeartDisplay::regenerate() {
    if (!savedData.lives) return;  // before the deferred step
    const int64_t now = m_engine.epochSeconds();
    const int64_t count = getLives(), max = getMaxLives();
    if (count >= max) {
        // A full count stops the clock. This changes memory only; the file gets the 0 with the
        // next save.
        savedData.livesTimerAnchor = 0;
        return;
    }
    const int64_t anchor = getLivesTimerAnchor();
    if (anchor == 0) {
        // The first tick below the maximum starts the period, saved at once so that time spent
        // with the game closed counts towards it.
        savedData.livesTimerAnchor = now;
        save();
        return;
    }
    const int64_t period = periodSeconds();
    const int64_t elapsed = now - anchor;
    // With a period of 1200, 1200 elapsed seconds give nothing yet and 3700 give k = 3; at 8 of 10
    // lives that is cut to 2. The cut is made here because addLives may allow counts above the
    // maximum.
    if (elapsed > period) {
        int64_t k = elapsed / period;
        if (count + k > max) k = max - count;
        // Set before addLives, whose save then writes the new anchor and the count together.
        savedData.livesTimerAnchor = now;
        addLives(k, nullptr, false);
    }
}

HeartWidgetPtr HeartDisplay::newWidget(engine::Group& parent, HeartWidgetOptions options) {
    auto w = std::make_shared<HeartWidget>(*this, std::move(options));
    parent.insert(w);
    // This cannot move into the constructor: build calls weak_from_this, which works only once a
    // shared_ptr owns the widget.
    w->build();
    return w;
}

HeartWidget::HeartWidget(HeartDisplay& store, HeartWidgetOptions options)
    : m_store(store), m_storeAlive(store.m_lifetime.owner()), m_options(std::move(options)) {
    name = "heart_display";
}

void HeartWidget::build() {
    auto& display = m_store.m_engine.display();
    const auto& fonts = m_store.m_fonts;
    const int fontNum = m_store.m_globals.defaultFont;
    m_heart = display.newImage(this, kHeartFile, kHeartWidth, kHeartHeight);
    m_heart->x = 0;
    m_heart->y = 0;

    m_shown = m_store.getLives();
    m_count = display.newEmbossedText(this, std::to_string(m_shown), 0, fonts.offset(fontNum) * 18, fonts.font(fontNum),
                                      18, 0, engine::TextAlign::center);
    m_count->setFillColor(kit::Colors::white);
    m_count->setEmbossColor(kit::Colors::none, kit::Colors::none);

    if (m_options.showTimer) {
        m_countdown = display.newEmbossedText(this, "00:00", kHeartWidth / 2 + 4, fonts.offset(fontNum) * 16,
                                              fonts.font(fontNum), 16, 0, engine::TextAlign::left);
        m_countdown->anchorX = 0;
        if (m_options.useDarkCountdownColor) {
            // The palette's light grey, darkened to read on the lives popup's white panel.
            m_countdown->setFillColor(kit::shade(kit::Colors::lightgray, 0.45));
            m_countdown->setEmbossColor(kit::Colors::none, kit::Colors::none);
        } else {
            engine::Color hi = kit::Colors::white;
            hi.a = 200.0 / 255.0;
            m_countdown->setFillColor(kit::Colors::pimsel_brown);
            m_countdown->setEmbossColor(hi, kit::Colors::none);
        }
    }

    if (m_options.touchCallback) {
        addTouchListener([this](engine::TouchEvent& ev) { return onTouch(ev); });
    }

    // Fills in the countdown at once instead of leaving 00:00 up for the first second.
    updateTimerDisplay();
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    countDownTimer = m_store.m_engine.timers().performWithDelay(
        1000,
        [weak](const engine::TimerEvent&) {
            auto self = weak.lock();
            if (!self) return;
            static_cast<HeartWidget*>(self.get())->updateTimerDisplay();
        },
        0);
}

bool HeartWidget::onTouch(engine::TouchEvent& ev) {
    if (m_destroyed || !m_storeAlive.alive()) return false;
    auto& engine = m_store.m_engine;
    if (ev.phase == engine::TouchEvent::Phase::began) {
        m_store.m_sounds.playFast(m_store.m_sounds._button_click_fast);
        engine.stage().setFocus(this, ev.id);
        m_heart->setFillColor(kit::Colors::gray);
    } else if (ev.phase == engine::TouchEvent::Phase::ended || ev.phase == engine::TouchEvent::Phase::cancelled) {
        engine.stage().setFocus(nullptr, ev.id);
        m_heart->setFillColor(kit::Colors::white);
        if (ev.phase == engine::TouchEvent::Phase::ended && m_options.touchCallback) {
            // The copy keeps the function alive while it runs, even if it destroys this widget; no
            // member is used after the call.
            auto cb = m_options.touchCallback;
            cb();
        }
    }
    return true;
}

void HeartWidget::updateLivesDisplay(int64_t count, bool pulse) {
    if (m_destroyed) return;
    m_shown = count;
    m_count->setText(std::to_string(count));
    // The number is updated even when the store has gone; the pulse needs the store's engine and
    // utils.
    if (!pulse || !m_storeAlive.alive()) return;
    auto& engine = m_store.m_engine;
    auto& utils = m_store.m_utils;
    auto self = std::static_pointer_cast<engine::DisplayObject>(shared_from_this());
    engine::TweenParams grow;
    grow.time = 200;
    grow.xScale = 1.5;
    grow.yScale = 1.5;
    utils.transitionStash["hd grow"] = engine.transitions().to(self, grow);
    engine::TweenParams shrink;
    shrink.time = 200;
    // Starts one millisecond after the 200 ms growth ends, so the two tweens do not overlap on the
    // scale.
    shrink.delay = 201;
    shrink.xScale = 1;
    shrink.yScale = 1;
    utils.transitionStash["hd shrink"] = engine.transitions().to(self, shrink);
}

void HeartWidget::updateTimerDisplay() {
    if (m_destroyed || !m_storeAlive.alive()) return;
    // Picks up changes made without this widget, such as those of regenerate, which passes no
    // widget to addLives.
    if (m_store.getLives() != m_shown) updateLivesDisplay(m_store.getLives(), false);
    if (!m_options.showTimer || !m_countdown) return;
    const int64_t anchor = m_store.getLivesTimerAnchor();
    if (anchor == 0) {
        m_countdown->setText("Full");
        return;
    }
    const int64_t remaining = m_store.periodSeconds() - (m_store.m_engine.epochSeconds() - anchor);
    // Past the end of the period the last text stays until regenerate moves the anchor. Before
    // that, 75 seconds into a period of 1200 leave 1125, shown as 18:45.
    if (remaining < 0) return;
    m_countdown->setText(twoDigits(remaining / 60) + ":" + twoDigits(remaining % 60));
}

void HeartWidget::destroy() {
    if (m_destroyed) return;
    // Raised before anything is removed, so a call that comes in during the teardown returns at
    // once. The group itself goes last, after the parts inside it.
    m_destroyed = true;
    removeAllTouchListeners();
    if (!!m_storeAlive.alive()) m_store.m_engine.timers().cancel(countDownTimer);
    countDownTimer = 0;
    if (m_heart) m_heart->removeSelf();
    if (m_count) m_count->removeSelf();
    if (m_countdown) m_countdown->removeSelf();
    removeSelf();
}

}  // namespace quibbly
