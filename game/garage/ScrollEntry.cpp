/*
 * Runs one shop card: its price, its payment, its locked, new and free looks, and its growth when
 * centred. The price is worked out afresh from a purchase count kept in the player prefs, which a
 * coin purchase raises by one. SetState decides whether the card is new, Focus marks it as seen
 * and stores that, and both focus methods set a target scale that Update then approaches. Start
 * must have read the stored seen level before SetState can judge newness correctly.
 */
#include "game/garage/ScrollEntry.h"

#include "engine/core/Time.h"
#include "game/core/GameController.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/MergeableObject.h"

#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::GameController;
using game::Util;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

const char* PurchaseTypeName(E_PURCHASETYPE type) {
    switch (type) {
    case E_PURCHASETYPE::COINS:
        return "COINS";
    case E_PURCHASETYPE::GEMS:
        return "GEMS";
    case E_PURCHASETYPE::AD:
        return "AD";
    }
    // Reached by a value outside the enum, which is then logged as coins.
    return "COINS";
}

double ShopPrices::PriceOf(int level, int purchases) const {
    // With the default figures, 0 and 1 earlier purchases both give 100, and 2 give 107.
    if (level <= 0) {
        double price = firstLevelBase;
        // The first two cars cost the base; each purchase from the second on makes the next dearer.
        for (int i = 1; i < purchases; ++i)
            price = engine::RoundMoney(price * firstLevelGrowth);
        return price;
    }
    // Level 1 starts at 1500, level 2 at 1500 * 3.1 = 4650, level 3 at 14415. Rounding happens at
    // every step, so a single power of the growth could give a different price.
    double price = base;
    for (int l = 2; l <= level; ++l)
        price = engine::RoundMoney(price * levelGrowth);
    // Unlike level 0, the very first purchase already makes the next one dearer.
    for (int i = 0; i < purchases; ++i)
        price = engine::RoundMoney(price * purchaseGrowth);
    return price;
}

void ScrollEntry::Describe(nlohmann::ordered_json& out) const {
    out["level"] = level;
    out["isNew"] = isNew;
    out["hasSeen"] = hasSeen;
    out["hasFocus"] = hasFocus;
    out["price"] =
        prices.PriceOf(level, ZeltPlayerPrefs::GetInt(keys::MERGE_OBJECT_LEVEL_PURCHASES(level), 0));
}

void ScrollEntry::Start() {
    if (engine::Image* picture = image.Get()) picture->SetSprite(carIcon);
    targetScale = engine::Vector3(UNFOCUSED_SCALE, UNFOCUSED_SCALE, UNFOCUSED_SCALE);
    // One stored number serves all cards: having seen level 5 counts levels 0 to 5 as seen.
    hasSeen = ZeltPlayerPrefs::GetInt(keys::HIGHEST_SEEN_CAR, 0) >= level;
}

void ScrollEntry::Update() {
    engine::Transform* t = transform();
    const engine::Vector3 scale = t->localScale();
    if (scale == targetScale) return;
    // The step follows the frame time, so the growth does not depend on the frame rate: a 0.02 s
    // frame allows 0.2.
    const float step = SCALE_SPEED * engine::Time::deltaTime();
    t->SetLocalScale(engine::MoveTowards(scale, targetScale, step));
}

double ScrollEntry::GetPrice() {
    const double price =
        prices.PriceOf(level, ZeltPlayerPrefs::GetInt(keys::MERGE_OBJECT_LEVEL_PURCHASES(level), 0));
    // The price at zero purchases does not change with buying, so it is worked out on the first
    // call and kept.
    if (!calculatedInitialPrice) {
        initialPrice = prices.PriceOf(level, 0);
        calculatedInitialPrice = true;
    }
    return price;
}

std::string ScrollEntry::GetPriceString() {
    return Util::FormattedCurrency(GetPrice(), true);
}

