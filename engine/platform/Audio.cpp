/*
 * Keeps the timing of sound sources and tells the AudioOut service what changed. A source doesn't
 * advance a position each frame: it stores an anchor (position, clock time and pitch) and derives
 * the current position from it, so state moves on even without an output. Play starts a voice, and
 * Update then carries over changed loop, pitch and gain fields and ends finished sounds. Mixer
 * parameters and the class-wide listener volume feed into each source's gain.
 */
#include "engine/platform/Audio.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {

// Clip ends are compared with a little slack: frame times are sums of 1/60 s.
constexpr double END_EPSILON = 1e-6;
constexpr float MAX_PITCH = 3.0f;

float g_listenerVolume = 1.0f;
// Ids start at 1, so they differ from the 0 a source holds before its first Play. The reset below
// restarts the count, giving repeated runs the same ids.
AudioVoice g_nextVoice = 1;

const bool g_resetRegistered = RegisterProcessReset([] {
    g_listenerVolume = 1.0f;
    g_nextVoice = 1;
});

// Looked up on each use rather than stored, so callers must handle null when there is no runtime
// or no such service.
AudioOut* Out() {
    return Runtime::HasCurrent() ? Runtime::Current().GetService<AudioOut>() : nullptr;
}
AudioMixer* Mixer() {
    return Runtime::HasCurrent() ? Runtime::Current().GetService<AudioMixer>() : nullptr;
}
// Without a runtime the clock stands at 0 and positions don't advance.
double Now() {
    return Runtime::HasCurrent() ? Runtime::Current().time().unscaledTime : 0.0;
}

