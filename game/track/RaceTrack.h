#pragma once
// A road with its gameplay numbers: a Spline plus earnings and speed multipliers, car scale, the lap
// line, the diorama stretch (the part the garage camera shows, and the only part whose bends steer a
// race), race tuning and the lap and offline payments. Every track position, on the earning track and
// in races, is an arc length along its tables.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/track/Spline.h"
#include "game/track/TrackData.h"

namespace pitlane::garage {

class MergeableObject;

// What a track asks of the diorama among its children: the garage camera's placements and the finish
// line the lap coins rise from. The diorama component implements it.
class IDiorama {
  public:
    virtual ~IDiorama() = default;
    virtual void GoToDefaultCameraAngle() = 0;
    virtual void CycleCameraAngle() = 0;
    // The finish line's transform; null when the diorama has none.
    virtual engine::Transform* FinishLine() const = 0;
};

// The gameplay numbers (TrackTuning) come from the track's data; the marks are the data's arc lengths.
class RaceTrack : public Spline, public TrackTuning {
  public:
    // The speed multiplier the race tuning is measured against.
    static constexpr float referenceSpeed = 25;
    // Lap coins' fly-in: at most this many icons.
    static constexpr int LAP_COIN_ICONS = 20;

    const char* TypeName() const override { return "RaceTrack"; }
    void Describe(nlohmann::ordered_json& out) const override;

    float lapLineArcLength = 0; // where laps are counted and races start
    float dioramaEnterArcLength = 0;
    float dioramaExitArcLength = 0;
    engine::Ref<engine::GameObject> highlightObj;
    engine::Ref<engine::GameObject> startLineObj;
    engine::Ref<engine::GameObject> finishLineObj;

    // Takes the tables, numbers and marks of loaded data (control points are not touched).
    void ApplyData(const TrackData& data);
    // A track object named after the data under parent, with one child "ControlPoint{i}" carrying a
    // SplineControlPoint per control point. Call while a scene is being built or one is active.
    static RaceTrack* Create(const TrackData& data, engine::Transform* parent);

    // Reverse tables, mirrored diorama stretch (the lap line stays), start and finish line objects
    // exchanging places. Only the first call does anything.
    void Reverse() override;
    // The base value inside the diorama stretch (entrance to exit inclusive), 0 outside it.
    float GetAngleDiffByArcLength(float t) const override;

    // Facing from the point at t towards the point 10 further on (both wrapped), world up.
    engine::Quaternion GetRotationByArcLength(float t) const;
    // The point at the lap line (not wrapped) and the facing along the road there.
    engine::Vector3 GetStartingPosition() const;
    engine::Quaternion GetStartingRotation() const;
    // The diorama's finish line when there is one, else the starting position.
    engine::Vector3 GetFinishLineWorldPosition() const;

    // speedMultiplier / referenceSpeed x draftBoostDecayCorrection.
    float DraftBoostDecayMultiplier() const;

    void Highlight();
    void Unhighlight();

    // Pays a lap: the car's Earn() (rounded, and it restarts its clock) times the earnings multiplier,
    // not rounded again, flown in from origin 0 (the finish line) through the currency display.
    void ProcessLap(MergeableObject& car) const;
    // One car's offline coins for a duration: Earn(duration) x earnings multiplier x 0.5.
    double GetOfflineEarnings(const MergeableObject& car, double duration, bool forceVip) const;

    // Camera placements, through the diorama; nothing without one.
    void GoToDefaultCameraAngle();
    void CycleCameraAngle();
    // The diorama among this track's children (inactive ones included); null when there is none.
    IDiorama* Diorama() const;
};

} // namespace pitlane::garage
