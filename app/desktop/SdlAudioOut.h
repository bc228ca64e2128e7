#pragma once
// Sound in the window: the engine's AudioOut on SDL_mixer, one mixer channel per voice, each clip
// generated from its id (see Synth.h). Open() fails without an audio device (a virtual display, CI);
// the window then plays through the null output instead.

#include "engine/platform/Audio.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct Mix_Chunk;

namespace pitlane::desktop {

class SdlAudioOut final : public engine::AudioOut {
  public:
    SdlAudioOut() = default;
    ~SdlAudioOut() override;
    SdlAudioOut(const SdlAudioOut&) = delete;
    SdlAudioOut& operator=(const SdlAudioOut&) = delete;

    // Opens the audio device; false (with the reason in error) when there is none.
    bool Open(std::string& error);
    bool isOpen() const { return _open; }

    void Play(engine::AudioVoice voice, const std::string& clipId, float gain, float pitch, bool loop,
              float startSeconds) override;
    void Stop(engine::AudioVoice voice) override;
    void Pause(engine::AudioVoice voice) override;
    void Resume(engine::AudioVoice voice) override;
    void SetGain(engine::AudioVoice voice, float gain) override;
    void SetPitch(engine::AudioVoice voice, float pitch) override;
    void SetLoop(engine::AudioVoice voice, bool loop) override;
    void Seek(engine::AudioVoice voice, float seconds) override;

    // The whole output held while the window is minimised; voices paused by the game stay paused.
    void PauseAll(bool paused);

  private:
    using Pcm = std::vector<std::int16_t>;
    struct VoiceState {
        std::string clipId;
        bool loop = false;
        float pitch = 1;
        float gain = 1;
        bool paused = false;
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        std::shared_ptr<const Pcm> samples; // what the chunk reads from
        Pcm rotated;                        // a loop started part-way: the loop turned to that point
        double anchorSeconds = 0;           // clip position (at rate 1) when the anchor was taken
        std::uint64_t anchorTicks = 0;      // when it was taken
    };

    std::shared_ptr<const Pcm> Samples(const std::string& clipId, bool loop, float pitch);
    // (Re)starts a voice's sound at a clip position; false when no channel was free.
    bool Start(VoiceState& v, double clipSeconds);
    double Position(const VoiceState& v) const;
    void Release(VoiceState& v);
    // Voices whose sound has ended are forgotten, so later calls for them are ignored.
    void Sweep();
    VoiceState* Find(engine::AudioVoice voice);

    bool _open = false;
    int _rate = 44100;
    int _channels = 2;
    bool _allPaused = false;
    std::map<engine::AudioVoice, VoiceState> _voices;
    std::map<std::tuple<std::string, bool, int>, std::shared_ptr<const Pcm>> _cache;
};

} // namespace pitlane::desktop
