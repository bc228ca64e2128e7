/*
 * Passes game events to the matching mission rows, decides which rows the menu shows, and keeps
 * the alert in step with waiting prizes. Events enter through incrementMission and reach Count,
 * which updates the rows' stored progress and then the alert, but does not redraw the list.
 * UpdateUI does that: it draws and switches the rows, then stacks the ones left on.
 */
#include "game/menus/MissionsManager.h"

#include "engine/ui/RectTransform.h"
#include "game/menus/Mission.h"

#include <nlohmann/json.hpp>

namespace pitlane::menus {

using namespace pitlane::engine;

namespace {
// A function-local static is built on first use, so Instance can be called before any manager has
// woken and does not depend on the order in which files are initialised.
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

// Type and level must both match, and a daily and a static row for the same event each count it.
void MissionsManager::Count(MissionType missionType, int level) {
    for (const auto* rows : {&dailyMissions, &staticMissions})
        for (const Ref<Mission>& ref : *rows)
            if (Mission* row = ref.Get())
                if (row->type == missionType && row->level == level) row->IncrementMission();
    UpdateAlertUI();
}

void MissionsManager::UpdateUI() {
    if (GameObject* banner = dailyMissionsBanner.Get()) banner->SetActive(false);
    bool anyDaily = false;
    for (const Ref<Mission>& ref : dailyMissions) {
        Mission* row = ref.Get();
        if (!row) continue;
        // A completed row stays in the list while its prize waits; only claiming the prize removes
        // it.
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
        // Static rows fill the limited places in list order, so a row that is finished and claimed
        // makes room for the next one.
        const bool show = shown < STATIC_ROWS_SHOWN && !row->IsMissionFullyCompletedAndClaimed();
        if (show) {
            row->UpdateUI();
            ++shown;
        }
        row->gameObject()->SetActive(show);
    }
    // Must come last, because StackRows gives places only to objects that are switched on.
    StackRows();
}

void MissionsManager::StackRows() {
    // Without a positive spacing the rows keep the positions they already have.
    if (rowSpacing <= 0) return;
    float y = rowTop;
    // Hidden objects take no place. With rowTop 0 and spacing 100, the banner sits at 0 and the
    // rows at -100 and -200; with the banner hidden, the first row moves up to 0. The x position
    // is kept.
    auto place = [&y, this](GameObject* object) {
        if (!object || !object->activeSelf()) return;
        if (auto* rect = dynamic_cast<RectTransform*>(object->transform())) {
            Vector2 at = rect->anchoredPosition();
            rect->SetAnchoredPosition(Vector2(at.x, y));
        }
        y -= rowSpacing;
    };
    place(dailyMissionsBanner.Get());
    for (const auto* rows : {&dailyMissions, &staticMissions})
        for (const Ref<Mission>& ref : *rows)
            if (Mission* row = ref.Get()) place(row->gameObject());
}

void MissionsManager::UpdateAlertUI() {
    const bool waiting = HasCompletedUnclaimedMissions();
    if (Animator* alert = missionAlert.Get()) alert->SetBool(COMPLETED_BOOL, waiting);
    if (GameObject* badge = alertBadge.Get()) badge->SetActive(waiting);
}

// Asks the hidden rows too, so a static row beyond the shown limit can also raise the alert.
bool MissionsManager::HasCompletedUnclaimedMissions() const {
    for (const auto* rows : {&dailyMissions, &staticMissions})
        for (const Ref<Mission>& ref : *rows)
            if (const Mission* row = ref.Get())
                if (row->HasUnclaimedPrize()) return true;
    return false;
}

void MissionsManager::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["prizeWaiting"] = HasCompletedUnclaimedMissions();
}

} // namespace pitlane::menus
