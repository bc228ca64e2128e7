/*
 * Turns a clip id into samples by computation alone. The id is hashed, groups of hash bits pick
 * the parameters of a tone or a loop, and a Voice walks through source time, adding up oscillator
 * phase from sample to sample. SynthesizeClip turns the requested rate into a sample count and a
 * time step for that walk, and ToPcm16 converts the floats to integers. Voice carries state
 * between samples, so a fresh one is made for every clip.
 */
#include "app/desktop/Synth.h"

#include "engine/platform/Random.h"

#include <algorithm>
#include <cmath>

namespace pitlane::desktop {

namespace {

constexpr double TWO_PI = 6.283185307179586;

struct ToneParams {
    double frequency;
    int waveform; // 0 sine, 1 triangle, 2 soft square, 3 noisy
    double length;
    double sweepOctaves;
};

struct LoopParams {
    double root;
    double stepSeconds;
    int steps;
    int pattern[8];
};

std::uint64_t Bits(std::uint64_t hash, int shift, std::uint64_t modulo) {
    return (hash >> shift) % modulo;
}

ToneParams ToneOf(std::string_view id) {
    std::uint64_t h = engine::StableHash64(id);
    ToneParams p{};
    // 0 to 24 semitones above 220 Hz, so 220 to 880 Hz; a draw of 12 gives 440. The length comes
    // out between 0.08 and 0.48 s, and the sweep between -0.5 and +0.5 octaves in quarter steps.
    p.frequency = 220.0 * std::pow(2.0, static_cast<double>(Bits(h, 0, 25)) / 12.0);
    p.waveform = static_cast<int>(Bits(h, 8, 4));
    p.length = 0.08 + static_cast<double>(Bits(h, 16, 41)) * 0.01;
    p.sweepOctaves = (static_cast<double>(Bits(h, 24, 5)) - 2.0) * 0.25;
    return p;
}

LoopParams LoopOf(std::string_view id) {
    std::uint64_t h = engine::StableHash64(id);
    // A pentatonic scale over two octaves keeps any pattern consonant.
    static constexpr int SCALE[] = {0, 2, 4, 7, 9, 12, 14, 16};
    LoopParams p{};
    p.root = 110.0 * std::pow(2.0, static_cast<double>(Bits(h, 0, 12)) / 12.0);
    // 96 to 135 beats a minute with two steps to a beat: a draw of 24 gives 120, so 0.25 s a step
    // and 2 s for the eight steps.
    p.stepSeconds = 60.0 / (96.0 + static_cast<double>(Bits(h, 4, 40))) / 2.0; // eighth notes
    p.steps = 8;
    std::uint64_t state = h;
    for (int i = 0; i < p.steps; ++i)
        p.pattern[i] = SCALE[engine::SplitMix64(state) % 8];
    return p;
}

double Wave(int waveform, double phase, std::uint64_t& noise) {
    double s = std::sin(TWO_PI * phase);
    switch (waveform) {
    case 1:
        // asin turns the sine into a triangle within ±pi/2, which the factor scales to -1..1.
        return 2.0 / 3.14159265358979 * std::asin(s);
    case 2:
        return std::tanh(3.0 * s) * 0.8;
    case 3: {
        // The top 53 bits over 2^53 give a value from 0 up to just under 1, which is then
        // stretched to -1..1.
        double n = static_cast<double>(engine::SplitMix64(noise) >> 11) / 9007199254740992.0 * 2.0 - 1.0;
        return s * 0.6 + n * 0.4;
    }
    default:
        return s;
    }
}

// The clip at rate 1, sample by sample at source time t.
class Voice {
  public:
    Voice(std::string_view id, bool loop) : _loop(loop), _noise(engine::StableHash64(id) | 1) {
        if (loop)
            _loopParams = LoopOf(id);
        else
            _tone = ToneOf(id);
    }

    double Length() const { return _loop ? _loopParams.stepSeconds * _loopParams.steps : _tone.length; }

    // Samples must be asked for in increasing source time; the phase is integrated as we go.
    double Sample(double t, double dt) { return _loop ? LoopSample(t, dt) : ToneSample(t, dt); }

  private:
    double ToneSample(double t, double dt) {
        double progress = t / _tone.length;
        double freq = _tone.frequency * std::pow(2.0, _tone.sweepOctaves * progress);
        // Summing freq * dt follows the sweep at its current pitch; multiplying the changing freq
        // by t would bend it too far.
        _phase += freq * dt;
        double attack = std::min(1.0, t / 0.004);
        double decay = std::exp(-4.0 * progress) * (1.0 - progress); // reaches 0 at the end
        return 0.35 * attack * decay * Wave(_tone.waveform, _phase, _noise);
    }

    double LoopSample(double t, double dt) {
        const LoopParams& p = _loopParams;
        // Rounding near the end of the loop could give step 8, one past the pattern, hence the
        // limit.
        int step = std::min(p.steps - 1, static_cast<int>(t / p.stepSeconds));
        double inStep = t - step * p.stepSeconds;
        if (step != _lastStep) {
            _lastStep = step;
            _phase = 0;
            _bassPhase = 0;
        }
        double freq = p.root * 2.0 * std::pow(2.0, p.pattern[step] / 12.0);
        _phase += freq * dt;
        _bassPhase += p.root * dt;
        // Every note rises and falls to silence inside its step, so the loop joins without a click.
        double x = inStep / p.stepSeconds;
        double env = std::min(1.0, x / 0.03) * std::pow(1.0 - x, 2.0);
        double lead = Wave(1, _phase, _noise) * env;
        double bass = (step % 4 == 0) ? std::sin(TWO_PI * _bassPhase) * env : 0.0;
        return 0.22 * lead + 0.18 * bass;
    }

    bool _loop;
    ToneParams _tone{};
    LoopParams _loopParams{};
    double _phase = 0;
    double _bassPhase = 0;
    int _lastStep = -1;
    std::uint64_t _noise;
};

} // namespace

double SynthLength(std::string_view clipId, bool loop) {
    return Voice(clipId, loop).Length();
}

std::vector<float> SynthesizeClip(std::string_view clipId, const SynthRequest& request) {
    Voice voice(clipId, request.loop);
    float rate = std::fabs(request.pitch);
    if (!(rate >= 0.05f)) rate = 0.05f; // also catches NaN
    rate = std::min(rate, 4.0f);
    const int sampleRate = std::max(request.sampleRate, 8000);
    const double sourceLength = voice.Length();
    const auto count = static_cast<size_t>(std::max(1.0, std::round(sourceLength / rate * sampleRate)));
    // Derived from the rounded count, so the samples span the source exactly and a loop meets its
    // start. At 44100 Hz, a 2 s loop at pitch 2 gives 44100 samples, 2/44100 s of source time
    // apart, and sounds an octave higher.
    const double dt = sourceLength / static_cast<double>(count);
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(std::clamp(voice.Sample(static_cast<double>(i) * dt, dt), -1.0, 1.0));
    // Reversed afterwards, because Voice can only integrate its phase forwards.
    if (request.pitch < 0) std::reverse(out.begin(), out.end());
    return out;
}

std::vector<std::int16_t> ToPcm16(const std::vector<float>& mono, int channels) {
    channels = std::max(channels, 1);
    std::vector<std::int16_t> out(mono.size() * static_cast<size_t>(channels));
    for (size_t i = 0; i < mono.size(); ++i) {
        // Both signs scale by 32767, so -1 becomes -32767 and the cast stays in range; 0.5 gives
        // 16383.5, rounded to 16384.
        auto v = static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
    }
    return out;
}

} // namespace pitlane::desktop