bool ScrollEntry::Purchase(E_PURCHASETYPE purchaseType, double purchaseAmount, int& upgrade) {
    upgrade = 0;
    // Without a car template every kind of payment is refused, adverts included.
    if (!mergeObject) return false;
    Util::LogFormat(PURCHASE_LOG, fmt::format("{:.2f}", purchaseAmount), PurchaseTypeName(purchaseType));
    switch (purchaseType) {
    case E_PURCHASETYPE::COINS: {
        // The offer is checked before the balance, so it can come up even when the coins fall
        // short; nothing has been charged when it does.
        upgrade = CarUpgradePopup::OfferCheck(this, CarScrollStore::HighestPurchasableLevel());
        if (upgrade != 0) return false;
        if (GameController::numCoins < purchaseAmount) return false;
        GameController::GetCoins(-purchaseAmount);
        // Counting the purchase is what raises the next GetPrice for this level.
        const auto key = keys::MERGE_OBJECT_LEVEL_PURCHASES(level);
        ZeltPlayerPrefs::SetInt(key, ZeltPlayerPrefs::GetInt(key, 0) + 1);
        return true;
    }
    case E_PURCHASETYPE::GEMS:
        // Gem purchases do not move the coin price.
        if (purchaseAmount <= 0 || GameController::numGems < purchaseAmount) return false;
        GameController::GetGems(-purchaseAmount);
        return true;
    case E_PURCHASETYPE::AD:
        // An advert takes no currency and leaves the purchase count, and so the coin price, alone.
        return true;
    }
    return false;
}

void ScrollEntry::SetState(int highestUnlockLevel, int highestPurchasableLevel, bool hasAd) {
    const bool locked = level > highestUnlockLevel;
    if (engine::Image* picture = image.Get())
        picture->SetColor(locked ? engine::Color{0, 0, 0, 0.5f} : engine::Color::White());
    if (engine::GameObject* lock = lockIcon.Get(); lock && lock->activeSelf() != locked)
        lock->SetActive(locked);
    // hasSeen keeps a card that was focused once from turning new again on later calls.
    isNew = level == highestPurchasableLevel && !hasSeen;
    if (engine::GameObject* rays = newCarRays.Get(); rays && rays->activeSelf() != isNew)
        rays->SetActive(isNew);
    if (engine::GameObject* rays = freeCarRays.Get(); rays && rays->activeSelf() != hasAd)
        rays->SetActive(hasAd);
}

void ScrollEntry::Focus() {
    if (hasFocus) return;
    hasFocus = true;
    if (isNew) {
        isNew = false;
        hasSeen = true;
        // The stored level only rises here, so focusing a lower card cannot make higher ones
        // unseen.
        if (ZeltPlayerPrefs::GetInt(keys::HIGHEST_SEEN_CAR, 0) < level)
            ZeltPlayerPrefs::SetInt(keys::HIGHEST_SEEN_CAR, level);
    }
    if (engine::GameObject* rays = newCarRays.Get()) rays->SetActive(false);
    targetScale = engine::Vector3(FOCUSED_SCALE, FOCUSED_SCALE, FOCUSED_SCALE);
    if (engine::Image* back = IamgeBack.Get())
        if (CarScrollStore* store = CarScrollStore::Instance()) back->SetSprite(store->ImageBackLight);
}

void ScrollEntry::UnFocus() {
    if (!hasFocus) return;
    hasFocus = false;
    // Focus cleared isNew, so the rays return only if it has been set again since.
    if (engine::GameObject* rays = newCarRays.Get()) rays->SetActive(isNew);
    targetScale = engine::Vector3(UNFOCUSED_SCALE, UNFOCUSED_SCALE, UNFOCUSED_SCALE);
    if (engine::Image* back = IamgeBack.Get())
        if (CarScrollStore* store = CarScrollStore::Instance()) back->SetSprite(store->ImageBack);
}

} // namespace pitlane::garage
