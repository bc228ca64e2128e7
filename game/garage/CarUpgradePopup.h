#pragma once
// The car-upgrade offer: now and then a coin purchase in the car shop opens this popup instead, with
// the mascot offering a car one to four levels higher. Declining buys the ordinary car for its coin
// price; a few gems or a rewarded video give the higher car, and the coin price is still charged when
// the player can pay it. While an offer waits for its answer IsOpen is true: no random crate drops and
// the onboarding does not interrupt.

#include "engine/anim/Animator.h"
#include "engine/core/Seams.h"
#include "engine/platform/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"

namespace pitlane::garage {

class MergeableObject;
class ScrollEntry;

class CarUpgradePopup : public game::Singleton<CarUpgradePopup> {
  public:
    static constexpr int MIN_OFFER_LEVEL = 4;
    static constexpr float OFFER_CHANCE = 0.33f;
    // The spacing between offers, drawn anew on every check.
    static constexpr float MIN_SPACING_MINUTES = 4;
    static constexpr float MAX_SPACING_MINUTES = 7;
    static constexpr int GEMS_COST_LOW = 3;
    static constexpr int GEMS_COST_HIGH = 5;
    static constexpr int GEMS_COST_HIGH_FROM_LEVEL = 9;
    static constexpr const char* OFFER_TEXT_ID = "qz_248";
    static constexpr const char* UPGRADE_EVENT = "Upgrade_vehicle";
    static constexpr const char* VISIBLE_TRIGGER = "Visible";
    static constexpr const char* HIDE_TRIGGER = "Hide";
    static constexpr const char* BUY_TRIGGER = "Buy";
    static constexpr const char* RANDOM_STREAM = "shop";

    // True while an offer waits for its answer; false while there is no popup.
    static inline engine::Hook<bool()> IsOpen{[] { return false; }};

    const char* TypeName() const override { return "CarUpgradePopup"; }
    // "open", "gemsCost", "normalCar", "upgradeCar".
    void Describe(nlohmann::ordered_json& out) const override;

    // Scene data.
    engine::Ref<engine::Animator> upgradeAnim;
    engine::Ref<engine::ParticleSystem> upgradeEffect;
    engine::Ref<engine::Image> normalCarImg;
    engine::Ref<engine::Image> upgradeCarImg;
    engine::Ref<engine::Text> gemsCostText;
    engine::Ref<engine::GameObject> window; // shown while the offer is up or plays its purchase

    int gemsCost = GEMS_COST_LOW;

    // The offer check at the start of a coin purchase of this card, h the highest level for sale:
    // opens the offer and returns the level increment, or 0 when the purchase goes ahead.
    static int OfferCheck(ScrollEntry* entry, int highestPurchasableLevel);
    // The increment for d = h - L levels of headroom: 2..4 from 6 up, 1..4 at 5, 1..3 at 4, 1..2 at 3,
    // else 1.
    static int IncrementFor(int headroom, engine::RandomStream& random);
    static int GemsCostFor(int upgradedLevel) {
        return upgradedLevel < GEMS_COST_HIGH_FROM_LEVEL ? GEMS_COST_LOW : GEMS_COST_HIGH;
    }

    void Open(MergeableObject* car, int upgrade);
    // The three answers.
    void CloseNoUpgrade();
    void TryGems();
    void TryAds();
    // Closes after an upgrade, playing the purchase.
    void UpgradeCar();
    // Animation events of the purchase.
    void PlayUpgradeEffect();
    void HideMascot();

    bool isOpen() const { return _isOpen; }

    void Awake() override;
    void LateUpdate() override;

  private:
    bool _isOpen = false;
    bool _playingPurchase = false;
};

} // namespace pitlane::garage
