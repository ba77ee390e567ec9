/*
 * Exercises the sound kit, with nearly every test building its own KitWorld. The tests load and
 * play sounds, move time on with advance(), and judge the outcome by the audio log, the channel
 * volumes, the console and the reported events. The two switches are also followed through
 * sound.txt: a toggle writes it and a newly built Sounds reads it. Time stands still between calls
 * unless a test advances it, so plays made back to back count as one burst.
 */
#include "kit/sounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit_world.h"

namespace {

using kittest::KitWorld;
using kittest::KitWorldOptions;

// Compares whole strings. The log holds names without their directory, so a sound loaded as
// "sounds/click2.mp3" is counted as "click2.mp3".
size_t played(KitWorld& w, const std::string& file) {
    size_t n = 0;
    for (const auto& f : w.te.audio().playedLog())
        if (f == file) ++n;
    return n;
}

TEST(Sounds, FirstStartHasBothSwitchesOnAndWritesNothing) {
    KitWorld w;
    EXPECT_TRUE(w.sounds.savedData.soundOn);
    EXPECT_TRUE(w.sounds.savedData.musicOn);
    EXPECT_FALSE(std::filesystem::exists(w.te.documentsDir() + "/sound.txt"));
    ASSERT_TRUE(w.sounds._button_click_fast);
    EXPECT_NE(w.sounds._button_click_fast->handle, 0);
    EXPECT_EQ(w.sounds._button_click_fast->kind, kit::Sound::Kind::event);
    EXPECT_EQ(w.sounds.get("_button_click_low_volume_fast"), w.sounds._button_click_low_volume_fast);
}

// The guard belongs to the sound object, not to its file: b plays although a has just played the
// same file. The second play of a, 50 after the first, is dropped; the forced one at 50 is heard,
// and a plain one 100 after that is heard again.
TEST(Sounds, TheRepeatGuardStopsABurstOfOneSound) {
    KitWorld w;
    auto a = w.sounds.loadSound("sounds/click2.mp3");
    auto b = w.sounds.loadSound("sounds/click2.mp3");  // the same file, another sound
    w.sounds.play(a);
    w.advance(50);
    w.sounds.play(a);
    EXPECT_EQ(played(w, "click2.mp3"), 1u);
    w.sounds.play(a, 1, true);
    EXPECT_EQ(played(w, "click2.mp3"), 2u);
    w.sounds.play(b);
    EXPECT_EQ(played(w, "click2.mp3"), 3u);
    w.advance(100);
    w.sounds.play(a);
    EXPECT_EQ(played(w, "click2.mp3"), 4u);

    // playFast has a guard of its own kind of call to pass: its override is the second argument,
    // where play takes the volume second and the override third.
    w.sounds.playFast(w.sounds._button_click_fast);
    w.sounds.playFast(w.sounds._button_click_fast);
    EXPECT_EQ(played(w, "_button_click.wav"), 1u);
    w.sounds.playFast(w.sounds._button_click_fast, true);
    EXPECT_EQ(played(w, "_button_click.wav"), 2u);
}

TEST(Sounds, TheSoundSwitchSilencesBothPathsAndIsSaved) {
    KitWorld w;
    w.sounds.toggleSoundSetting();
    EXPECT_FALSE(w.sounds.savedData.soundOn);
    EXPECT_EQ(w.soundEvents.events, std::vector<std::string>{"Toggled Sound to false"});
    w.sounds.play(w.sounds.loadSound("sounds/error.mp3"));
    w.sounds.playFast(w.sounds._button_click_fast);
    w.sounds.play(nullptr);  // not even the missing-sound line while off
    EXPECT_TRUE(w.te.audio().playedLog().empty());
    EXPECT_FALSE(w.consoleHas("sound not found"));
    auto stored = w.saver.Load("sound.txt");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["soundOn"], false);
    EXPECT_EQ((*stored)["musicOn"], true);

    // The next run reads it back.
    engine::TestEngineOptions again;
    again.documentsDir = w.te.documentsDir();
    engine::TestEngine te2(again);
    kit::Saver saver2(te2.engine());
    kit::Sounds s2(te2.engine(), saver2, kit::PlatformFlags{}, w.gameSounds, w.soundEvents);
    EXPECT_FALSE(s2.savedData.soundOn);
    EXPECT_TRUE(s2.savedData.musicOn);
}

// The two toggles leave both switches off on disk. The replacement is valid JSON but no longer
// fits the stored digest, so the defaults come back. soundOn is the telling check, since accepting
// the edited text would make it false.
TEST(Sounds, ATamperedFileReadsAsMissing) {
    KitWorld w;
    w.sounds.toggleSoundSetting();
    w.sounds.toggleMusicSetting();
    std::ofstream(w.te.documentsDir() + "/sound.txt", std::ios::trunc) << R"({"soundOn":false,"musicOn":true})";
    kit::Sounds again(w.eng(), w.saver, kit::PlatformFlags{}, w.gameSounds, w.soundEvents);
    EXPECT_TRUE(again.savedData.soundOn);
    EXPECT_TRUE(again.savedData.musicOn);
}

