/*
 * Runs a controller as a state machine and turns elapsed time into object poses and event calls.
 * Update hands the frame time to Advance, which first tries the transitions, then moves the
 * state's time on, applies the clip's tracks and dispatches the events reached. The controller is
 * looked up lazily by Resolve, so parameter calls and queries work before the first frame. _params
 * and _state index into the definition Resolve found; ConditionsHold, TryTransitions and
 * AdvanceTime use them without checking, so they may run only after it has succeeded.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
// Exit times compare with the same slack as event marks.
constexpr double TIME_EPSILON = 1e-6;

const char* ParamTypeName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::BOOL:
        return "bool";
    case AnimatorParameterType::INT:
        return "int";
    case AnimatorParameterType::FLOAT:
        return "float";
    case AnimatorParameterType::TRIGGER:
        return "trigger";
    }
    return "?";
}

std::string_view ObjectName(const Component& c) {
    return c.gameObject() ? std::string_view(c.name()) : "?";
}
} // namespace

// Remembers each key it has reported, so a call repeated every frame logs one line. The key
// carries a prefix such as "param:" or "state:", which keeps different problems with the same name
// apart.
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
    if (std::find(_warned.begin(), _warned.end(), key) != _warned.end()) return;
    _warned.push_back(key);
    LogSink::Warning(fmt::format("animator on '{}': {}", ObjectName(*this), text));
}

// Binds to the controller on first use and again when the library or the controller name has
// changed; otherwise it returns the cached outcome, failures included. Rebinding drops all
// parameter values and starts the default state. It is const because queries call it too, so even
// a getter can cause the switch.
bool Animator::Resolve() const {
    const std::shared_ptr<const AnimationLibrary>& lib = library ? library : AnimationLibrary::Default();
    if (_resolvedOnce && lib == _library && controller == _resolvedName) return _def != nullptr;
    _resolvedOnce = true;
    _resolvedName = controller;
    // _def points into the library's own map, so this shared pointer must be held for as long as
    // _def is used.
    _library = lib;
    _def = controller.empty() ? nullptr : _library->FindController(controller);
    _params.clear();
    _state = -1;
    _stateTime = 0;
    if (!_def) {
        if (!controller.empty())
            WarnOnce("controller:" + controller, fmt::format("unknown controller '{}'", controller));
        return false;
    }
    ResetParameters();
    EnterState(_def->defaultState, 0);
    return true;
}

void Animator::ResetParameters() const {
    _params.clear();
    for (const auto& p : _def->parameters)
        _params.push_back(p.defaultValue);
}

const AnimatorControllerDef* Animator::controllerDef() const {
    return Resolve() ? _def : nullptr;
}

// Gives the index into _params, or -1 after a warning, which setters treat as no operation and
// getters as zero or false. Bool access also accepts a trigger, so SetBool and GetBool work on
// one, but SetTrigger on a bool is refused. All types share one list of doubles, which holds an
// int or a float exactly.
int Animator::ParamIndex(std::string_view name, AnimatorParameterType type) const {
    if (!Resolve()) {
        WarnOnce(fmt::format("noctl:{}", name),
                 fmt::format("parameter '{}' used without a controller ('{}')", name, controller));
        return -1;
    }
    int index = _def->FindParameter(name);
    if (index < 0) {
        WarnOnce(fmt::format("param:{}", name),
                 fmt::format("controller '{}' has no parameter '{}'", _def->name, name));
        return -1;
    }
    AnimatorParameterType actual = _def->parameters[static_cast<size_t>(index)].type;
    bool compatible =
        actual == type || (type == AnimatorParameterType::BOOL && actual == AnimatorParameterType::TRIGGER);
    if (!compatible) {
        WarnOnce(fmt::format("type:{}", name), fmt::format("parameter '{}' has type {}, not {}", name,
                                                           ParamTypeName(actual), ParamTypeName(type)));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParamIndex(name, AnimatorParameterType::BOOL); i >= 0)
        _params[static_cast<size_t>(i)] = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::BOOL);
    return i >= 0 && _params[static_cast<size_t>(i)] != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = ParamIndex(name, AnimatorParameterType::INT); i >= 0) _params[static_cast<size_t>(i)] = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::INT);
    return i >= 0 ? static_cast<int>(_params[static_cast<size_t>(i)]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParamIndex(name, AnimatorParameterType::FLOAT); i >= 0)
        _params[static_cast<size_t>(i)] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::FLOAT);
    return i >= 0 ? static_cast<float>(_params[static_cast<size_t>(i)]) : 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, AnimatorParameterType::TRIGGER); i >= 0) _params[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, AnimatorParameterType::TRIGGER); i >= 0) _params[static_cast<size_t>(i)] = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::TRIGGER);
    return i >= 0 && _params[static_cast<size_t>(i)] != 0;
}
// Takes a parameter of any type and logs nothing about a missing one, so callers can probe with it
// before setting.
bool Animator::HasParameter(std::string_view name) const {
    return Resolve() && _def->FindParameter(name) >= 0;
}

// The result refers to the name inside the controller definition, so copy it if the controller or
// library may change while it is in use. The static empty string gives the reference something to
// point at when there is no state.
const std::string& Animator::GetCurrentState() const {
    static const std::string none;
    if (!Resolve() || _state < 0) return none;
    return _def->states[static_cast<size_t>(_state)].name;
}

bool Animator::IsInState(std::string_view stateName) const {
    return Resolve() && _state >= 0 && _def->states[static_cast<size_t>(_state)].name == stateName;
}

float Animator::currentClipDuration() const {
    if (!Resolve() || _state < 0) return 0;
    return _def->states[static_cast<size_t>(_state)].clip.duration;
}

// Not wrapped for loops: 5 s into a 2 s clip gives 2.5, which lets an exit time above 1 wait for
// several passes. A clip without length gives 0.
float Animator::normalizedTime() const {
    float d = currentClipDuration();
    return d > 0 ? static_cast<float>(_stateTime / d) : 0.0f;
}

// _freshState makes the next AdvanceTime include events lying exactly at the start time. The
// counter goes up even when the same state is entered again, which is how a running event walk
// notices the restart.
void Animator::EnterState(int state, double startTime) const {
    _state = state;
    _stateTime = std::max(0.0, startTime);
    _freshState = true;
    ++_stateChanges;
}

// Jumps straight to a state, ignoring transitions and leaving parameters as they are. The start is
// a fraction of the clip: 0.5 on a 3 s clip begins at 1.5 s. NaN and infinity become 0, and
// EnterState raises negative starts to 0.
bool Animator::Play(std::string_view stateName, float normalizedStart) {
    if (!Resolve()) {
        WarnOnce(fmt::format("play:{}", stateName),
                 fmt::format("cannot play '{}' without a controller", stateName));
        return false;
    }
    int index = _def->FindState(stateName);
    if (index < 0) {
        WarnOnce(fmt::format("state:{}", stateName),
                 fmt::format("controller '{}' has no state '{}'", _def->name, stateName));
        return false;
    }
    double start = std::isfinite(normalizedStart) ? normalizedStart : 0.0f;
    EnterState(index, start * _def->states[static_cast<size_t>(index)].clip.duration);
    return true;
}

void Animator::Rebind() {
    if (!Resolve()) return;
    ResetParameters();
    EnterState(_def->defaultState, 0);
}

// All conditions must hold, so a transition with none passes at once and depends on its exit time
// alone.
bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        double v = _params[static_cast<size_t>(c.parameter)];
        bool holds = false;
        switch (c.op) {
        case ConditionOp::IS_TRUE:
        case ConditionOp::TRIGGER_SET:
            holds = v != 0;
            break;
        case ConditionOp::IS_FALSE:
            holds = v == 0;
            break;
        case ConditionOp::EQUALS:
            holds = v == c.threshold;
            break;
        case ConditionOp::NOT_EQUALS:
            holds = v != c.threshold;
            break;
        case ConditionOp::GREATER:
            holds = v > c.threshold;
            break;
        case ConditionOp::LESS:
            holds = v < c.threshold;
            break;
        }
        if (!holds) return false;
    }
    return true;
}

// Takes at most one transition per call, the first in list order that qualifies, so order in the
// definition is priority. With an exit time of 0.75 on a 2 s clip, a transition is passed over
// until the state has run 1.5 s.
bool Animator::TryTransitions() {
    for (const AnimatorTransitionDef& t : _def->transitions) {
        if (t.from == AnimatorTransitionDef::ANY_STATE) {
            // Without this, an any-state transition whose conditions stay true would restart its
            // own target on every call.
            if (t.to == _state && !t.toSelf) continue;
        } else if (t.from != _state) {
            continue;
        }
        if (t.exitTime && normalizedTime() + TIME_EPSILON < *t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // Triggers are used up only once the whole transition is accepted; one that fails on
        // another condition leaves them set for a later call.
        for (const AnimatorCondition& c : t.conditions)
            if (c.op == ConditionOp::TRIGGER_SET) _params[static_cast<size_t>(c.parameter)] = 0;
        EnterState(t.to, 0);
        return true;
    }
    return false;
}

void Animator::AdvanceTime(double seconds) {
    const AnimatorStateDef& state = _def->states[static_cast<size_t>(_state)];
    const AnimationClipDef& clip = state.clip;
    double from = _stateTime;
    // Time never runs backwards: a negative step, for instance from a negative speed, leaves the
    // state where it is.
    double to = from + std::max(0.0, seconds);
    bool includeStart = _freshState;
    _freshState = false;
    // Stored before any handler runs, so a handler that calls Play sets a new time that is not
    // overwritten afterwards.
    _stateTime = to;
    ApplyTracks(clip, to);
    if (clip.events.empty()) return;
    // Hold the library: a handler may switch the controller while its clip is being walked.
    std::shared_ptr<const AnimationLibrary> keep = _library;
    // Compared after each event: a changed count means a handler entered a state, and the
    // remaining events of the old clip are dropped. The check on _def covers a switch to an
    // unknown controller, which enters no state and so leaves the count alone.
    unsigned long long changes = _stateChanges;
    ForEachEventReached(clip, from, to, includeStart, [&](const AnimationEventDef& e) {
        AnimationEventArgs args;
        args.functionName = e.functionName;
        args.intParameter = e.intParameter;
        args.floatParameter = e.floatParameter;
        args.stringParameter = e.stringParameter;
        args.stateName = state.name;
        args.time = e.time;
        if (!_events.Dispatch(args))
            WarnOnce("event:" + e.functionName,
                     fmt::format("event '{}' of state '{}' has no handler", e.functionName, state.name));
        // A handler that switched state (or controller) ends this walk.
        return _stateChanges == changes && IsAlive() && _def != nullptr;
    });
}

// Poses the targets for a time in the state. A looping clip wraps, so 5 s in a 2 s clip samples at
// 1 s, while a clip that does not loop stays at its end, 2 s. The wrap is done in double before
// narrowing to float, which keeps long-running loops precise.
void Animator::ApplyTracks(const AnimationClipDef& clip, double time) {
    if (clip.tracks.empty()) return;
    double t = time;
    if (clip.loop && clip.duration > 0) t = std::fmod(time, static_cast<double>(clip.duration));
    t = std::min(t, static_cast<double>(clip.duration));
    for (const AnimationTrackDef& track : clip.tracks) {
        Transform* target = transform()->Find(track.target);
        if (!target) {
            WarnOnce("track:" + track.target,
                     fmt::format("track target '{}' is not below the animator", track.target));
            // One missing target does not stop the other tracks from being applied.
            continue;
        }
        const std::array<float, 3> v = track.Sample(static_cast<float>(t));
        if (track.property == AnimationTrackDef::Property::POSITION)
            target->SetLocalPosition(Vector3(v[0], v[1], v[2]));
        else
            target->SetLocalEulerAngles(Vector3(v[0], v[1], v[2]));
    }
}

void Animator::Advance(double seconds) {
    if (!Resolve() || _state < 0) return;
    // Transitions are judged on the time reached by the previous call, and the new state then
    // receives this whole step. The state is looked up only afterwards because _state may have
    // changed.
    TryTransitions();
    const AnimatorStateDef& state = _def->states[static_cast<size_t>(_state)];
    // Both speeds multiply: an animator speed of 2 and a state speed of 0.5 give normal pace.
    AdvanceTime(seconds * static_cast<double>(speed) * static_cast<double>(state.speed));
}

void Animator::Update() {
    const TimeState& t = Runtime::Current().time();
    Advance(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void Animator::OnEnable() {
    // Only a return from being disabled restarts the controller. The first enable does nothing
    // here, and an animator not yet resolved starts from its defaults anyway when it is first
    // used.
    if (_wasDisabled && !keepStateOnDisable && _resolvedOnce) Rebind();
    _wasDisabled = false;
}

void Animator::OnDisable() {
    _wasDisabled = true;
}

void Animator::RegisterEvent(std::string functionName, AnimationEventHandler handler, const Object* owner) {
    _events.Register(std::move(functionName), std::move(handler), owner);
}

// Sends an event by hand, through the same handlers as clip events but without needing a
// controller. The given name replaces the one in args, and the current state is filled in only if
// args names none. Unlike clip events, an unhandled call warns every time.
bool Animator::FireEvent(std::string_view functionName, const AnimationEventArgs& args) {
    AnimationEventArgs call = args;
    call.functionName = std::string(functionName);
    if (call.stateName.empty()) call.stateName = GetCurrentState();
    bool handled = _events.Dispatch(call);
    if (!handled)
        LogSink::Warning(
            fmt::format("animator on '{}': event '{}' has no handler", ObjectName(*this), functionName));
    return handled;
}

void Animator::Describe(nlohmann::ordered_json& out) const {
    out["controller"] = controller;
    out["state"] = GetCurrentState();
    // Rounded to three decimals, so 0.33333 is written as about 0.333.
    out["normalizedTime"] = std::round(normalizedTime() * 1000.0f) / 1000.0f;
}

} // namespace pitlane::engine
