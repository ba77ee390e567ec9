/*
 * Stands in front of an audio device: while m_device is null, calls work on the queues and tables
 * kept here, and afterwards they go to the device. The first sound queued starts the opening
 * thread, which stores its result in m_opened and then sets m_openDone. The next poll(), or
 * finishOpening(), runs takeDevice(), which joins the thread, fills in the device's handles and
 * replays reservations, volumes and queued plays. What the two threads both change is guarded by
 * m_mutex, apart from the atomic flag.
 */
#include "engine/lazy_audio.h"

#include <algorithm>

namespace engine {

namespace {

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LazyAudio::LazyAudio(Opener opener, std::function<bool(const std::string&)> fileExists, Console console)
    : m_opener(std::move(opener)), m_exists(std::move(fileExists)), m_console(std::move(console)) {
    // This is only what getVolume() answers before the device opens. m_volumeSet stays false, so
    // takeDevice() leaves the device's own defaults alone.
    std::fill(std::begin(m_volume), std::end(m_volume), 1.0);
}

LazyAudio::~LazyAudio() {
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    if (m_opening.joinable()) m_opening.join();
    // A device opened but never taken goes with m_opened; the callbacks of sounds that never
    // started are dropped with the queue, as a device drops those of sounds still playing.
}

SoundHandle LazyAudio::load(const std::string& path, bool stream) {
    if (m_device) {
        const SoundHandle h = stream ? m_device->loadStream(path) : m_device->loadSound(path);
        printHeld();
        if (h == 0) return 0;
        // m_loads and m_deviceHandles grow together, so the new size is the handle: the first load
        // gives 1, and 0 stays free to mean failure.
        m_loads.push_back({path, stream});
        m_deviceHandles.push_back(h);
        return static_cast<SoundHandle>(m_loads.size());
    }
    // Decoding waits for the device; a file that is not there is refused now.
    if (m_exists && !m_exists(path)) {
        if (m_console) m_console("audio: cannot load sound " + path + ": no such file");
        return 0;
    }
    m_loads.push_back({path, stream});
    m_deviceHandles.push_back(0);
    return static_cast<SoundHandle>(m_loads.size());
}

SoundHandle LazyAudio::loadSound(const std::string& path) { return load(path, false); }
SoundHandle LazyAudio::loadStream(const std::string& path) { return load(path, true); }

void LazyAudio::playFast(SoundHandle h) {
    if (m_device) {
        m_device->playFast(deviceHandle(h));
        copyPlayed();
        return;
    }
    if (!validHandle(h)) return;
    // An entry with channel 0 occupies no channel, so stop(), pause() and findFreeChannel() pass
    // it over.
    m_queued.push_back({h, PlayOptions{}, 0, false});
    m_played.push_back(fileNameOf(m_loads[size_t(h - 1)].path));
    startOpening();
}

int LazyAudio::play(SoundHandle h, const PlayOptions& opts) {
    if (m_device) {
        const int channel = validHandle(h) ? m_device->play(deviceHandle(h), opts) : 0;
        copyPlayed();
        return channel;
    }
    if (!validHandle(h) || opts.channel < 0 || opts.channel > kChannels) return 0;
    const int channel = opts.channel == 0 ? findFreeChannel() : opts.channel;
    if (channel == 0) return 0;
    // Whatever was to play there ends as stopped, as on the device.
    dropQueued(channel);
    m_queued.push_back({h, opts, channel, false});
    m_played.push_back(fileNameOf(m_loads[size_t(h - 1)].path));
    startOpening();
    return channel;
}

void LazyAudio::stop(int channel) {
    if (m_device) return m_device->stop(channel);
    if (channel >= 0 && channel <= kChannels) dropQueued(channel);
}

void LazyAudio::pause(int channel) {
    if (m_device) return m_device->pause(channel);
    // Only marks the entry: takeDevice() starts the sound and then pauses it.
    for (Queued& q : m_queued)
        if (q.channel != 0 && (channel == 0 || q.channel == channel)) q.paused = true;
}

void LazyAudio::resume(int channel) {
    if (m_device) return m_device->resume(channel);
    for (Queued& q : m_queued)
        if (q.channel != 0 && (channel == 0 || q.channel == channel)) q.paused = false;
}

// A sound that never started has nothing to fade: it ends as stopped.
void LazyAudio::fadeOut(int channel, int ms) {
    if (m_device) return m_device->fadeOut(channel, ms);
    if (channel >= 0 && channel <= kChannels) dropQueued(channel);
}

void LazyAudio::setVolume(double v, int channel) {
    if (channel < 0 || channel > kChannels) return;
    m_volume[channel] = std::clamp(v, 0.0, 1.0);
    m_volumeSet[channel] = true;
    if (m_device) m_device->setVolume(v, channel);
}

double LazyAudio::getVolume(int channel) const {
    if (m_device) return m_device->getVolume(channel);
    if (channel < 0 || channel > kChannels) return 0;
    return m_volume[channel];
}

bool LazyAudio::isChannelPlaying(int channel) const {
    if (m_device) return m_device->isChannelPlaying(channel);
    if (channel < 1 || channel > kChannels) return false;
    // A paused sound does not count as playing, though findFreeChannel() still treats its channel
    // as taken.
    return std::any_of(m_queued.begin(), m_queued.end(),
                       [&](const Queued& q) { return q.channel == channel && !q.paused; });
}

void LazyAudio::reserveChannels(int n) {
    m_reserved = std::clamp(n, 0, kChannels);
    if (m_device) m_device->reserveChannels(n);
}

int LazyAudio::findFreeChannel() const {
    if (m_device) return m_device->findFreeChannel();
    // The reserved channels are the lowest ones: with 2 reserved, the search starts at 3.
    for (int c = m_reserved + 1; c <= kChannels; ++c)
        if (std::none_of(m_queued.begin(), m_queued.end(), [&](const Queued& q) { return q.channel == c; })) return c;
    return 0;
}

void LazyAudio::poll() {
    // Setting the flag is the last thing the thread does, so the join in takeDevice() has next to
    // nothing to wait for.
    if (!m_device && m_openDone.load()) takeDevice();
    // Completions of sounds stopped before they could start, in the order they were stopped.
    while (!m_droppedCompletions.empty()) {
        // Taken off the deque before it runs, so a callback that stops another queued sound can
        // append to the deque; this loop then reaches that one too.
        auto [channel, done] = std::move(m_droppedCompletions.front());
        m_droppedCompletions.pop_front();
        if (done) done(channel, false);
    }
    if (m_device) {
        m_device->poll();
        printHeld();
    }
}

void LazyAudio::finishOpening() {
    if (m_device || !m_opening.joinable()) return;
    m_opening.join();
    takeDevice();
}

void LazyAudio::startOpening() {
    // One opening per object: takeDevice() leaves m_device set even when the opener gave nothing,
    // so it is not tried again.
    if (m_opening.joinable() || m_device || !m_opener) return;
    // The sounds loaded so far are decoded on the opening thread too.
    std::vector<Load> loads = m_loads;
    // The thread reads its own copy, which lets the game thread go on adding to m_loads meanwhile.
    m_opening = std::thread([this, loads = std::move(loads)] {
        Console held = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_heldLines.push_back(line);
        };
        // Called without the lock, since the opener may print through held, which takes m_mutex
        // itself.
        std::unique_ptr<Audio> device = m_opener(held);
        std::vector<SoundHandle> handles;
        if (device) {
            // A load that fails prints through the held console: the game thread says it.
            for (const Load& l : loads)
                handles.push_back(l.stream ? device->loadStream(l.path) : device->loadSound(l.path));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_opened = std::move(device);
            m_openedHandles = std::move(handles);
        }
        // Set after the results are stored, so whoever reads true finds them in place.
        m_openDone.store(true);
    });
}

void LazyAudio::takeDevice() {
    if (m_opening.joinable()) m_opening.join();
    std::vector<SoundHandle> handles;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_device = std::move(m_opened);
        handles = std::move(m_openedHandles);
    }
    printHeld();
    if (!m_device) {
        // No opener result at all: silence, with the bookkeeping kept.
        m_device = std::make_unique<NullAudio>(m_exists, m_console);
        handles.clear();
    }
    // Replays what happened before: reservations and volumes, the loads made since the
    // opening began, then the sounds still waiting to play, in order.
    m_device->reserveChannels(m_reserved);
    for (int c = 0; c <= kChannels; ++c)
        if (m_volumeSet[c]) m_device->setVolume(m_volume[c], c);
    for (size_t i = 0; i < m_loads.size(); ++i) {
        // The thread's handles are in load order. With 3 sounds loaded when the opening began and
        // 5 now, the first 3 handles are taken over and the last 2 sounds are loaded here, on the
        // game thread.
        if (i < handles.size()) {
            m_deviceHandles[i] = handles[i];
        } else {
            m_deviceHandles[i] =
                m_loads[i].stream ? m_device->loadStream(m_loads[i].path) : m_device->loadSound(m_loads[i].path);
        }
    }
    printHeld();
    std::vector<Queued> queued;
    queued.swap(m_queued);
    for (Queued& q : queued) {
        const SoundHandle h = deviceHandle(q.handle);
        if (q.channel == 0) {
            m_device->playFast(h);
            continue;
        }
        PlayOptions opts = q.opts;
        // The caller already holds this number from play(), so the device is asked for exactly
        // this channel even if the options left the choice open.
        opts.channel = q.channel;
        if (m_device->play(h, opts) == q.channel && q.paused) m_device->pause(q.channel);
    }
    // Those plays are in our log already.
    m_devicePlayedSeen = m_device->playedLog().size();
}

