/*
 * Keeps a circle twice: a target that the setters write, and a smoothed copy that Update eases
 * towards it. The smoothed copy alone is sent to the material and tested against taps, so what the
 * player sees open is what takes a press. Instant calls write both copies and send the parameters
 * themselves instead of waiting for Update. Presses inside the circle go on to TutorialManager.
 */
#include "game/guidance/TutorialFocus.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Util.h"
#include "game/guidance/TutorialManager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::guidance {

using engine::Vector2;

Vector2 TutorialFocus::ScreenCentre() {
    return {std::floor(static_cast<float>(engine::Screen::width()) / 2),
            std::floor(static_cast<float>(engine::Screen::height()) / 2)};
}

float TutorialFocus::ScreenHeight() {
    return static_cast<float>(engine::Screen::height());
}

void TutorialFocus::Awake() {
    if (auto* image = GetComponent<engine::Image>()) material = image->material();
    targetPos = smoothPos = ScreenCentre();
    targetRadius = smoothRadius = ScreenHeight();
    if (material) {
        // The softness must be read before the first UpdateParameters, which writes all four
        // components and would otherwise send w as 0.
        parameters.w = material->GetVector(PARAMETERS).w;
        UpdateParameters();
    }
    Singleton::Awake();
    // A duplicate leaves here, so only the accepted instance goes on to hide its layer.
    if (isDuplicate()) return;
    Deactivate();
}

void TutorialFocus::Describe(nlohmann::ordered_json& out) const {
    out["active"] = IsActive();
    out["centre"] = {smoothPos.x, smoothPos.y};
    out["radius"] = smoothRadius;
    out["targetCentre"] = {targetPos.x, targetPos.y};
    out["targetRadius"] = targetRadius;
}

void TutorialFocus::Activate() {
    gameObject()->SetActive(true);
}

void TutorialFocus::Deactivate() {
    game::Util::Log(DEACTIVATE_LOG);
    gameObject()->SetActive(false);
}

bool TutorialFocus::IsActive() const {
    return gameObject()->activeSelf();
}

void TutorialFocus::SetPosition(Vector2 point, bool instant) {
    targetPos = point;
    // Without instant only the target moves and Update does the rest; an easing radius carries on
    // either way.
    if (!instant) return;
    smoothPos = point;
    UpdateParameters();
}

void TutorialFocus::SetRadius(float radius, bool instant) {
    targetRadius = radius;
    if (!instant) return;
    smoothRadius = radius;
    UpdateParameters();
}

void TutorialFocus::Clear(bool instant) {
    targetPos = ScreenCentre();
    // The full height as radius clears the corners of a portrait screen: at 1080 by 1920 they lie
    // about 1101 pixels from the centre, well within 1920.
    targetRadius = ScreenHeight();
    if (!instant) return;
    smoothPos = targetPos;
    smoothRadius = targetRadius;
    UpdateParameters();
}

void TutorialFocus::Close(bool position, bool instant) {
    // Without position the circle shrinks around its present target. Taps inside what is left of
    // it still pass until the radius reaches 0, where the strict comparison in IsInside refuses
    // every point.
    if (position) targetPos = ScreenCentre();
    targetRadius = 0;
    if (!instant) return;
    if (position) smoothPos = targetPos;
    smoothRadius = 0;
    UpdateParameters();
}

void TutorialFocus::FocusUI(const std::vector<engine::RectTransform*>& elements, float radiusMultiplier,
                            bool instant) {
    // The layer comes up before the elements are looked at, so a list that is empty or holds only
    // nulls shows it with its earlier circle.
    Activate();
    std::vector<Vector2> corners;
    for (const engine::RectTransform* element : elements) {
        if (!element) continue;
        // UI space is screen space on every canvas, so any canvas converts; an element on none is a
        // scene fault.
        if (!element->canvas()) {
            engine::LogSink::Error("the focus circle cannot fit '" + element->gameObject()->name() +
                                   "': it is on no canvas");
            return;
        }
        for (const engine::Vector3& c : element->WorldCorners())
            corners.emplace_back(c.x, c.y);
    }
    if (corners.empty()) return;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = ScreenHeight();
    Vector2 sum(0, 0);
    for (Vector2& c : corners) {
        // A corner at x = -50 moves to 10. The inner max keeps the upper bound from falling below
        // the lower one on a screen under 20 pixels wide, which std::clamp does not allow.
        c.x = std::clamp(c.x, borderMargin, std::max(borderMargin, w - borderMargin));
        c.y = std::clamp(c.y, borderMargin, std::max(borderMargin, h - borderMargin));
        sum += c;
    }
    // The centre is the mean of all corners, not the middle of their bounding box, and the radius
    // reaches the farthest one. A single element of 200 by 100 gives about 111.8, and a multiplier
    // of 1.5 makes that 167.7.
    const Vector2 centre = sum / static_cast<float>(corners.size());
    float radius = 0;
    for (const Vector2& c : corners)
        radius = std::max(radius, glm::length(c - centre));
    radius *= radiusMultiplier;
    targetPos = centre;
    targetRadius = radius;
    if (!instant) return;
    smoothPos = centre;
    smoothRadius = radius;
    UpdateParameters();
}

void TutorialFocus::UpdateParameters() {
    parameters.x = smoothPos.x;
    parameters.y = smoothPos.y;
    parameters.z = smoothRadius;
    if (material) material->SetVector(PARAMETERS, parameters);
}

bool TutorialFocus::IsInside(Vector2 point) const {
    return glm::length(point - smoothPos) < smoothRadius;
}

void TutorialFocus::OnPointerDown(engine::PointerEventData& data) {
    // Taps outside the circle stop here: the layer took them and nothing beneath hears them.
    if (IsInside(data.position)) TutorialManager::OnPointerDown(data);
}

void TutorialFocus::Update() {
    if (!material) return;
    const float dt = engine::Time::deltaTime();
    updateParams = false;
    if (smoothPos != targetPos) {
        // At 60 frames per second the factor is 10/60, so each frame covers a sixth of the
        // remaining way: a distance of 600 becomes 500, then about 417.
        smoothPos = engine::Lerp(smoothPos, targetPos, dt * posRate);
        // The lerp only nears its target; within a hundredth of a pixel it has arrived.
        if (glm::length(smoothPos - targetPos) < 0.01f) smoothPos = targetPos;
        updateParams = true;
    }
    if (smoothRadius != targetRadius) {
        smoothRadius = engine::Lerp(smoothRadius, targetRadius, dt * radRate);
        // Snapping makes the two values exactly equal, which ends the inequality test above and
        // with it the sending of parameters on every frame.
        if (std::abs(smoothRadius - targetRadius) < 0.01f) smoothRadius = targetRadius;
        updateParams = true;
    }
    if (updateParams) UpdateParameters();
}

} // namespace pitlane::guidance