// NaN needs its own test because std::clamp would pass it through.
float UnitInterval(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

float SaneLength(float length) {
    return std::isfinite(length) && length > 0 ? length : 0.0f;
}

// Seconds of game time a clip of this length lasts at this pitch; a pitch of 0 holds it forever.
double Duration(float length, float pitch) {
    // Direction doesn't affect the length of play: 3 s at pitch -1.5 lasts 2 s.
    float rate = std::fabs(pitch);
    if (rate == 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(length) / rate;
}

} // namespace

// ---- RecordingAudioOut ----

void RecordingAudioOut::Record(AudioCallKind kind, AudioVoice voice) {
    AudioCall call;
    call.kind = kind;
    call.voice = voice;
    // Unknown voices are still recorded, with an empty clip id.
    if (auto it = _clipOf.find(voice); it != _clipOf.end()) call.clipId = it->second;
    _calls.push_back(std::move(call));
}

void RecordingAudioOut::Play(AudioVoice voice, const std::string& clipId, float gain, float pitch, bool loop,
                             float startSeconds) {
    // Must come before Record, which looks the clip id up in this map.
    _clipOf[voice] = clipId;
    _active.insert(voice);
    Record(AudioCallKind::PLAY, voice);
    AudioCall& call = _calls.back();
    call.gain = gain;
    call.pitch = pitch;
    call.loop = loop;
    call.seconds = startSeconds;
}

void RecordingAudioOut::Stop(AudioVoice voice) {
    Record(AudioCallKind::STOP, voice);
    // The entry in _clipOf stays, so later calls for a stopped voice still carry its clip id.
    _active.erase(voice);
}

void RecordingAudioOut::Pause(AudioVoice voice) {
    Record(AudioCallKind::PAUSE, voice);
}

void RecordingAudioOut::Resume(AudioVoice voice) {
    Record(AudioCallKind::RESUME, voice);
}

void RecordingAudioOut::SetGain(AudioVoice voice, float gain) {
    Record(AudioCallKind::SET_GAIN, voice);
    _calls.back().gain = gain;
}

void RecordingAudioOut::SetPitch(AudioVoice voice, float pitch) {
    Record(AudioCallKind::SET_PITCH, voice);
    _calls.back().pitch = pitch;
}

void RecordingAudioOut::SetLoop(AudioVoice voice, bool loop) {
    Record(AudioCallKind::SET_LOOP, voice);
    _calls.back().loop = loop;
}

void RecordingAudioOut::Seek(AudioVoice voice, float seconds) {
    Record(AudioCallKind::SEEK, voice);
    _calls.back().seconds = seconds;
}

std::vector<AudioCall> RecordingAudioOut::CallsOf(AudioCallKind kind) const {
    std::vector<AudioCall> out;
    for (const auto& call : _calls)
        if (call.kind == kind) out.push_back(call);
    return out;
}

size_t RecordingAudioOut::Count(AudioCallKind kind) const {
    return static_cast<size_t>(
        std::count_if(_calls.begin(), _calls.end(), [&](const AudioCall& c) { return c.kind == kind; }));
}

std::vector<std::string> RecordingAudioOut::ActiveClips() const {
    std::vector<std::string> out;
    for (AudioVoice voice : _active)
        out.push_back(_clipOf.at(voice));
    return out;
}

void RecordingAudioOut::Clear() {
    _calls.clear();
    _active.clear();
    _clipOf.clear();
}

// ---- AudioMixer ----

float AudioMixer::DbToGain(float dB) {
    // NaN is tested by name since it would fail the <= comparison. In between, -20 dB gives 10^-1
    // = 0.1, and the cap of 20 dB gives 10.
    if (std::isnan(dB) || dB <= MIN_DB) return 0.0f;
    return std::pow(10.0f, std::min(dB, MAX_DB) / 20.0f);
}

float AudioMixer::GainToDb(float gain) {
    // Keeps zero and negative gains away from log10. A gain of 0.5 gives about -6.02 dB.
    if (std::isnan(gain) || gain <= 0.0f) return MIN_DB;
    return std::clamp(20.0f * std::log10(gain), MIN_DB, MAX_DB);
}

void AudioMixer::AddParameter(std::string name, float defaultDb) {
    // Both the default and the current value are replaced, so exposing a name again also discards
    // what SetFloat stored.
    float dB = std::isnan(defaultDb) ? 0.0f : std::clamp(defaultDb, MIN_DB, MAX_DB);
    _parameters[std::move(name)] = Parameter{dB, dB};
}

bool AudioMixer::HasParameter(std::string_view name) const {
    return _parameters.find(name) != _parameters.end();
}

std::vector<std::string> AudioMixer::ParameterNames() const {
    std::vector<std::string> out;
    for (const auto& [name, p] : _parameters)
        out.push_back(name);
    return out;
}

bool AudioMixer::SetFloat(std::string_view name, float dB) {
    auto it = _parameters.find(name);
    if (it == _parameters.end() || std::isnan(dB)) return false;
    // Infinities pass the NaN test and end at the nearer limit; -200 is stored as -80.
    it->second.dB = std::clamp(dB, MIN_DB, MAX_DB);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& out) const {
    auto it = _parameters.find(name);
    if (it == _parameters.end()) return false;
    out = it->second.dB;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    auto it = _parameters.find(name);
    if (it == _parameters.end()) return false;
    it->second.dB = it->second.defaultDb;
    return true;
}

float AudioMixer::GroupGain(std::string_view name) const {
    auto it = _parameters.find(name);
    return it == _parameters.end() ? 1.0f : DbToGain(it->second.dB);
}

// ---- AudioListener ----

float AudioListener::volume() {
    return g_listenerVolume;
}

void AudioListener::SetVolume(float value) {
    // Running sources pick the new value up at their next SyncGains, not at once.
    if (!std::isnan(value)) g_listenerVolume = std::clamp(value, 0.0f, 1.0f);
}

// ---- AudioSource ----

float AudioSource::ClipLength() const {
    return SaneLength(clip.length);
}

float AudioSource::UsedPitch() const {
    return std::isnan(pitch) ? 1.0f : std::clamp(pitch, -MAX_PITCH, MAX_PITCH);
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0.0f;
    AudioMixer* mixer = Mixer();
    float group = mixer && !outputGroup.empty() ? mixer->GroupGain(outputGroup) : 1.0f;
    // Only volume is limited to 0..1 here; the group can boost. Volume 0.5, a group at 20 dB (gain
    // 10) and master 0.4 give 2.
    return UnitInterval(volume) * group * g_listenerVolume;
}

// While playing, the position is the anchor plus elapsed time times |pitch|: anchored at 2 s with
// pitch 1.5, it reads 8 s after 4 s. It isn't wrapped or capped, so callers handle loops and clip
// ends.
double AudioSource::Playhead() const {
    if (_state != State::PLAYING) return _anchorPlayhead;
    return _anchorPlayhead + (Now() - _anchorClock) * std::fabs(_anchorPitch);
}

// Restarts the position count from playhead at the current time and pitch. Callers must work out
// the old position first, since this overwrites what Playhead reads. A looping position is
// wrapped: 7.5 s in a 3 s clip becomes 1.5 s.
void AudioSource::Anchor(double playhead) {
    if (_voiceLoop && _voiceLength > 0) playhead = std::fmod(playhead, static_cast<double>(_voiceLength));
    _anchorPlayhead = playhead;
    _anchorClock = Now();
    _anchorPitch = UsedPitch();
}

bool AudioSource::MainPlaying() const {
    if (_state != State::PLAYING) return false;
    // A looping voice has no end. A non-looping one of length 0 counts as ended at once.
    return _voiceLoop || Playhead() + END_EPSILON < _voiceLength;
}

bool AudioSource::isPlaying() const {
    if (MainPlaying()) return true;
    double now = Now();
    return std::any_of(_oneShots.begin(), _oneShots.end(), [&](const OneShot& shot) {
        // NaN in remaining marks a one-shot that isn't paused. Comparing with the clock keeps the
        // answer right even before Update has removed a finished shot.
        return std::isnan(shot.remaining) && now + END_EPSILON < shot.endsAt;
    });
}

float AudioSource::time() const {
    if (_state == State::STOPPED) return static_cast<float>(_anchorPlayhead);
    double at = Playhead();
    if (_voiceLoop)
        return _voiceLength > 0 ? static_cast<float>(std::fmod(at, static_cast<double>(_voiceLength))) : 0.0f;
    // A clip past its end already reads 0 here, as it will once ExpireFinished has stopped it.
    return at + END_EPSILON >= _voiceLength ? 0.0f : static_cast<float>(at);
}

void AudioSource::SetTime(float seconds) {
    // While stopped the limit comes from the clip field, which the next Play will use; otherwise
    // from the voice, as the field may have changed since it started.
    float length = _state == State::STOPPED ? ClipLength() : _voiceLength;
    double at = std::isnan(seconds)
                    ? 0.0
                    : std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(length));
    if (_state == State::STOPPED) {
        _anchorPlayhead = at; // where the next Play starts
        return;
    }
    Anchor(at);
    // Sends the anchored position rather than at, since Anchor may have wrapped it: seeking a 3 s
    // loop to 3 goes to 0.
    if (AudioOut* out = Out()) out->Seek(_voice, static_cast<float>(_anchorPlayhead));
}

