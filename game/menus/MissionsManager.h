#pragma once
// The missions menu: the daily and the static mission rows, the banner over the daily ones and the
// badge on the menu button that shows a prize waits. Events counted elsewhere (merges, cars obtained,
// watched videos) arrive through the class-wide IncrementMission, an explicit call in the order the
// counting places make it; while no missions menu exists a counted event goes nowhere.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "game/menus/MenuShells.h"

#include <vector>

namespace pitlane::menus {

class Mission;

// The stored keys use the names ("missionMERGE0").
enum class MissionType { WATCH_ADS = 0, MERGE = 1, RACE = 2 };

// "WATCH_ADS", "MERGE", "RACE".
constexpr const char* MissionTypeName(MissionType type) {
    switch (type) {
    case MissionType::WATCH_ADS:
        return "WATCH_ADS";
    case MissionType::MERGE:
        return "MERGE";
    case MissionType::RACE:
        return "RACE";
    }
    return "?";
}

class MissionsManager : public SubmenuShell {
  public:
    static constexpr const char* COMPLETED_BOOL = "Completed";
    // At most this many static rows show at once.
    static constexpr int STATIC_ROWS_SHOWN = 6;

    const char* TypeName() const override { return "MissionsManager"; }
    void Describe(nlohmann::ordered_json& out) const override;

    static inline engine::Hook<void(MissionType missionType, int level)> incrementMission{
        [](MissionType, int) {}};

    // Counts one event of this type and level (RACE levels are counted from 1, the others take 0) on
    // every daily and static row of that kind, then refreshes the badge.
    static void IncrementMission(MissionType missionType, int level) { incrementMission(missionType, level); }
    // The missions menu of the garage; null while there is none.
    static MissionsManager* Instance();

    // ---- scene data (the panel is the shell's ui) ----
    std::vector<engine::Ref<Mission>> dailyMissions;
    std::vector<engine::Ref<Mission>> staticMissions;
    engine::Ref<engine::GameObject> dailyMissionsBanner;
    engine::Ref<engine::Animator> missionAlert; // the menu button's badge (bool "Completed")
    engine::Ref<engine::GameObject> alertBadge; // shown with the alert's bool
    // The panel's layout: shown rows stack downwards from rowTop, rowSpacing apart (0: rows stay put).
    float rowTop = 0;
    float rowSpacing = 0;

    void UpdateUI();
    void UpdateAlertUI();
    // Some daily or static row has a prize waiting.
    bool HasCompletedUnclaimedMissions() const;
    bool ShouldSuggest() const { return HasCompletedUnclaimedMissions(); }

    void Awake() override;
    void Start() override;

  protected:
    // The opening draws the rows.
    void OnOpened() override { UpdateUI(); }

  private:
    void StackRows();
    void Count(MissionType missionType, int level);
};

} // namespace pitlane::menus
