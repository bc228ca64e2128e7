/*
 * Runs the garage board from scene start: it collects the canvas, layouts and drop targets,
 * restores the saved cars and then drops crates at a fixed period. Awake prepares the references
 * and the queue of owed cars, and Start launches StartUpTimeline, whose steps depend on their
 * order. Update meanwhile handles the mouse, the dragged cursor, the music and the queue.
 * _stateLoaded and startedMusic hold back the queue and the music changes until the timeline has
 * got that far.
 */
#include "game/garage/MergeArea.h"

#include "engine/core/Dump.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "game/core/MusicManager.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeAreaLookups.h"
#include "game/garage/MergeLayout.h"
#include "game/garage/MergeableObject.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/startup/LoadingScreen.h"

#include <nlohmann/json.hpp>

namespace pitlane::garage {

using engine::Ref;

// ---- lifecycle ----

void MergeArea::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    // A new board accepts input from the start, even if a popup had paused it earlier.
    ResumeInput();
    canvas = Ref<engine::Canvas>(GetComponentInParent<engine::Canvas>(true));
    // The raycaster and the camera, and the drop targets below, are all found through the canvas;
    // without one they stay unset.
    if (engine::Canvas* c = canvas.Get()) {
        raycaster = Ref<engine::GraphicRaycaster>(c->GetComponent<engine::GraphicRaycaster>());
        _camera = Ref<engine::Camera>(c->worldCamera());
    }
    engine::EventSystem* events = GetComponentInParent<engine::EventSystem>(true);
    eventSystem = Ref<engine::EventSystem>(events ? events : engine::EventSystem::current());
    for (MergeLayout* layout : GetComponentsInChildren<MergeLayout>(true))
        layouts.emplace_back(layout);
    // Inactive layouts are collected above, but drop targets are searched with false, so those
    // inactive at this moment are not added here. IHighlightableUI is no Component, so each
    // component is tested for it.
    if (engine::Canvas* c = canvas.Get())
        for (engine::Component* comp : c->GetComponentsInChildren<engine::Component>(false))
            if (board::AsHighlightable(comp)) AddHighlightable(comp);
    if (engine::Image* c = cursor.Get()) defaultCursorScale = c->transform()->localScale();
    queue.Load();
    nextQueueService = engine::Time::time() + FIRST_QUEUE_SERVICE_SECONDS;
    engine::RegisterDumpSection("board", [](nlohmann::ordered_json& out) { out = DumpBoard(); });
}

void MergeArea::Start() {
    StartRoutine(StartUpTimeline());
}

// The layout comes first because the restored cars need its spaces, and crates start after the
// restore so that they cannot take a saved car's place. The loop has no exit of its own and saves
// after each attempt, whether or not a crate was dropped.
engine::Routine MergeArea::StartUpTimeline() {
    SwitchToCurLayout();
    co_await engine::Wait::Frames(RESTORE_DELAY_FRAMES);
    LoadState();
    co_await engine::Wait::Seconds(MUSIC_DELAY_SECONDS);
    PlayGarageMusic(menus::SpeedBoostMenu::InBoostTime());
    // From here on FollowMusic may change the track; earlier it would start music before the delay
    // is over.
    startedMusic = true;
    co_await engine::Wait::Seconds(FIRST_CRATE_DELAY_SECONDS);
    while (true) {
        SpawnRandomMergeableObject();
        SaveState();
        co_await engine::Wait::Seconds(CRATE_PERIOD_SECONDS);
    }
}

void MergeArea::Update() {
    FollowMusic();
    // Pausing blocks presses and releases, but a drag already under way keeps following the
    // pointer below.
    if (allowInput && !game::LoadingScreen::IsLoadingScene()) {
        if (engine::Input::GetMouseButtonDown(0))
            OnMouseDown();
        else if (engine::Input::GetMouseButtonUp(0))
            OnMouseUp(false);
    }
    if (isDragging) UpdateCursorPosition();
    const float now = engine::Time::time();
    if (now > nextQueueService) {
        // Owed cars wait for the saved board, so that they never take a saved car's space.
        if (_stateLoaded && HasOpenSpace()) ServiceQueue();
        // Counted from now and not from the missed time, so a long frame leads to one service
        // instead of several in a row. A full board also waits a whole period before the next try.
        nextQueueService = now + QUEUE_SERVICE_PERIOD_SECONDS;
    }
}

// ---- music ----

void MergeArea::PlayGarageMusic(bool speedBoost) {
    game::MusicManager* music = game::MusicManager::Instance();
    if (!music) return;
    music->PlayTrack(speedBoost ? music->speedBoostMusic : music->mainMusic, 1.0f, true);
}

// Compares both boosts with their last seen values, so the track is requested on a change and not
// each frame. If the ordinary boost ends while the 5x one runs, the boost track is asked for
// again; when both are off, the main music returns.
void MergeArea::FollowMusic() {
    if (!startedMusic) return;
    const bool boost = menus::SpeedBoostMenu::InBoostTime();
    const bool x5 = menus::SpeedBoostMenu::In5xTime();
    if (boost == speedBoostOn && x5 == x5On) return;
    speedBoostOn = boost;
    x5On = x5;
    PlayGarageMusic(boost || x5);
}

// ---- dumps ----

void MergeArea::Describe(nlohmann::ordered_json& out) const {
    const MergeLayout* layout = currentLayout.Get();
    out["numSpaces"] = layout ? layout->numSpaces : -1;
    out["loaded"] = _stateLoaded;
    out["queued"] = queue.queuedObjectsList.size();
}

// Static and usable without a board, in which case the dump holds just "present": false.
nlohmann::ordered_json MergeArea::DumpBoard() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const MergeArea* board = Instance();
    if (!board) {
        out["present"] = false;
        return out;
    }
    out["present"] = true;
    const MergeLayout* layout = board->currentLayout.Get();
    // -1 means that no layout is current, which a count of 0 would not tell apart from an empty
    // layout.
    out["numSpaces"] = layout ? layout->numSpaces : -1;
    out["loaded"] = board->_stateLoaded;
    out["highestMergeUnlock"] = MergeableObject::HighestUnlockLevel();
    nlohmann::ordered_json spaces = nlohmann::ordered_json::array();
    for (const MergeSpace* space : board->Spaces()) {
        nlohmann::ordered_json s;
        s["path"] = space->transform()->Path();
        s["level"] = space->Level();
        s["recall"] = space->HasRecallObject();
        s["crateState"] = CrateStateName(space->crateState);
        s["busy"] = !space->IsInteractable();
        const engine::Image* icon = space->GetMainImage();
        // Left empty when the image is missing, disabled or has no sprite, so the dump shows what
        // is visible rather than what is assigned.
        s["icon"] = icon && icon->hasSprite() && icon->enabled() ? icon->sprite() : std::string();
        spaces.push_back(std::move(s));
    }
    out["spaces"] = std::move(spaces);
    nlohmann::ordered_json owed = nlohmann::ordered_json::array();
    for (const auto& q : board->queue.queuedObjectsList)
        owed.push_back(nlohmann::ordered_json{{"level", q.level}, {"state", CrateStateName(q.state)}});
    out["queue"] = std::move(owed);
    // The track is added under the board's section when an ActionArea exists; otherwise the key is
    // absent.
    if (const ActionArea* area = ActionArea::Instance()) {
        nlohmann::ordered_json track;
        area->Describe(track);
        out["track"] = std::move(track);
    }
    return out;
}

} // namespace pitlane::garage
