#pragma once
// Stand-in for an animation state machine. It holds the parameters (bool, int, float, trigger) of a
// controller from the animation library, plays one state at a time, follows transitions, and calls the
// game at the clip's event marks. The clips move nothing themselves: what matters to the game is when
// states change and when events fire ("busy until the animation calls back").
//
// Each frame (Update, game time unless useUnscaledTime): first the transitions are tried (any-state
// ones first, then those of the current state, in file order; the first whose conditions all hold is
// taken and the triggers it tested are consumed); then the state's time advances by deltaTime x speed
// and every event whose time has been reached fires, once per pass of a looping clip (an event at the
// clip's very end included). A state entered (by a transition or Play) starts at time 0 and its
// events at time 0 fire with the first advance.
//
// Events call the handlers registered by function name (RegisterEvent). A handler registered with an
// owner is skipped once that owner is gone. An event without a handler is logged as a warning.
//
// Like the engine it stands in for, an animator that is disabled or deactivated starts over from the
// default state with default parameters when enabled again (unless keepStateOnDisable).

#include "engine/anim/AnimationEvents.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

class Animator : public Component {
  public:
    // The controller's name in the library; read again whenever it changes.
    std::string controller;
    // The library to look the controller up in; null means AnimationLibrary::Default().
    std::shared_ptr<const AnimationLibrary> library;
    // Playback speed factor, on top of each state's own speed.
    float speed = 1;
    bool useUnscaledTime = false;
    bool keepStateOnDisable = false;

    const char* TypeName() const override { return "Animator"; }
    // "controller", "state", "normalizedTime".
    void Describe(nlohmann::ordered_json& out) const override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // Parameters. A name the controller does not have is logged (once per name) and ignored; a get of
    // one returns false / 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // A trigger stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // The current state's name; empty without a controller.
    const std::string& GetCurrentState() const;
    bool IsInState(std::string_view stateName) const;
    // Seconds into the current state, and that over the clip's duration (1 = one pass; counts on past 1
    // for looping and finished clips).
    float stateTime() const { return static_cast<float>(_stateTime); }
    float normalizedTime() const;
    float currentClipDuration() const;

    // Enters a state at once, at the given normalized time (events before it do not fire). Returns
    // false (and logs) for an unknown state.
    bool Play(std::string_view stateName, float normalizedTime = 0);
    // Back to the default state and default parameter values.
    void Rebind();
    // One step of the state machine by this many seconds (before the speed factors). Update calls it
    // with the frame's delta time; tests may call it directly.
    void Advance(double seconds);

    // Handlers for events by function name, see the header comment.
    void RegisterEvent(std::string functionName, AnimationEventHandler handler,
                       const Object* owner = nullptr);
    void UnregisterEvents(const Object* owner) { _events.Unregister(owner); }
    // Calls the handlers of this function at once, as if the clip had reached the event.
    bool FireEvent(std::string_view functionName, const AnimationEventArgs& args = {});

    // The resolved controller, or null when the name is empty or unknown.
    const AnimatorControllerDef* controllerDef() const;
    // Number of state changes so far (lets a caller notice that an event handler switched states).
    unsigned long long stateChanges() const { return _stateChanges; }

  private:
    bool Resolve() const;
    int ParamIndex(std::string_view name, AnimatorParameterType type) const;
    void EnterState(int state, double startTime) const;
    void ResetParameters() const;
    void WarnOnce(const std::string& key, const std::string& text) const;
    bool TryTransitions();
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    void AdvanceTime(double seconds);
    // Moves the objects of the clip's key tracks to their values at this time of the state.
    void ApplyTracks(const AnimationClipDef& clip, double time);

    mutable std::shared_ptr<const AnimationLibrary> _library; // keeps the resolved controller alive
    mutable const AnimatorControllerDef* _def = nullptr;
    mutable std::string _resolvedName;
    mutable bool _resolvedOnce = false;
    mutable std::vector<double> _params;
    mutable int _state = -1;
    mutable std::vector<std::string> _warned;
    mutable double _stateTime = 0;
    mutable bool _freshState = true; // events at the state's start have not been checked yet
    bool _wasDisabled = false;
    mutable unsigned long long _stateChanges = 0;
    AnimationEventTable _events;
};

} // namespace pitlane::engine