void LazyAudio::dropQueued(int channel) {
    // A partition, because std::remove_if would leave unspecified values in the tail, and the
    // callbacks there are still needed. Both parts keep their order.
    auto stays = std::stable_partition(m_queued.begin(), m_queued.end(), [&](const Queued& q) {
        return q.channel == 0 || (channel != 0 && q.channel != channel);
    });
    // The callbacks wait for poll(), so none runs inside the stop() or play() that dropped its
    // sound.
    for (auto it = stays; it != m_queued.end(); ++it)
        if (it->opts.onComplete) m_droppedCompletions.push_back({it->channel, std::move(it->opts.onComplete)});
    m_queued.erase(stays, m_queued.end());
}

void LazyAudio::copyPlayed() {
    const auto& log = m_device->playedLog();
    // With 3 entries seen and 5 in the device's log, entries 3 and 4 are copied.
    for (; m_devicePlayedSeen < log.size(); ++m_devicePlayedSeen) m_played.push_back(log[m_devicePlayedSeen]);
}

void LazyAudio::printHeld() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that the console runs without the lock: it neither holds up the opening
        // thread nor blocks itself if it causes another held line.
        lines.swap(m_heldLines);
    }
    if (m_console)
        for (const std::string& l : lines) m_console(l);
}

}  // namespace engine
