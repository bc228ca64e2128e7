/*
 * Moves a content rectangle within a viewport by dragging, gliding or a normalised position set
 * from code. All measuring is done in the space of the content's parent, so differences can be
 * added straight to its anchored position. Drag events place the content relative to where the
 * drag began, while LateUpdate measures its speed; after release LateUpdate applies that speed,
 * clamps the result and reports changes to listeners.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Time.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
double Rounded(float v, double scale) {
    return std::round(static_cast<double>(v) * scale) / scale;
}
} // namespace

void ScrollRect::Describe(nlohmann::ordered_json& out) const {
    if (!content()) return;
    Vector2 n = normalizedPosition();
    out["normalizedPosition"] = {Rounded(n.x, 1e4), Rounded(n.y, 1e4)};
    out["velocity"] = {Rounded(_velocity.x, 100), Rounded(_velocity.y, 100)};
}

// Forgetting the previous position and size keeps the switch itself from being reported as a
// movement, and the cached positions belonged to the old content.
void ScrollRect::SetContent(RectTransform* content) {
    _content = content;
    _hasPrevious = false;
    _cache[0].valid = _cache[1].valid = false;
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = _viewport.Get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

// A NaN would spread into the velocity and then the position, so it counts as 0, which ends a
// glide at the next frame that takes time.
void ScrollRect::SetDecelerationRate(float rate) {
    _decelerationRate = std::isnan(rate) ? 0.0f : Clamp01(rate);
}

Vector2 ScrollRect::ToContentParent(const Vector2& screenPoint) const {
    Transform* parent = content() ? content()->parent() : nullptr;
    if (auto* rt = dynamic_cast<RectTransform*>(parent)) {
        Vector2 local;
        if (rt->ScreenPointToLocalPoint(screenPoint, local)) return local;
        return Vector2(0, 0);
    }
    if (parent) {
        Vector3 p = parent->InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, 0));
        return Vector2(p.x, p.y);
    }
    return screenPoint;
}

namespace {
// Bounds of world corners seen from a transform (null: world).
template <class Corners>
void BoundsIn(const Transform* space, const Corners& corners, Vector2& lo, Vector2& hi) {
    // The box spans all four transformed corners, so a rotated rectangle yields its axis-aligned
    // bounds.
    glm::mat4 toSpace = space ? glm::inverse(space->localToWorldMatrix()) : glm::mat4(1.0f);
    for (size_t i = 0; i < 4; ++i) {
        Vector3 p(toSpace * glm::vec4(corners[i], 1.0f));
        Vector2 q(p.x, p.y);
        // The first corner seeds the box; starting from zero would stretch it to the origin.
        if (i == 0) {
            lo = hi = q;
        } else {
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
}
} // namespace

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    Bounds b;
    if (RectTransform* c = content()) BoundsIn(c->parent(), c->WorldCorners(), b.min, b.max);
    return b;
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Bounds b;
    RectTransform* v = viewport();
    if (v && content()) BoundsIn(content()->parent(), v->WorldCorners(), b.min, b.max);
    return b;
}

Vector2 ScrollRect::ClampOffset(const Vector2& position) const {
    Vector2 offset(0, 0);
    RectTransform* c = content();
    if (!c || _movementType == MovementType::UNRESTRICTED) return offset;
    Bounds content = ContentBounds();
    Bounds view = ViewBounds();
    // The bounds are measured where the content is now and shifted to the proposed position, so
    // nothing has to move for the test.
    Vector2 shift = position - c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !_horizontal) || (a == 1 && !_vertical)) continue;
        float cMin = content.min[a] + shift[a];
        float cMax = content.max[a] + shift[a];
        // With content 60 wide in a view of 100 the excess is 40. Pivot 0 pads the far side, which
        // holds the content at the low edge; pivot 1 holds it at the high edge and 0.5 centres it.
        float excess = view.size()[a] - (cMax - cMin);
        // Content smaller than the view sits at the view's edge that its pivot names.
        if (excess > 0) {
            cMin -= excess * c->pivot()[a];
            cMax += excess * (1 - c->pivot()[a]);
        }
        // After the padding the range is at least as wide as the view, so at most one edge can
        // show a gap. For a view of 0..100, content at 20..320 gets an offset of -20.
        if (cMin > view.min[a])
            offset[a] = view.min[a] - cMin;
        else if (cMax < view.max[a])
            offset[a] = view.max[a] - cMax;
    }
    return offset;
}

void ScrollRect::MoveContentTo(const Vector2& position) {
    if (RectTransform* c = content(); c && c->anchoredPosition() != position)
        c->SetAnchoredPosition(position);
}

float ScrollRect::NormalizedAxis(int axis) const {
    RectTransform* c = content();
    if (!c) return 0;
    Bounds content = ContentBounds();
    Bounds view = ViewBounds();
    AxisCache& cache = _cache[axis];
    // Exact comparison is intended: the stored value holds only while position and sizes are the
    // very ones it was set with.
    if (cache.valid && cache.position == c->anchoredPosition()[axis] &&
        cache.contentSize == content.size()[axis] && cache.viewMin == view.min[axis] &&
        cache.viewSize == view.size()[axis])
        return cache.value;
    float hidden = content.size()[axis] - view.size()[axis];
    // Nothing is hidden, so there is no range to divide by, and the answer is just one end or the
    // other.
    if (hidden <= 0) return view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
    // Content at -50..250 in a view of 0..100 hides 200, giving 50 / 200 = 0.25.
    return (view.min[axis] - content.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedAxis(int axis, float value) {
    RectTransform* c = content();
    if (!c || std::isnan(value)) return;
    Bounds content = ContentBounds();
    Bounds view = ViewBounds();
    float hidden = content.size()[axis] - view.size()[axis];
    // The inverse of NormalizedAxis: 0.25 with 200 hidden puts the content's low edge 50 below the
    // view's. The value isn't limited to 0..1 here; clamped content is pulled back by LateUpdate.
    float wantedMin = view.min[axis] - value * hidden;
    Vector2 position = c->anchoredPosition();
    position[axis] += wantedMin - content.min[axis];
    MoveContentTo(position);
    _cache[axis] = AxisCache{
        true, value, c->anchoredPosition()[axis], content.size()[axis], view.min[axis], view.size()[axis]};
}

Vector2 ScrollRect::normalizedPosition() const {
    return Vector2(NormalizedAxis(0), NormalizedAxis(1));
}

void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    SetNormalizedAxis(0, value.x);
    SetNormalizedAxis(1, value.y);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*data*/) {
    _velocity = Vector2(0, 0);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!content() || !isActiveAndEnabled()) return;
    _dragging = true;
    _pointerStart = ToContentParent(data.position);
    _contentStart = content()->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* c = content();
    if (!_dragging || !c) return;
    // Measured from the start of the drag, not from the last event, so a pointer that overshoots
    // an edge must come back by the same distance before the content follows again.
    Vector2 position = _contentStart + (ToContentParent(data.position) - _pointerStart);
    Vector2 current = c->anchoredPosition();
    if (!_horizontal) position.x = current.x;
    if (!_vertical) position.y = current.y;
    position += ClampOffset(position);
    MoveContentTo(position);
}

