#pragma once
// The garage board: the spaces of the active layout, the player's touch on them (press, drag with
// highlights, drop to merge, move, trash or lend to the track), the board's save under
// "mergeAreaState" and its restore, the queue of cars owed to a full board ("queuedObjects"), random
// crates, the garage music and the start-up timeline of the garage scene.
//
// One class in files by concern: MergeArea.cpp (lifecycle, start-up timeline, music, dumps),
// MergeAreaBoard.cpp (layouts, board queries, onboarding actions), MergeAreaHints.cpp (focus, pointing
// and idle hints), MergeAreaTouch.cpp (press, drag, the drop targets, cursor and highlights),
// MergeAreaSave.cpp (save, restore, owed cars, crates), MergeAreaOffline.cpp (when the offline
// earnings are checked) and MergeAreaFormats.cpp (the stored formats and the queue as pure functions,
// no runtime needed).
//
// Start-up, in engine seconds after the board starts: the stored board size is switched to at once,
// the saved board is restored ten frames later, the music starts 2 s after that, and 3 s after that and
// then every 20 s a random crate may drop and the board is saved. Owed cars arrive one per second while
// there is room, from 3 s after the board's creation and never before the restore.

#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "engine/platform/DateTime.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/core/Singleton.h"
#include "game/garage/MergeSpace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::garage {

class ActionArea;
class IHighlightableUI;
class MergeLayout;
class MergeableObject;
class TrashCan;

class MergeArea : public game::Singleton<MergeArea> {
  public:
    static constexpr int MAX_LAYOUT = 15;
    // Offline-earnings cap in seconds.
    static constexpr double threeHours = 10800.0;
    // The start-up timeline.
    static constexpr int RESTORE_DELAY_FRAMES = 10;
    static constexpr float MUSIC_DELAY_SECONDS = 2.0f;
    static constexpr float FIRST_CRATE_DELAY_SECONDS = 3.0f;
    static constexpr float CRATE_PERIOD_SECONDS = 20.0f;
    static constexpr float FIRST_QUEUE_SERVICE_SECONDS = 3.0f;
    static constexpr float QUEUE_SERVICE_PERIOD_SECONDS = 1.0f;
    // The cursor fade-out after a drop, in scale units per second.
    static constexpr float CURSOR_SCALE_OUT_SPEED = 12.0f;
    static constexpr const char* TRACK_FULL_TEXT_ID = "qz_199";

    // The saved board: one record per space, board order.
    struct Serializer {
        std::optional<std::vector<MergeSpace::State>> spaceStates;

        // A new array when the count differs; entry i is space i's state.
        void SetSpaceStates(const std::vector<MergeSpace*>& spaces);
        // Compact JSON, fields in declaration order:
        // {"spaceStates":[{"lvl":3,"recall":false,"crateState":0}]}.
        std::string ToJson() const;
        // Reads a stored text. False (with the reason) for text that is not JSON or has no "spaceStates"
        // array. A record with a missing or malformed field takes that field's empty value; levels and
        // crate states are kept as stored (the restore clamps them).
        static bool FromJson(std::string_view text, Serializer& out, std::string& error);

        // What a restore makes of stored entries: levels below -1 become -1 (empty), above `top` (when
        // top >= 0) become top, crate states outside the enum become NORMAL; one log line per change.
        static std::vector<std::string> ClampEntries(std::vector<MergeSpace::State>& entries, int top);
        // More entries than spaces: the highest cars go first (stably), so that the ones kept are the
        // highest.
        static void OrderForSpaces(std::vector<MergeSpace::State>& entries, size_t spaceCount);
        // The highest car level among the entries (lent cars included); -1 with no car.
        static int HighestLevel(const std::vector<MergeSpace::State>& entries);
    };

    // Cars owed to the board, oldest first.
    class MergeableObjectQueue {
      public:
        struct QueuedObject {
            int level = 0;
            E_MERGESPACECRATESTATE state = E_MERGESPACECRATESTATE::NORMAL;
            bool operator==(const QueuedObject&) const = default;
        };

        std::vector<QueuedObject> queuedObjectsList; // the working list
        std::vector<QueuedObject> queuedObjects;     // the stored form

        // Appends and stores at once.
        void PushObject(int level, E_MERGESPACECRATESTATE state);
        // Takes the oldest and stores at once; false when empty.
        bool PopNextObject(QueuedObject& obj);
        // Reads "queuedObjects"; a text that is not a queue gives an empty queue and a log line,
        // records out of range are clamped (levels to 0 and up, states to NORMAL) with a log line.
        void Load();
        // {"queuedObjects":[{"level":2,"state":2}]} under "queuedObjects".
        void Save();

