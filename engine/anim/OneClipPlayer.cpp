/*
 * Runs a single clip against a clock and dispatches the events the clock passes. Play picks the
 * clip and resets the clock; Update feeds frame time to Advance, which moves the clock first and
 * then walks the events between the old and new time. Handlers may call back into the player
 * during that walk, so Play counts its starts and Advance compares the count to notice a restart.
 */
#include "engine/anim/OneClipPlayer.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

std::shared_ptr<const AnimationClipDef> OneClipPlayer::ChooseClip() const {
    if (_own) return _own;
    if (clip.empty()) return nullptr;
    const std::shared_ptr<const AnimationLibrary>& lib = library ? library : AnimationLibrary::Default();
    const AnimationClipDef* def = lib->FindClip(clip);
    // The definition is copied, so a clip that is playing does not depend on the library staying
    // loaded.
    return def ? std::make_shared<const AnimationClipDef>(*def) : nullptr;
}

// Takes effect at the next Play; a clip already running continues with its old definition.
void OneClipPlayer::SetClip(AnimationClipDef def) {
    _own = std::make_shared<const AnimationClipDef>(std::move(def));
}

bool OneClipPlayer::Play() {
    std::shared_ptr<const AnimationClipDef> chosen = ChooseClip();
    // A failed start returns before any state changes, so a clip already playing carries on.
    if (!chosen) {
        LogSink::Warning(fmt::format("clip player on '{}': no clip '{}' to play", name(), clip));
        return false;
    }
    _current = std::move(chosen);
    _time = 0;
    _playing = true;
    _fresh = true;
    ++_plays;
    return true;
}

bool OneClipPlayer::Play(std::string_view clipName) {
    // Asking by name drops a clip given by SetClip, even when the name equals the current one.
    if (clipName != clip || _own) {
        _own.reset();
        clip = std::string(clipName);
    }
    return Play();
}

void OneClipPlayer::Stop() {
    _playing = false;
}

float OneClipPlayer::duration() const {
    return _current ? _current->duration : 0.0f;
}

float OneClipPlayer::normalizedTime() const {
    float d = duration();
    // The clock is not wrapped for looping clips: 1.5 s into a 0.6 s loop gives 2.5.
    return d > 0 ? static_cast<float>(_time / d) : 0.0f;
}

void OneClipPlayer::Advance(double seconds) {
    if (!_playing || !_current) return;
    // This reference keeps the definition alive if a handler starts another clip during the walk.
    std::shared_ptr<const AnimationClipDef> playing = _current;
    double from = _time;
    double to = from + std::max(0.0, seconds * static_cast<double>(speed));
    bool includeStart = _fresh;
    _fresh = false;
    // Summed frame times stop a hair short of the end; within a microsecond counts as there.
    if (!playing->loop && to + 1e-6 >= playing->duration) to = playing->duration;
    // Stored before the events fire, so a handler reading time() sees the new position.
    _time = to;
    unsigned long long plays = _plays;
    ForEachEventReached(*playing, from, to, includeStart, [&](const AnimationEventDef& e) {
        AnimationEventArgs args;
        args.functionName = e.functionName;
        args.intParameter = e.intParameter;
        args.floatParameter = e.floatParameter;
        args.stringParameter = e.stringParameter;
        args.stateName = playing->name;
        args.time = e.time;
        if (!_events.Dispatch(args))
            LogSink::Warning(
                fmt::format("clip player on '{}': event '{}' has no handler", name(), e.functionName));
        // A handler that restarted or stopped the clip ends this walk.
        return _plays == plays && _playing && IsAlive();
    });
    // The count check keeps a run that a handler has just restarted from being ended here.
    if (_plays == plays && !playing->loop && _time >= playing->duration) _playing = false;
}

void OneClipPlayer::Update() {
    const TimeState& t = Runtime::Current().time();
    Advance(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void OneClipPlayer::OnEnable() {
    if (playOnEnable) Play();
}

void OneClipPlayer::RegisterEvent(std::string functionName, AnimationEventHandler handler,
                                  const Object* owner) {
    _events.Register(std::move(functionName), std::move(handler), owner);
}

bool OneClipPlayer::FireEvent(std::string_view functionName, const AnimationEventArgs& args) {
    AnimationEventArgs call = args;
    call.functionName = std::string(functionName);
    // The clip's name is filled in only if the caller left the state name empty.
    if (call.stateName.empty() && _current) call.stateName = _current->name;
    bool handled = _events.Dispatch(call);
    if (!handled)
        LogSink::Warning(fmt::format("clip player on '{}': event '{}' has no handler", name(), functionName));
    return handled;
}

void OneClipPlayer::Describe(nlohmann::ordered_json& out) const {
    out["clip"] = _current ? _current->name : clip;
    out["playing"] = _playing;
    out["time"] = std::round(time() * 1000.0f) / 1000.0f;
}

} // namespace pitlane::engine
