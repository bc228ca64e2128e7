/*
 * Decides during a coin purchase whether to offer a better car, shows that offer and passes the
 * player's answer to CarScrollStore. OfferCheck draws the chance and the increment, caches the
 * card in the store and calls Open; CloseNoUpgrade and TryGems then hand the purchase back through
 * RegularlyPurchaseUpgradeCar, while TryAds asks for a video. The answers do nothing unless
 * _isOpen is set, so a second tap on a settled offer has no effect. _playingPurchase outlasts
 * _isOpen and keeps the window up until the animation's HideMascot event.
 */
#include "game/garage/CarUpgradePopup.h"

#include "engine/platform/Log.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeAreaLookups.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/ScrollEntry.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"
#include "game/services/AnalyticsManager.h"

#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::GameController;
using game::ZeltPlayerPrefs;
using services::AdController;
namespace keys = game::keys;

void CarUpgradePopup::Describe(nlohmann::ordered_json& out) const {
    out["open"] = _isOpen;
    out["gemsCost"] = gemsCost;
    out["normalCar"] = normalCarImg ? normalCarImg->sprite() : std::string();
    out["upgradeCar"] = upgradeCarImg ? upgradeCarImg->sprite() : std::string();
}

// A duplicate returns before it can take over the IsOpen hook, which would then report the state
// of the wrong popup.
void CarUpgradePopup::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    IsOpen.Set(this, [this] { return _isOpen; });
    if (engine::Animator* anim = upgradeAnim.Get()) {
        anim->RegisterEvent(
            "PlayUpgradeEffect", [this](const engine::AnimationEventArgs&) { PlayUpgradeEffect(); }, this);
        anim->RegisterEvent(
            "HideMascot", [this](const engine::AnimationEventArgs&) { HideMascot(); }, this);
    }
}

void CarUpgradePopup::LateUpdate() {
    engine::GameObject* w = window.Get();
    if (!w) return;
    const bool show = _isOpen || _playingPurchase;
    if (w->activeSelf() != show) w->SetActive(show);
}

// From 2 levels of headroom up, the result stays below the headroom: with h 12 and level 7 it is
// 5, so the draw is 1..4 and the offer reaches level 11 at most. A headroom of 1 or less still
// gives 1, which can lie above the highest level for sale.
int CarUpgradePopup::IncrementFor(int headroom, engine::RandomStream& random) {
    if (headroom >= 6) return random.RangeInclusive(2, 4);
    if (headroom == 5) return random.RangeInclusive(1, 4);
    if (headroom == 4) return random.RangeInclusive(1, 3);
    if (headroom == 3) return random.RangeInclusive(1, 2);
    return 1;
}

int CarUpgradePopup::OfferCheck(ScrollEntry* entry, int highestPurchasableLevel) {
    const engine::DateTime now = game::GameClock::UnbiasedNow();
    // With no stored time the default is now, so the difference is 0 and the clock starts below.
    // The local value stays as read, so the spacing test then turns this purchase down.
    const engine::DateTime last = ZeltPlayerPrefs::GetTime(keys::AD_CAR_UPGRADE_TIME, now);
    // The first coin purchase starts the clock (and a clock set back starts it again).
    if (now.SecondsSince(last) < 1) ZeltPlayerPrefs::SetTime(keys::AD_CAR_UPGRADE_TIME, now);

    CarUpgradePopup* popup = Instance();
    CarScrollStore* store = CarScrollStore::Instance();
    // Without the popup (or with an offer already up) the purchase simply goes ahead.
    if (!entry || !popup || popup->_isOpen || !store) return 0;
    const int level = entry->level;
    if (!AdController::IsRewardedVideoAvailable()) return 0;
    if (level < MIN_OFFER_LEVEL) return 0;
    if (level >= board::MaxCarLevel()) return 0;
    // The draws come after the fixed conditions, so a purchase that cannot get an offer takes no
    // numbers from the shared stream.
    engine::RandomStream& random = engine::StreamFor(RANDOM_STREAM);
    if (random.Value() > OFFER_CHANCE) return 0;
    // Five minutes after the last offer this passes with a drawn spacing of 4.5 and fails with one
    // of 6.
    if (now.SecondsSince(last) / 60.0 < random.Range(MIN_SPACING_MINUTES, MAX_SPACING_MINUTES)) return 0;

    const int increment = IncrementFor(highestPurchasableLevel - level, random);
    ZeltPlayerPrefs::SetTime(keys::AD_CAR_UPGRADE_TIME, now);
    // Cached before the popup opens, because the answers call the store without naming a card.
    store->CacheAdEntry(entry);
    popup->Open(entry->mergeObject.Get(), increment);
    services::AnalyticsManager::OfferedAd(AdController::RewardID::UPGRADE_CAR);
    return increment;
}

