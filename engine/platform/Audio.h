#pragma once
// The game's sound: clips are ids (the desktop generates each sound from its id), AudioSource
// components play them through the current AudioOut service, an AudioMixer holds the exposed volume
// parameters in dB, and AudioListener holds the master volume. Without an AudioOut service the
// sources still keep time (isPlaying, time) so the game behaves the same with or without sound.

#include "engine/core/GameObject.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

// One playing sound in the front end; the engine picks the ids so call logs are reproducible.
using AudioVoice = std::uint64_t;

// What the engine's audio components talk to. Gains are linear (1 = unchanged, may exceed 1 when a
// mixer group is boosted above 0 dB); pitch is the playback rate (1 = normal, negative = backwards).
// Calls for a voice the front end no longer knows are ignored.
class AudioOut {
  public:
    virtual ~AudioOut() = default;
    virtual void Play(AudioVoice voice, const std::string& clipId, float gain, float pitch, bool loop,
                      float startSeconds) = 0;
    virtual void Stop(AudioVoice voice) = 0;
    virtual void Pause(AudioVoice voice) = 0;
    virtual void Resume(AudioVoice voice) = 0;
    virtual void SetGain(AudioVoice voice, float gain) = 0;
    virtual void SetPitch(AudioVoice voice, float pitch) = 0;
    virtual void SetLoop(AudioVoice voice, bool loop) = 0;
    virtual void Seek(AudioVoice voice, float seconds) = 0;
};

// Silence, for front ends without sound.
class NullAudioOut final : public AudioOut {
  public:
    void Play(AudioVoice, const std::string&, float, float, bool, float) override {}
    void Stop(AudioVoice) override {}
    void Pause(AudioVoice) override {}
    void Resume(AudioVoice) override {}
    void SetGain(AudioVoice, float) override {}
    void SetPitch(AudioVoice, float) override {}
    void SetLoop(AudioVoice, bool) override {}
    void Seek(AudioVoice, float) override {}
};

enum class AudioCallKind { PLAY, STOP, PAUSE, RESUME, SET_GAIN, SET_PITCH, SET_LOOP, SEEK };

struct AudioCall {
    AudioCallKind kind = AudioCallKind::PLAY;
    AudioVoice voice = 0;
    std::string clipId; // the voice's clip, for every kind of call
    float gain = 0;     // PLAY, SET_GAIN
    float pitch = 0;    // PLAY, SET_PITCH
    bool loop = false;  // PLAY, SET_LOOP
    float seconds = 0;  // PLAY (start offset), SEEK
};

// Records every call, in order, and which voices are playing; tests and the runner use it.
class RecordingAudioOut final : public AudioOut {
  public:
    void Play(AudioVoice voice, const std::string& clipId, float gain, float pitch, bool loop,
              float startSeconds) override;
    void Stop(AudioVoice voice) override;
    void Pause(AudioVoice voice) override;
    void Resume(AudioVoice voice) override;
    void SetGain(AudioVoice voice, float gain) override;
    void SetPitch(AudioVoice voice, float pitch) override;
    void SetLoop(AudioVoice voice, bool loop) override;
    void Seek(AudioVoice voice, float seconds) override;

    const std::vector<AudioCall>& calls() const { return _calls; }
    std::vector<AudioCall> CallsOf(AudioCallKind kind) const;
    size_t Count(AudioCallKind kind) const;
    // Voices started and not stopped yet (paused ones included).
    const std::set<AudioVoice>& activeVoices() const { return _active; }
    // The clip ids of the active voices, in voice order (a clip twice when it overlaps itself).
    std::vector<std::string> ActiveClips() const;
    void Clear();

  private:
    void Record(AudioCallKind kind, AudioVoice voice);

    std::vector<AudioCall> _calls;
    std::set<AudioVoice> _active;
    std::map<AudioVoice, std::string> _clipOf;
};

// A sound asset: its id and its length in seconds. An empty id is no clip.
struct AudioClip {
    std::string id;
    float length = 0;

