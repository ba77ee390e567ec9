#pragma once
// The kit's modules over a TestEngine, built in the game's load order with the game's skin
// values, so kit tests see real fonts, the virtual clock and a fresh documents directory.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/log.h"
#include "kit/popups.h"
#include "kit/saver.h"
#include "kit/screen.h"
#include "kit/sounds.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "kit/utils_random.h"
#include "kit/widget_skin.h"
#include "support/test_engine.h"

namespace kittest {

// A text with every byte of a literal, NUL bytes included.
template <size_t N>
std::string bytes(const char (&s)[N]) {
    return std::string(s, N - 1);
}

inline kit::Skin gameSkin() {
    kit::Skin s;
    s.defaultFont = 7;
    s.choicesFont = 7;
    s.ttlFont = 8;
    s.dialogStrokeColor = kit::Colors::quibbly_purplishblue;
    s.dialogFillColor = kit::Colors::white;
    s.dialogStrokeWidth = 3;
    s.toastFontSize = 23;
    s.toastTextColor = kit::Colors::white;
    s.toastFillColor = kit::Colors::verydarkblue;
    s.toastStrokeColor = kit::Colors::verylightblue;
    return s;
}

// The game's side of the sound table in kit tests: what a test gives it to add, nothing else.
struct TestGameSounds : kit::GameSounds {
    std::function<void(kit::Sounds&)> appSounds, bgMusic;
    void makeAppSpecificSounds(kit::Sounds& s) const override {
        if (appSounds) appSounds(s);
    }
    void makeBgMusic(kit::Sounds& s) const override {
        if (bgMusic) bgMusic(s);
    }
};

// Keeps every named event the kit logs, in order.
struct TestEventLog : kit::NamedEventLog {
    std::vector<std::string> events;
    void logNamedEvent(const std::string& name) override { events.push_back(name); }
};

// Web views in kit tests: every address asked for is kept; the view is what make gives, or
// nothing (the dialog's framed box) without it.
struct TestWebViews : kit::WebViewFactory {
    std::function<std::shared_ptr<engine::DisplayObject>(double width, double height)> make;
    std::vector<std::string> urls;
    std::shared_ptr<engine::DisplayObject> create(const std::string& url, double width, double height) override {
        urls.push_back(url);
        return make ? make(width, height) : nullptr;
    }
};

struct KitWorldOptions {
    engine::TestEngineOptions engine;
    kit::PlatformFlags platform;
    kit::Skin skin = gameSkin();
    TestGameSounds sounds;
};

struct KitWorld {
    explicit KitWorld(KitWorldOptions o = {})
        : te(o.engine),
          skin(o.skin),
          platform(o.platform),
          gameSounds(std::move(o.sounds)),
          log(eng(), fonts, screen, platform),
          strings(eng(), fonts),
          fonts(eng(), platform),
          screen(eng(), platform),
          saver(eng()),
          toast(eng(), fonts, skin, screen, sounds, platform),
          utils(eng(), fonts, sounds, screen),
          sounds(eng(), saver, platform, gameSounds, soundEvents),
          buttons(eng(), sounds, fonts, skin, screen),
          random(eng().random()),
          popups(eng(), buttons, utils, strings, fonts, skin, screen, webViews) {
        // Past the first double-tap window of the run, as a player always is.
        te.advance(1000);
    }

    engine::Engine& eng() { return te.engine(); }
    void advance(int64_t ms) { te.advance(ms); }
    void touch(engine::TouchEvent::Phase phase, double x, double y) { eng().injectTouch(phase, x, y); }
    int64_t now() { return eng().nowMs(); }
    bool consoleHas(const std::string& part) { return eng().console().contains(part); }
    size_t consoleCount(const std::string& part) {
        size_t n = 0;
        for (const auto& l : eng().console().lines())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

    engine::TestEngine te;
    kit::Skin skin;
    kit::PlatformFlags platform;
    TestGameSounds gameSounds;
    TestEventLog soundEvents;
    TestWebViews webViews;
    kit::Log log;
    kit::StringExtensions strings;
    kit::Fonts fonts;
    kit::Screen screen;
    kit::Saver saver;
    kit::Toast toast;
    kit::Utils utils;
    kit::Sounds sounds;
    kit::Buttons buttons;
    kit::UtilsRandom random;
    kit::Popups popups;
};

}  // namespace kittest
