#pragma once
// Runs every tween once per frame. The runtime knows nothing of tweens, so the manager is a component
// on a persistent object ("[Tweens]", kept across scene loads) that is made the first time a tween is
// made; its Update advances the tweens in the order they were made. Each runtime gets its own.

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Random.h"

#include <cstddef>
#include <vector>

namespace pitlane::engine {

class TweenManager : public Component {
  public:
    static constexpr const char* OBJECT_NAME = "[Tweens]";

    ~TweenManager() override;
    const char* TypeName() const override { return "TweenManager"; }
    // "tweens": the number of running tweens.
    void Describe(nlohmann::ordered_json& out) const override;
    void Update() override;

    // The current runtime's manager, made on first use; null without a runtime.
    static TweenManager* Instance();
    // The manager if one exists already.
    static TweenManager* Existing();

    // Starts running a tween (the Tweens factories do this). A tween without a runtime never runs.
    static void Register(const TweenPtr& tween);

    // Moves every running tween on by these times; Update passes the frame's times.
    void Advance(double scaledDelta, double unscaledDelta);
    // Kills the running tweens whose target is this object, or a component of this object.
    int KillTarget(const Object* target, bool complete = false);
    int KillAll(bool complete = false);
    // Running tweens with this target (or a component of this object as target).
    int CountTarget(const Object* target) const;
    int activeCount() const;

    // Seeds for shakes that are not given one: a fixed stream per runtime, so runs repeat.
    std::uint64_t NextSeed() { return _seeds.NextUInt64(); }

  private:
    std::vector<TweenPtr> _tweens;
    RandomStream _seeds{0x7ee75eedULL};
};

} // namespace pitlane::engine
