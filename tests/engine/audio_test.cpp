// Audio: the silent NullAudio (headless runs, tests) and the SDL_mixer mixer, run on SDL's
// "dummy" audio driver so it needs no sound card. Nothing here waits for a sound to end:
// completions are produced by stopping channels, which the mixer reports at once.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/lazy_audio.h"
#include "engine/sdl/window_module.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Checks sound playback at three levels: behaviour common to all mixers, the SDL mixer alone, and
// LazyAudio, which holds calls back until its device opens. AudioContract runs its tests once for
// each Mixer value, while RecordingDevice sits behind LazyAudio and logs the calls that reach it,
// so order and handles can be compared. Console output is gathered in vectors. Completions arrive
// in poll, so the tests call it before they expect a callback.
const std::string kClick = std::string(QUIBBLY_ASSETS_DIR) + "/sounds/_button_click.wav";
const std::string kError = std::string(QUIBBLY_ASSETS_DIR) + "/sounds/error.mp3";

// The parameter of the AudioContract tests: sdl opens its device in SetUp, sdlOnFirstPlay not
// before a test plays something.
enum class Mixer { null, sdl, sdlOnFirstPlay };

// The same behaviour is asked of every mixer where the Audio contract says it. The mixer
// opened on first play answers before its device has opened.
class AudioContract : public ::testing::TestWithParam<Mixer> {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/quibbly_audio_XXXXXX";
        m_dir = mkdtemp(tmpl);
        auto console = [this](const std::string& l) { lines.push_back(l); };
        if (GetParam() == Mixer::sdl) {
            // Set before the mixer is made, because SDL reads the variable when it opens audio.
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            audio = makeSdlMixerAudio(console);
            // Drops whatever opening the device printed, so a test counts the lines it caused
            // itself.
            lines.clear();
            // A NullAudio coming back means the device did not open. Without the skip, the silent
            // mixer would be tested under the SDL name.
            if (dynamic_cast<NullAudio*>(audio.get())) GTEST_SKIP() << "SDL's dummy audio driver did not open";
        } else if (GetParam() == Mixer::sdlOnFirstPlay) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            audio = makeSdlMixerAudioOnFirstPlay(console);
        } else {
            // NullAudio decodes nothing and learns from this function whether a sound file exists.
            audio = std::make_unique<NullAudio>([](const std::string& p) { return fs::is_regular_file(p); }, console);
        }
    }
    void TearDown() override {
        audio.reset();
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
    std::vector<std::string> lines;
    // Declared after lines, so it is destroyed first: its console callback writes into that
    // vector.
    std::unique_ptr<Audio> audio;
};