// A file that is not found still yields a sound object, with handle 0, and is reported at loading.
// Only a null pointer brings the "not found" lines from play and playFast.
TEST(Sounds, AMissingSoundOrFileSaysSoAndPlaysNothing) {
    KitWorld w;
    auto missing = w.sounds.loadSound("sounds/not_there.mp3");
    EXPECT_EQ(missing->handle, 0);
    EXPECT_EQ(w.consoleCount("not_there.mp3"), 1u);
    w.sounds.play(missing);
    w.sounds.playFast(missing);
    EXPECT_TRUE(w.te.audio().playedLog().empty());
    w.sounds.play(nullptr);
    w.sounds.playFast(nullptr);
    EXPECT_TRUE(w.consoleHas("sounds.play() - sound not found"));
    EXPECT_TRUE(w.consoleHas("sounds.play() - fast sound not found"));
}

TEST(Sounds, OrdinarySoundsTakeChannels1To31InTurn) {
    KitWorld w;
    auto s = w.sounds.loadSound("sounds/clang.mp3");
    // The override is needed because the clock does not move here; without it the repeat guard
    // would drop the later plays.
    for (int i = 1; i <= 31; ++i) w.sounds.play(s, 0.5, true);
    EXPECT_EQ(w.sounds.channelCounter(), 31);
    // Play 32 wraps round to channel 1, and its different volume shows which channel was reused.
    w.sounds.play(s, 0.25, true);
    EXPECT_EQ(w.sounds.channelCounter(), 1);
    EXPECT_DOUBLE_EQ(w.te.audio().getVolume(1), 0.25);
    EXPECT_DOUBLE_EQ(w.te.audio().getVolume(31), 0.5);
    EXPECT_DOUBLE_EQ(w.te.audio().getVolume(32), 1);  // music's channel untouched
}

TEST(Sounds, TheGameAddsItsSoundsAndMusicListWhenTheModuleLoads) {
    KitWorldOptions o;
    bool musicMade = false;
    o.sounds.appSounds = [](kit::Sounds& s) {
        s.add("error", s.loadSound("sounds/error.mp3"));
        s.add("gentle_sweet_click_fast", s.loadEventSound("sounds/gentle_sweet_click_1.mp3"));
    };
    o.sounds.bgMusic = [&](kit::Sounds& s) {
        EXPECT_TRUE(s.get("error"));  // after the app sounds
        s.bg_music.clear();
        musicMade = true;
    };
    KitWorld w(o);
    // Without this flag, a bgMusic callback that never ran would also skip the check inside it,
    // and the test would still pass.
    EXPECT_TRUE(musicMade);
    ASSERT_TRUE(w.sounds.get("gentle_sweet_click_fast"));
    EXPECT_EQ(w.sounds.get("gentle_sweet_click_fast")->kind, kit::Sound::Kind::event);
    EXPECT_EQ(w.sounds.get("nope"), nullptr);
}

TEST(Sounds, MusicWithAnEmptyListNeverPlaysButTheSwitchWorks) {
    KitWorld w;
    w.sounds.playBgMusic(nullptr, 0.03);
    EXPECT_FALSE(w.sounds.musicPlaying());
    w.sounds.toggleMusicSetting();
    w.sounds.toggleMusicSetting();
    EXPECT_TRUE(w.sounds.savedData.musicOn);
    EXPECT_FALSE(w.sounds.musicPlaying());
    EXPECT_TRUE(w.te.audio().playedLog().empty());
    EXPECT_EQ(w.soundEvents.events, (std::vector<std::string>{"Toggled Music to false", "Toggled Music to true"}));
    EXPECT_EQ((*w.saver.Load("sound.txt"))["musicOn"], true);
}

TEST(Sounds, MusicPlaysOnceOnChannel32AndStops) {
    KitWorld w;
    w.sounds.bg_music.push_back(w.sounds.loadStream("sounds/click2.mp3"));
    w.sounds.playBgMusic();
    EXPECT_TRUE(w.sounds.musicPlaying());
    EXPECT_DOUBLE_EQ(w.te.audio().getVolume(32), 0.05);
    w.sounds.playBgMusic(nullptr, 0.5);  // already playing: only the volume changes
    EXPECT_EQ(played(w, "click2.mp3"), 1u);
    EXPECT_DOUBLE_EQ(w.te.audio().getVolume(32), 0.5);

    w.sounds.stopBgMusic(1000, true);  // fade the channel, then stop
    // Half of the 1000 fade takes the volume from 0.5 to about 0.25; the next 520 go just past its
    // end.
    w.advance(500);
    EXPECT_NEAR(w.te.audio().getVolume(32), 0.25, 0.02);
    EXPECT_TRUE(w.sounds.musicPlaying());
    w.advance(520);
    EXPECT_FALSE(w.sounds.musicPlaying());
    EXPECT_DOUBLE_EQ(w.te.audio().getVolume(32), 0);

    w.sounds.playBgMusic();
    w.sounds.stopBgMusic(1000);  // the track fades by itself; forgotten at once
    EXPECT_FALSE(w.sounds.musicPlaying());
    // Music was still switched on, so one toggle turns it off, and the track in the list is then
    // not started.
    w.sounds.toggleMusicSetting();  // off
    w.sounds.playBgMusic();
    EXPECT_FALSE(w.sounds.musicPlaying());

    KitWorldOptions android;
    android.platform.android = true;
    KitWorld a(android);
    EXPECT_DOUBLE_EQ(a.sounds.defaultMusicVolume(), 0.08);
}

}  // namespace
