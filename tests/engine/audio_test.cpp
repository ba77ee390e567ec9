// Audio: the silent NullAudio (headless runs, tests) and the SDL_mixer mixer, run on SDL's
// "dummy" audio driver so it needs no sound card. Nothing here waits for a sound to end:
// completions are produced by stopping channels, which the mixer reports at once.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/backends.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

const std::string kClick = std::string(QUIBBLY_ASSETS_DIR) + "/sounds/_button_click.wav";
const std::string kError = std::string(QUIBBLY_ASSETS_DIR) + "/sounds/error.mp3";

// The same behaviour is asked of both mixers where the Audio contract says it.
class AudioContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quibbly_audio_XXXXXX";
        m_dir = mkdtemp(tmpl);
        auto console = [this](const std::string& l) { lines.push_back(l); };
        if (GetParam()) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            audio = makeSdlAudio(console);
            lines.clear();
            if (dynamic_cast<NullAudio*>(audio.get())) GTEST_SKIP() << "SDL's dummy audio driver did not open";
        } else {
            audio = std::make_unique<NullAudio>([](const std::string& p) { return fs::is_regular_file(p); }, console);
        }
    }
    void TearDown() override {
        audio.reset();
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
    std::vector<std::string> lines;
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
    EXPECT_FALSE(called);
    EXPECT_TRUE(audio->playedLog().empty());
    for (int c = 1; c <= Audio::kChannels; ++c) ASSERT_FALSE(audio->isChannelPlaying(c));
}

TEST_P(AudioContract, PlayingRecordsFileNamesAndUsesFreeUnreservedChannels) {
    SoundHandle click = audio->loadSound(kClick);
    SoundHandle error = audio->loadStream(kError);
    ASSERT_NE(click, 0);
    ASSERT_NE(error, 0);
    EXPECT_NE(click, error);
    audio->reserveChannels(3);
    EXPECT_EQ(audio->findFreeChannel(), 4);
    PlayOptions any;
    EXPECT_EQ(audio->play(click, any), 4);
    PlayOptions onTwo;
    onTwo.channel = 2;
    EXPECT_EQ(audio->play(error, onTwo), 2) << "a reserved channel plays when asked by number";
    PlayOptions bad;
    bad.channel = Audio::kChannels + 1;
    EXPECT_EQ(audio->play(click, bad), 0);
    audio->playFast(click);
    EXPECT_EQ(audio->playedLog(), (std::vector<std::string>{"_button_click.wav", "error.mp3", "_button_click.wav"}));
    EXPECT_TRUE(lines.empty());
}

TEST_P(AudioContract, VolumesArePerChannelAndClamped) {
    audio->setVolume(0.25, 5);
    audio->setVolume(0.5, 0);
    audio->setVolume(7, 6);
    audio->setVolume(-1, 7);
    EXPECT_DOUBLE_EQ(audio->getVolume(5), 0.25);
    EXPECT_DOUBLE_EQ(audio->getVolume(0), 0.5);
    EXPECT_DOUBLE_EQ(audio->getVolume(6), 1.0);
    EXPECT_DOUBLE_EQ(audio->getVolume(7), 0.0);
    EXPECT_DOUBLE_EQ(audio->getVolume(8), 1.0) << "untouched channels keep full volume";
}

INSTANTIATE_TEST_SUITE_P(Mixers, AudioContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SdlMixer" : "NullAudio"; });

// ---- the real mixer ----

class SdlMixer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = makeSdlAudio([this](const std::string& l) { lines.push_back(l); });
        if (dynamic_cast<NullAudio*>(audio.get())) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    }
    std::vector<std::string> lines;
    std::unique_ptr<Audio> audio;
};

TEST_F(SdlMixer, AnUndecodableFileGivesAnInvalidHandle) {
    char tmpl[] = "/tmp/quibbly_audio_XXXXXX";
    fs::path dir = mkdtemp(tmpl);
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
    EXPECT_EQ(done[0], std::make_pair(channel, false));
    EXPECT_FALSE(audio->isChannelPlaying(channel));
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
    PlayOptions second = first;
    second.onComplete = [&](int, bool completed) { done.push_back(completed ? "second completed" : "second stopped"); };
    ASSERT_EQ(audio->play(h, first), 9);
    ASSERT_EQ(audio->play(h, second), 9);
    audio->poll();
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
    for (int i = 0; i < 12; ++i) audio->playFast(h);
    for (int c = 1; c <= Audio::kChannels; ++c) EXPECT_FALSE(audio->isChannelPlaying(c)) << c;
    EXPECT_EQ(audio->findFreeChannel(), 1);
    EXPECT_EQ(audio->playedLog().size(), 12u);
}

}  // namespace
