/*
 * Puts the garage camera on a diorama's placements, at once or over an eased flight, and keeps the
 * coin origin on the finish line while it moves. A Diorama chooses an index, hands that transform
 * to the TrackCamera and stores the index in the player prefs. The two meet through
 * TrackCamera::Instance(), so without a camera the choice is still stored. A flight is a coroutine
 * that takes one step per frame, and a new move stops it before doing anything else.
 */
#include "game/track/TrackCamera.h"

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CurrencyUI.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

engine::Ref<TrackCamera> TrackCamera::_instance;
// Exists for its initialiser: registering the callback empties the held camera on a process reset,
// so the next Instance() call looks it up again.
const bool TrackCamera::_resetRegistered = engine::RegisterProcessReset([] { _instance.Reset(); });

TrackCamera* TrackCamera::Instance() {
    // A failed lookup is stored as an empty reference, so a later call searches again rather than
    // settling on null.
    if (TrackCamera* held = _instance.Get()) return held;
    if (!engine::Runtime::HasCurrent()) return nullptr;
    engine::Camera* main = engine::Camera::main();
    TrackCamera* found = main ? main->GetComponent<TrackCamera>() : nullptr;
    _instance = engine::Ref<TrackCamera>(found);
    return found;
}

engine::Camera* TrackCamera::camera() {
    if (!_camera) _camera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
    return _camera.Get();
}

void TrackCamera::Recenter(engine::Transform* finishLine) {
    if (!finishLine) return;
    if (menus::CurrencyUI* bar = menus::CurrencyUI::Instance()) bar->RecenterOrigin(finishLine);
}

void TrackCamera::MoveToAngle(engine::Transform* angle, engine::Transform* finishLine, bool instant) {
    if (!angle || !finishLine) return;
    try {
        // The old flight has to stop first, or it would go on writing the transform against the
        // new move. A flight stopped midway does not reach its own clearing of the flag, hence the
        // line after.
        StopRoutine(_flight);
        _flying = false;
        if (instant) {
            transform()->SetPosition(angle->position());
            transform()->SetRotation(angle->rotation());
            Recenter(finishLine);
        } else {
            _flight = StartRoutine(
                Flight(engine::Ref<engine::Transform>(angle), engine::Ref<engine::Transform>(finishLine)));
        }
    } catch (const std::exception& e) {
        engine::LogSink::Error(e.what());
    }
}

engine::Routine TrackCamera::Flight(engine::Ref<engine::Transform> angle,
                                    engine::Ref<engine::Transform> finishLine) {
    _flying = true;
    const float start = engine::Time::time();
    const float end = start + FLIGHT_SECONDS;
    // Keyed on absolute game time: a flight begun at 10 s runs from 0 at 10 to 1 at 10.8.
    const engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(start, 0, end, 1);
    const engine::Vector3 startPosition = transform()->position();
    const engine::Quaternion startRotation = transform()->rotation();
    while (engine::Time::time() < end) {
        // Read again each frame, so a moving target is followed and a lost one ends the flight
        // where the camera stands.
        engine::Transform* target = angle.Get();
        if (!target) break;
        const float e = curve.Evaluate(engine::Time::time());
        transform()->SetPosition(engine::Lerp(startPosition, target->position(), e));
        transform()->SetRotation(engine::Slerp(startRotation, target->rotation(), e));
        Recenter(finishLine.Get());
        co_await engine::Wait::NextFrame();
    }
    // The loop leaves without drawing the curve's end, so the exact pose is set here.
    if (engine::Transform* target = angle.Get()) {
        transform()->SetPosition(target->position());
        transform()->SetRotation(target->rotation());
    }
    Recenter(finishLine.Get());
    _flying = false;
}

void TrackCamera::Describe(nlohmann::ordered_json& out) const {
    out["flying"] = _flying;
}

// ---- diorama ----

void Diorama::ResetCameraAngle() {
    game::ZeltPlayerPrefs::SetInt(game::keys::CAMERA_ANGLE, 0);
}

void Diorama::GoToDefaultCameraAngle() {
    if (cameraAngles.empty() || (!selectedCameraAngle && !finishLine)) return;
    int i = game::ZeltPlayerPrefs::GetInt(game::keys::CAMERA_ANGLE, 0);
    // The index is shared by all tracks: a stored 3 on a diorama with two angles becomes 0, and
    // that 0 is stored below.
    if (i < 0 || i >= static_cast<int>(cameraAngles.size())) i = 0;
    selectedCameraAngle = cameraAngles[static_cast<size_t>(i)];
    if (TrackCamera* cam = TrackCamera::Instance())
        cam->MoveToAngle(selectedCameraAngle.Get(), finishLine.Get(), true);
    game::ZeltPlayerPrefs::SetInt(game::keys::CAMERA_ANGLE, i);
}

void Diorama::CycleCameraAngle() {
    if (cameraAngles.empty()) return;
    const int j = SelectedIndex();
    // With three angles, 2 wraps to 0; no selection (-1) starts at 0.
    const int next = j < 0 ? 0 : (j + 1) % static_cast<int>(cameraAngles.size());
    selectedCameraAngle = cameraAngles[static_cast<size_t>(next)];
    if (TrackCamera* cam = TrackCamera::Instance())
        cam->MoveToAngle(selectedCameraAngle.Get(), finishLine.Get(), false);
    game::ZeltPlayerPrefs::SetInt(game::keys::CAMERA_ANGLE, next);
}

int Diorama::SelectedIndex() const {
    if (!selectedCameraAngle) return -1;
    for (size_t i = 0; i < cameraAngles.size(); ++i)
        if (cameraAngles[i] == selectedCameraAngle.Get()) return static_cast<int>(i);
    return -1;
}

void Diorama::Describe(nlohmann::ordered_json& out) const {
    out["selectedCameraAngle"] = SelectedIndex();
    out["cameraAngles"] = cameraAngles.size();
}

} // namespace pitlane::garage
