#pragma once
// Audio whose device is opened when a sound is first played, on a thread of its own, so
// neither the start nor any frame waits for it. Opening SDL_mixer loads some seventy shared
// libraries and probes the sound system; a window's first frame comes before all that.
//
// Until the device is open, everything is kept here: the sounds loaded (a missing file gives
// an invalid handle at once), the volumes, the reserved channels, and the sounds played,
// which start on the device as soon as it opens (on their own channels, with their loops,
// fades and completion callbacks), unless they were stopped first. Loading alone opens
// nothing: a run that never plays a sound never loads the mixer. Handles stay this object's
// own (the device's are mapped), so a sound loaded before the device opened plays after.
//
// Game thread only, except the opener, which runs on the opening thread (it must not touch
// the game's state); what it prints is held and printed from the game thread. The device is
// taken in the first poll() after it has opened, or by finishOpening().
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/audio.h"

namespace engine {

class LazyAudio : public Audio {
public:
    using Console = std::function<void(const std::string&)>;
    // Opens the device (on the opening thread), printing through the console it is given.
    using Opener = std::function<std::unique_ptr<Audio>(Console console)>;
    LazyAudio(Opener opener, std::function<bool(const std::string&)> fileExists, Console console);
    ~LazyAudio() override;  // waits for an opening under way
    LazyAudio(const LazyAudio&) = delete;
    LazyAudio& operator=(const LazyAudio&) = delete;

    SoundHandle loadSound(const std::string& path) override;
    SoundHandle loadStream(const std::string& path) override;
    void playFast(SoundHandle h) override;
    int play(SoundHandle h, const PlayOptions& opts) override;
    void stop(int channel) override;
    void pause(int channel) override;
    void resume(int channel) override;
    void fadeOut(int channel, int ms) override;
    void setVolume(double v, int channel) override;
    double getVolume(int channel) const override;
    bool isChannelPlaying(int channel) const override;
    void reserveChannels(int n) override;
    int findFreeChannel() const override;
    void poll() override;

    // Whether the device has been asked for (a sound was played) and whether it is in use.
    bool openingStarted() const { return m_opening.joinable() || m_device != nullptr; }
    bool isOpen() const { return m_device != nullptr; }
    // Waits for an opening under way and takes the device (tests; nothing when none began).
    void finishOpening();

private:
    struct Load {
        std::string path;
        bool stream = false;
    };
    // A sound played before the device opened; channel 0 for an event sound (playFast).
    struct Queued {
        SoundHandle handle = 0;
        PlayOptions opts;
        int channel = 0;
        bool paused = false;
    };
    SoundHandle load(const std::string& path, bool stream);
    bool validHandle(SoundHandle h) const { return h >= 1 && h <= static_cast<SoundHandle>(m_loads.size()); }
    SoundHandle deviceHandle(SoundHandle h) const { return validHandle(h) ? m_deviceHandles[size_t(h - 1)] : 0; }
    void startOpening();
    void takeDevice();
    // Takes the queued plays on a channel (0: all) off the queue, each to complete as stopped.
    void dropQueued(int channel);
    void copyPlayed();
    void printHeld();

    Opener m_opener;
    std::function<bool(const std::string&)> m_exists;
    Console m_console;
    std::vector<Load> m_loads;                 // handle - 1 -> what was loaded
    std::vector<SoundHandle> m_deviceHandles;  // handle - 1 -> the device's handle, once open
    double m_volume[kChannels + 1];
    bool m_volumeSet[kChannels + 1] = {};
    int m_reserved = 0;
    std::vector<Queued> m_queued;
    std::deque<std::pair<int, std::function<void(int, bool)>>> m_droppedCompletions;  // for poll()
    std::unique_ptr<Audio> m_device;
    size_t m_devicePlayedSeen = 0;  // entries of the device's played log already in ours

    // Shared with the opening thread.
    std::thread m_opening;
    std::atomic<bool> m_openDone{false};
    std::mutex m_mutex;  // guards the three below
    std::unique_ptr<Audio> m_opened;
    std::vector<SoundHandle> m_openedHandles;  // the device's handles of the loads made there
    std::vector<std::string> m_heldLines;
};

}  // namespace engine
