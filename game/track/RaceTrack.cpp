/*
 * Builds a track from its data and answers where a car stands and faces at a given arc length
 * along it. Create fills the spline tables, the tuning and the marks on the lap through ApplyData,
 * then adds the control points as child objects. Reverse changes the direction and moves the
 * diorama marks and line objects to suit. Laps and offline time are paid from the car's earnings
 * times the track's multiplier, and camera requests go on to a diorama found among the children.
 */
#include "game/track/RaceTrack.h"

#include "game/garage/MergeableObject.h"
#include "game/menus/CurrencyUI.h"
#include "game/track/SplineControlPoint.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

namespace {

const engine::Vector3 WORLD_UP{0, 1, 0};
// How far ahead of a point its facing is taken from.
constexpr float FACING_LOOK_AHEAD = 10;

// Lap coins rise from the finish line as a fan.
constexpr int LAP_COIN_ORIGIN = 0;
constexpr float LAP_COIN_STEERING = 1.3f;
constexpr float LAP_COIN_ANGLE_MIN = -10;
constexpr float LAP_COIN_ANGLE_MAX = 190;
constexpr float LAP_COIN_VELOCITY = 0.4f;

} // namespace

void RaceTrack::Describe(nlohmann::ordered_json& out) const {
    Spline::Describe(out);
    out["earningsMultiplier"] = earningsMultiplier;
    out["speedMultiplier"] = speedMultiplier;
    out["lapLineArcLength"] = lapLineArcLength;
    out["dioramaEnterArcLength"] = dioramaEnterArcLength;
    out["dioramaExitArcLength"] = dioramaExitArcLength;
}

void RaceTrack::ApplyData(const TrackData& data) {
    SetTables(data.forward, data.reverse);
    // Assigning through the base reference copies only the tuning part of the data; the arc-length
    // marks are not part of it and are set one by one below.
    static_cast<TrackTuning&>(*this) = data;
    lapLineArcLength = data.lapLineArcLength;
    dioramaEnterArcLength = data.dioramaEnterArcLength;
    dioramaExitArcLength = data.dioramaExitArcLength;
}

RaceTrack* RaceTrack::Create(const TrackData& data, engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(data.name, parent);
    auto* track = go->AddComponent<RaceTrack>();
    track->ApplyData(data);
    for (size_t i = 0; i < data.controlPoints.size(); ++i) {
        engine::GameObject* point =
            engine::GameObject::Create(fmt::format("ControlPoint{}", i), go->transform());
        // Control points are placed relative to the track object and listed in the order of the
        // data, so moving the track moves them with it.
        point->transform()->SetLocalPosition(data.controlPoints[i]);
        point->AddComponent<SplineControlPoint>();
        track->controlPoints.emplace_back(point->transform());
    }
    return track;
}

void RaceTrack::Reverse() {
    // Reversing happens at most once: a further call would otherwise mirror the marks back while
    // the track counts as reversed.
    if (IsReversed()) return;
    const float oldEnter = dioramaEnterArcLength;
    const float oldExit = dioramaExitArcLength;
    Spline::Reverse();
    // The base call can leave the direction as it was, and then the marks and lines must stay too.
    if (!IsReversed()) return;

    const float total = TotalArcLength();
    // Seen from the other end, the old exit is met first, so the two marks trade places. On a lap
    // of 100 with the stretch from 20 to 50, it becomes 50 to 80, and enter stays below exit.
    dioramaEnterArcLength = total - oldExit;
    dioramaExitArcLength = total - oldEnter;

    if (startLineObj && finishLineObj) {
        engine::Transform* start = startLineObj->transform();
        engine::Transform* finish = finishLineObj->transform();
        // The start line's pose is copied before it is overwritten, or both lines would end up at
        // the finish.
        const engine::Vector3 startPosition = start->position();
        const engine::Quaternion startRotation = start->rotation();
        start->SetPosition(finish->position());
        start->SetRotation(finish->rotation());
        finish->SetPosition(startPosition);
        finish->SetRotation(startRotation);
    }
}

// Both ends of the stretch count as inside. The negated test also returns 0 for a NaN position,
// which fails every comparison.
float RaceTrack::GetAngleDiffByArcLength(float t) const {
    // Races steer through bends only inside the diorama stretch.
    if (!(t >= dioramaEnterArcLength && t <= dioramaExitArcLength)) return 0;
    return Spline::GetAngleDiffByArcLength(t);
}

engine::Quaternion RaceTrack::GetRotationByArcLength(float t) const {
    engine::Vector3 here;
    engine::Vector3 ahead;
    // The facing is the straight line from this point to one 10 units further on, so in a bend it
    // already turns a little towards the way out.
    GetPositionByArcLength(t, here, true);
    GetPositionByArcLength(t + FACING_LOOK_AHEAD, ahead, true);
    return engine::LookRotation(ahead - here, WORLD_UP);
}

engine::Vector3 RaceTrack::GetStartingPosition() const {
    engine::Vector3 position;
    GetPositionByArcLength(lapLineArcLength, position, false);
    return position;
}

engine::Quaternion RaceTrack::GetStartingRotation() const {
    engine::Vector3 ahead;
    GetPositionByArcLength(lapLineArcLength + FACING_LOOK_AHEAD, ahead, true);
    return engine::LookRotation(ahead - GetStartingPosition(), WORLD_UP);
}

engine::Vector3 RaceTrack::GetFinishLineWorldPosition() const {
    // Falls back to the lap line's place on the spline when there is no diorama or it offers no
    // finish line.
    if (const IDiorama* diorama = Diorama())
        if (const engine::Transform* line = diorama->FinishLine()) return line->position();
    return GetStartingPosition();
}

float RaceTrack::DraftBoostDecayMultiplier() const {
    // At twice the reference speed and a correction of 1 the boost decays with a factor of 2;
    // referenceSpeed must not be 0.
    return speedMultiplier / referenceSpeed * draftBoostDecayCorrection;
}

void RaceTrack::Highlight() {
    if (highlightObj) highlightObj->SetActive(true);
}

void RaceTrack::Unhighlight() {
    if (highlightObj) highlightObj->SetActive(false);
}

void RaceTrack::ProcessLap(MergeableObject& car) const {
    // Earn() is already rounded; the product is paid as it stands (x1.25 of 4 coins pays 5, of 2 pays
    // 2.5), and the game controller rounds the balance, not the lifetime earnings.
    const double amount = car.Earn() * earningsMultiplier;
    menus::CurrencyUI::GiveRewardedCoins(amount, LAP_COIN_ORIGIN, 0, LAP_COIN_ICONS, LAP_COIN_STEERING,
                                         LAP_COIN_ANGLE_MIN, LAP_COIN_ANGLE_MAX, LAP_COIN_VELOCITY, false,
                                         true);
}

double RaceTrack::GetOfflineEarnings(const MergeableObject& car, double duration, bool forceVip) const {
    // Time away pays half: earnings of 100 over the duration on a x1.25 track give 62.5, which is
    // returned unrounded.
    return car.Earn(duration, forceVip) * earningsMultiplier * 0.5;
}

void RaceTrack::GoToDefaultCameraAngle() {
    if (IDiorama* diorama = Diorama()) diorama->GoToDefaultCameraAngle();
}

void RaceTrack::CycleCameraAngle() {
    if (IDiorama* diorama = Diorama()) diorama->CycleCameraAngle();
}

IDiorama* RaceTrack::Diorama() const {
    // Searched anew on each call rather than kept, so a diorama attached or replaced after
    // creation is picked up. Callers must expect null.
    return GetComponentInChildren<IDiorama>(true);
}

} // namespace pitlane::garage
