/*
 * Plays sound effects and background music, each behind its own on/off setting kept through the
 * Saver. Loading wraps an audio handle in a shared Sound, which callers hold directly or look up
 * by name in the table. Effects started by play take turns on the numbered channels, while music
 * keeps kMusicChannel to itself. A set m_music means that channel is taken, so playBgMusic starts
 * a track only when it is null, and stopBgMusic clears it.
 */
#include "kit/sounds.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"

namespace kit {

namespace {
constexpr const char* kSaveFile = "sound.txt";
}

// The keys must match those the constructor reads back.
void to_json(nlohmann::json& j, const SoundSavedData& d) {
    j = nlohmann::json{{"soundOn", d.soundOn}, {"musicOn", d.musicOn}};
}

Sounds::Sounds(engine::Engine& engine, Saver& saver, const PlatformFlags& platform, const GameSounds& game,
               NamedEventLog& events)
    : m_engine(engine), m_saver(saver), m_events(events), m_defaultMusicVolume(platform.android ? 0.08 : 0.05) {
    // Defaults are filled in memory; the file is written at the first toggle only.
    if (std::optional<nlohmann::json> stored = m_saver.Load(kSaveFile)) {
        savedData.soundOn = engine::getBool(*stored, "soundOn", true);
        savedData.musicOn = engine::getBool(*stored, "musicOn", true);
    }
    _button_click_fast = loadEventSound("sounds/_button_click.wav");
    _button_click_low_volume_fast = loadEventSound("sounds/_button_click_low_volume.wav");
    add("_button_click_fast", _button_click_fast);
    add("_button_click_low_volume_fast", _button_click_low_volume_fast);
    // The game's hooks run last because they receive this object: the settings are loaded and the
    // click sounds are in the table by then. A hook that adds a sound under an existing name
    // replaces that entry.
    game.makeAppSpecificSounds(*this);
    game.makeBgMusic(*this);
}

SoundPtr Sounds::loadSound(const std::string& file) {
    auto s = std::make_shared<Sound>();
    s->file = file;
    s->kind = Sound::Kind::ordinary;
    // The Sound is returned even when the handle is 0; the play methods test for that before using
    // it.
    s->handle = m_engine.audio().loadSound(m_engine.files().pathForFile(file, engine::BaseDir::resources));
    return s;
}

SoundPtr Sounds::loadEventSound(const std::string& file) {
    SoundPtr s = loadSound(file);
    s->kind = Sound::Kind::event;
    return s;
}

SoundPtr Sounds::loadStream(const std::string& file) {
    auto s = std::make_shared<Sound>();
    s->file = file;
    s->kind = Sound::Kind::music;
    s->handle = m_engine.audio().loadStream(m_engine.files().pathForFile(file, engine::BaseDir::resources));
    return s;
}

void Sounds::add(const std::string& name, SoundPtr sound) { table[name] = std::move(sound); }

SoundPtr Sounds::get(const std::string& name) const {
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

// The guard is kept per Sound, not per channel or file name, and lets a repeat through once
// exactly kRepeatGuardMs have passed. It dereferences the sound, so callers rule out null first.
bool Sounds::guardAllows(const SoundPtr& sound, bool force) const {
    if (force || !sound->lastStarted) return true;
    return m_engine.nowMs() - *sound->lastStarted >= kRepeatGuardMs;
}

void Sounds::play(const SoundPtr& sound, double volume, bool force) {
    if (!savedData.soundOn) return;
    if (!sound) {
        m_engine.print("sounds.play() - sound not found");
        return;
    }
    if (!guardAllows(sound, force)) return;
    if (sound->handle == 0) return;  // missing file: the loader said so once
    // The channel advances only after every check has passed, so a refused call uses up no turn.
    m_channel += 1;
    if (m_channel > kLastSoundChannel) m_channel = 1;
    m_engine.audio().setVolume(volume, m_channel);
    engine::PlayOptions opts;
    opts.channel = m_channel;
    m_engine.audio().play(sound->handle, opts);
    // Forced starts are recorded too, so they hold back the next unforced one.
    sound->lastStarted = m_engine.nowMs();
}

void Sounds::playFast(const SoundPtr& sound, bool force) {
    if (!savedData.soundOn) return;
    if (!sound) {
        m_engine.print("sounds.play() - fast sound not found");
        return;
    }
    if (!guardAllows(sound, force)) return;
    if (sound->handle == 0) return;
    m_engine.audio().playFast(sound->handle);
    sound->lastStarted = m_engine.nowMs();
}

SoundPtr Sounds::getRandomBgMusic() {
    if (bg_music.empty()) return nullptr;
    // The draw counts from 1: with three tracks k is 1 to 3, giving index 0 to 2.
    int64_t k = m_engine.random().upTo(static_cast<int64_t>(bg_music.size()));
    return bg_music[static_cast<size_t>(k - 1)];
}

void Sounds::playBgMusic(SoundPtr track, std::optional<double> volume) {
    if (!savedData.musicOn) return;
    if (!track) track = getRandomBgMusic();
    double v = volume.value_or(m_defaultMusicVolume);
    if (!track) return;
    // The volume is set even when music is already playing, so a second call changes the loudness
    // but keeps the current track.
    m_engine.audio().setVolume(v, kMusicChannel);
    if (!m_music) {
        engine::PlayOptions opts;
        opts.channel = kMusicChannel;
        opts.loops = -1;
        if (track->handle != 0) m_engine.audio().play(track->handle, opts);
        m_music = track;
    }
}

void Sounds::stopBgMusic(std::optional<int64_t> fadeMs, bool fadeChannelVolume) {
    if (!m_music) return;
    engine::Audio& audio = m_engine.audio();
    if (!fadeMs || *fadeMs <= 0) {
        audio.stop(kMusicChannel);
        m_music = nullptr;
        return;
    }
    if (!fadeChannelVolume) {
        audio.fadeOut(kMusicChannel, static_cast<int>(*fadeMs));
        // The track is forgotten as soon as the fade begins, unlike the timer fade below, which
        // keeps m_music until the volume reaches 0.
        m_music = nullptr;
        return;
    }
    // Fade the channel's volume to 0 frame by frame, then stop (which rewinds) and forget.
    m_engine.timers().cancel(m_musicFadeTimer);
    // Read after any earlier fade is cancelled, so a second call carries on from the current level
    // instead of jumping back up.
    const double startVolume = audio.getVolume(kMusicChannel);
    const int64_t start = m_engine.nowMs();
    const int64_t length = *fadeMs;
    m_musicFadeTimer = m_engine.timers().performWithDelay(
        1,
        [this, startVolume, start, length](const engine::TimerEvent& ev) {
            int64_t elapsed = m_engine.nowMs() - start;
            // Based on elapsed time, so uneven frames do not stretch the fade: from 0.08 over 1000
            // ms, the volume at 250 ms is 0.06. The cap at 1 keeps a late frame from giving a
            // negative volume.
            double t = std::min(1.0, static_cast<double>(elapsed) / static_cast<double>(length));
            m_engine.audio().setVolume(startVolume * (1 - t), kMusicChannel);
            if (t >= 1) {
                m_engine.timers().cancel(ev.id);
                m_engine.audio().stop(kMusicChannel);
                m_music = nullptr;
            }
        },
        0);
}

void Sounds::save() { m_saver.Save(nlohmann::json(savedData), kSaveFile); }

void Sounds::toggleSoundSetting() {
    // Sounds already playing are not cut off; the setting is checked only when one starts.
    savedData.soundOn = !savedData.soundOn;
    save();
    m_events.logNamedEvent(std::string("Toggled Sound to ") + (savedData.soundOn ? "true" : "false"));
}

void Sounds::toggleMusicSetting() {
    // Flipped first, because playBgMusic returns at once while musicOn is false. Switching off
    // stops without a fade and clears m_music, so switching on again draws a new random track.
    savedData.musicOn = !savedData.musicOn;
    if (savedData.musicOn) {
        playBgMusic();
    } else {
        stopBgMusic();
    }
    save();
    m_events.logNamedEvent(std::string("Toggled Music to ") + (savedData.musicOn ? "true" : "false"));
}

}  // namespace kit
