#include "game/menus/MissionsManager.h"

#include "game/menus/Mission.h"

#include <nlohmann/json.hpp>

namespace pitlane::menus {

using namespace pitlane::engine;

namespace {
ProcessStatic<Ref<MissionsManager>>& Current() {
    static ProcessStatic<Ref<MissionsManager>> current;
    return current;
}
} // namespace

MissionsManager* MissionsManager::Instance() {
    return Current()->Get();
}

void MissionsManager::Awake() {
    *Current() = Ref<MissionsManager>(this);
    incrementMission.Set(this, [this](MissionType missionType, int level) { Count(missionType, level); });
}

void MissionsManager::Start() {
    // Rows under a shut panel have not started: a daily row must drop an earlier day's prize before the
    // badge asks after it.
    for (const auto* rows : {&dailyMissions, &staticMissions})
        for (const Ref<Mission>& ref : *rows)
            if (Mission* row = ref.Get()) row->EnsureStarted();
    UpdateAlertUI();
}

void MissionsManager::Count(MissionType missionType, int level) {
    for (const auto* rows : {&dailyMissions, &staticMissions})
        for (const Ref<Mission>& ref : *rows)
            if (Mission* row = ref.Get())
                if (row->type == missionType && row->level == level) row->IncrementMission();
    UpdateAlertUI();
}

void MissionsManager::Open(bool opening) {
    if (!opening) {
        if (GameObject* panel = ui.Get()) panel->SetActive(false);
        return;
    }
    UpdateUI();
    if (GameObject* panel = ui.Get()) panel->SetActive(true);
    if (Animator* anim = menuAnim.Get()) anim->SetTrigger(OPEN_TRIGGER);
}

bool MissionsManager::IsOpen() const {
    const GameObject* panel = ui.Get();
    return panel && panel->activeSelf();
}

void MissionsManager::UpdateUI() {
    if (GameObject* banner = dailyMissionsBanner.Get()) banner->SetActive(false);
    bool anyDaily = false;
    for (const Ref<Mission>& ref : dailyMissions) {
        Mission* row = ref.Get();
        if (!row) continue;
        const bool done = row->IsMissionFullyCompletedAndClaimed();
        if (!done) {
            row->UpdateUI();
            anyDaily = true;
        }
        row->gameObject()->SetActive(!done);
    }
    if (GameObject* banner = dailyMissionsBanner.Get()) banner->SetActive(anyDaily);
    int shown = 0;
    for (const Ref<Mission>& ref : staticMissions) {
        Mission* row = ref.Get();
        if (!row) continue;
        const bool show = shown < STATIC_ROWS_SHOWN && !row->IsMissionFullyCompletedAndClaimed();
        if (show) {
            row->UpdateUI();
            ++shown;
        }
        row->gameObject()->SetActive(show);
    }
}

void MissionsManager::UpdateAlertUI() {
    if (Animator* alert = missionAlert.Get()) alert->SetBool(COMPLETED_BOOL, HasCompletedUnclaimedMissions());
}

bool MissionsManager::HasCompletedUnclaimedMissions() const {
    for (const auto* rows : {&dailyMissions, &staticMissions})
        for (const Ref<Mission>& ref : *rows)
            if (const Mission* row = ref.Get())
                if (row->HasUnclaimedPrize()) return true;
    return false;
}

void MissionsManager::Describe(nlohmann::ordered_json& out) const {
    out["open"] = IsOpen();
    out["prizeWaiting"] = HasCompletedUnclaimedMissions();
}

} // namespace pitlane::menus
