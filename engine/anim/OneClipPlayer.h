#pragma once
// Plays one clip on demand and calls the game at its event marks: the toast-style animation that
// pops something up and lets it go by itself. Time advances in Update as for the Animator.

#include "engine/anim/AnimationEvents.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace pitlane::engine {

class OneClipPlayer : public Component {
  public:
    // The clip's name in the library (null library: the default one), unless SetClip gave one.
    std::string clip;
    std::shared_ptr<const AnimationLibrary> library;
    float speed = 1;
    bool useUnscaledTime = false;
    // Plays from the start each time the component is enabled.
    bool playOnEnable = false;

    const char* TypeName() const override { return "OneClipPlayer"; }
    // "clip", "playing", "time".
    void Describe(nlohmann::ordered_json& out) const override;
    void Update() override;
    void OnEnable() override;

    // Uses this clip instead of looking one up by name.
    void SetClip(AnimationClipDef def);
    // Plays the clip from its start (again, if it is playing); false (and logged) without a clip.
    bool Play();
    bool Play(std::string_view clipName);
    void Stop();
    // True from Play until a clip that does not loop has run its length (or Stop).
    bool isPlaying() const { return _playing; }
    float time() const { return static_cast<float>(_time); }
    float normalizedTime() const;
    float duration() const;
    // Moves a playing clip on by this many seconds (before speed); Update calls it each frame.
    void Advance(double seconds);

    void RegisterEvent(std::string functionName, AnimationEventHandler handler,
                       const Object* owner = nullptr);
    void UnregisterEvents(const Object* owner) { _events.Unregister(owner); }
    bool FireEvent(std::string_view functionName, const AnimationEventArgs& args = {});

  private:
    // The clip Play would start: the one given by SetClip, else the named one.
    std::shared_ptr<const AnimationClipDef> ChooseClip() const;

    std::shared_ptr<const AnimationClipDef> _own;
    std::shared_ptr<const AnimationClipDef> _current; // the clip playing (or last played)
    double _time = 0;
    bool _playing = false;
    bool _fresh = false;
    unsigned long long _plays = 0;
    AnimationEventTable _events;
};

} // namespace pitlane::engine