void AudioSource::SyncGains() {
    float gain = EffectiveGain();
    // Sends nothing while the gain is unchanged. The initial -1 can't equal a real gain, so the
    // first call always goes through.
    if (gain == _sentGain) return;
    _sentGain = gain;
    AudioOut* out = Out();
    if (!out) return;
    if (_state != State::STOPPED) out->SetGain(_voice, gain);
    for (const auto& shot : _oneShots)
        out->SetGain(shot.voice, gain * shot.volumeScale);
}

bool AudioSource::CanPlay(std::string_view clipId) const {
    if (isActiveAndEnabled()) return true;
    // A disabled source gets no Update, so its sounds would never end.
    LogSink::Warning(fmt::format("AudioSource on {} is disabled: not playing {}", name(), clipId));
    return false;
}

void AudioSource::Play() {
    if (!CanPlay(clip.id)) return;
    if (_state == State::PAUSED) {
        // Also resumes the paused one-shots.
        UnPause();
        return;
    }
    AudioOut* out = Out();
    double startAt = 0;
    if (_state == State::PLAYING) {
        if (out) out->Stop(_voice);
    } else {
        startAt = _anchorPlayhead; // a position set while stopped
    }
    // Set before SyncGains so that no SetGain goes to the voice just stopped; the new voice gets
    // its gain with the Play call.
    _state = State::STOPPED;
    // With no clip, Play still ends the previous sound and forgets any position set beforehand.
    if (!clip.valid()) {
        _anchorPlayhead = 0;
        return;
    }
    SyncGains();
    _voice = g_nextVoice++;
    _voiceClip = clip.id;
    _voiceLength = ClipLength();
    _voiceLoop = loop;
    _state = State::PLAYING;
    // Anchor reads the loop flag and length, so it follows their assignment, and it sets the pitch
    // passed to Play. The min covers a clip swapped for a shorter one after SetTime: a stored 5 s
    // with a 3 s clip starts at 3.
    Anchor(std::min(startAt, static_cast<double>(_voiceLength)));
    if (out)
        out->Play(_voice, _voiceClip, _sentGain, _anchorPitch, _voiceLoop,
                  static_cast<float>(_anchorPlayhead));
}

// Clears the state even without an output. A second call finds no voices and sends nothing, so
// disabling and then destroying a source is harmless.
void AudioSource::StopVoices() {
    AudioOut* out = Out();
    if (out) {
        if (_state != State::STOPPED) out->Stop(_voice);
        for (const auto& shot : _oneShots)
            out->Stop(shot.voice);
    }
    _oneShots.clear();
    _state = State::STOPPED;
    _anchorPlayhead = 0;
}

void AudioSource::Stop() {
    StopVoices();
}

