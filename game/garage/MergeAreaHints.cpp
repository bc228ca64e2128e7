// The board's guidance vocabulary: the focus circle around spaces or the track, the hand pointing at a
// space or swiping between two, and the idle hints that find the next useful action. A free car is an
// occupied space that is not crated and lends nothing to the track (a car that could be dragged).
// None of these changes the board.

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Util.h"
#include "game/garage/ActionArea.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialFocus.h"
#include "game/guidance/TutorialManager.h"

#include <map>

namespace pitlane::garage {

using game::Util;
using guidance::CharacterOverlayController;
using guidance::TutorialFocus;

namespace {

bool IsFreeCar(const MergeSpace* space) {
    return space->currentMergeableObject && !space->IsCrated() && !space->HasRecallObject();
}

// The image a focus or a pointer aims at: the first one on the object or below it.
engine::RectTransform* TargetOf(const engine::Component* c) {
    // A null component gives null here, so callers pass ActionArea::Instance() without testing it
    // first.
    const engine::Image* image = c ? c->GetComponentInChildren<engine::Image>() : nullptr;
    return image ? image->rectTransform() : nullptr;
}

engine::Vector3 PositionOf(const MergeSpace* space) {
    return space->transform()->position();
}

// Without a catalogue the result is -1. Car levels count from 0, so the hints' "not the top level"
// test then drops no car.
int TopLevel() {
    const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    return factory ? factory->MaxLevel() : -1;
}

// Groups by level, highest first, logged as the hints' buckets.
std::map<int, int, std::greater<>> Buckets(const std::vector<MergeSpace*>& spaces) {
    // The descending order is what makes the hints prefer the best pair. Cars of levels 3, 5 and 3
    // give 5 with one entry, then 3 with two; SuggestMerge passes over the 5 and points at the 3s.
    std::map<int, int, std::greater<>> buckets;
    for (const MergeSpace* space : spaces)
        ++buckets[space->Level()];
    Util::Log("Sorted buckets:");
    for (const auto& [level, count] : buckets)
        Util::LogFormat("\tBucket {0} has {1} entries", level, count);
    return buckets;
}

} // namespace

// ---- focus ----

void MergeArea::FocusSpaces(int level, bool instant) {
    std::vector<engine::RectTransform*> targets;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && space->IsLevel(level))
            if (engine::RectTransform* t = TargetOf(space)) targets.push_back(t);
    // FocusUI is called even when no space matched, with an empty list.
    if (TutorialFocus* focus = TutorialFocus::Instance()) focus->FocusUI(targets, 1, instant);
}

// A missing track still reaches FocusUI, with an empty list; only a missing TutorialFocus ends the
// call early.
void MergeArea::FocusActionArea() {
    engine::RectTransform* target = TargetOf(ActionArea::Instance());
    TutorialFocus* focus = TutorialFocus::Instance();
    if (!focus) return;
    std::vector<engine::RectTransform*> targets;
    if (target) targets.push_back(target);
    focus->FocusUI(targets, 0.5f, false);
}

// ---- pointing ----

void MergeArea::PointAtFirst(int level, bool boxed) {
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    if (!overlay) return;
    for (MergeSpace* space : Spaces()) {
        // With `boxed` false this does not rule out crated spaces or spaces whose car is lent, so
        // the hand can land on either.
        if (!space->IsOccupied() || !space->IsLevel(level) || (boxed && !space->IsCrated())) continue;
        overlay->PointAtWorldPoint(PositionOf(space), 0, false);
        return;
    }
}

void MergeArea::PointForRecall(int level) {
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    if (!overlay) return;
    for (MergeSpace* space : Spaces()) {
        if (!space->HasRecallObject() || !space->IsLevel(level)) continue;
        overlay->PointAtWorldPoint(PositionOf(space), 0, false);
        return;
    }
}

