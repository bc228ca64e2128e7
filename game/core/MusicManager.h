#pragma once
// One music track at a time on two sources: a new track fades in on the quieter source while the other
// fades out, and a master fade silences both. Muted through the mixer's "MusicVolume".

#include "engine/platform/Audio.h"
#include "game/core/Singleton.h"

namespace pitlane::game {

class MusicManager : public Singleton<MusicManager> {
  public:
    const char* TypeName() const override { return "MusicManager"; }

    // Scene data.
    engine::Ref<engine::AudioSource> sourceA;
    engine::Ref<engine::AudioSource> sourceB;
    engine::AudioClip mainMusic;
    engine::AudioClip speedBoostMusic;
    engine::AudioClip raceMusic;
    engine::AudioClip raceMusicFail;
    engine::AudioClip raceMusicSucceed;
    // Null means EnsureGameMixer().
    engine::AudioMixer* mixer = nullptr;

    // The source of the current track; none at first.
    engine::Ref<engine::AudioSource> activeSource;

    // Starts the clip on the quieter source (fading in when music plays), unless it already plays on
    // the active source; the master volume heads for `volume`.
    void PlayTrack(const engine::AudioClip& clip, float volume, bool loop);
    void PlayMainMusic(float volume) { PlayTrack(mainMusic, volume, true); }
    void PlaySpeedBoostMusic(float volume) { PlayTrack(speedBoostMusic, volume, true); }
    void PlayRaceMusic(float volume) { PlayTrack(raceMusic, volume, true); }
    void PlayRaceMusicFail(float volume) { PlayTrack(raceMusicFail, volume, true); }
    void PlayRaceMusicSucceed(float volume) { PlayTrack(raceMusicSucceed, volume, true); }
    // Fades the music out: the master volume heads for 0, which stops both sources.
    void StopMusic() { _targetMasterVolume = 0; }
    // "musicOn" (default true) to "MusicVolume": -15 dB on, -80 dB off.
    void UpdateMuting();

    float masterVolume() const { return _masterVolume; }
    float targetMasterVolume() const { return _targetMasterVolume; }

    void Awake() override;
    void Update() override;

  private:
    engine::AudioMixer* Mixer() const;

    float _masterVolume = 1;
    float _targetMasterVolume = 1;
};

} // namespace pitlane::game
