/*
 * Computes what a car earns and what merging two cars yields; unlock progress is one stored
 * number, not a property of the cars. Earnings come from a per-level curve, scaled by elapsed time
 * and running boosts for lap payments, or by a given duration without boosts for offline ones. A
 * merge checks the pair here, has the factory build and unlock the next level, then reports to
 * missions and experience. The factory in turn calls the static curve and unlock methods, so both
 * classes read the same progress.
 */
#include "game/garage/MergeableObject.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/XPManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using menus::MissionsManager;
using menus::MissionType;
using menus::SpeedBoostMenu;
using menus::XPManager;

const std::array<int, 30> MergeableObject::gemCosts = {1,   2,   2,   3,   3,   4,   4,   5,   5,   6,
                                                       6,   8,   10,  15,  20,  25,  35,  45,  60,  80,
                                                       100, 130, 160, 200, 250, 300, 350, 400, 450, 500};

void MergeableObject::Describe(nlohmann::ordered_json& out) const {
    out["level"] = level;
}

double MergeableObject::EarningsPerSecondOfLevel(int carLevel) {
    // Rounded before every step, so the curve drifts from 4.32 * 2.1^L (level 1 pays 8, not 9).
    double a = 4.32;
    // Level 2, for example, runs 4.32 to 4, 8.4 to 8, then 16.8 to 17.
    for (int i = 0; i < carLevel; ++i) {
        a = engine::RoundMoney(a);
        a *= 2.1;
    }
    return engine::RoundMoney(a);
}

double MergeableObject::EarningsPerSecond() const {
    // Zero can mark the empty cache because the curve never pays less than 4. The kept rate does
    // not follow a later change of level.
    if (_earningsPerSecond == 0) _earningsPerSecond = EarningsPerSecondOfLevel(level);
    return _earningsPerSecond;
}

double MergeableObject::MaxEarningsPerSecond() {
    const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    return factory ? EarningsPerSecondOfLevel(factory->MaxLevel()) : 0.0;
}

double MergeableObject::Earn() {
    const float now = engine::Time::time();
    const float dt = now - _lastEarningsTime;
    // The clock restarts even if the payment rounds to nothing: a level 0 car paid after 0.1 s
    // without boosts earns 0.4, so 0 coins, and that time is used up.
    _lastEarningsTime = now;
    // The three factors multiply, up to 2 * 5 * 5 = 50.
    const double boost = SpeedBoostMenu::InBoostTime() ? 2.0 : 1.0;
    const double fiveX = SpeedBoostMenu::In5xTime() ? 5.0 : 1.0;
    const double multiplier = SpeedBoostMenu::InMultiplierTime() ? 5.0 : 1.0;
    return engine::RoundMoney(EarningsPerSecond() * static_cast<double>(dt) * boost * fiveX * multiplier);
}

double MergeableObject::Earn(double duration, bool /*forceVip*/) const {
    return engine::RoundMoney(EarningsPerSecond() * duration);
}

void MergeableObject::ResetLastEarningsTime() {
    _lastEarningsTime = engine::Time::time();
}

int MergeableObject::GemCost(int carLevel) {
    // Level 35 is clamped to index 29 and costs 500; level -1 becomes index 0 and costs 1.
    const int index = std::clamp(carLevel, 0, static_cast<int>(gemCosts.size()) - 1);
    return gemCosts[static_cast<size_t>(index)];
}

int MergeableObject::HighestUnlockLevel() {
    // A corrupt negative value would lock level 0, and with it every new car: read it as 0.
    return std::max(0, game::ZeltPlayerPrefs::GetInt(game::keys::HIGHEST_MERGE_UNLOCK, 0));
}

bool MergeableObject::IsUnlocked(int carLevel) {
    return carLevel <= HighestUnlockLevel();
}

int MergeableObject::HighestPurchasableLevel() {
    // With level 5 unlocked the shop sells up to 3; unlock levels 0, 1 and 2 all give 0.
    return std::max(0, HighestUnlockLevel() - 2);
}

void MergeableObject::Unlock(int carLevel) {
    // The stored level only rises here, so a repeated or lower unlock neither writes nor redraws
    // the shop.
    if (HighestUnlockLevel() >= carLevel) return;
    game::Util::LogFormat("<color=yellow>Unlocking merge object level {0}</color>", carLevel);
    game::ZeltPlayerPrefs::SetInt(game::keys::HIGHEST_MERGE_UNLOCK, carLevel);
    CarScrollStore::UpdateUI(false);
}

MergeableObject* MergeableObject::TryMerge(MergeableObject* other, bool& isNewUnlock) {
    isNewUnlock = false;
    if (!other || other == this || other->level != level) return nullptr;
    MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    if (!factory) return nullptr;

    const int nextLevel = level + 1;
    // Must be read before Create, which unlocks nextLevel for a merge; read afterwards,
    // isNewUnlock could never become true.
    const bool wasUnlocked = IsUnlocked(nextLevel);
    MergeableObject* newCar = factory->Create(nextLevel, true, false, false);
    isNewUnlock = !wasUnlocked && newCar && newCar->IsUnlocked();
    // The top level merges into nothing, and nothing is counted.
    if (!newCar) return nullptr;

    MissionsManager::IncrementMission(MissionType::MERGE, 0);
    // Two level 3 cars make a level 4 car, so 5 is passed here and to GotXP.
    MissionsManager::IncrementMission(MissionType::RACE, level + 2); // the new car's level counted from 1
    // A first unlock shows the new-car reveal; the level-up menu must not open over it.
    XPManager::GotXP(level + 2, isNewUnlock);
    return newCar;
}

void MergeableObject::OccupyMergeSpace(MergeSpace* /*space*/) {
    engine::Transform* t = transform();
    t->SetLocalPosition(engine::Vector3(0, 0, 0));
    t->SetLocalScale(engine::Vector3(0, 0, 0));
    t->SetLocalRotation(engine::IdentityQuaternion());
}

void MergeableObject::SetLayer(int layer) {
    game::Util::SetLayerRecursively(gameObject(), layer);
}

} // namespace pitlane::garage