    bool valid() const { return !id.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// Exposed volume parameters in dB, one output group per parameter (an AudioSource names its group by
// the parameter's name). The game reaches it as a runtime service.
class AudioMixer {
  public:
    static constexpr float MIN_DB = -80.0f; // at or below this a group is silent
    static constexpr float MAX_DB = 20.0f;

    // 10^(dB/20), 0 at or below MIN_DB, MAX_DB's gain above it; NaN is silent.
    static float DbToGain(float dB);
    // The inverse, MIN_DB for a gain of 0 (or anything not positive), capped at MAX_DB.
    static float GainToDb(float gain);

    // Exposes a parameter (and its group) with a default in dB; exposing it again resets the default.
    void AddParameter(std::string name, float defaultDb = 0.0f);
    bool HasParameter(std::string_view name) const;
    std::vector<std::string> ParameterNames() const;

    // Sets an exposed parameter, clamped to MIN_DB..MAX_DB. False (and nothing changes) for a name
    // that is not exposed or a NaN value.
    bool SetFloat(std::string_view name, float dB);
    // False for a name that is not exposed; out is then untouched.
    bool GetFloat(std::string_view name, float& out) const;
    // Back to the parameter's default.
    bool ClearFloat(std::string_view name);

    // Linear gain of a group; 1 for an empty or unknown name (the master output).
    float GroupGain(std::string_view name) const;

  private:
    struct Parameter {
        float defaultDb = 0;
        float dB = 0;
    };
    std::map<std::string, Parameter, std::less<>> _parameters;
};

// Master volume for every source, 0..1; class-wide, back to 1 on ResetProcessState().
class AudioListener : public Component {
  public:
    const char* TypeName() const override { return "AudioListener"; }

    static float volume();
    // Clamped to 0..1; NaN is ignored.
    static void SetVolume(float value);
};

// Plays one clip (and any number of overlapping one-shots) on its object. Time runs on unscaled game
// time, as sound does not slow down with the time scale: a non-looping clip ends after
// length / |pitch| seconds of it. Disabling or destroying the source stops its sounds, and a disabled
// source does not start any (with a log line).
class AudioSource : public Component {
  public:
    AudioClip clip;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // clamped to -3..3 when used
    bool loop = false;   // turned off while playing, the clip ends at the end of this pass
    bool mute = false;
    bool playOnAwake = true; // plays each time the source becomes enabled
    std::string outputGroup; // an exposed AudioMixer parameter name; empty = master

    const char* TypeName() const override { return "AudioSource"; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void Describe(nlohmann::ordered_json& out) const override;

    // Starts the clip from the beginning (or resumes it when paused).
    void Play();
    // Stops the clip and every one-shot; time goes back to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; Play or UnPause continues.
    void Pause();
    void UnPause();
    // Plays a clip once on a voice of its own, overlapping whatever plays already; volumeScale 0..1.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);

    // The clip or a one-shot is sounding (not paused, not ended).
    bool isPlaying() const;
    bool isPaused() const { return _state == State::PAUSED; }
    // One-shots still sounding.
    size_t oneShotCount() const { return _oneShots.size(); }
    // Position in the main clip, seconds.
    float time() const;
    // Moves the position (clamped to the clip), also while playing.
    void SetTime(float seconds);

    // The linear gain this source plays at now: volume, mute, mixer group and master volume.
    float EffectiveGain() const;

  private:
    enum class State { STOPPED, PLAYING, PAUSED };
    struct OneShot {
        AudioVoice voice;
        std::string clipId;
        float volumeScale;
        double endsAt;    // unscaled game time, while not paused
        double remaining; // seconds left, while paused
    };

    bool CanPlay(std::string_view clipId) const;
    bool MainPlaying() const;
    float ClipLength() const;
    float UsedPitch() const;
    double Playhead() const; // unclamped position along the clip
    void Anchor(double playhead);
    void StopVoices();
    void SyncGains();
    void SyncLoop();
    void ExpireFinished();

    State _state = State::STOPPED;
    AudioVoice _voice = 0;
    std::string _voiceClip;  // what the current voice plays (the clip field may change meanwhile)
    float _voiceLength = 0;  // the clip length when the voice started
    bool _voiceLoop = false; // the loop flag the voice plays with
    double _anchorClock = 0; // unscaled game time at the anchor
    double _anchorPlayhead = 0;
    float _anchorPitch = 1;
    float _sentGain = -1;
    std::vector<OneShot> _oneShots;
};

} // namespace pitlane::engine
