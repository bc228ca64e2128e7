#pragma once
// What the game core asks of parts of the game above it: the currency display and the leaderboard
// poster. Each is a hook with a default answer (nothing shown, nothing posted), answered by the part
// while it exists.
//
// HookSlot is the older form of a registered link, still used by the platform-services facades until
// they move to hooks of their own.

#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"

namespace pitlane::game {

// One registered implementation of I, owned by a component.
template <class I> class HookSlot {
  public:
    void Set(engine::Component* owner, I* target) {
        _owner = engine::Ref<engine::Component>(owner);
        _target = owner ? target : nullptr;
    }
    void Clear() {
        _owner.Reset();
        _target = nullptr;
    }
    I* Get() const { return _owner ? _target : nullptr; }

  private:
    engine::Ref<engine::Component> _owner;
    I* _target = nullptr;
};

// What the game core asks of the currency counters on screen.
struct CurrencyDisplayHook {
    // Redraws the counters from the game controller's values.
    static inline engine::Hook<void()> updateUI{[] {}};
    // Gem fly-in that credits the gems as the icons land; false: no display, nothing granted.
    static inline engine::Hook<bool(double amount, int originIndx, float delay, int maxCurrencyShown,
                                    float steeringSpeedMultiplier, float angleMin, float angleMax,
                                    float velocityMultiplier, bool earnedParticles)>
        giveRewardedGems{[](double, int, float, int, float, float, float, float, bool) { return false; }};
};

// What the game controller hands the leaderboard poster every 30 s.
struct LeaderboardPostHook {
    static inline engine::Hook<void(double earnings)> postLifetimeEarnings{[](double) {}};
};

} // namespace pitlane::game