TEST_P(AudioContract, AMissingSoundIsReportedOnceAndPlaysNothing) {
    const std::string missing = (m_dir / "no_such_sound.mp3").string();
    SoundHandle h = audio->loadSound(missing);
    EXPECT_EQ(h, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no_such_sound.mp3"), std::string::npos) << lines[0];
    EXPECT_EQ(audio->loadStream(missing), 0);
    audio->playFast(h);
    bool called = false;
    PlayOptions opts;
    opts.onComplete = [&](int, bool) { called = true; };
    EXPECT_EQ(audio->play(h, opts), 0);
    EXPECT_EQ(audio->play(12345, opts), 0) << "a handle never given out";
    audio->poll();
    // A play that returned 0 owes no completion, not even after poll, so a caller must not wait
    // for one.
    EXPECT_FALSE(called);
    EXPECT_TRUE(audio->playedLog().empty());
    // Channels are numbered from 1 up to and including kChannels. Zero is not a channel, which
    // lets play return it for failure.
    for (int c = 1; c <= Audio::kChannels; ++c) ASSERT_FALSE(audio->isChannelPlaying(c));
}

TEST_P(AudioContract, PlayingRecordsFileNamesAndUsesFreeUnreservedChannels) {
    SoundHandle click = audio->loadSound(kClick);
    SoundHandle error = audio->loadStream(kError);
    ASSERT_NE(click, 0);
    ASSERT_NE(error, 0);
    EXPECT_NE(click, error);
    audio->reserveChannels(3);
    // Channels 1 to 3 are reserved, so the automatic choice starts at 4.
    EXPECT_EQ(audio->findFreeChannel(), 4);
    PlayOptions any;
    EXPECT_EQ(audio->play(click, any), 4);
    PlayOptions onTwo;
    onTwo.channel = 2;
    EXPECT_EQ(audio->play(error, onTwo), 2) << "a reserved channel plays when asked by number";
    PlayOptions bad;
    // One past the last channel. The play is refused and leaves no entry in the log checked below.
    bad.channel = Audio::kChannels + 1;
    EXPECT_EQ(audio->play(click, bad), 0);
    audio->playFast(click);
    // The log holds bare file names in the order of playing, with playFast recorded like play.
    EXPECT_EQ(audio->playedLog(), (std::vector<std::string>{"_button_click.wav", "error.mp3", "_button_click.wav"}));
    EXPECT_TRUE(lines.empty());
}

TEST_P(AudioContract, VolumesArePerChannelAndClamped) {
    audio->setVolume(0.25, 5);
    // Channel 0 has a volume of its own here: setting it changes neither the 0.25 on channel 5 nor
    // the full volume on channel 8.
    audio->setVolume(0.5, 0);
    // Values outside 0 to 1 are pulled to the nearer end, so 7 becomes 1.0 and -1 becomes 0.0.
    audio->setVolume(7, 6);
    audio->setVolume(-1, 7);
    EXPECT_DOUBLE_EQ(audio->getVolume(5), 0.25);
    EXPECT_DOUBLE_EQ(audio->getVolume(0), 0.5);
    EXPECT_DOUBLE_EQ(audio->getVolume(6), 1.0);
    EXPECT_DOUBLE_EQ(audio->getVolume(7), 0.0);
    EXPECT_DOUBLE_EQ(audio->getVolume(8), 1.0) << "untouched channels keep full volume";
}

INSTANTIATE_TEST_SUITE_P(Mixers, AudioContract, ::testing::Values(Mixer::null, Mixer::sdl, Mixer::sdlOnFirstPlay),
                         [](const auto& info) {
                             // These become the last part of the test names, where gtest accepts
                             // just letters, digits and underscores.
                             return info.param == Mixer::null  ? "NullAudio"
                                    : info.param == Mixer::sdl ? "SdlMixer"
                                                               : "SdlMixerOnFirstPlay";
                         });

// ---- the real mixer ----

class SdlMixer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The lines are not cleared here as they are in AudioContract, so the test that expects
        // exactly one line also needs the opening to print nothing.
        audio = makeSdlMixerAudio([this](const std::string& l) { lines.push_back(l); });
        if (dynamic_cast<NullAudio*>(audio.get())) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    }
    std::vector<std::string> lines;
    std::unique_ptr<Audio> audio;
};

TEST_F(SdlMixer, AnUndecodableFileGivesAnInvalidHandle) {
    char tmpl[] = "/tmp/quibbly_audio_XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. It starts like a WAV file, but no valid sound follows.
    std::ofstream(dir / "garbage.wav", std::ios::binary) << "RIFF....WAVEnot a sound at all";
    EXPECT_EQ(audio->loadSound((dir / "garbage.wav").string()), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("garbage.wav"), std::string::npos) << lines[0];
    fs::remove_all(dir);
}

// A stopped sound completes once, not completed, on the game thread's poll.
TEST_F(SdlMixer, StoppingAChannelDeliversOneCompletionInPoll) {
    SoundHandle h = audio->loadSound(kClick);
    ASSERT_NE(h, 0);
    std::vector<std::pair<int, bool>> done;
    PlayOptions opts;
    // Endless looping keeps the sound from finishing by itself, so the result does not depend on
    // timing.
    opts.loops = -1;
    opts.onComplete = [&](int channel, bool completed) { done.push_back({channel, completed}); };
    int channel = audio->play(h, opts);
    ASSERT_GE(channel, 1);
    EXPECT_TRUE(audio->isChannelPlaying(channel));
    EXPECT_NE(audio->findFreeChannel(), channel);
    audio->pause(channel);
    EXPECT_FALSE(audio->isChannelPlaying(channel)) << "a paused channel is not playing";
    audio->resume(channel);
    EXPECT_TRUE(audio->isChannelPlaying(channel));
    audio->stop(channel);
    EXPECT_TRUE(done.empty()) << "completions wait for poll";
    audio->poll();
    ASSERT_EQ(done.size(), 1u);
    // The flag is false because the sound was stopped and did not reach its end.
    EXPECT_EQ(done[0], std::make_pair(channel, false));
    EXPECT_FALSE(audio->isChannelPlaying(channel));
    // Zero addresses all channels. The sound has already completed, so stopping again must not
    // report it a second time.
    audio->stop(0);
    audio->poll();
    EXPECT_EQ(done.size(), 1u);
}

