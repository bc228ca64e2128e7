#pragma once
// The garage camera over the earning track, and each track's diorama: the visible stretch's finish line
// and the camera placements ("angles") the player cycles through. The chosen angle ("cameraAngle") is
// kept across tracks and restarts. The camera jumps to an angle or flies there in 0.8 s with an eased
// curve, and keeps the coin fly-in origin on the finish line so that lap coins rise from it.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "game/track/RaceTrack.h"

#include <vector>

namespace pitlane::garage {

class TrackCamera : public engine::Component {
  public:
    static constexpr float FLIGHT_SECONDS = 0.8f;

    const char* TypeName() const override { return "TrackCamera"; }
    // "flying".
    void Describe(nlohmann::ordered_json& out) const override;

    // The main camera's TrackCamera, found on first use and kept.
    static TrackCamera* Instance();
    engine::Camera* camera();

    // Nothing when either is missing. Stops a running flight; instant puts the camera on the angle at
    // once, else it flies there from where it is.
    void MoveToAngle(engine::Transform* angle, engine::Transform* finishLine, bool instant);
    bool flying() const { return _flying; }

  private:
    engine::Routine Flight(engine::Ref<engine::Transform> angle, engine::Ref<engine::Transform> finishLine);
    // The coin fly-in origin over the finish line, when the currency bar is there.
    static void Recenter(engine::Transform* finishLine);

    engine::Ref<engine::Camera> _camera;
    engine::RoutineHandle _flight;
    bool _flying = false;

    static engine::Ref<TrackCamera> _instance;
    static const bool _resetRegistered;
};

class Diorama : public engine::Component, public IDiorama {
  public:

    const char* TypeName() const override { return "Diorama"; }
    // "selectedCameraAngle" (index, -1 for none) and "cameraAngles" (count).
    void Describe(nlohmann::ordered_json& out) const override;

    engine::Ref<engine::Transform> finishLine;
    std::vector<engine::Ref<engine::Transform>> cameraAngles; // cycling order
    engine::Ref<engine::Transform> selectedCameraAngle;

    // Stores angle 0 (the next track shows its first angle).
    static void ResetCameraAngle();
    // Jumps to the stored angle (0 when it is outside this diorama's angles) and stores it.
    void GoToDefaultCameraAngle() override;
    // Flies to the next angle, wrapping, and stores it.
    void CycleCameraAngle() override;
    engine::Transform* FinishLine() const override { return finishLine.Get(); }
    // The index of the selected angle; -1 when none is selected.
    int SelectedIndex() const;
};

} // namespace pitlane::garage
