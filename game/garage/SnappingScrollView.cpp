/*
 * Brings a horizontal scroll view to rest on evenly spaced stops. Awake derives the stops from the
 * number of active cards; Update watches a free view and, once it is slow, starts the Snap routine
 * towards the closest stop. The snapping and dragging flags keep Update from starting a second
 * glide or working against a press. A press ends the glide, and after the release Update decides
 * again.
 */
#include "game/garage/SnappingScrollView.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/Util.h"
#include "game/garage/ScrollEntry.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::Util;

void SnappingScrollView::Describe(nlohmann::ordered_json& out) const {
    out["snapping"] = snapping;
    out["dragging"] = dragging;
    out["snapValues"] = snapValues;
}

std::vector<float> SnappingScrollView::SnapValuesFor(int count) {
    std::vector<float> values;
    // Five cards give 0, 0.25, 0.5, 0.75 and 1; no cards give an empty list, for which
    // ClosestSnapValue returns its input.
    for (int j = 0; j < count; ++j)
        values.push_back(engine::InverseLerp(0.0f, static_cast<float>(count - 1), static_cast<float>(j)));
    return values;
}

void SnappingScrollView::Awake() {
    int count = 0;
    for (const ScrollEntry* entry : gameObject()->GetComponentsInChildren<ScrollEntry>(true))
        if (entry->gameObject()->activeSelf()) ++count;
    Util::LogFormat(COUNT_LOG, count);
    snapValues = SnapValuesFor(count);
}

engine::ScrollRect* SnappingScrollView::scrollRect() {
    if (!_scrollRect) _scrollRect = gameObject()->GetComponentInChildren<engine::ScrollRect>(true);
    return _scrollRect.Get();
}

void SnappingScrollView::Update() {
    if (snapping || dragging) return;
    engine::ScrollRect* view = scrollRect();
    if (!view) return;
    const engine::Vector2 velocity = view->velocity();
    const float speed = std::hypot(velocity.x, velocity.y);
    // A view without horizontal velocity is left alone, so a finished glide, which stops the
    // movement, does not set off another.
    if (velocity.x != 0 && speed <= velocityCutoff)
        _snapRoutine = StartRoutine(Snap(ClosestSnapValue(view->horizontalNormalizedPosition())));
}

float SnappingScrollView::ClosestSnapValue(float value) const {
    if (snapValues.empty()) return value;
    if (value <= snapValues.front()) return snapValues.front();
    if (value >= snapValues.back()) return snapValues.back();
    for (size_t i = 0; i + 1 < snapValues.size(); ++i) {
        const float a = snapValues[i];
        const float b = snapValues[i + 1];
        // Among 0, 0.5 and 1, the value 0.6 falls in the second pair: it is 0.1 from 0.5 and 0.4
        // from 1, so 0.5 is returned.
        if (a <= value && value <= b) return std::fabs(a - value) < std::fabs(b - value) ? a : b;
    }
    return snapValues.back();
}

engine::Routine SnappingScrollView::Snap(float value) {
    snapping = true;
    for (;;) {
        // Fetched again on each pass, since the view may have gone while the routine waited for
        // the next frame.
        engine::ScrollRect* view = scrollRect();
        if (!view) break;
        const float position = view->horizontalNormalizedPosition();
        // A glide by a fraction of the rest never lands on the value itself: close enough is there.
        if (std::fabs(position - value) <= SNAP_EPSILON) {
            view->SetHorizontalNormalizedPosition(value);
            view->StopMovement();
            break;
        }
        view->SetHorizontalNormalizedPosition(
            engine::Lerp(position, value, snapSpeed * engine::Time::deltaTime()));
        co_await engine::Wait::NextFrame();
    }
    snapping = false;
}

void SnappingScrollView::OnPointerDown(engine::PointerEventData&) {
    OnPointerDown();
}

void SnappingScrollView::OnPointerUp(engine::PointerEventData&) {
    OnPointerUp();
}

void SnappingScrollView::OnPointerDown() {
    dragging = true;
    StopRoutine(_snapRoutine);
    // The stopped routine does not reach its own last line, so the flag is cleared here; left set,
    // it would block Update from snapping.
    snapping = false;
}

void SnappingScrollView::OnPointerUp() {
    dragging = false;
}

} // namespace pitlane::garage
