#pragma once
// The window's sounds, generated from their clip ids: the same id always gives the same sound. A
// one-shot is a short enveloped tone (pitch, timbre, length and sweep from a hash of the id); a loop
// is a short arpeggio that repeats seamlessly, for music and engine hums. No audio files are needed.

#include <cstdint>
#include <string_view>
#include <vector>

namespace pitlane::desktop {

struct SynthRequest {
    bool loop = false;
    float pitch = 1; // playback rate; negative plays backwards; |pitch| is limited to 0.05..4
    int sampleRate = 44100;
};

// Mono samples in -1..1 of the clip as heard at the requested rate. A loop's last sample leads
// straight into its first.
std::vector<float> SynthesizeClip(std::string_view clipId, const SynthRequest& request);

// Length in seconds of the clip at rate 1.
double SynthLength(std::string_view clipId, bool loop);

// Interleaves mono samples into signed 16-bit frames of the given channel count.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& mono, int channels);

} // namespace pitlane::desktop