void ScrollRect::OnEndDrag(PointerEventData& /*data*/) {
    _dragging = false;
}

void ScrollRect::OnDisable() {
    // A drag flag left set would keep LateUpdate from gliding and clamping once the object is
    // enabled again.
    _dragging = false;
    _velocity = Vector2(0, 0);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 position = c->anchoredPosition();
    if (!_dragging) {
        if (_velocity != Vector2(0, 0)) {
            for (int a = 0; a < 2; ++a) {
                bool free = a == 0 ? _horizontal : _vertical;
                if (!free || !_inertia) {
                    _velocity[a] = 0;
                    continue;
                }
                // The power makes the slowdown independent of frame rate: at 0.135, 1000 falls to
                // 135 after one second, however many frames it took.
                _velocity[a] *= std::pow(_decelerationRate, dt);
                // Exponential decay never quite reaches zero, so the glide is cut off here.
                if (std::fabs(_velocity[a]) < REST_SPEED) _velocity[a] = 0;
                position[a] += _velocity[a] * dt;
            }
        }
        // Clamped content never rests outside the view, whatever moved it.
        Vector2 offset = ClampOffset(position);
        for (int a = 0; a < 2; ++a) {
            if (offset[a] == 0) continue;
            position[a] += offset[a];
            // Only the axis that hit an edge stops; the other glides on.
            _velocity[a] = 0;
        }
        MoveContentTo(position);
    } else if (_inertia && dt > 0 && _hasPrevious) {
        // Smoothed speed of the finger, handed on to the glide at release.
        Vector2 measured = (position - _previousPosition) / dt;
        // At dt 0.02 the blend is 0.2, so a speed of 0 measured at 500 becomes 100; from 0.1
        // seconds up the measured speed replaces the old one entirely.
        _velocity = LerpUnclamped(_velocity, measured, Clamp01(dt * 10));
    }
    // Read before the listeners run, so a move made by one of them shows up as a change in the
    // next frame.
    Vector2 now = c->anchoredPosition();
    Vector2 size = ContentBounds().size();
    if (_hasPrevious && (now != _previousPosition || size != _previousSize))
        onValueChanged.Invoke(normalizedPosition());
    _hasPrevious = true;
    _previousPosition = now;
    _previousSize = size;
}

} // namespace pitlane::engine
