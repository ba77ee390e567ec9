// Audio on SDL_mixer. Channels 1..32 of the engine are mixer channels 0..31; event sounds
// (playFast) get eight more mixer channels of their own, so a click never takes a numbered
// channel that the game counts on, and needs no bookkeeping. Streams are decoded like event
// sounds: the game's music is short, and one kind of sound keeps channels, volumes and fades
// uniform.
//
// Threads: SDL_mixer reports a finished channel from its audio thread (or, for a channel
// halted by a call, inside that call). The callback only queues the finish under a mutex;
// poll(), on the game thread, runs the completion callbacks. The mutex is never held while
// calling into SDL_mixer, since the mixer takes its own lock before calling back.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/runtime_library.h"
#include "engine/lazy_audio.h"
#include "engine/sdl/window_module.h"

namespace engine {

namespace {

// SDL_mixer is loaded when audio is opened, not linked: it brings some seventy shared
// libraries (decoders, synthesisers) that a run without sound, such as every headless one,
// never needs, and that a start-up would otherwise wait for.
struct Mixer {
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_ChannelFinished) ChannelFinished = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_FadeInChannelTimed) FadeInChannelTimed = nullptr;
    decltype(&Mix_FadeOutChannel) FadeOutChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&Mix_GroupChannels) GroupChannels = nullptr;
    decltype(&Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Paused) Paused = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    bool loaded = false;

    // The library and every function used; false (why says why) when any is missing.
    bool load(std::string& why) {
        if (loaded) return true;
        base::RuntimeLibrary lib("libSDL2_mixer-2.0.so.0");
        lib.bind(AllocateChannels, "Mix_AllocateChannels");
        lib.bind(ChannelFinished, "Mix_ChannelFinished");
        lib.bind(CloseAudio, "Mix_CloseAudio");
        lib.bind(FadeInChannelTimed, "Mix_FadeInChannelTimed");
        lib.bind(FadeOutChannel, "Mix_FadeOutChannel");
        lib.bind(FreeChunk, "Mix_FreeChunk");
        lib.bind(GroupAvailable, "Mix_GroupAvailable");
        lib.bind(GroupChannels, "Mix_GroupChannels");
        lib.bind(GroupOldest, "Mix_GroupOldest");
        lib.bind(HaltChannel, "Mix_HaltChannel");
        lib.bind(Init, "Mix_Init");
        lib.bind(LoadWAV_RW, "Mix_LoadWAV_RW");
        lib.bind(MasterVolume, "Mix_MasterVolume");
        lib.bind(OpenAudio, "Mix_OpenAudio");
        lib.bind(Pause, "Mix_Pause");
        lib.bind(Paused, "Mix_Paused");
        lib.bind(PlayChannelTimed, "Mix_PlayChannelTimed");
        lib.bind(Playing, "Mix_Playing");
        lib.bind(Quit, "Mix_Quit");
        lib.bind(ReserveChannels, "Mix_ReserveChannels");
        lib.bind(Resume, "Mix_Resume");
        lib.bind(Volume, "Mix_Volume");
        if (!lib.ok()) {
            why = lib.error();
            return false;
        }
        loaded = true;
        return true;
    }
};

Mixer& mix() {
    static Mixer m;
    return m;
}

constexpr int kFastChannels = 8;
constexpr int kFastGroup = 1;

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class SdlAudio;
SdlAudio* g_audio = nullptr;  // SDL_mixer's finished hook carries no user data; one device per process

class SdlAudio : public Audio {
public:
    explicit SdlAudio(std::function<void(const std::string&)> console) : m_console(std::move(console)) {
        std::fill(std::begin(m_volume), std::end(m_volume), 1.0);
        mix().AllocateChannels(kChannels + kFastChannels);
        mix().GroupChannels(kChannels, kChannels + kFastChannels - 1, kFastGroup);
        g_audio = this;
        mix().ChannelFinished(&SdlAudio::finishedHook);
    }

    ~SdlAudio() override {
        mix().ChannelFinished(nullptr);
        mix().HaltChannel(-1);
        g_audio = nullptr;
        for (Mix_Chunk* c : m_chunks)
            if (c) mix().FreeChunk(c);
        mix().CloseAudio();
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SoundHandle loadSound(const std::string& path) override {
        Mix_Chunk* chunk = mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!chunk) {
            if (m_console) m_console("audio: cannot load sound " + path + ": " + SDL_GetError());
            return 0;
        }
        m_chunks.push_back(chunk);
        m_names.push_back(fileNameOf(path));
        return static_cast<SoundHandle>(m_chunks.size());
    }
    SoundHandle loadStream(const std::string& path) override { return loadSound(path); }