// Playing over a busy channel ends the earlier sound (as stopped) before the new one starts.
TEST_F(SdlMixer, ReplacingASoundOnItsChannelCompletesTheEarlierOne) {
    SoundHandle h = audio->loadSound(kClick);
    ASSERT_NE(h, 0);
    std::vector<std::string> done;
    PlayOptions first;
    first.channel = 9;
    first.loops = -1;
    first.onComplete = [&](int, bool completed) { done.push_back(completed ? "first completed" : "first stopped"); };
    // The copy keeps channel 9 and the endless loop, so the two sounds differ only in their
    // callbacks.
    PlayOptions second = first;
    second.onComplete = [&](int, bool completed) { done.push_back(completed ? "second completed" : "second stopped"); };
    ASSERT_EQ(audio->play(h, first), 9);
    ASSERT_EQ(audio->play(h, second), 9);
    audio->poll();
    // One poll reports the replaced sound and says nothing of the second, which is still playing.
    EXPECT_EQ(done, (std::vector<std::string>{"first stopped"}));
    EXPECT_TRUE(audio->isChannelPlaying(9));
    audio->stop(0);
    audio->poll();
    EXPECT_EQ(done, (std::vector<std::string>{"first stopped", "second stopped"}));
}

// Event sounds have channels of their own: they never take one the game counts on.
TEST_F(SdlMixer, FastSoundsLeaveTheNumberedChannelsFree) {
    SoundHandle h = audio->loadSound(kClick);
    ASSERT_NE(h, 0);
    // If these took numbered channels, the checks below would find some of them busy.
    for (int i = 0; i < 12; ++i) audio->playFast(h);
    for (int c = 1; c <= Audio::kChannels; ++c) EXPECT_FALSE(audio->isChannelPlaying(c)) << c;
    EXPECT_EQ(audio->findFreeChannel(), 1);
    EXPECT_EQ(audio->playedLog().size(), 12u);
}

// ---- the mixer opened on first play ----

// A device that writes down every call it gets, with handles of its own (from 101), so a
// handle passed on unmapped shows.
class RecordingDevice : public NullAudio {
public:
    explicit RecordingDevice(std::vector<std::string>& calls) : m_calls(calls) {}
    SoundHandle loadSound(const std::string& path) override {
        m_calls.push_back("load " + fs::path(path).filename().string());
        // NullAudio's handles are shifted by 100, and the overrides that take a handle subtract it
        // again before calling the base class.
        return NullAudio::loadSound(path) + 100;
    }
    // Streams go through loadSound, so both kinds of loading appear as "load" in the log.
    SoundHandle loadStream(const std::string& path) override { return loadSound(path); }
    void playFast(SoundHandle h) override {
        m_calls.push_back("fast " + std::to_string(h));
        NullAudio::playFast(h - 100);
    }
    int play(SoundHandle h, const PlayOptions& opts) override {
        m_calls.push_back("play " + std::to_string(h) + " on " + std::to_string(opts.channel) + " loops " +
                          std::to_string(opts.loops) + (opts.onComplete ? " with callback" : ""));
        // Kept with its channel so that poll can call it later, since nothing here really plays to
        // an end.
        if (opts.onComplete) m_callbacks.push_back({opts.channel, opts.onComplete});
        return NullAudio::play(h - 100, opts);
    }
    // Just recorded, without telling the base class.
    void pause(int channel) override { m_calls.push_back("pause " + std::to_string(channel)); }
    void setVolume(double v, int channel) override {
        // to_string writes six decimals and the first four characters are kept, so 0.5 is logged
        // as 0.50.
        m_calls.push_back("volume " + std::to_string(channel) + " " + std::to_string(v).substr(0, 4));
        NullAudio::setVolume(v, channel);
    }
    void reserveChannels(int n) override {
        m_calls.push_back("reserve " + std::to_string(n));
        NullAudio::reserveChannels(n);
    }
    // Ends every sound started with a callback, as completed.
    void poll() override {
        // The list is moved out first, so a callback that starts another sound adds to a fresh
        // list and not to the one being walked. The clear makes the moved-from vector surely
        // empty.
        auto done = std::move(m_callbacks);
        m_callbacks.clear();
        for (auto& [channel, cb] : done) cb(channel, true);
    }

private:
    // Belongs to the fixture, so the log can be read without reaching the device inside LazyAudio.
    std::vector<std::string>& m_calls;
    std::vector<std::pair<int, std::function<void(int, bool)>>> m_callbacks;
};

