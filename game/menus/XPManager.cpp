/*
 * Turns one stored total of experience into levels and progress, and adds to it. No level is
 * saved: each query reads the total from the preferences store and works the level out again
 * through XPCurve, so there is no second value to keep in step. Earning goes through the gotXP
 * hook to Grant, which limits the amount, stores the new total and has UpdateUI redraw from the
 * store. Awake settles the table and the saved total before it answers the hook.
 */
#include "game/menus/XPManager.h"

#include "engine/core/Runtime.h"
#include "engine/store/PrefsStore.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/menus/LevelTable.h"
#include "game/menus/Submenus.h"

#include <algorithm>
#include <limits>
#include <string>

namespace pitlane::menus {

namespace {

// The total lives raw in the platform store, not behind the stored-settings layer.
engine::PrefsStore* Store() {
    // Null while no runtime is current; reads then give 0 and writes are dropped.
    return engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetService<engine::PrefsStore>()
                                         : nullptr;
}

int StoredTotal() {
    engine::PrefsStore* store = Store();
    return store ? store->GetInt(game::keys::PLAYER_XP, 0) : 0;
}

void StoreTotal(int total) {
    if (engine::PrefsStore* store = Store()) store->SetInt(game::keys::PLAYER_XP, total);
}

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

// The span views the vector rather than copying it, so don't keep it past a change to the
// manager's table.
std::span<const int> XPManager::Table() {
    if (XPManager* xp = Instance(); xp && !xp->levelUpValues.empty()) return xp->levelUpValues;
    return LevelTable::Shipped().levelUpValues;
}

// ---- queries ----

int XPManager::GetCurrentTotalXP() {
    return StoredTotal();
}

int XPManager::GetLevel(int total) {
    return XPCurve(Table()).LevelOf(total);
}

int XPManager::GetCurrentLevel() {
    return GetLevel(StoredTotal());
}

int XPManager::GetRequiredXP(int level) {
    return ClampToInt(XPCurve(Table()).RequiredXP(level));
}

int XPManager::GetNextLevelRequiredXP() {
    return GetRequiredXP(GetCurrentLevel());
}

// The part of the total earned inside the current level: with a level that starts at 300, a total
// of 340 gives 40.
int XPManager::GetCurrentLevelXP() {
    const int total = StoredTotal();
    const XPCurve curve(Table());
    return ClampToInt(total - curve.LevelStart(curve.LevelOf(total)));
}

float XPManager::GetNormalizedCurLevelXP() {
    const int required = GetNextLevelRequiredXP();
    return required > 0 ? static_cast<float>(GetCurrentLevelXP()) / static_cast<float>(required) : 0.0f;
}

// ---- lifecycle ----

void XPManager::Awake() {
    Singleton<XPManager>::Awake();
    // A duplicate must neither touch the saved total nor take over the hook.
    if (isDuplicate()) return;
    if (levelUpValues.empty()) levelUpValues = LevelTable::Shipped().levelUpValues;
    if (engine::PrefsStore* store = Store()) {
        // The flag makes the cut happen once: a total of 80000 becomes 73697 on the first run, and
        // later earnings above that figure are kept.
        if (store->GetInt(game::keys::XP_FIX, 0) != 1) {
            store->SetInt(game::keys::PLAYER_XP, std::min(StoredTotal(), OLD_SAVE_CAP));
            store->SetInt(game::keys::XP_FIX, 1);
        }
        if (StoredTotal() > maxXp) StoreTotal(maxXp);
    }
    // A stand-in registered first (tests) keeps answering.
    if (!gotXP.IsSet())
        gotXP.Set(this, [this](int amount, bool doNotLevelUp) { return Grant(amount, doNotLevelUp); });
}

void XPManager::Start() {
    UpdateUI(false);
}

void XPManager::Describe(nlohmann::ordered_json& out) const {
    out["level"] = GetCurrentLevel();
    out["totalXP"] = GetCurrentTotalXP();
    out["levelXP"] = GetCurrentLevelXP();
    out["requiredXP"] = GetNextLevelRequiredXP();
}

// ---- earning ----

bool XPManager::Grant(int amount, bool doNotLevelUp) {
    const int total = StoredTotal();
    // Summed in long long because the int sum could overflow. At a total of 22812000, an amount of
    // 100 is cut to 47.
    if (static_cast<long long>(total) + amount > maxXp) amount = maxXp - total;
    const XPCurve curve(levelUpValues);
    const int current = curve.LevelOf(total);
    bool leveledUp = false;
    if (curve.LevelOf(static_cast<long long>(total) + amount) != current) {
        leveledUp = true;
        if (doNotLevelUp) {
            game::Util::Log("DEFERRED level up");
            const long long within = total - curve.LevelStart(current);
            // Fills the level to one point short: if it needs 200 and 150 are earned, the amount
            // becomes 49. A total already one point short gains 0.
            amount = ClampToInt(curve.RequiredXP(current) - within - 1);
            leveledUp = false;
        }
    }
    // Must come before UpdateUI, which reads the total back from the store.
    StoreTotal(total + amount);
    if (engine::Animator* anim = xpAnim.Get()) anim->SetTrigger(EARNED_TRIGGER);
    if (engine::ParticleSystem* effect = xpEarnedEffect.Get()) effect->Play();
    UpdateUI(leveledUp);
    return leveledUp;
}

void XPManager::UpdateUI(bool leveledUp) {
    const std::string levelText = std::to_string(GetCurrentLevel());
    for (const auto& label : level)
        if (engine::Text* text = label.Get()) text->SetText(levelText);
    const float progress = GetNormalizedCurLevelXP();
    for (const auto& fill : xpFill)
        if (engine::Image* image = fill.Get()) image->SetFillAmount(progress);
    if (leveledUp) StartRoutine(OpenLevelUpMenuLater());
}

engine::Routine XPManager::OpenLevelUpMenuLater() {
    co_await engine::Wait::Seconds(LEVEL_UP_MENU_DELAY);
    // Looked up after the wait, so the navigator used is the one present when the menu opens.
    Submenus* navigator = submenus ? submenus.Get() : Submenus::Instance();
    if (navigator) navigator->OpenLevelUpMenu();
}

} // namespace pitlane::menus
