#pragma once
// A scroll view: the player drags its content inside the viewport; released, the content glides on
// and slows down (velocity *= decelerationRate ^ dt each frame) until it rests. Clamped movement
// keeps the content covering the viewport. onValueChanged reports the normalised position (0..1
// per axis: 0 = left / bottom edge of the content at the viewport's edge) once per frame it moves.

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

#include <nlohmann/json_fwd.hpp>

namespace pitlane::engine {

enum class MovementType { UNRESTRICTED, CLAMPED };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    // Below this speed (pixels per second) a glide stops.
    static constexpr float REST_SPEED = 1;

    const char* TypeName() const override { return "ScrollRect"; }
    // "normalizedPosition", "velocity".
    void Describe(nlohmann::ordered_json& out) const override;
    void LateUpdate() override;
    void OnDisable() override;

    UiEvent<Vector2> onValueChanged;

    RectTransform* content() const { return _content.Get(); }
    void SetContent(RectTransform* content);
    // The visible window; null means this object's own rectangle.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { _viewport = viewport; }
    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool value) { _horizontal = value; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool value) { _vertical = value; }
    MovementType movementType() const { return _movementType; }
    void SetMovementType(MovementType type) { _movementType = type; }
    bool inertia() const { return _inertia; }
    void SetInertia(bool value) { _inertia = value; }
    float decelerationRate() const { return _decelerationRate; }
    // Fraction of the speed left after one second, 0..1.
    void SetDecelerationRate(float rate);

    // Pixels per second of the content (content-parent space).
    Vector2 velocity() const { return _velocity; }
    void SetVelocity(const Vector2& v) { _velocity = v; }
    void StopMovement() { _velocity = Vector2(0, 0); }
    bool dragging() const { return _dragging; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& value);
    float horizontalNormalizedPosition() const { return NormalizedAxis(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(0, value); }
    float verticalNormalizedPosition() const { return NormalizedAxis(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(1, value); }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  private:
    struct Bounds {
        Vector2 min{0, 0};
        Vector2 max{0, 0};
        Vector2 size() const { return max - min; }
    };
    // Both in the space of the content's parent, where its anchored position moves it.
    Bounds ContentBounds() const;
    Bounds ViewBounds() const;
    Vector2 ToContentParent(const Vector2& screenPoint) const;
    // What would move content placed at `position` back inside the viewport (clamped axes only).
    Vector2 ClampOffset(const Vector2& position) const;
    float NormalizedAxis(int axis) const;
    void SetNormalizedAxis(int axis, float value);
    void MoveContentTo(const Vector2& position);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::CLAMPED;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    Vector2 _velocity{0, 0};
    bool _dragging = false;
    Vector2 _pointerStart{0, 0};
    Vector2 _contentStart{0, 0};
    bool _hasPrevious = false;
    Vector2 _previousPosition{0, 0};
    Vector2 _previousSize{0, 0};
    // A normalised position set from code reads back exactly while nothing has moved since.
    struct AxisCache {
        bool valid = false;
        float value = 0;
        float position = 0;
        float contentSize = 0;
        float viewMin = 0;
        float viewSize = 0;
    };
    mutable AxisCache _cache[2];
};

} // namespace pitlane::engine