void CarUpgradePopup::Open(MergeableObject* car, int upgrade) {
    if (!car) return;
    if (engine::Animator* anim = upgradeAnim.Get()) anim->SetTrigger(VISIBLE_TRIGGER);
    if (auto* overlay = guidance::CharacterOverlayController::Instance())
        overlay->PopInCharacter(guidance::E_CHARACTER::MASCOT, game::Localizer::String(OFFER_TEXT_ID), false,
                                false);
    if (engine::Image* img = normalCarImg.Get()) img->SetSprite(car->icon_full);
    if (engine::Image* img = upgradeCarImg.Get()) {
        const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
        img->SetSprite(factory ? factory->GetSprite(car->level + upgrade) : std::string());
    }
    // The price follows the offered level, not the card's: level 7 with an increment of 1 costs 3
    // gems, with an increment of 2 it reaches level 9 and costs 5.
    gemsCost = GemsCostFor(car->level + upgrade);
    if (engine::Text* label = gemsCostText.Get()) label->SetText(std::to_string(gemsCost));
    _isOpen = true;
}

void CarUpgradePopup::CloseNoUpgrade() {
    if (!_isOpen) return;
    if (auto* overlay = guidance::CharacterOverlayController::Instance()) overlay->PopOutCharacter();
    if (engine::Animator* anim = upgradeAnim.Get()) anim->SetTrigger(HIDE_TRIGGER);
    // Cleared before the store runs the purchase, so code reached from there sees no offer
    // waiting.
    _isOpen = false;
    if (CarScrollStore* store = CarScrollStore::Instance()) store->RegularlyPurchaseUpgradeCar(false);
}

void CarUpgradePopup::TryGems() {
    if (!_isOpen) return;
    // With 4 gems against a cost of 5 nothing is taken and the offer stays open behind the gem
    // menu, so the player can still answer it.
    if (gemsCost > 0 && GameController::numGems >= gemsCost) {
        GameController::GetGems(-gemsCost);
        if (CarScrollStore* store = CarScrollStore::Instance()) store->RegularlyPurchaseUpgradeCar(true);
        UpgradeCar();
        return;
    }
    game::SoundManager::PlaySound2D(game::GameSound::ErrorCurrency, 1);
    menus::InfoAnimController::ShowNotEnoughGems();
    if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->OpenPremiumCurrencyMenu();
}

// Leaves _isOpen set, so when no video is available the offer can still be declined or paid with
// gems.
void CarUpgradePopup::TryAds() {
    if (!_isOpen) return;
    AdController::UserCustomEvent(UPGRADE_EVENT);
    if (AdController::IsRewardedVideoAvailable())
        AdController::ShowRewardedVideoAd(AdController::RewardID::UPGRADE_CAR);
}

void CarUpgradePopup::UpgradeCar() {
    // Without an animator no event would come to clear _playingPurchase, so it stays false and the
    // window goes at the next LateUpdate.
    if (engine::Animator* anim = upgradeAnim.Get()) {
        anim->SetTrigger(BUY_TRIGGER);
        // The window stays up for the purchase until the animation hides the mascot.
        _playingPurchase = true;
    }
    _isOpen = false;
}

void CarUpgradePopup::PlayUpgradeEffect() {
    if (engine::ParticleSystem* effect = upgradeEffect.Get()) effect->Play(true);
    game::SoundManager::PlaySound2D(game::GameSound::BoxOpen, 1);
}

void CarUpgradePopup::HideMascot() {
    _playingPurchase = false;
    if (auto* overlay = guidance::CharacterOverlayController::Instance()) overlay->PopOutCharacter();
}

} // namespace pitlane::garage