    void playFast(SoundHandle h) override {
        Mix_Chunk* chunk = chunkOf(h);
        if (!chunk) return;
        int mixChannel = mix().GroupAvailable(kFastGroup);
        if (mixChannel < 0) mixChannel = mix().GroupOldest(kFastGroup);
        if (mixChannel < 0) return;
        mix().Volume(mixChannel, MIX_MAX_VOLUME);
        if (mix().PlayChannelTimed(mixChannel, chunk, 0, -1) >= 0) m_played.push_back(m_names[h - 1]);
    }

    int play(SoundHandle h, const PlayOptions& opts) override {
        Mix_Chunk* chunk = chunkOf(h);
        if (!chunk || opts.channel < 0 || opts.channel > kChannels) return 0;
        int channel = opts.channel == 0 ? findFreeChannel() : opts.channel;
        if (channel == 0) return 0;
        const int mixChannel = channel - 1;
        // Whatever plays there now ends as stopped, reported to its own callback.
        markStopped(channel);
        mix().HaltChannel(mixChannel);
        m_paused[channel] = false;
        uint64_t id = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            id = ++m_nextPlayId;
            m_current[channel] = id;
            m_stopped[channel] = false;
        }
        if (opts.onComplete) m_callbacks[id] = {channel, opts.onComplete};
        mix().Volume(mixChannel, toMixVolume(m_volume[channel]));
        int rc = opts.fadeInMs > 0 ? mix().FadeInChannelTimed(mixChannel, chunk, opts.loops, opts.fadeInMs, -1)
                                   : mix().PlayChannelTimed(mixChannel, chunk, opts.loops, -1);
        if (rc < 0) {
            m_callbacks.erase(id);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current[channel] = 0;
            return 0;
        }
        m_played.push_back(m_names[h - 1]);
        return channel;
    }

    void stop(int channel) override {
        forChannels(channel, [&](int c) {
            markStopped(c);
            mix().HaltChannel(c - 1);
            m_paused[c] = false;
        });
    }
    // SDL_mixer marks a channel paused with the tick count, so a pause in SDL's first
    // millisecond reads as not paused: the pause is kept here as well.
    void pause(int channel) override {
        forChannels(channel, [&](int c) {
            if (!mix().Playing(c - 1)) return;
            mix().Pause(c - 1);
            m_paused[c] = true;
        });
    }
    void resume(int channel) override {
        forChannels(channel, [&](int c) {
            mix().Resume(c - 1);
            m_paused[c] = false;
        });
    }
    void fadeOut(int channel, int ms) override {
        forChannels(channel, [&](int c) {
            if (!mix().Playing(c - 1)) return;
            markStopped(c);
            mix().FadeOutChannel(c - 1, std::max(ms, 0));
        });
    }

    void setVolume(double v, int channel) override {
        if (channel < 0 || channel > kChannels) return;
        v = std::clamp(v, 0.0, 1.0);
        m_volume[channel] = v;
        if (channel == 0)
            mix().MasterVolume(toMixVolume(v));
        else
            mix().Volume(channel - 1, toMixVolume(v));
    }
    double getVolume(int channel) const override {
        if (channel < 0 || channel > kChannels) return 0;
        return m_volume[channel];
    }
    bool isChannelPlaying(int channel) const override {
        if (channel < 1 || channel > kChannels) return false;
        return mix().Playing(channel - 1) && !m_paused[channel] && !mix().Paused(channel - 1);
    }
    void reserveChannels(int n) override {
        m_reserved = std::clamp(n, 0, kChannels);
        mix().ReserveChannels(m_reserved);
    }
    int findFreeChannel() const override {
        for (int c = m_reserved + 1; c <= kChannels; ++c)
            if (!mix().Playing(c - 1)) return c;
        return 0;
    }

    void poll() override {
        std::deque<Finished> done;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            done.swap(m_finished);
        }
        for (const Finished& f : done) {
            auto it = m_callbacks.find(f.playId);
            if (it == m_callbacks.end()) continue;
            auto cb = std::move(it->second.second);
            m_callbacks.erase(it);
            if (cb) cb(f.channel, f.completed);
        }
    }