// Builds a LazyAudio from three functions: one that opens the device, one that tells whether a
// file exists, and the console. The tests look at calls and opened either after finishOpening or
// when no opening has started.
class OnFirstPlay : public ::testing::Test {
protected:
    OnFirstPlay()
        : audio(
              [this](LazyAudio::Console console) {
                  ++opened;
                  // Goes through the console LazyAudio hands in and not straight to lines, so
                  // LazyAudio decides when and on which thread it is printed.
                  console("device: opened");
                  return std::make_unique<RecordingDevice>(calls);
              },
              [](const std::string& p) { return fs::is_regular_file(p); },
              [this](const std::string& l) {
                  // The thread is stored with the text so a test can check where the line was
                  // printed.
                  lines.push_back({l, std::this_thread::get_id()});
              }) {}
    std::vector<std::string> calls;
    int opened = 0;
    std::vector<std::pair<std::string, std::thread::id>> lines;
    // Declared last because its functions use the members above. It is built after them and
    // destroyed before them.
    LazyAudio audio;
};

// Loading, volumes and reservations alone never open the device: a run without sound loads
// no mixer.
TEST_F(OnFirstPlay, NothingOpensUntilASoundPlays) {
    EXPECT_NE(audio.loadSound(kClick), 0);
    EXPECT_NE(audio.loadStream(kError), 0);
    audio.setVolume(0.5, 0);
    audio.reserveChannels(2);
    audio.stop(0);
    // Neither 0 nor 77 was given out by a load, so these calls do not count as a first play.
    audio.playFast(0);
    audio.playFast(77);
    PlayOptions opts;
    EXPECT_EQ(audio.play(0, opts), 0);
    audio.poll();
    // With no opening started, this must return without starting one.
    audio.finishOpening();
    EXPECT_FALSE(audio.openingStarted());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(calls.empty());
}