        static std::string ToJson(const std::vector<QueuedObject>& objects);
        // Reads a stored queue: records without a whole-number level are left out, levels are clamped
        // to 0..top (top < 0: no upper clamp), states outside the enum taken as NORMAL; a text that is not
        // a queue gives none. `warnings` gets one line per fault ("entry 2 has level -3; taken as 0").
        static std::vector<QueuedObject> Parse(std::string_view text, int top,
                                               std::vector<std::string>& warnings);
        // The list operations: append at the back, take from the front (false when empty).
        static void Push(std::vector<QueuedObject>& list, QueuedObject obj);
        static bool Pop(std::vector<QueuedObject>& list, QueuedObject& obj);
    };

    const char* TypeName() const override { return "MergeArea"; }
    // "numSpaces", "loaded", "queued".
    void Describe(nlohmann::ordered_json& out) const override;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- scene data ----
    engine::Ref<engine::Image> cursor; // the drag icon

    // ---- found at creation ----
    engine::Ref<engine::EventSystem> eventSystem;
    engine::Ref<engine::GraphicRaycaster> raycaster;
    engine::Ref<engine::Canvas> canvas;
    engine::PointerEventData pointerEventData;

    // ---- state ----
    engine::Ref<MergeSpace> sourceMergeSpace; // remembered after a release until the next press
    engine::Ref<MergeSpace> destMergeSpace;
    bool isDragging = false;
    std::vector<engine::Ref<engine::Component>> highlightableUIs; // drop targets that light up
    std::vector<engine::Ref<MergeSpace>> mergeSpaces;             // the active layout's spaces
    std::vector<engine::Ref<MergeLayout>> layouts;
    engine::Ref<MergeLayout> currentLayout;
    static inline engine::ProcessStatic<bool> allowInput{true};
    engine::Vector3 defaultCursorScale{1, 1, 1};
    MergeableObjectQueue queue;
    static inline engine::ProcessStatic<bool> startedMusic{false};
    bool speedBoostOn = false;
    bool x5On = false;
    float nextQueueService = 0;
    MergeableObjectQueue::QueuedObject qObj;
    Serializer serializer;
    float lastOfflineEarningsHandle = -1;
    // Seconds after a resume or a regained focus before the offline check runs.
    static constexpr float OFFLINE_CHECK_DELAY = 0.5f;
    // Checks closer together than this (on the real clock) are one check.
    static constexpr double OFFLINE_CHECK_MIN_SECONDS = 1.0;

    // ---- board (layouts and queries) ----
    // Stores the board size for the next switch.
    static void SetLayout(int numSpaces);
    void SwitchToCurLayout();
    // 4 and below take the 4-space layout. 16 and up are refused with a log line while a layout is
    // current; with none current (and for a size without a layout) the nearest existing layout is
    // taken, the larger one on a tie.
    void SwitchLayout(int numSpaces);
    bool HasOpenSpace() const;
    MergeSpace* GetFirstOpenSpace() const;
    // Occupied spaces of that level; -1 counts every occupied space.
    int NumMergeableObjects(int level) const;
    // The space holds a car (or placeholder) of the board's highest level; ties count.
    bool ContainsTopObject(const MergeSpace* space) const;
    // Brings a lent car back to the space that lent it and saves; false when no space lends it.
    bool RecallObject(MergeableObject* obj);
    void ShowNewSpace(bool show);
    void FlashVipSpaces();
    void GiveTimeWarpIAP(double duration);
    std::vector<MergeSpace*> Spaces() const;

    // ---- touch ----
    static void PauseInput();
    static void ResumeInput();
    void OnMouseDown();
    void OnMouseUp(bool cancel);
    void OnDragStarted();
    bool CanInteract(MergeSpace* space) const;
    MergeSpace* GetMergeSpaceOnMouse();
    ActionArea* GetActionAreaOnMouse();
    IHighlightableUI* GetHighlightableUIOnMouse();
    void UpdateCursorPosition();
    void UpdateHighlights();
    void SetCursorVisual();
    void ClearCursorVisual();
    void HighlightCompatibleSpaces(MergeSpace* sourceSpace);
    engine::Routine ScaleOutCursor();

