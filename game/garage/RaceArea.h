#pragma once
// The earning track: the looping road of the garage to which the board lends cars. Lent cars drive round
// the current track, slow down in curves, brake behind each other and pay coins at the lap line. Only the
// diorama stretch is shown; a car reaching its entrance while another is inside waits there (and every
// other hidden car halts) until the stretch has room, so the visible part never crowds. The track also
// keeps the number of slots ("trackCapacity"), the earnings read-out with its boost badges, the slot
// icons and the challenge button's state.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/garage/ActionArea.h"

#include <string>
#include <vector>

namespace pitlane::garage {

class Car;
class RaceTrack;

class RaceArea : public ActionArea {
  public:
    static constexpr const char* EARNINGS_TEXT_ID = "qz_161";
    static constexpr int DEFAULT_CAPACITY = 2;
    // The waiting car enters only when the last car inside is this far ahead of it...
    static constexpr float minQueueSeparationArcLength_start = 200;
    // ...and will leave before the waiting car comes this near the exit.
    static constexpr float minQueueSeparationArcLength_end = 150;
    // Curve look-ups around a visible car, in arc-length units.
    static constexpr float LOOK_BEHIND_FAR = 25;
    static constexpr float LOOK_BEHIND_NEAR = 5;
    static constexpr float LOOK_AHEAD_NEAR = 75;
    static constexpr float LOOK_AHEAD_FAR = 95;
    static constexpr float ROTATION_EASING = 0.04f;
    // A visible car brakes when the car ahead is within this many seconds of its travel.
    static constexpr float BRAKING_WINDOW_SECONDS = 0.25f;
    static constexpr float LAP_SOUND_VOLUME = 0.6f;
    // Slot icon triggers.
    static constexpr const char* ICON_FULL = "Full";
    static constexpr const char* ICON_EMPTY = "Empty";
    static constexpr const char* ICON_HIGHLIGHT = "Highlight";
    static constexpr const char* ICON_ADD = "Add";

    const char* TypeName() const override { return "RaceArea"; }
    // The base's "capacity" and "cars", plus "track", "earningsPerSecond", "diorama" and "queued".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::Transform> trackParent; // every track as a child, in track-index order
    engine::Ref<engine::Text> earningsPerSecondText;
    engine::Ref<engine::Text> activeCarsText;
    engine::Ref<engine::GameObject> speedMultiplierObj;
    engine::Ref<engine::Text> speedMultiplierText;
    engine::Ref<engine::GameObject> earningsMultiplierObj;
    engine::Ref<engine::Text> earningsMultiplierText;
    engine::Ref<engine::GameObject> x5MultiplierObj;
    engine::Ref<engine::Text> x5MultiplierText;
    engine::Ref<engine::Text> x5MultiplierTimerText;
    std::vector<engine::Ref<engine::GameObject>> activeCarIcons; // one per possible slot
    engine::Ref<engine::Animator> carAdded;
    // The slot cursor: its template object (inactive, gives the parent, depth and scale of the copies)
    // and the prefab the pool keys on.
    engine::Ref<engine::GameObject> cursorTemplate;
    engine::Prefab _proto_cursor;
    engine::Ref<engine::Transform> carListParent;
    engine::Ref<engine::GameObject> challengeBtn;

    // ---- state ----
    std::vector<engine::Ref<RaceTrack>> tracks;
    engine::Ref<RaceTrack> currentTrack;
    std::vector<engine::Ref<Car>> currentCars; // processing order
    std::vector<engine::Ref<Car>> dioramaCars; // inside the visible stretch, in order of entry
    engine::Ref<Car> queuedCar;                // waiting at the entrance
    bool highlightActiveCarsUI = false;
    // The boosted coins per second of the whole track, and the plain sum before boosts and the track's
    // multiplier (the base of every prize counted in hours of earnings).
    static double earningsPerSecond;
    static double earningsPerSecond_raw;

    // Creation: tracks, track 0, read-outs, capacity, the stored highest track, the boss-info handler.
    void Awake() override;

    // ---- the drop area ----
    void AddMergeableObject(MergeableObject* obj, bool batch) override;
    void RemoveMergeableObject(MergeableObject* obj, bool batch, bool noRefresh) override;
    // Places a newly lent car standing at the start of the current track.
    void Init(MergeableObject* obj) override;
    // The per-frame simulation.
    void Progress() override;
    void Highlight() override;
    void Unhighlight() override;

    // ---- what the board and other parts call ----
    int Capacity() const { return capacity; }
    // The current track's earnings multiplier; 1 without a track.
    double CurrentEarningsMultiplier() const;
    // What the lent cars would earn offline in that many minutes on the current track.
    double GetForecastOfflineEarnings(int minutes) const;

    // ---- offline earnings (RaceAreaOffline.cpp) ----
    // Seconds above which an absence is offered in the popup rather than credited silently.
    static constexpr double OFFLINE_PROMPT_SECONDS = 120;
    // The lent cars' coins for an absence: credited silently (doubled after a race), or offered in the
    // garage HUD's popup together with what an earlier popup left unpaid.
    void ProcessOfflineEarnings(double duration) override;
    // Pays the waiting amount times the multiplier: credited first, then the cache cleared and saved,
    // then the icons fly (a kill at any point neither loses nor repeats the payment).
    void AcceptOfflineEarnings(double multiplier) override;
    // Reloads the capacity, takes back cars beyond it and redraws the slot icons.
    void RefreshActiveCarsCapacity();
    void RecalculateEarningsPerSecond();
    void RefreshEarningsMultiplier();
    void Update5xTimer();
    // Sends a slot cursor from the drop point to the newest slot icon.
    void DoNewCarCursor(const engine::Vector3& startPos);
    void PlayAddCarAnimation(int index);

    // ---- tracks and camera ----
    void SwitchTracks(RaceTrack* track);
    // The stored "highestTrack" when it names a track; else the current track stays.
    void SwitchToHighestTrack();
    void CycleTracks();
    void CycleCameraAngle();

    // "race_area_boss_info": the challenge button's state from the race board.
    void BossInfoHandle(const game::EventParam& info);

    // The lent cars' car rigs (lent objects that are not cars do not drive).
    std::vector<Car*> Cars() const;
    bool InDiorama(const Car* car) const;
    // The end of each frame's step: lets the waiting car into the visible stretch when it is empty, or
    // when the last car inside is far enough ahead and will leave in time. A car without speed (just
    // lent, or braked to a stop) cannot be timed and is not let in yet.
    void ReleaseQueuedCar();

  private:
    // One frame of Progress, by step: the boosts' effects, then per car its braking for the bends ahead,
    // the markers it passes (lap line, diorama entrance and exit) and its move along the road.
    void FollowBoosts();
    void AdvanceCar(RaceTrack& track, Car* car, float dt);
    void BrakeForBends(RaceTrack& track, Car* car);
    void CrossMarkers(RaceTrack& track, Car* car, float from, float to);
    void MoveAlong(RaceTrack& track, Car* car, float next, float dt);
    void ResolveCollisions(Car* car);
    void EnterDiorama(Car* car);
    void PayLap(Car* car);
    // A car beyond the capacity that no board space takes back: off the track and owed to the board.
    void DropUnrecallable(MergeableObject* car);
    void ClearCarList();

    bool _wasInSpeedBoost = false;
    bool _wasInMultiplier = false;
    bool _wasIn5x = false;

    static const bool _resetRegistered;
};

} // namespace pitlane::garage
