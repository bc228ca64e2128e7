/*
 * Turns a stored board size into an active layout and answers questions about the spaces that
 * layout brings. A switch picks a target, then ApplyLayout rebuilds mergeSpaces and
 * highlightableUIs, moves the cars over from the previous layout and makes the target current. The
 * queries and onboarding actions read the board through Spaces(), so they see only what the last
 * applied layout put there. Actions that move a car change the spaces first and call SaveState
 * afterwards, so that the stored board includes the move.
 */
#include "engine/platform/Log.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeAreaLookups.h"
#include "game/garage/MergeLayout.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/RaceArea.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::garage {

using engine::Ref;
using game::Util;
using game::ZeltPlayerPrefs;
using guidance::TutorialManager;

// ---- layouts ----

void MergeArea::SetLayout(int numSpaces) {
    ZeltPlayerPrefs::SetInt(game::keys::NUM_SPACES, numSpaces);
}

void MergeArea::SwitchToCurLayout() {
    // With no size stored yet the board starts at 4, the smallest size SwitchLayout works with.
    SwitchLayout(ZeltPlayerPrefs::GetInt(game::keys::NUM_SPACES, 4));
}

MergeLayout* MergeArea::FindLayout(int numSpaces) const {
    for (const auto& ref : layouts)
        if (MergeLayout* layout = ref.Get(); layout && layout->numSpaces == numSpaces) return layout;
    return nullptr;
}

MergeLayout* MergeArea::NearestLayout(int numSpaces) const {
    MergeLayout* best = nullptr;
    for (const auto& ref : layouts) {
        MergeLayout* layout = ref.Get();
        if (!layout) continue;
        // The first live layout is the starting candidate, so the result is null only when no live
        // layout exists.
        if (!best) {
            best = layout;
            continue;
        }
        // With layouts of 6 and 8 spaces and a request for 7, both distances are 1 and the 8-space
        // layout wins, whichever of them is listed first.
        const int d = std::abs(layout->numSpaces - numSpaces);
        const int bestD = std::abs(best->numSpaces - numSpaces);
        // On a tie the larger board, which keeps more cars.
        if (d < bestD || (d == bestD && layout->numSpaces > best->numSpaces)) best = layout;
    }
    return best;
}

void MergeArea::SwitchLayout(int numSpaces) {
    if (numSpaces <= 4) numSpaces = 4;
    MergeLayout* target = nullptr;
    if (numSpaces >= MAX_LAYOUT + 1) {
        // A refusal is an error whatever the game's log switch says.
        engine::LogSink::Error(fmt::format("Cannot switch layout to {}; max is {}", numSpaces, MAX_LAYOUT));
        // The board stays as it is; but a board without any layout would have no spaces at all.
        if (currentLayout) return;
        // Reached only with no current layout, as on a first switch with an oversized stored
        // number.
        target = NearestLayout(numSpaces);
    } else {
        target = FindLayout(numSpaces);
        if (!target) target = NearestLayout(numSpaces);
    }
    if (!target) {
        engine::LogSink::Error(
            fmt::format("the garage board has no layout for {} spaces, nor any other", numSpaces));
        return;
    }
    // A substitute is only reported: the stored size is not rewritten here, so the next
    // SwitchToCurLayout asks for the same number again.
    if (target->numSpaces != numSpaces)
        engine::LogSink::Warning(
            fmt::format("No layout satisfies {} spaces; the board takes the {}-space layout", numSpaces,
                        target->numSpaces));
    ApplyLayout(target);
}

void MergeArea::ApplyLayout(MergeLayout* layout) {
    MergeLayout* old = currentLayout.Get();
    // The old spaces leave both lists before the new ones are added. Done the other way round, a
    // space that both layouts list would be added and then removed again. Dead references are
    // swept out in the same pass.
    if (old) {
        for (const auto& ref : old->spaces) {
            MergeSpace* space = ref.Get();
            RemoveHighlightable(space);
            std::erase_if(mergeSpaces, [space](const Ref<MergeSpace>& s) { return !s || s.Get() == space; });
        }
    }
    for (const auto& ref : layouts)
        if (MergeLayout* other = ref.Get()) other->gameObject()->SetActive(other == layout);

    // The new spaces come on before the cars move in (a crate's timer needs an active space).
    const std::vector<MergeSpace*> counted = layout->CountedSpaces();
    for (MergeSpace* space : counted)
        space->gameObject()->SetActive(true);
    layout->Place();
    for (MergeSpace* space : counted) {
        mergeSpaces.emplace_back(space);
        AddHighlightable(space);
    }
    if (old) layout->ReceiveContents(old);

    // Spaces of other layouts that this one does not count go out once their cars have moved; the VIP
    // tile takes the slot it hides.
    for (const auto& ref : layouts) {
        const MergeLayout* other = ref.Get();
        if (!other) continue;
        for (const auto& spaceRef : other->spaces) {
            MergeSpace* space = spaceRef.Get();
            if (space && std::find(counted.begin(), counted.end(), space) == counted.end())
                space->gameObject()->SetActive(false);
        }
    }
    layout->SetUp(false);
    currentLayout = Ref<MergeLayout>(layout);
}

void MergeArea::AddHighlightable(engine::Component* c) {
    if (!c) return;
    // Keeps each component in the list once, however often it is added.
    for (const auto& ref : highlightableUIs)
        if (ref.Get() == c) return;
    highlightableUIs.emplace_back(c);
}

void MergeArea::RemoveHighlightable(const engine::Component* c) {
    std::erase_if(highlightableUIs,
                  [c](const Ref<engine::Component>& ref) { return !ref || ref.Get() == c; });
}

