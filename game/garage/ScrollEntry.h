#pragma once
// One card of the car shop: card i sells car level i. It shows the car's picture (black and locked
// above the best level the player has made), the rays of a new car and of a free (advert) car, grows
// while it is the centred card, and knows its coin price and how to take payment for its car.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"

#include <string>

namespace pitlane::garage {

class MergeableObject;

// What a purchase is paid with.
enum class E_PURCHASETYPE { COINS = 0, GEMS = 1, AD = 2 };
const char* PurchaseTypeName(E_PURCHASETYPE type);

// The coin price progressions: level 0 from its own base, growing with each purchase from the
// second on; higher levels from a base growing per level, then per purchase of that level. Every
// step is rounded half to even.
struct ShopPrices {
    double firstLevelBase = 100;
    double firstLevelGrowth = 1.07;
    double base = 1500;
    double levelGrowth = 3.1;
    double purchaseGrowth = 1.175;

    double PriceOf(int level, int purchases) const;
};

class ScrollEntry : public engine::Component {
  public:
    static constexpr float UNFOCUSED_SCALE = 0.9f;
    static constexpr float FOCUSED_SCALE = 1.4f;
    static constexpr float SCALE_SPEED = 10.0f;
    static constexpr const char* PURCHASE_LOG = "尝试购买 {0} {1}";

    const char* TypeName() const override { return "ScrollEntry"; }
    // "level", "isNew", "hasSeen", "hasFocus", "price".
    void Describe(nlohmann::ordered_json& out) const override;

    // Scene data.
    engine::Ref<MergeableObject> mergeObject; // the car template of the card's level
    engine::Ref<engine::Image> image;
    engine::Ref<engine::GameObject> lockIcon;
    engine::Ref<engine::GameObject> newCarRays;
    engine::Ref<engine::GameObject> freeCarRays;
    engine::Ref<engine::Image> IamgeBack;
    // The picture shown while the level is locked: the car's own picture, tinted.
    std::string carIcon;
    int level = 0;
    // The price progressions this card follows (the shop's data).
    ShopPrices prices;

    bool isNew = false;
    bool hasSeen = false;
    bool hasFocus = false;
    engine::Vector3 targetScale{UNFOCUSED_SCALE, UNFOCUSED_SCALE, UNFOCUSED_SCALE};
    double initialPrice = 0;
    bool calculatedInitialPrice = false;

    void Start() override;
    void Update() override;

    // The coin price now, from the stored purchase count of the card's level.
    double GetPrice();
    std::string GetPriceString();
    // Takes payment for one car of the card's level; see the shop for what follows. A coin purchase
    // may open the upgrade offer instead: then false with upgrade = the offered level increment.
    bool Purchase(E_PURCHASETYPE purchaseType, double purchaseAmount, int& upgrade);

    void SetState(int highestUnlockLevel, int highestPurchasableLevel, bool hasAd);
    void Focus();
    void UnFocus();
};

} // namespace pitlane::garage