    // ---- locks and onboarding ----
    void LockInteractions(int mergeableObjectMask, bool allowActionInteractions);
    void UnlockInteractions() { LockInteractions(-1, true); }
    int interactionMask() const { return _interactionMask; }
    bool allowActionInteractions() const { return _allowActionInteractions; }
    // Tells the onboarding the spaces, after every save and after other parts place a car.
    void ReportState();
    // The onboarding's gift crate: a car of that level as a random crate in the first empty space.
    void SpawnMergeableObject(int lvl);
    // Lends the board's highest unpacked car to the track, when it is not lent already and the track has
    // room (a crated car was never unpacked, so it is not lent).
    void TryPutHighestCarOnTrack();

    // ---- focus, pointing and idle hints (MergeAreaHints.cpp) ----
    // The focus circle around the occupied spaces of a level (shown also when there are none).
    void FocusSpaces(int level, bool instant);
    void FocusActionArea();
    // The hand at the first occupied space of a level (only crated ones when boxed).
    void PointAtFirst(int level, bool boxed);
    // The hand at the first space of a level that lends its car to the track.
    void PointForRecall(int level);
    // The hand swipes between the first two free cars of a level, from the left one.
    void PointBetween(int level);
    // The hand swipes one way from the first free car of a level to the track.
    void PointBetweenActionArea(int level);
    // Idle hints, each true when it showed one; the onboarding tries them in this order.
    bool SuggestMerge();
    bool SuggestUntrack();
    bool SuggestTrack();
    bool SuggestOpen();
    bool SuggestBuy();

    // ---- save, restore, owed cars, crates ----
    // Stores the board (never before the restore, nor without a layout) and reports it.
    void SaveState();
    // Restores the saved board once per garage visit.
    void LoadState();
    bool stateLoaded() const { return _stateLoaded; }
    // The world camera of the board's canvas.
    engine::Camera* worldCamera() const { return _camera.Get(); }
    void QueueObject(int level, E_MERGESPACECRATESTATE state) { queue.PushObject(level, state); }
    // Places the oldest owed car in the first empty space and saves.
    void ServiceQueue();
    void SpawnRandomMergeableObject();
    // The offline-earnings check: the time since "lastEarnTime" (at most three hours) goes to the earning
    // track, which credits or offers its coins. Runs after the restore and 0.5 s after a resume or a
    // regained focus; a resume and a focus that come together run it once, and an absence is never
    // skipped, however soon after the last check the game went away.
    void HandleOfflineEarnings();
    engine::Routine HandleOfflineEarnings_Delayed();
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // The dump section "board": spaces, owed cars, the track's lent cars.
    static nlohmann::ordered_json DumpBoard();

  private:
    engine::Routine StartUpTimeline();
    void FollowMusic();
    void PlayGarageMusic(bool speedBoost);
    void ApplyLayout(MergeLayout* layout);
    MergeLayout* FindLayout(int numSpaces) const;
    MergeLayout* NearestLayout(int numSpaces) const;
    void DoMerge(MergeSpace* source, MergeSpace* dest, MergeableObject* merged, bool isNewUnlock);
    std::vector<engine::RaycastResult> RaycastPointer();
    // The space under the pointer that takes a touch now (not busy, allowed by the locks), or null.
    MergeSpace* TouchableSpaceOnMouse();
    // A release with a car held, one helper per drop target; each returns whether it took the drop.
    bool DropOnSpace(MergeSpace* source, MergeSpace* dest);
    bool DropInTrash(MergeSpace* source, TrashCan* trash);
    bool DropOnTrack(MergeSpace* source);
    void EndDrag(MergeSpace* source, MergeSpace* dest);
    void RemoveHighlightable(const engine::Component* c);
    void AddHighlightable(engine::Component* c);
    void RestoreEntries(std::vector<MergeSpace::State> entries);
    void RepairMissingUnlock(const std::vector<MergeSpace::State>& entries);

    engine::Ref<engine::Camera> _camera;
    engine::Ref<MergeSpace> _mergeSpaceOnMouse;
    engine::Ref<ActionArea> _actionAreaOnMouse;
    engine::Ref<engine::Component> _highlightableUIOnMouse;
    engine::Ref<engine::Component> _lastHighlightableUI;
    int _interactionMask = -1;
    bool _allowActionInteractions = true;
    bool _stateLoaded = false;
    // A delayed offline check is waiting (it merges the resume and the focus that arrive together).
    bool _offlineCheckPending = false;
    // The real (cheat-resistant) time of the last handling, which runs on while the game is away.
    std::optional<engine::DateTime> _lastOfflineHandleClock;
};

} // namespace pitlane::garage