private:
    struct Finished {
        uint64_t playId;
        int channel;
        bool completed;
    };

    static void finishedHook(int mixChannel) {
        if (g_audio) g_audio->finished(mixChannel + 1);
    }
    // Audio thread, or inside a halting call on the game thread.
    void finished(int channel) {
        if (channel < 1 || channel > kChannels) return;  // event sounds have no callbacks
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_current[channel] == 0) return;
        m_finished.push_back({m_current[channel], channel, !m_stopped[channel]});
        m_current[channel] = 0;
        m_stopped[channel] = false;
    }
    void markStopped(int channel) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped[channel] = true;
    }
    template <typename F>
    void forChannels(int channel, F f) {
        if (channel < 0 || channel > kChannels) return;
        if (channel > 0) return f(channel);
        for (int c = 1; c <= kChannels; ++c) f(c);
    }
    Mix_Chunk* chunkOf(SoundHandle h) const {
        if (h < 1 || h > static_cast<SoundHandle>(m_chunks.size())) return nullptr;
        return m_chunks[h - 1];
    }
    static int toMixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

    std::function<void(const std::string&)> m_console;
    std::vector<Mix_Chunk*> m_chunks;
    std::vector<std::string> m_names;
    double m_volume[kChannels + 1];
    int m_reserved = 0;
    std::map<uint64_t, std::pair<int, std::function<void(int, bool)>>> m_callbacks;  // game thread only

    std::mutex m_mutex;  // guards the fields below, shared with the audio thread
    uint64_t m_nextPlayId = 0;
    uint64_t m_current[kChannels + 1] = {};  // play id now on each channel, 0 when none
    bool m_paused[kChannels + 1] = {};       // paused by a call and not resumed, stopped or replaced
    bool m_stopped[kChannels + 1] = {};      // the current play was stopped or faded by a call
    std::deque<Finished> m_finished;
};

}  // namespace

namespace {

// ALSA's library prints "ALSA lib ..." lines of its own on standard error when it probes
// devices that a machine lacks; the game says what matters in its one line. SDL loads the
// library at run time, so its error handler is set through the same loaded copy. The handle
// stays open for the process: the handler must outlive every use of the library.
void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(&quietAlsaHandler);
}

}  // namespace

std::unique_ptr<Audio> makeSdlMixerAudio(std::function<void(const std::string&)> console) {
    silenceAlsa();
    auto fallback = [&](const std::string& why) -> std::unique_ptr<Audio> {
        if (console) console("audio: no audio device (" + why + "), sounds are silent");
        auto exists = [](const std::string& path) {
            struct stat st {};
            return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        };
        return std::make_unique<NullAudio>(exists, console);
    };
    if (g_audio) return fallback("the device is already open");
    std::string why;
    if (!mix().load(why)) return fallback(why);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallback(SDL_GetError());
    mix().Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // A short buffer (about 12 ms at 44.1 kHz) keeps event sounds close to the touch.
    if (mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        // The audio subsystem stays initialised: quitting it joins SDL's ALSA hot-plug thread,
        // which sleeps in 100 ms steps, and start-up would wait for it.
        why = SDL_GetError();
        mix().Quit();
        return fallback(why);
    }
    return std::make_unique<SdlAudio>(std::move(console));
}

std::unique_ptr<Audio> makeSdlMixerAudioOnFirstPlay(std::function<void(const std::string&)> console) {
    auto exists = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // SDL keeps per-thread data (its error text) that it frees only on threads of its own, so
    // the device is opened on an SDL thread, which the opening thread waits for.
    auto open = [](LazyAudio::Console held) {
        struct Job {
            LazyAudio::Console console;
            std::unique_ptr<Audio> audio;
        } job{std::move(held), nullptr};
        auto run = [](void* data) -> int {
            auto* j = static_cast<Job*>(data);
            j->audio = makeSdlMixerAudio(j->console);
            return 0;
        };
        if (SDL_Thread* t = SDL_CreateThread(run, "quibbly audio", &job))
            SDL_WaitThread(t, nullptr);
        else
            job.audio = makeSdlMixerAudio(job.console);
        return std::move(job.audio);
    };
    return std::make_unique<LazyAudio>(open, exists, std::move(console));
}

}  // namespace engine
