#pragma once
// Short non-positional sound effects played by id on one 2D source, muted through the mixer's
// "MasterVolume". Also reads the sound table of the assets (the 40 effect clips and the five music
// tracks) and provides the game's audio mixer.

#include "engine/data/JsonReader.h"
#include "engine/platform/Audio.h"
#include "game/core/GameSound.h"
#include "game/core/Singleton.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pitlane::game {

// The exposed mixer parameters.
inline constexpr const char* MASTER_VOLUME_PARAM = "MasterVolume";
inline constexpr const char* MUSIC_VOLUME_PARAM = "MusicVolume";
inline constexpr float SOUND_ON_DB = 0.0f;
inline constexpr float MUSIC_ON_DB = -15.0f;
inline constexpr float MUTED_DB = -80.0f;

// The mixer the game's sources play through: the runtime's mixer service, or (when the host has none)
// a process-wide one that is set as the service. Both parameters are exposed on it.
engine::AudioMixer* EnsureGameMixer();

struct GameSoundEntry {
    GameSound gameSound = GameSound::Menu_Forward;
    engine::AudioClip soundClip;
};

// The sound table (assets/sounds.json): effect entries in file order and the music clips.
struct SoundTable {
    static constexpr const char* FILE_NAME = "sounds.json";

    std::vector<GameSoundEntry> sounds;
    engine::AudioClip mainMusic;
    engine::AudioClip speedBoostMusic;
    engine::AudioClip raceMusic;
    engine::AudioClip raceMusicFail;
    engine::AudioClip raceMusicSucceed;
    // One line per fault, also logged; the entries that passed are kept.
    std::vector<std::string> errors;

    static SoundTable Parse(std::string_view jsonText, std::string_view sourceName = FILE_NAME);
    // A file that cannot be read gives an empty table and an error.
    static SoundTable Load(const std::filesystem::path& file);
    // The table of a parsed file (none: it could not be read); every line is logged.
    static SoundTable Read(const std::optional<engine::Json>& json, engine::LoadReport& report);
};

class SoundManager : public Singleton<SoundManager> {
  public:
    const char* TypeName() const override { return "SoundManager"; }

    // Scene data. Of several entries with one id the first is played.
    std::vector<GameSoundEntry> soundDict;
    engine::Ref<engine::AudioSource> audioSource2D;
    // Null means EnsureGameMixer().
    engine::AudioMixer* mixer = nullptr;

    // Plays the effect once at vol, overlapping effects still playing; nothing for vol <= 0, an id
    // without an entry, or no sound manager.
    static void PlaySound2D(GameSound sound, float vol);
    // Plays the clip once; nothing for a missing clip or no sound manager.
    static void PlaySound2D(const engine::AudioClip& clip, float vol);
    // As PlaySound2D, looping on the effect source until StopSound2D.
    static void PlayLoop2D(GameSound sound, float vol);
    static void StopSound2D();

    void PlayMenuSound(bool forward);
    static void PlayMenuSoundStatic(bool forward);
    void PlayMenuError();
    // "soundOn" (default true) to "MasterVolume": 0 dB on, -80 dB off.
    void UpdateMuting();

    void Awake() override;

  private:
    const GameSoundEntry* Find(GameSound sound) const;
    engine::AudioMixer* Mixer() const;
};

} // namespace pitlane::game