// ---- board queries ----

std::vector<MergeSpace*> MergeArea::Spaces() const {
    // Builds a new list of raw pointers without the dead references, in board order. Callers may
    // therefore change the board while looping over it, but should fetch it again rather than keep
    // it.
    std::vector<MergeSpace*> spaces;
    for (const auto& ref : mergeSpaces)
        if (MergeSpace* space = ref.Get()) spaces.push_back(space);
    return spaces;
}

bool MergeArea::HasOpenSpace() const {
    // An empty space counts here only while it is active and enabled; GetFirstOpenSpace looks at
    // occupancy alone.
    for (MergeSpace* space : Spaces())
        if (space->isActiveAndEnabled() && !space->IsOccupied()) return true;
    return false;
}

MergeSpace* MergeArea::GetFirstOpenSpace() const {
    for (MergeSpace* space : Spaces())
        if (!space->IsOccupied()) return space;
    return nullptr;
}

int MergeArea::NumMergeableObjects(int level) const {
    int count = 0;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && (level == -1 || space->IsLevel(level))) ++count;
    return count;
}

bool MergeArea::ContainsTopObject(const MergeSpace* space) const {
    if (!space || !space->IsOccupied()) return false;
    // With cars of levels 3, 5 and 5, top becomes 5 and both level 5 spaces qualify.
    int top = 0;
    for (MergeSpace* other : Spaces())
        if (other->IsOccupied()) top = std::max(top, other->Level());
    return space->Level() >= top;
}

bool MergeArea::RecallObject(MergeableObject* obj) {
    for (MergeSpace* space : Spaces()) {
        if (!space->ContainsRecallObject(obj)) continue;
        // The recall comes before the save, so the stored board no longer has the car as lent. The
        // search stops at the first space that lends it.
        space->Recall(true);
        SaveState();
        return true;
    }
    return false;
}

void MergeArea::ShowNewSpace(bool show) {
    if (!show) return;
    // The new space is taken to be the last one in board order.
    const auto spaces = Spaces();
    if (!spaces.empty()) spaces.back()->DoNewAnimation();
}

void MergeArea::FlashVipSpaces() {
    const auto spaces = Spaces();
    if (!spaces.empty()) spaces.back()->DoNewAnimation();
    // A board with a single space flashes just that one.
    if (spaces.size() >= 2) spaces[spaces.size() - 2]->DoNewAnimation();
}

void MergeArea::GiveTimeWarpIAP(double duration) {
    std::vector<MergeableObject*> cars;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && !space->IsCrated()) cars.push_back(space->CurrentMergeableObject());
    // Highest levels come first, so that the cut to the capacity below drops the lowest cars. With
    // room for 3 and levels 2, 7, 5 and 5, the level 2 car earns nothing.
    std::stable_sort(cars.begin(), cars.end(),
                     [](const MergeableObject* a, const MergeableObject* b) { return a->level > b->level; });
    ActionArea* area = ActionArea::Instance();
    auto* track = dynamic_cast<RaceArea*>(area);
    // A race track reports its own capacity, any other action area gives its plain field, and
    // without an area every car counts.
    const int capacity = track ? track->Capacity() : area ? area->capacity : static_cast<int>(cars.size());
    if (static_cast<int>(cars.size()) > capacity) cars.resize(static_cast<size_t>(std::max(0, capacity)));
    double perSecond = 0;
    for (const MergeableObject* car : cars)
        perSecond += car->EarningsPerSecond();
    // The duration is in seconds, as the rate is per second: 10 coins per second at a multiplier
    // of 2 for 60 seconds give 1200.
    const double amount = perSecond * (track ? track->CurrentEarningsMultiplier() : 1.0) * duration;
    if (menus::CurrencyUI::Exists())
        menus::CurrencyUI::GiveRewardedCoins(amount, menus::flyins::TIME_WARP_COINS);
}

// ---- locks and onboarding ----

void MergeArea::LockInteractions(int mergeableObjectMask, bool allowActionInteractions) {
    Util::LogFormat("Locking interactions with {0}", mergeableObjectMask);
    // Each call replaces both locks. They do not stack, so one UnlockInteractions ends whatever
    // was locked before.
    _interactionMask = mergeableObjectMask;
    _allowActionInteractions = allowActionInteractions;
}

void MergeArea::ReportState() {
    TutorialManager::ReportMergeStates(Spaces());
}

void MergeArea::SpawnMergeableObject(int lvl) {
    MergeSpace* space = GetFirstOpenSpace();
    // On a full board no crate is made and nothing is queued for later.
    if (!space) return;
    MergeableObject* car = board::MakeCar(lvl);
    if (!car || !space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_RANDOM)) return;
    // Saved at once: the onboarding waits for this crate, and a board that lost it would wait for good.
    SaveState();
}

void MergeArea::TryPutHighestCarOnTrack() {
    MergeSpace* best = nullptr;
    // A crated car was never unpacked: only unpacked cars (and lent placeholders) count.
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && !space->IsCrated() && (!best || space->Level() > best->Level()))
            best = space;
    ActionArea* area = ActionArea::Instance();
    // When the highest car is already lent, nothing happens; the next highest is not tried
    // instead.
    if (!best || best->HasRecallObject() || !area || !area->HasSpace()) return;
    // The car leaves its space before the track takes it, and the space then keeps it as its
    // recall object, which is how RecallObject finds the way back. Saving before that step would
    // store the space without its lent car.
    MergeableObject* car = best->Vacate();
    if (!car) return;
    area->AddMergeableObject(car, false);
    best->ParkRecallObject(car);
    SaveState();
    best->SetFullVisual();
}

} // namespace pitlane::garage
