#pragma once
// The player's experience: a total kept raw in the preferences store ("playerXP"), turned into a level
// through the experience table (assets/levels.json, then 1450 more per level past it), drawn on the
// garage's level badges and progress bars. A merge that crosses a level opens the level-up menu half a
// second later; a merge that unlocks a new car stops one point short instead, so the new-car reveal is
// not covered, and the next merge crosses.
//
// Merges reach it through the class-wide GotXP; the scene's XPManager answers it, and while none
// exists experience goes nowhere. The level queries are class-wide too: they read the stored total
// afresh each time, with the scene's table (or the shipped one when no XPManager is up).

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"

#include <span>
#include <vector>

namespace pitlane::menus {

class Submenus;

class XPManager : public game::Singleton<XPManager> {
  public:
    static constexpr int extraLevelsXp = 1450;
    static constexpr int maxXp = 22812047;
    // Saves from before the cap are cut to this once ("xpFix").
    static constexpr int OLD_SAVE_CAP = 73697;
    static constexpr float LEVEL_UP_MENU_DELAY = 0.5f;
    static constexpr const char* EARNED_TRIGGER = "Earned";

    const char* TypeName() const override { return "XPManager"; }
    // "level", "totalXP", "levelXP", "requiredXP".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    std::vector<int> levelUpValues; // the experience needed to leave each level of the table
    std::vector<engine::Ref<engine::Text>> level;
    std::vector<engine::Ref<engine::Image>> xpFill;
    engine::Ref<engine::Animator> xpAnim;
    engine::Ref<engine::ParticleSystem> xpEarnedEffect;
    engine::Ref<Submenus> submenus; // the navigator; none: the scene's

    // True when the player went up a level.
    static inline engine::Hook<bool(int amount, bool doNotLevelUp)> gotXP{[](int, bool) { return false; }};

    // Adds experience; doNotLevelUp stops the total one point short of a level it would cross (a first
    // unlock shows the new-car reveal instead). False, with nothing done, while no XPManager is up.
    static bool GotXP(int amount, bool doNotLevelUp) { return gotXP(amount, doNotLevelUp); }

    // ---- queries (the stored total, read afresh) ----
    static int GetCurrentTotalXP();
    static int GetCurrentLevel();
    static int GetLevel(int total);
    static int GetRequiredXP(int level);
    static int GetNextLevelRequiredXP();
    static int GetCurrentLevelXP();
    static float GetNormalizedCurLevelXP();

    // Redraws the badges and bars; leveledUp asks the navigator to open the level-up menu
    // LEVEL_UP_MENU_DELAY later (it waits behind an open new-car reveal).
    void UpdateUI(bool leveledUp);

    void Awake() override;
    void Start() override;

  private:
    bool Grant(int amount, bool doNotLevelUp);
    engine::Routine OpenLevelUpMenuLater();
    // The scene's table, or the shipped one.
    static std::span<const int> Table();
};

} // namespace pitlane::menus