// What happened before the device opened reaches it in order once it has: reservations and
// volumes, every load (on the handles of the device), then the sounds still to play on their
// channels, paused ones paused; a sound stopped before it could start never reaches it and
// completes as stopped. Afterwards calls go straight through, with the handles mapped.
TEST_F(OnFirstPlay, TheDeviceGetsWhatHappenedBeforeItOpened) {
    const SoundHandle click = audio.loadSound(kClick);
    const SoundHandle error = audio.loadStream(kError);
    audio.reserveChannels(2);
    audio.setVolume(0.5, 0);
    audio.setVolume(0.25, 5);
    std::vector<std::string> done;
    // The returned callback runs long after this call, so it keeps its own copy of the text and
    // refers only to done, which outlives it.
    auto note = [&](const std::string& what) {
        return [&done, what](int channel, bool completed) {
            done.push_back(what + " on " + std::to_string(channel) + (completed ? " completed" : " stopped"));
        };
    };
    PlayOptions music;
    music.channel = 5;
    music.loops = -1;
    music.onComplete = note("music");
    EXPECT_EQ(audio.play(error, music), 5);
    EXPECT_TRUE(audio.isChannelPlaying(5)) << "a sound waiting for the device counts as playing";
    audio.pause(5);
    EXPECT_FALSE(audio.isChannelPlaying(5));
    audio.playFast(click);
    PlayOptions any;
    // Channels 1 and 2 are reserved, so the choice falls on 3.
    EXPECT_EQ(audio.play(click, any), 3) << "the first free unreserved channel";
    EXPECT_EQ(audio.findFreeChannel(), 4);
    PlayOptions seven;
    seven.channel = 7;
    seven.onComplete = note("stopped click");
    EXPECT_EQ(audio.play(click, seven), 7);
    // The sound on channel 7 is still waiting here. It is dropped from the queue and its
    // completion is held for poll.
    audio.stop(7);
    EXPECT_TRUE(done.empty()) << "completions wait for poll";
    EXPECT_TRUE(audio.openingStarted());

    // Has to come before the checks on opened and calls, which the device fills while opening and
    // catching up.
    audio.finishOpening();
    EXPECT_EQ(opened, 1);
    // Loads come first and in their own order, so the click is 101 and the error sound 102
    // although the error sound played first. The pause directly follows its play, and nothing
    // mentions channel 7.
    EXPECT_EQ(calls, (std::vector<std::string>{"load _button_click.wav", "load error.mp3", "reserve 2", "volume 0 0.50",
                                               "volume 5 0.25", "play 102 on 5 loops -1 with callback", "pause 5",
                                               "fast 101", "play 101 on 3 loops 0"}));
    // Four entries against three sounds on the device: the stopped click counts because the log
    // follows what was asked.
    EXPECT_EQ(audio.playedLog(),
              (std::vector<std::string>{"error.mp3", "_button_click.wav", "_button_click.wav", "_button_click.wav"}))
        << "each play once, at the time it was asked";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "device: opened");
    EXPECT_EQ(lines[0].second, std::this_thread::get_id()) << "what the opener says is printed on the game thread";

    audio.poll();
    // The sound stopped while waiting is reported before the device's own. The music counts as
    // completed because RecordingDevice ends all its callbacks that way.
    EXPECT_EQ(done, (std::vector<std::string>{"stopped click on 7 stopped", "music on 5 completed"}));

    // Emptied so that the next comparison shows just the calls made after opening.
    calls.clear();
    const SoundHandle later = audio.loadSound(kClick);
    audio.playFast(later);
    audio.playFast(error);
    audio.setVolume(0.75, 6);
    // The third load gets 103 from the device. The handle given out before opening still maps to
    // 102.
    EXPECT_EQ(calls, (std::vector<std::string>{"load _button_click.wav", "fast 103", "fast 102", "volume 6 0.75"}));
    // Four from before and two fast sounds since.
    EXPECT_EQ(audio.playedLog().size(), 6u);
    audio.loadSound((fs::path(QUIBBLY_ASSETS_DIR) / "sounds" / "no_such_sound.mp3").string());
    EXPECT_EQ(opened, 1) << "the device opens once";
}

// The window's path: SDL_mixer (on SDL's dummy driver) opened by the first sound played, which
// then plays there until stopped.
TEST(SdlMixerOnFirstPlay, AQueuedSoundPlaysOnTheDeviceOnceItOpens) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> lines;
    auto audio = makeSdlMixerAudioOnFirstPlay([&](const std::string& l) { lines.push_back(l); });
    // finishOpening and isOpen are called on LazyAudio itself, so the test needs the concrete
    // type.
    auto* lazy = dynamic_cast<LazyAudio*>(audio.get());
    ASSERT_NE(lazy, nullptr);
    SoundHandle h = audio->loadSound(kClick);
    ASSERT_NE(h, 0);
    std::vector<std::pair<int, bool>> done;
    PlayOptions opts;
    opts.channel = 4;
    opts.loops = -1;
    opts.onComplete = [&](int channel, bool completed) { done.push_back({channel, completed}); };
    EXPECT_EQ(audio->play(h, opts), 4);
    // A waiting sound also counts as playing, so without this step the check below would say
    // nothing about the real mixer.
    lazy->finishOpening();
    ASSERT_TRUE(lazy->isOpen());
    // isOpen holds at this point even if no real device was found, so the console text has to tell
    // the two apart.
    for (const std::string& l : lines)
        if (l.find("no audio device") != std::string::npos) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    EXPECT_TRUE(audio->isChannelPlaying(4)) << "the looping sound plays on the mixer";
    EXPECT_NE(audio->findFreeChannel(), 4);
    audio->stop(4);
    audio->poll();
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{4, false}}));
    // One entry: handing the waiting sound to the device must not log it again.
    EXPECT_EQ(audio->playedLog(), (std::vector<std::string>{"_button_click.wav"}));
}

}  // namespace
