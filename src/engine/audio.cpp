/*
 * Stands in for a mixer without making a sound: loading hands out handles, playing adds a file
 * name to the log, and volumes are stored and read back. Handles index the list of loaded paths,
 * which only grows, so a handle stays valid for the object's life.
 */
#include "engine/audio.h"

#include <algorithm>

namespace engine {

namespace {

// The played log names sounds by their file name, without the directories.
std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

NullAudio::NullAudio(std::function<bool(const std::string&)> fileExists,
                     std::function<void(const std::string&)> console)
    : m_exists(std::move(fileExists)), m_console(std::move(console)) {
    std::fill(std::begin(m_volume), std::end(m_volume), 1.0);
}

SoundHandle NullAudio::loadSound(const std::string& path) {
    if (m_exists && !m_exists(path)) {
        if (m_console) m_console("audio: cannot load sound " + path + ": no such file");
        return 0;
    }
    m_files.push_back(path);
    // The handle is the list's size after the append, so the first sound gets 1 and 0 stays free
    // for "invalid". Loading one path twice gives two handles.
    return static_cast<SoundHandle>(m_files.size());
}

SoundHandle NullAudio::loadStream(const std::string& path) { return loadSound(path); }

void NullAudio::playFast(SoundHandle h) {
    if (h < 1 || h > static_cast<SoundHandle>(m_files.size())) return;
    m_played.push_back(fileNameOf(m_files[h - 1]));
}

int NullAudio::play(SoundHandle h, const PlayOptions& opts) {
    if (h < 1 || h > static_cast<SoundHandle>(m_files.size())) return 0;
    int channel = opts.channel;
    if (channel < 0 || channel > kChannels) return 0;
    if (channel == 0) channel = findFreeChannel();
    // No channel is free once all 32 are reserved; nothing is logged then.
    if (channel == 0) return 0;
    m_played.push_back(fileNameOf(m_files[h - 1]));
    return channel;
}

void NullAudio::setVolume(double v, int channel) {
    if (channel < 0 || channel > kChannels) return;
    // Slot 0 holds the master volume; setting it leaves the channels' own values alone.
    m_volume[channel] = std::clamp(v, 0.0, 1.0);
}

double NullAudio::getVolume(int channel) const {
    if (channel < 0 || channel > kChannels) return 0;
    return m_volume[channel];
}

}  // namespace engine
