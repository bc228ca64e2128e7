#include "engine/platform/Log.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeAreaLookups.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/RaceArea.h"
#include "game/guidance/TutorialManager.h"
#include "game/services/AdController.h"

#include <fmt/format.h>

namespace pitlane::garage {

using game::Util;
using game::ZeltPlayerPrefs;
using guidance::TutorialManager;

// ---- save and restore ----

void MergeArea::Serializer::SetSpaceStates(const std::vector<MergeSpace*>& spaces) {
    if (!spaceStates || spaceStates->size() != spaces.size())
        spaceStates = std::vector<MergeSpace::State>(spaces.size());
    for (size_t i = 0; i < spaces.size(); ++i)
        (*spaceStates)[i] = spaces[i]->GetState();
}

void MergeArea::SaveState() {
    // Before the restore the board is not what was saved, and without a layout it has no spaces: a save
    // then would overwrite the stored cars.
    if (!_stateLoaded || !currentLayout) {
        Util::Log("Board not saved: the saved state is not restored yet or no layout is current");
        return;
    }
    serializer.SetSpaceStates(Spaces());
    ZeltPlayerPrefs::SetString(game::keys::MERGE_AREA_STATE, serializer.ToJson());
    ReportState();
}

void MergeArea::LoadState() {
    if (!currentLayout) {
        engine::LogSink::Error("the garage board has no layout; the saved board is not restored");
        return;
    }
    const std::string text = ZeltPlayerPrefs::GetString(game::keys::MERGE_AREA_STATE, "");
    if (!text.empty()) {
        Serializer parsed;
        std::string error;
        if (Serializer::FromJson(text, parsed, error)) {
            serializer = parsed;
            RestoreEntries(*serializer.spaceStates);
        } else {
            engine::LogSink::Warning(
                fmt::format("stored \"{}\" is not a saved board ({}); the board starts empty",
                            game::keys::MERGE_AREA_STATE.name, error));
        }
    }
    _stateLoaded = true;
    HandleOfflineEarnings();
    if (auto* track = dynamic_cast<RaceArea*>(ActionArea::Instance())) track->RefreshActiveCarsCapacity();
}

void MergeArea::RepairMissingUnlock(const std::vector<MergeSpace::State>& entries) {
    // Without the stored unlock every saved car above level 0 would count as locked, find no template
    // and vanish, and the next save would make that permanent. The saved cars were all made, so the
    // highest of them is at least the unlock. A stored value, even a lower one, keeps its rule.
    if (ZeltPlayerPrefs::HasKey(game::keys::HIGHEST_MERGE_UNLOCK)) return;
    const int highest = Serializer::HighestLevel(entries);
    if (highest <= 0) return;
    engine::LogSink::Warning(
        fmt::format("stored \"{}\" is missing; the highest saved car, level {}, is taken as the unlock",
                    game::keys::HIGHEST_MERGE_UNLOCK.name, highest));
    ZeltPlayerPrefs::SetInt(game::keys::HIGHEST_MERGE_UNLOCK, highest);
}

void MergeArea::RestoreEntries(std::vector<MergeSpace::State> entries) {
    for (const std::string& line : Serializer::ClampEntries(entries, board::MaxCarLevel()))
        engine::LogSink::Warning(line);
    RepairMissingUnlock(entries);
    const std::vector<MergeSpace*> spaces = Spaces();
    Serializer::OrderForSpaces(entries, spaces.size());
    ActionArea* area = ActionArea::Instance();
    for (size_t i = 0; i < entries.size() && i < spaces.size(); ++i) {
        const MergeSpace::State& e = entries[i];
        if (e.lvl < 0) continue;
        MergeableObject* car = board::MakeCar(e.lvl);
        if (!car) continue;
        MergeSpace* space = spaces[i];
        // A space taken before the restore sends the saved car to the first free one (else it is owed).
        if (space->IsOccupied()) space = GetFirstOpenSpace();
        if (!space) {
            engine::LogSink::Warning(
                fmt::format("saved car of level {} finds the board full; it is owed", e.lvl));
            game::ObjectPoolManager::DestroyPooled(car);
            QueueObject(e.lvl, e.recall ? E_MERGESPACECRATESTATE::NORMAL : e.crateState);
            continue;
        }
        // A saved lent car goes back on the track only while it has room (a lower "trackCapacity" since
        // the save); otherwise it is parked here as a normal car, never left as a placeholder of nothing.
        if (e.recall && area && area->HasSpace()) {
            space->ParkRecallObject(car);
            area->AddMergeableObject(car, true);
        } else if (e.recall) {
            engine::LogSink::Warning(fmt::format(
                "saved lent car of level {} finds the track full; it is parked on the board", e.lvl));
            space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::NORMAL);
        } else {
            space->ParkMergeableObject(car, e.crateState);
        }
    }
}

// ---- owed cars and crates ----

void MergeArea::MergeableObjectQueue::PushObject(int level, E_MERGESPACECRATESTATE state) {
    Push(queuedObjectsList, QueuedObject{level, state});
    Save();
}

bool MergeArea::MergeableObjectQueue::PopNextObject(QueuedObject& obj) {
    if (!Pop(queuedObjectsList, obj)) return false;
    Save();
    return true;
}

void MergeArea::MergeableObjectQueue::Save() {
    queuedObjects = queuedObjectsList;
    const std::string text = ToJson(queuedObjects);
    if (!text.empty()) ZeltPlayerPrefs::SetString(game::keys::QUEUED_OBJECTS, text);
}

void MergeArea::MergeableObjectQueue::Load() {
    const std::string text = ZeltPlayerPrefs::GetString(game::keys::QUEUED_OBJECTS, "");
    if (!text.empty()) {
        std::vector<std::string> warnings;
        queuedObjects = Parse(text, board::MaxCarLevel(), warnings);
        for (const std::string& what : warnings)
            engine::LogSink::Warning(fmt::format("stored \"{}\" {}", game::keys::QUEUED_OBJECTS.name, what));
    }
    queuedObjectsList = queuedObjects;
}

void MergeArea::ServiceQueue() {
    // Taken off the queue only when there is a space for it: a car popped onto a full board is lost.
    MergeSpace* space = GetFirstOpenSpace();
    if (!space || !queue.PopNextObject(qObj)) return;
    if (MergeableObject* car = board::MakeCar(qObj.level)) {
        space->ParkMergeableObject(car, qObj.state);
        // The car has left the stored queue; the board must hold it before an abrupt exit.
        SaveState();
    }
}

void MergeArea::SpawnRandomMergeableObject() {
    if (!TutorialManager::AllowDrops() || services::AdController::InAd() || CarUpgradePopup::IsOpen()) return;
    MergeSpace* space = GetFirstOpenSpace();
    if (!space) return;
    MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    if (MergeableObject* car = factory ? factory->CreateRandom() : nullptr)
        space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_RANDOM);
}

} // namespace pitlane::garage
