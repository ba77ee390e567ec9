#pragma once
// Audio: a 32-channel mixer with per-channel volume, looping and fading, and a low-latency
// path for short event sounds. Channels are numbered 1..32; 0 means "any free channel" or
// "all channels" as each call says. A sound file that is missing or undecodable gives an
// invalid handle (with one console line from the loader); playing it does nothing.
#include <functional>
#include <string>
#include <vector>

namespace engine {

using SoundHandle = int;  // 0 is invalid

struct PlayOptions {
    int channel = 0;  // 0: the first free unreserved channel
    int loops = 0;    // extra repetitions; -1 repeats forever
    int fadeInMs = 0;
    std::function<void(int channel, bool completed)> onComplete;
};

class Audio {
public:
    static constexpr int kChannels = 32;
    virtual ~Audio() = default;
    virtual SoundHandle loadSound(const std::string& path) = 0;   // event sound, fully decoded
    virtual SoundHandle loadStream(const std::string& path) = 0;  // music, streamed
    // Low-latency event sound (no channel bookkeeping).
    virtual void playFast(SoundHandle h) = 0;
    // Returns the channel used, or 0 when nothing played.
    virtual int play(SoundHandle h, const PlayOptions& opts) = 0;
    virtual void stop(int channel) = 0;  // 0: all
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual void fadeOut(int channel, int ms) = 0;
    virtual void setVolume(double v, int channel) = 0;  // channel 0: the master volume
    virtual double getVolume(int channel) const = 0;
    virtual bool isChannelPlaying(int channel) const = 0;
    virtual void reserveChannels(int n) = 0;  // channels 1..n are only used when asked by number
    virtual int findFreeChannel() const = 0;
    // Delivers completions (run loop's network phase, on the game thread).
    virtual void poll() {}
    // What was played, for tests and the driver (file names in order).
    const std::vector<std::string>& playedLog() const { return m_played; }

protected:
    std::vector<std::string> m_played;
};

// Silent audio for headless runs and tests: keeps the bookkeeping (handles, volumes, the log
// of played sounds) and plays nothing. Channels report not playing.
class NullAudio : public Audio {
public:
    explicit NullAudio(std::function<bool(const std::string&)> fileExists = {},
                       std::function<void(const std::string&)> console = {});
    SoundHandle loadSound(const std::string& path) override;
    SoundHandle loadStream(const std::string& path) override;
    void playFast(SoundHandle h) override;
    int play(SoundHandle h, const PlayOptions& opts) override;
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    void fadeOut(int, int) override {}
    void setVolume(double v, int channel) override;
    double getVolume(int channel) const override;
    bool isChannelPlaying(int) const override { return false; }
    void reserveChannels(int n) override { m_reserved = n; }
    int findFreeChannel() const override { return m_reserved + 1 <= kChannels ? m_reserved + 1 : 0; }

private:
    std::function<bool(const std::string&)> m_exists;
    std::function<void(const std::string&)> m_console;
    std::vector<std::string> m_files;  // handle - 1 -> path
    double m_volume[kChannels + 1];
    int m_reserved = 0;
};

}  // namespace engine