// Takes the first two free cars of the level in board order; a third is ignored. With fewer than
// two nothing is pointed at, but the log line still tells which one was missing.
void MergeArea::PointBetween(int level) {
    MergeSpace* a = nullptr;
    MergeSpace* b = nullptr;
    for (MergeSpace* space : Spaces()) {
        if (!IsFreeCar(space) || !space->IsLevel(level)) continue;
        if (!a)
            a = space;
        else if (!b)
            b = space;
    }
    Util::LogFormat("<color=cyan> PointBetween spaceA is {0}, spaceB is {1}</color>", a ? a->name() : "null",
                    b ? b->name() : "null");
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    if (!a || !b || !overlay) return;
    engine::Vector3 from = PositionOf(a);
    engine::Vector3 to = PositionOf(b);
    // The hand moves left to right wherever the cars stand: x 300 and x 120 become a swipe from
    // 120 to 300.
    if (to.x < from.x) std::swap(from, to);
    overlay->PointBetweenWorldPoints(from, to, true, false);
}

void MergeArea::PointBetweenActionArea(int level) {
    MergeSpace* car = nullptr;
    for (MergeSpace* space : Spaces())
        if (IsFreeCar(space) && space->IsLevel(level)) {
            car = space;
            break;
        }
    engine::RectTransform* target = TargetOf(ActionArea::Instance());
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    if (!car || !target || !overlay) return;
    // The board's widgets live in screen space, so the track's screen centre can serve as a world
    // point with z 0.
    const engine::Vector2 centre = target->ScreenCenter();
    overlay->PointBetweenWorldPoints(PositionOf(car), engine::Vector3(centre.x, centre.y, 0), true, true);
}

// ---- idle hints ----

bool MergeArea::SuggestMerge() {
    // The result tells that a pair exists, not that the hand appeared: PointBetween returns
    // nothing, and does nothing without an overlay.
    Util::Log("SuggestMerge");
    const int top = TopLevel();
    std::vector<MergeSpace*> candidates;
    // Top-level cars are left out because the catalogue has no level above them to merge into.
    for (MergeSpace* space : Spaces())
        if (IsFreeCar(space) && space->Level() != top) candidates.push_back(space);
    for (const auto& [level, count] : Buckets(candidates)) {
        if (count < 2) continue;
        // PointBetween repeats the free-car test used for the candidates, so a count of two or
        // more means it finds both ends.
        PointBetween(level);
        return true;
    }
    return false;
}

bool MergeArea::SuggestUntrack() {
    Util::Log("SuggestUntrack");
    const int top = TopLevel();
    std::vector<MergeSpace*> candidates;
    // Unlike SuggestMerge, this counts lent cars too: one parked and one lent car of level 4 make
    // a bucket of two, a pair once the lent one is recalled.
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && !space->IsCrated() && space->Level() != top) candidates.push_back(space);
    for (const auto& [level, count] : Buckets(candidates)) {
        if (count < 2) continue;
        // A pair alone is not enough, one of its cars must be lent. If two level 6 cars are both
        // parked, the search goes on to the next lower bucket.
        for (const MergeSpace* space : candidates)
            if (space->Level() == level && space->HasRecallObject()) {
                PointForRecall(level);
                return true;
            }
    }
    return false;
}

bool MergeArea::SuggestTrack() {
    const ActionArea* area = ActionArea::Instance();
    if (!area || !area->HasSpace()) return false;
    // Top-level cars count here, since they can still be lent. -1 stands for no free car; with
    // free cars of levels 2, 7 and 4 the hint swipes the first level 7 car to the track.
    int best = -1;
    for (MergeSpace* space : Spaces())
        if (IsFreeCar(space)) best = std::max(best, space->Level());
    if (best < 0) return false;
    PointBetweenActionArea(best);
    return true;
}

bool MergeArea::SuggestOpen() {
    if (guidance::TutorialManager::AllowAutoCrateOpens()) return false;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && space->IsCrated()) {
            // PointAtFirst searches again from the first space, but with `boxed` set it stops at
            // this same space, because no earlier one is crated.
            PointAtFirst(space->Level(), true);
            return true;
        }
    return false;
}

bool MergeArea::SuggestBuy() {
    // A full board has nowhere to park a bought car, so the store is not scrolled.
    if (!HasOpenSpace()) return false;
    return CarScrollStore::SnapToSuggestedBuy(false);
}

} // namespace pitlane::garage
