#pragma once
// The sound table, the player's sound and music switches ("sound.txt") and playback.
//
// Ordinary sounds play on mixer channels 1..31 in turn at a chosen volume; event sounds go
// through the engine's low-latency path. Music plays on channel 32. The kit loads its two
// button clicks itself; the game adds its own sounds and its music list through the two
// operations of GameSounds, which run once inside the constructor.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "kit/platform_flags.h"

namespace engine {
class Engine;
}

namespace kit {

class Saver;
class Sounds;

// One loaded sound. Two sounds loaded from the same file are different sounds (each has
// its own repeat guard).
struct Sound {
    enum class Kind { ordinary, event, music };
    std::string file;
    engine::SoundHandle handle = 0;  // 0: the file is missing or undecodable
    Kind kind = Kind::ordinary;
    std::optional<int64_t> lastStarted;  // engine milliseconds
};
using SoundPtr = std::shared_ptr<Sound>;

struct SoundSavedData {
    bool soundOn = true;
    bool musicOn = true;
};
void to_json(nlohmann::json& j, const SoundSavedData& d);

// The game's part of the sound table: asked once, inside the constructor, for the game's
// own sounds and then its music list. The kit owns this interface; the game's constants
// (Globals) implement it and the Game hands them in.
class GameSounds {
public:
    virtual ~GameSounds() = default;
    // Adds the game's own sounds to the table (the game's makeAppSpecificSounds).
    virtual void makeAppSpecificSounds(Sounds& sounds) const = 0;
    // Sets bg_music (the game's makeBgMusic).
    virtual void makeBgMusic(Sounds& sounds) const = 0;
};

// Where the switches' analytics event names go ("Toggled Sound to true"). The kit owns this
// interface; the game's analytics module implements it.
class NamedEventLog {
public:
    virtual ~NamedEventLog() = default;
    virtual void logNamedEvent(const std::string& name) = 0;
};

class Sounds {
public:
    static constexpr int kMusicChannel = 32;
    static constexpr int kLastSoundChannel = 31;
    static constexpr int64_t kRepeatGuardMs = 100;

    Sounds(engine::Engine& engine, Saver& saver, const PlatformFlags& platform, const GameSounds& game,
           NamedEventLog& events);

    // The kit's clicks.
    SoundPtr _button_click_fast;
    SoundPtr _button_click_low_volume_fast;
    // Every sound by its name, the kit's and the game's.
    std::map<std::string, SoundPtr> table;
    // Music tracks (empty in this game).
    std::vector<SoundPtr> bg_music;

    SoundSavedData savedData;

    // Loading; a missing file gives a sound with handle 0 (one console line from the engine).
    SoundPtr loadSound(const std::string& file);       // ordinary sound
    SoundPtr loadEventSound(const std::string& file);  // low-latency event sound
    SoundPtr loadStream(const std::string& file);      // music track
    // Puts a sound into the table under a name (replacing an older one).
    void add(const std::string& name, SoundPtr sound);
    // The sound of that name, or nullptr.
    SoundPtr get(const std::string& name) const;

    void play(const SoundPtr& sound, double volume = 1, bool force = false);
    void playFast(const SoundPtr& sound, bool force = false);
    SoundPtr getRandomBgMusic();
    void playBgMusic(SoundPtr track = nullptr, std::optional<double> volume = std::nullopt);
    void stopBgMusic(std::optional<int64_t> fadeMs = std::nullopt, bool fadeChannelVolume = false);
    void toggleSoundSetting();
    void toggleMusicSetting();

    double defaultMusicVolume() const { return m_defaultMusicVolume; }
    int channelCounter() const { return m_channel; }
    const SoundPtr& musicPlaying() const { return m_music; }

private:
    bool guardAllows(const SoundPtr& sound, bool force) const;
    void save();
    engine::Engine& m_engine;
    Saver& m_saver;
    NamedEventLog& m_events;
    int m_channel = 0;
    double m_defaultMusicVolume;
    SoundPtr m_music;
    uint64_t m_musicFadeTimer = 0;
};

}  // namespace kit