void AudioSource::Pause() {
    AudioOut* out = Out();
    double now = Now();
    if (_state == State::PLAYING) {
        if (!MainPlaying()) {
            // The clip ran out since the last Update, so it is ended rather than held as paused.
            ExpireFinished();
        } else {
            // Read before the state changes, because Playhead returns the old anchor once the
            // source isn't PLAYING.
            _anchorPlayhead = Playhead();
            _state = State::PAUSED;
            if (out) out->Pause(_voice);
        }
    }
    for (auto& shot : _oneShots) {
        // Skips shots already paused, so a second Pause keeps their time left. A shot ending at 12
        // paused at 10 stores 2.
        if (std::isnan(shot.remaining)) {
            shot.remaining = shot.endsAt - now;
            if (out) out->Pause(shot.voice);
        }
    }
}

void AudioSource::UnPause() {
    AudioOut* out = Out();
    double now = Now();
    if (_state == State::PAUSED) {
        _state = State::PLAYING;
        // Moves the anchor clock to now; otherwise the time spent paused would count as played.
        Anchor(_anchorPlayhead);
        if (out) out->Resume(_voice);
    }
    for (auto& shot : _oneShots) {
        if (!std::isnan(shot.remaining)) {
            // With 2 s left and the clock at 15, the shot now ends at 17.
            shot.endsAt = now + shot.remaining;
            shot.remaining = std::numeric_limits<double>::quiet_NaN();
            if (out) out->Resume(shot.voice);
        }
    }
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!oneShot.valid() || !CanPlay(oneShot.id)) return;
    // Brings _sentGain up to date before the new shot joins the list, so its voice gets no SetGain
    // ahead of its Play.
    SyncGains();
    OneShot shot;
    shot.voice = g_nextVoice++;
    shot.clipId = oneShot.id;
    shot.volumeScale = UnitInterval(volumeScale);
    float usedPitch = UsedPitch();
    // The end is fixed from the pitch at the start; later pitch changes go to the main voice
    // alone. At pitch 0 the end is infinite and the shot lasts until stopped.
    shot.endsAt = Now() + Duration(SaneLength(oneShot.length), usedPitch);
    shot.remaining = std::numeric_limits<double>::quiet_NaN();
    _oneShots.push_back(shot);
    if (AudioOut* out = Out())
        out->Play(shot.voice, shot.clipId, _sentGain * shot.volumeScale, usedPitch, false, 0.0f);
}

// Ends the main clip and one-shots whose time is up, telling the output to release each voice.
// Paused sounds are left alone.
void AudioSource::ExpireFinished() {
    AudioOut* out = Out();
    if (_state == State::PLAYING && !MainPlaying()) {
        if (out) out->Stop(_voice);
        _state = State::STOPPED;
        _anchorPlayhead = 0;
    }
    double now = Now();
    std::erase_if(_oneShots, [&](const OneShot& shot) {
        bool done = std::isnan(shot.remaining) && now + END_EPSILON >= shot.endsAt;
        if (done && out) out->Stop(shot.voice);
        return done;
    });
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip.valid()) Play();
}

void AudioSource::OnDisable() {
    StopVoices();
}

void AudioSource::OnDestroy() {
    StopVoices();
}

void AudioSource::SyncLoop() {
    if (_state == State::STOPPED || loop == _voiceLoop) return;
    double at = Playhead();
    // Wraps under the old flag before it is replaced. When a 3 s loop is turned off at an
    // unwrapped 7.5 s, the clip continues from 1.5 s; without the wrap it would count as ended at
    // once.
    if (_voiceLoop && _voiceLength > 0) at = std::fmod(at, static_cast<double>(_voiceLength));
    _voiceLoop = loop;
    if (_state == State::PLAYING)
        Anchor(at);
    else
        _anchorPlayhead = at;
    if (AudioOut* out = Out()) out->SetLoop(_voice, _voiceLoop);
}

void AudioSource::Update() {
    // Runs before the expiry check so that a loop flag changed since the last frame decides
    // whether the clip has ended.
    SyncLoop();
    ExpireFinished();
    if (_state == State::PLAYING && UsedPitch() != _anchorPitch) {
        // The argument is computed at the old pitch before Anchor takes the new one. After 4 s at
        // pitch 1, a change to 2 continues from 4 s instead of jumping to 8.
        Anchor(Playhead());
        if (AudioOut* out = Out()) out->SetPitch(_voice, _anchorPitch);
    }
    // Comes last, so voices that ended this frame get no gain change.
    SyncGains();
}

void AudioSource::Describe(nlohmann::ordered_json& out) const {
    out["clip"] = clip.id;
    // True for a sounding one-shot too, even when the main clip is stopped.
    out["playing"] = isPlaying();
    out["volume"] = volume;
    out["mute"] = mute;
    out["loop"] = loop;
    if (!outputGroup.empty()) out["group"] = outputGroup;
    if (!_oneShots.empty()) out["oneShots"] = _oneShots.size();
}

} // namespace pitlane::engine
