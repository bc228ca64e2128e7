#pragma once
// The drivable form of a car model, used on the earning track, in races and in the new-car reveal: the
// MergeableObject of its level plus what it needs to look driven. At creation it rigs its own model
// (four tires, steering pivots on the front ones, a body that can rumble, the boost trail and the
// exhaust dust); it gives its level's speed factor, a braking factor that eases towards a target, tire
// rolling and steering. Whoever drives it (the track, a racer) moves it by arc length.

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "engine/render/Gradient.h"
#include "game/garage/MergeableObject.h"
#include "game/track/TrailEffect.h"

#include <string>
#include <vector>

namespace pitlane::garage {

class Car : public MergeableObject {
  public:
    // Every part of the full visual sits this far back along its own z axis.
    static constexpr float visualZOffsetZ = -0.2f;
    // The lowest braking factor a curve asks for.
    static constexpr float brakeSpeedModifier = 0.5f;
    // Boost time speeds the braking target up by this much.
    static constexpr float SPEED_BOOST_FACTOR = 1.5f;
    // Easing rates of the braking factor, per second.
    static constexpr float SLOW_DOWN_RATE = 4.0f;
    static constexpr float SPEED_UP_RATE = 2.0f;
    // Level speed factors run from 1 (level 0) to 8 (the top level, at least EventualMaxLevel).
    static constexpr float MIN_LEVEL_SPEED = 1.0f;
    static constexpr float MAX_LEVEL_SPEED = 8.0f;
    static constexpr const char* FRONT_TIRE_PIVOT_NAME = "frontTireRot";
    static constexpr const char* BODY_CONTENTS_NAME = "bodyContents";

    const char* TypeName() const override { return "Car"; }
    // The level, plus "arcLength", "speedModifier", "targetSpeedModifier" and "visible".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- template data ----
    std::string displayName;              // text key of the car's name
    engine::Gradient trailColor;          // colours of the boost trail, head to tail
    float trailDuration = 1;              // seconds of boost trail
    engine::Prefab speedBoostTrailPrefab; // carries a TrailEffect
    engine::Prefab dustPrefab;            // carries a TrailEffect; one copy per exhaust
    std::vector<engine::Ref<engine::Transform>> exhaustTransforms;

    // ---- on a road ----
    float arcLengthPosition = 0;    // distance along the current track
    float arcLengthToFrontAxle = 1; // distance from the origin to the front axle along the road

    // The braking factor (the current speed is ModifiedSpeed) and the target it eases to.
    float speedModifier = 1;
    float targetSpeedModifier = 1;
    // The target after the boost factor, as last used.
    float targetSpeedModifier_speedBoost = 1;

    // ---- rig (filled at creation) ----
    std::vector<engine::Ref<engine::Transform>> tires;      // the four tires
    std::vector<engine::Ref<engine::Transform>> frontTires; // the steering pivots of the front tires
    engine::Ref<engine::Transform> body;
    float bodyRumble = 0; // 0..1
    bool didSetBodyRumble = false;
    float bodyRumbleTimeOffset = 0;
    engine::Vector3 bodyRumblePos{0, 0, 0};    // the body's rest position
    engine::Vector3 bodyRumbleOffset{0, 0, 0}; // only its height is used
    engine::Ref<TrailEffect> speedBoostEffect;
    std::vector<engine::Ref<TrailEffect>> dustEffects; // one per exhaust point

    // The level's speed factor, Lerp(1, 8, level / max(49, the factory's top level)); computed on
    // first read and kept until ClearSpeedMultiplier.
    float speedMultiplier() const;
    void ClearSpeedMultiplier() { _speedMultiplier = 0; }
    // The level's speed factor without the cache; a top level below 49 counts as 49.
    static float LevelSpeedMultiplier(int level, int topLevel);
    // speedModifier x speedMultiplier.
    float ModifiedSpeed() const { return speedModifier * speedMultiplier(); }

    // Target := braking clamped to 0..1; instant sets the current factor too.
    void SetBraking(float braking, bool instant);
    // Target := CurvedBrakingTarget(straightness), eased to.
    void SetBrakingCurved(float straightness);
    // Lerp(0.5, 1, straightness^2), the square clamped to 0..1: 1 on a straight (straightness 1),
    // 0.625 half-way, 0.5 in a hairpin (0).
    static float CurvedBrakingTarget(float straightness);

    // Shows or hides the full visual. The boost trail shows only with the full visual, in speed-boost
    // time and outside races; with forMerge (the board, the reveal) the trail and dust objects are off.
    void SetVisual(bool full, bool forMerge);
    // The full visual is shown.
    bool IsVisible() const;
    // Boost trail on while the full visual shows and speed-boost time runs.
    void RefreshEffects();

    // Measures the tires' circumference (tire 0, upright, away from everything).
    void RecomputeTires();
    // The same, then the distance to the front axle along a road whose arc lengths run
    // arcLengthCorrectiveMultiplier times the world distance.
    void RecomputeTires(float arcLengthCorrectiveMultiplier);
    // Rolls every tire by the distance driven; only while the full visual shows.
    void RotateTires(float forDistance);
    // Front pivots keep their world pitch and roll and take the yaw of rot; only while the full visual
    // shows.
    void FaceTires(const engine::Quaternion& rot);
    // Steers the front tires by angle degrees about the car's up axis.
    void SetSteeringAngle(float angle);

    // Body shake strength 0..1; the first call starts the shake with a random phase.
    void SetBodyRumble(float rumble);
    engine::Transform* GetBody() const { return body.Get(); }
    // displayName, or the object's name when it is empty.
    std::string DisplayName() const;
    const engine::Gradient& GradientColor() const { return trailColor; }

    // The rig found its four tires (a template without them is logged and drives untouched).
    bool rigged() const { return _rigged; }
    float tireCircumference() const { return _tireCircumference; }
    // Degrees of the last roll.
    float tireRot() const { return _tireRot; }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    bool RigTires();
    void RigFrontTires();
    void RigEffects();
    void RigBody();
    void MeasureTireCircumference();

    mutable float _speedMultiplier = 0; // 0 = not yet computed
    float _tireCircumference = 0;
    float _tireRot = 0;
    bool _rigged = false;
};

} // namespace pitlane::garage
