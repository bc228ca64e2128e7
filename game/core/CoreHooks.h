#pragma once
// Links from the game core to parts of the game that register themselves when they exist: the currency
// display and the leaderboard poster. Each link is empty until its component registers and reads as
// empty again once that component is destroyed, so callers skip the step then.

#include "engine/core/GameObject.h"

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
class CurrencyDisplayHook {
  public:
    virtual ~CurrencyDisplayHook() = default;

    // Redraws the counters from the game controller's values.
    virtual void UpdateUI() = 0;
    // Gem fly-in that credits the gems as the icons land.
    virtual void GiveRewardedGems(double amount, int originIndx, float delay, int maxCurrencyShown,
                                  float steeringSpeedMultiplier, float angleMin, float angleMax,
                                  float velocityMultiplier, bool earnedParticles) = 0;

    // The display registers itself (owner: its component); null while there is none.
    static void Register(engine::Component* owner, CurrencyDisplayHook* display);
    static CurrencyDisplayHook* Current();
};

// What the game controller hands the leaderboard poster every 30 s.
class LeaderboardPostHook {
  public:
    virtual ~LeaderboardPostHook() = default;

    virtual void PostLifetimeEarnings(double earnings) = 0;

    static void Register(engine::Component* owner, LeaderboardPostHook* poster);
    static LeaderboardPostHook* Current();
};

} // namespace pitlane::game
