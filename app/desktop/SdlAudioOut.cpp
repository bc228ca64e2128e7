/*
 * Plays generated clips through SDL_mixer and keeps track of where each voice is in its clip. The
 * mixer runs at a fixed rate, so pitch and looping are baked into the samples, and changing either
 * restarts the voice from its computed position. That position is not read from the mixer: it is
 * an anchor (clip seconds and tick time) plus the time elapsed since. Calls that touch a running
 * voice first sweep out the ended ones, because channel numbers are reused. Open must succeed
 * before the voice calls have any effect.
 */
#include "app/desktop/SdlAudioOut.h"

#include "app/desktop/Synth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace pitlane::desktop {

namespace {
// The number of sounds that can be held at once. Paused voices keep their channel and count too;
// with none free, Play drops the new voice.
constexpr int MIXER_CHANNELS = 32;
constexpr size_t CACHE_LIMIT = 96;

// The negated test also sends NaN to silence. With a full volume of 128, a gain of 0.5 gives 64.
int ToMixVolume(float gain) {
    if (!(gain > 0)) return 0;
    // The mixer cannot boost; a group above 0 dB plays at full volume.
    return static_cast<int>(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
}
// The speed without its direction: -6 becomes 4, 0.01 becomes 0.05 and NaN becomes 1. Callers take
// the sign from the pitch themselves.
float UsedRate(float pitch) {
    float rate = std::fabs(pitch);
    return std::clamp(std::isnan(rate) ? 1.0f : rate, 0.05f, 4.0f);
}
} // namespace

SdlAudioOut::~SdlAudioOut() {
    if (!_open) return;
    // Playback stops and chunks are freed before the device closes, and the sample buffers go only
    // after the chunks that read them.
    Mix_HaltChannel(-1);
    for (auto& [id, v] : _voices)
        Release(v);
    _voices.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// _open is set last and the destructor does nothing without it, so each failing path here has to
// undo what was started before it.
bool SdlAudioOut::Open(std::string& error) {
    if (_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    // The device may settle on another rate or channel count than requested. The values read back
    // are the ones clips are generated for.
    Mix_QuerySpec(&_rate, &format, &_channels);
    if (format != AUDIO_S16SYS) {
        // Our sounds are generated as 16-bit samples; another device format would play as noise.
        error = "the audio device does not take 16-bit samples";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(MIXER_CHANNELS);
    _open = true;
    return true;
}

std::shared_ptr<const SdlAudioOut::Pcm> SdlAudioOut::Samples(const std::string& clipId, bool loop,
                                                             float pitch) {
    // Pitch is rounded to hundredths so that near-equal pitches share samples: 1.234 becomes 123
    // and -0.5 becomes -50. The rate limits keep the key's size between 5 and 400, so it is never
    // zero.
    int rateKey = static_cast<int>(std::lround(UsedRate(pitch) * 100.0f)) * (pitch < 0 ? -1 : 1);
    auto key = std::make_tuple(clipId, loop, rateKey);
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    if (_cache.size() >= CACHE_LIMIT) _cache.clear(); // playing voices keep their own samples alive
    SynthRequest request{loop, static_cast<float>(rateKey) / 100.0f, _rate};
    auto pcm = std::make_shared<const Pcm>(ToPcm16(SynthesizeClip(clipId, request), _channels));
    _cache.emplace(key, pcm);
    return pcm;
}

// Gives clip seconds, not wall time: 1 second after an anchor at 3, pitch 2 gives 5 and pitch -1
// gives 2. The result may lie outside the clip; Start wraps or clamps it.
double SdlAudioOut::Position(const VoiceState& v) const {
    if (v.paused || _allPaused) return v.anchorSeconds;
    double elapsed = static_cast<double>(SDL_GetTicks64() - v.anchorTicks) / 1000.0;
    return v.anchorSeconds + elapsed * UsedRate(v.pitch) * (v.pitch < 0 ? -1.0 : 1.0);
}

bool SdlAudioOut::Start(VoiceState& v, double clipSeconds) {
    const double length = SynthLength(v.clipId, v.loop);
    if (v.loop) {
        clipSeconds = std::fmod(clipSeconds, length);
        if (clipSeconds < 0) clipSeconds += length;
    } else {
        clipSeconds = std::clamp(clipSeconds, 0.0, length);
    }
    // The old channel is remembered so that a restart can take it again. The old chunk must go
    // before samples or rotated change, since it reads straight from those buffers.
    int previous = v.channel;
    if (v.chunk) {
        if (v.channel >= 0) Mix_HaltChannel(v.channel);
        Mix_FreeChunk(v.chunk);
        v.chunk = nullptr;
    }
    v.channel = -1;
    v.samples = Samples(v.clipId, v.loop, v.pitch);
    const size_t frameCount = v.samples->size() / static_cast<size_t>(_channels);
    // Where the clip position falls in the generated samples (reversed for negative pitch).
    double fraction = length > 0 ? clipSeconds / length : 0;
    // Samples for a negative pitch run backwards, so a quarter of the way into the clip is three
    // quarters into the buffer.
    if (v.pitch < 0) fraction = 1.0 - fraction;
    size_t startFrame = std::min(frameCount, static_cast<size_t>(fraction * static_cast<double>(frameCount)));
    const std::int16_t* data = v.samples->data();
    size_t frames = frameCount - startFrame;
    if (v.loop && startFrame > 0 && startFrame < frameCount) {
        // A loop is periodic: starting part-way equals looping the samples turned to that point.
        auto split =
            v.samples->begin() + static_cast<std::ptrdiff_t>(startFrame * static_cast<size_t>(_channels));
        v.rotated.assign(split, v.samples->end());
        v.rotated.insert(v.rotated.end(), v.samples->begin(), split);
        data = v.rotated.data();
        frames = frameCount;
    } else {
        v.rotated.clear();
        data += startFrame * static_cast<size_t>(_channels);
    }
    v.anchorSeconds = clipSeconds;
    v.anchorTicks = SDL_GetTicks64();
    // The voice is left without chunk or channel here, though the result is true. Play checks for
    // that itself; otherwise the next Sweep drops the voice.
    if (frames == 0) return true; // started at the very end: nothing left to hear
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(data));
    // The chunk points at the samples without copying them, so the voice has to hold the buffer
    // for as long as the chunk exists.
    v.chunk = Mix_QuickLoad_RAW(
        bytes, static_cast<Uint32>(frames * static_cast<size_t>(_channels) * sizeof(std::int16_t)));
    if (!v.chunk) return false;
    v.channel = Mix_PlayChannel(previous, v.chunk, v.loop ? -1 : 0);
    // The old channel was refused, so any free one will do.
    if (v.channel < 0 && previous >= 0) v.channel = Mix_PlayChannel(-1, v.chunk, v.loop ? -1 : 0);
    if (v.channel < 0) {
        Mix_FreeChunk(v.chunk);
        v.chunk = nullptr;
        return false;
    }
    Mix_Volume(v.channel, ToMixVolume(v.gain));
    // A fresh channel starts out running, so a voice that is sought or repitched while paused has
    // to be paused again.
    if (v.paused || _allPaused) Mix_Pause(v.channel);
    return true;
}

// The channel is halted only if it still holds this voice's chunk. After a sound ends, its number
// may already belong to another voice.
void SdlAudioOut::Release(VoiceState& v) {
    if (v.channel >= 0 && v.chunk && Mix_GetChunk(v.channel) == v.chunk) Mix_HaltChannel(v.channel);
    if (v.chunk) Mix_FreeChunk(v.chunk);
    v.chunk = nullptr;
    v.channel = -1;
}

void SdlAudioOut::Sweep() {
    for (auto it = _voices.begin(); it != _voices.end();) {
        VoiceState& v = it->second;
        bool sounding =
            v.chunk && v.channel >= 0 && Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
        if (!sounding) {
            Release(v);
            it = _voices.erase(it);
        } else {
            ++it;
        }
    }
}

// After the sweep a voice found here has a live channel of its own. Callers depend on that,
// because SDL_mixer takes channel -1 to mean all channels.
SdlAudioOut::VoiceState* SdlAudioOut::Find(engine::AudioVoice voice) {
    Sweep();
    auto it = _voices.find(voice);
    return it == _voices.end() ? nullptr : &it->second;
}

void SdlAudioOut::Play(engine::AudioVoice voice, const std::string& clipId, float gain, float pitch,
                       bool loop, float startSeconds) {
    if (!_open || clipId.empty()) return;
    Sweep();
    // Reusing a voice id replaces its sound.
    if (auto it = _voices.find(voice); it != _voices.end()) {
        Release(it->second);
        _voices.erase(it);
    }
    VoiceState v;
    v.clipId = clipId;
    v.loop = loop;
    v.pitch = std::isnan(pitch) || pitch == 0 ? 1.0f : pitch;
    v.gain = gain;
    auto [it, inserted] = _voices.emplace(voice, std::move(v));
    if (!Start(it->second, startSeconds) || !it->second.chunk) {
        Release(it->second);
        _voices.erase(it);
    }
}

void SdlAudioOut::Stop(engine::AudioVoice voice) {
    if (!_open) return;
    if (auto it = _voices.find(voice); it != _voices.end()) {
        Release(it->second);
        _voices.erase(it);
    }
}

void SdlAudioOut::Pause(engine::AudioVoice voice) {
    if (VoiceState* v = _open ? Find(voice) : nullptr; v && !v->paused) {
        // The position is taken before the flag is set, since Position stops counting for a paused
        // voice.
        v->anchorSeconds = Position(*v);
        v->anchorTicks = SDL_GetTicks64();
        v->paused = true;
        Mix_Pause(v->channel);
    }
}

void SdlAudioOut::Resume(engine::AudioVoice voice) {
    if (VoiceState* v = _open ? Find(voice) : nullptr; v && v->paused) {
        v->paused = false;
        // A new anchor time leaves the pause out of the position. While everything is held, the
        // voice stays silent until PauseAll(false).
        v->anchorTicks = SDL_GetTicks64();
        if (!_allPaused) Mix_Resume(v->channel);
    }
}

void SdlAudioOut::SetGain(engine::AudioVoice voice, float gain) {
    if (VoiceState* v = _open ? Find(voice) : nullptr) {
        v->gain = gain;
        Mix_Volume(v->channel, ToMixVolume(gain));
    }
}

void SdlAudioOut::SetPitch(engine::AudioVoice voice, float pitch) {
    VoiceState* v = _open ? Find(voice) : nullptr;
    if (!v || std::isnan(pitch) || pitch == 0 || pitch == v->pitch) return;
    // Read before the pitch changes, because the time since the anchor was played at the old rate.
    double at = Position(*v);
    v->pitch = pitch;
    // The mixer plays samples at one rate, so a new pitch means new samples from where we are.
    if (!Start(*v, at)) Stop(voice);
}

void SdlAudioOut::SetLoop(engine::AudioVoice voice, bool loop) {
    VoiceState* v = _open ? Find(voice) : nullptr;
    if (!v || v->loop == loop) return;
    double at = Position(*v);
    v->loop = loop;
    // A loop and a single play are different samples here; carry on from the same place.
    if (!Start(*v, at)) Stop(voice);
}

void SdlAudioOut::Seek(engine::AudioVoice voice, float seconds) {
    VoiceState* v = _open ? Find(voice) : nullptr;
    if (!v || std::isnan(seconds)) return;
    if (!Start(*v, seconds)) Stop(voice);
}

void SdlAudioOut::PauseAll(bool paused) {
    if (!_open || paused == _allPaused) return;
    Sweep();
    for (auto& [id, v] : _voices) {
        if (v.paused) continue;
        if (paused) v.anchorSeconds = Position(v); // taken while the clock still runs
        v.anchorTicks = SDL_GetTicks64();
        if (paused)
            Mix_Pause(v.channel);
        else
            Mix_Resume(v.channel);
    }
    // Set last, as Position would otherwise return the old anchor in the loop above.
    _allPaused = paused;
}

} // namespace pitlane::desktop
