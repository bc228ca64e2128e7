#pragma once
// The currency bar as the scenes place it: the strip with the coin, gem and ultra-currency counters,
// the coin counter shown over submenus, the three fly-in origins with their particle effects, the
// icon templates, the race-rewards and offer-wall windows and the bar's shine.
//
// Widget paths (the bar as its own canvas): CurrencyUI/Bar/Coins, Bar/Gems and Bar/Ultra (the counter
// labels) with their Icon (the fly-in targets), CurrencyUI/CoinUI/Coins and CoinUI/Icon (the submenus'
// coin counter and target), CurrencyUI/Origin0 .. Origin2, CurrencyUI/RaceRewards,
// CurrencyUI/OfferWallReward with Gems and Accept, CurrencyUI/Dingers (the icons in flight).

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace pitlane::menus {

class CurrencyUI;

// Builds the bar, or returns the one already kept from an earlier load. With no parent the bar is a
// canvas of its own, above the scene's canvases, kept across scene loads (as the game places it);
// under a parent (a canvas or a widget) it lives and goes with that parent.
CurrencyUI* BuildCurrencyBar(engine::Transform* canvasOrParent = nullptr);

// The icon templates, one per currency; pools key on them.
const engine::Prefab& CoinDingerPrefab();
const engine::Prefab& GemDingerPrefab();
const engine::Prefab& UltraDingerPrefab();
// An icon's scale over its flight (0 at the launch distance, 1 at the target): it pops up, holds and
// shrinks a little as it arrives.
engine::AnimationCurve DingerScaleCurve();

// Now and then a shine sweeps over the bar: first after 0 to 10 s, then every 8 to 20 s.
class CurrencyUISheen : public engine::Component {
  public:
    static constexpr float FIRST_WAIT_MAX = 10;
    static constexpr float WAIT_MIN = 8;
    static constexpr float WAIT_MAX = 20;
    static constexpr const char* SHINE_TRIGGER = "Shine";

    const char* TypeName() const override { return "CurrencyUISheen"; }

    float shineWaitTime = 0;
    engine::Ref<engine::Animator> shineAnim;

    void Start() override;

  private:
    engine::Routine Shine();
};

} // namespace pitlane::menus
