/*
 * Works out a widget's rectangle from anchors, pivot and size, and keeps its anchored position
 * when the parent's rectangle changes. The anchored position is not stored: it is the local
 * position minus a reference point in the parent's rectangle. Each sync records the parent,
 * reference point and local position, so the next can tell a direct move from a parent change.
 * Code that needs world corners first syncs the whole chain of parents, since the world matrix
 * depends on all their positions. Layout changes also sync the rectangles below.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Dump.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace pitlane::engine {

namespace {
// Dumps stay readable and stable: two decimals are plenty for screen pixels.
double Rounded(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

// Positive when b lies counter-clockwise from a, negative when clockwise, zero when they are
// parallel or one is zero.
float Cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}
} // namespace

const char* RectTransform::TypeName() const {
    return "RectTransform";
}

void RectTransform::Describe(nlohmann::ordered_json& out) const {
    Rect r = ScreenRect();
    out["rect"] = {
        {"x", Rounded(r.x)}, {"y", Rounded(r.y)}, {"w", Rounded(r.width)}, {"h", Rounded(r.height)}};
}

// ---- layout ----

Vector2 RectTransform::ParentSize() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect().size();
    return {0, 0};
}

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    // Under a parent that is no RectTransform the anchors have nothing to span, so the reference
    // point is (0, 0) and the size is just _sizeDelta.
    return {};
}

Vector2 RectTransform::ReferencePointIn(const Rect& pr) const {
    Vector2 aMin = pr.min() + _anchorMin * pr.size();
    Vector2 aMax = pr.min() + _anchorMax * pr.size();
    // On one axis, a parent spanning -100 to 100 with anchors 0 and 1 and pivot 0.25 gives -100 +
    // 200 * 0.25 = -50.
    return aMin + (aMax - aMin) * _pivot;
}

Vector2 RectTransform::ReferencePoint() const {
    return ReferencePointIn(ParentRect());
}

Rect RectTransform::RectIn(const Rect& pr) const {
    // Parent width 200, anchors 0 to 1 and a delta of -20 give width 180, starting at -90 for
    // pivot 0.5. Equal anchors cancel the parent's size and leave the delta alone.
    Vector2 size = pr.size() * (_anchorMax - _anchorMin) + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    return RectIn(ParentRect());
}

void RectTransform::WriteLocalXY(const Vector2& xy) {
    Vector3 p = localPosition();
    SetLocalPosition(Vector3(xy.x, xy.y, p.z));
}

void RectTransform::SyncTo(const Vector2& ref) const {
    Vector2 local = LocalXY();
    // A local position other than the last synced one means the widget was moved directly. That
    // move wins: it is kept, and the anchored position follows from it.
    bool movedDirectly = local != _syncedLocal;
    // With a synced reference of 10 and local position 30, a reference that becomes 50 moves the
    // widget to 50 + (30 - 10) = 70.
    if (!movedDirectly && (ref != _syncedRef || parent() != _syncedParent)) {
        // The parent rectangle changed (or the parent did) under a widget nobody moved: keep its
        // anchored position, as a driven layout does.
        const_cast<RectTransform*>(this)->WriteLocalXY(ref + (_syncedLocal - _syncedRef));
    }
    _syncedParent = parent();
    _syncedRef = ref;
    // Read back after the possible write above, so the next sync does not take that write for a
    // direct move.
    _syncedLocal = LocalXY();
}

void RectTransform::Sync() const {
    SyncTo(ReferencePoint());
}

const detail::UiParts& RectTransform::Parts() const {
    const auto& comps = gameObject()->components();
    const Component* last = comps.empty() ? nullptr : comps.back().get();
    // The stored count starts at the largest size_t, so the first call builds the lists even for
    // an object without components.
    if (_parts.componentCount == comps.size() && _parts.lastComponent == last) return _parts;
    // Components are only ever appended, and removed at the end of a frame, so the count and the
    // last one tell whether the list changed.
    _parts = detail::UiParts{};
    _parts.componentCount = comps.size();
    _parts.lastComponent = last;
    // Graphics and groups are all gathered in component order, while only the first canvas and the
    // first mask are kept.
    for (const auto& c : comps) {
        Component* raw = c.get();
        if (auto* g = dynamic_cast<Graphic*>(raw))
            _parts.graphics.push_back(g);
        else if (auto* cg = dynamic_cast<CanvasGroup*>(raw))
            _parts.groups.push_back(cg);
        else if (auto* cv = dynamic_cast<Canvas*>(raw); cv && !_parts.canvas)
            _parts.canvas = cv;
        else if (auto* m = dynamic_cast<RectMask*>(raw); m && !_parts.mask)
            _parts.mask = m;
    }
    return _parts;
}

void RectTransform::SyncFromRoot(const Transform* t) {
    // Root first, down to t: each rectangle syncs against a parent already in line.
    if (!t) return;
    SyncFromRoot(t->parent());
    if (auto* rt = dynamic_cast<const RectTransform*>(t)) rt->Sync();
}

void RectTransform::SyncChain() const {
    SyncFromRoot(this);
}

void RectTransform::SyncSubtree() {
    // Handles this rectangle before its children and does not look upwards; bringing the parents
    // in line is left to the caller.
    Sync();
    for (Transform* child : children()) {
        if (auto* rt = dynamic_cast<RectTransform*>(child)) {
            rt->SyncSubtree();
        } else {
            // A plain transform in between: its rect children have an empty parent rect, but look deeper.
            std::vector<Transform*> stack(child->children().begin(), child->children().end());
            while (!stack.empty()) {
                Transform* t = stack.back();
                stack.pop_back();
                if (auto* inner = dynamic_cast<RectTransform*>(t))
                    inner->SyncSubtree();
                else
                    stack.insert(stack.end(), t->children().begin(), t->children().end());
            }
        }
    }
}

template <class F> void RectTransform::ChangeLayout(F&& change) {
    // Any pending parent change is settled first; otherwise the old local position would be
    // measured against the new reference point and the anchored position would come out wrong.
    SyncChain();
    Vector2 anchored = LocalXY() - ReferencePoint();
    change();
    // In a parent spanning -100 to 100, moving both anchors from 0.5 to 0 shifts the reference
    // from 0 to -100, so an anchored 10 goes from local 10 to local -90.
    WriteLocalXY(ReferencePoint() + anchored);
    _syncedParent = parent();
    _syncedRef = ReferencePoint();
    _syncedLocal = LocalXY();
    // Children keep their anchored positions inside the new rectangle.
    for (Transform* child : children())
        if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->SyncSubtree();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    ChangeLayout([&] { _anchorMin = v; });
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    ChangeLayout([&] { _anchorMax = v; });
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    // Both anchors change in one step, so the rectangles below sync once and never against a
    // half-changed pair.
    ChangeLayout([&] {
        _anchorMin = min;
        _anchorMax = max;
    });
}
void RectTransform::SetPivot(const Vector2& v) {
    ChangeLayout([&] { _pivot = v; });
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    ChangeLayout([&] { _sizeDelta = v; });
}

Vector2 RectTransform::anchoredPosition() const {
    SyncChain();
    return LocalXY() - ReferencePoint();
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
    SyncChain();
    WriteLocalXY(ReferencePoint() + v);
    // SyncChain has just recorded the parent and reference point, so only the local position needs
    // updating. Children need no sync: their reference points depend on this rectangle's size and
    // pivot, not on its position.
    _syncedLocal = LocalXY();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - _sizeDelta * _pivot;
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    Vector2 offset = v - offsetMin();
    // The upper-right corner stays put. With delta 100, pivot 0.5 and anchored 0, raising
    // offsetMin from -50 to -30 gives delta 80 and anchored 10, so offsetMax is still 10 + 40 =
    // 50.
    Vector2 anchored = anchoredPosition() + offset * (Vector2(1, 1) - _pivot);
    SetSizeDelta(_sizeDelta - offset);
    SetAnchoredPosition(anchored);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + _sizeDelta * (Vector2(1, 1) - _pivot);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 offset = v - offsetMax();
    // The mirror case, with the lower-left corner fixed: raising offsetMax from 50 to 70 gives
    // delta 120 and anchored 10, so offsetMin stays 10 - 60 = -50.
    Vector2 anchored = anchoredPosition() + offset * _pivot;
    SetSizeDelta(_sizeDelta + offset);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    int i = axis == RectAxis::HORIZONTAL ? 0 : 1;
    Vector2 delta = _sizeDelta;
    // Solves RectIn's size formula for the delta: size 150 in a parent of 200 with anchors 0 to 1
    // needs -50.
    delta[i] = size - ParentSize()[i] * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetParent(Transform* newParent, bool worldPositionStays) {
    SyncChain();
    // Must be taken while the old parent is still in place, as the reference point belongs to it.
    Vector2 anchored = LocalXY() - ReferencePoint();
    Transform::SetParent(newParent, worldPositionStays);
    // When the world position stays, the local position set by the base call is kept instead, and
    // the anchored position follows from it.
    if (!worldPositionStays) WriteLocalXY(ReferencePoint() + anchored);
    _syncedParent = parent();
    _syncedRef = ReferencePoint();
    _syncedLocal = LocalXY();
    for (Transform* child : children())
        if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->SyncSubtree();
}

// ---- corners and screen helpers ----

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    Rect r = rect();
    corners[0] = Vector3(r.xMin(), r.yMin(), 0);
    corners[1] = Vector3(r.xMin(), r.yMax(), 0);
    corners[2] = Vector3(r.xMax(), r.yMax(), 0);
    corners[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    // Comes before the matrix is read, since syncing may rewrite local positions anywhere up the
    // chain.
    SyncChain();
    GetLocalCorners(corners);
    glm::mat4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector3(m * glm::vec4(corners[i], 1.0f));
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    std::array<Vector3, 4> c;
    GetWorldCorners(c.data());
    return c;
}

Rect RectTransform::ScreenRect() const {
    auto c = WorldCorners();
    // Starts from a real corner, not from zero, so the bounds of a distant rectangle do not
    // stretch to the origin.
    Vector2 lo(c[0].x, c[0].y), hi = lo;
    for (const auto& p : c) {
        lo = glm::min(lo, Vector2(p.x, p.y));
        hi = glm::max(hi, Vector2(p.x, p.y));
    }
    return Rect::MinMax(lo, hi);
}

Vector2 RectTransform::ScreenCenter() const {
    auto c = WorldCorners();
    Vector3 sum = c[0] + c[1] + c[2] + c[3];
    return {sum.x / 4, sum.y / 4};
}

namespace detail {
// Point in a convex quad given in order around its edge, either winding; edges count as inside.
bool QuadContains(const Vector3 corners[4], const Vector2& p) {
    // A point inside lies on the same side of all four edges, so mixed signs mean outside. For
    // corners (0,0), (0,1), (1,1), (1,0), the point (2,0.5) gives -2 at the first edge and 1 at
    // the third.
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        Vector2 a(corners[i].x, corners[i].y);
        Vector2 b(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y);
        float c = Cross(b - a, p - a);
        if (c > 0) anyPositive = true;
        if (c < 0) anyNegative = true;
        if (anyPositive && anyNegative) return false;
    }
    // A collapsed rectangle (zero width, height or scale) covers nothing.
    Vector2 d1(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
    Vector2 d2(corners[3].x - corners[1].x, corners[3].y - corners[1].y);
    // The diagonals' cross product is twice the signed area. Without this test, points in line
    // with a flat quad would pass the loop, as every product there is zero.
    return Cross(d1, d2) != 0;
}
} // namespace detail

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    Vector3 c[4];
    GetWorldCorners(c);
    return detail::QuadContains(c, screenPoint);
}

bool RectTransform::ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& localPoint) const {
    SyncChain();
    glm::mat4 m = localToWorldMatrix();
    // Solve for the local point on this rectangle's plane (z = 0) that lands on the screen point.
    Vector2 origin(m[3].x, m[3].y);
    Vector2 ax(m[0].x, m[0].y), ay(m[1].x, m[1].y);
    float det = Cross(ax, ay);
    // localPoint is left untouched on this path, so callers must check the result before reading
    // it.
    if (det == 0 || !std::isfinite(det)) return false;
    Vector2 d = screenPoint - origin;
    // Cramer's rule: with scale 2 and origin (100,50), screen point (120,60) gives d = (20,10),
    // det = 4 and the local point (10,5).
    localPoint = Vector2(Cross(d, ay) / det, Cross(ax, d) / det);
    return true;
}

Canvas* RectTransform::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

// ---- paths and the runner's tap points ----

RectTransform* FindWidget(std::string_view path) {
    GameObject* go = GameObject::Find(path);
    if (!go) {
        // Only after the full path fails is its first segment dropped, so "Garage/Canvas/Button"
        // is tried again as "Canvas/Button".
        if (auto slash = path.find('/'); slash != std::string_view::npos)
            go = GameObject::Find(path.substr(slash + 1));
    }
    return go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
}

void RegisterUiScreenPoints() {
    static bool registered = false;
    if (registered) return;
    // Later calls return above, so the resolver is added only once.
    registered = true;
    AddScreenPointResolver([](GameObject* go) -> std::optional<Vector2> {
        auto* rt = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
        // Only widgets on a canvas live in screen space.
        if (!rt || !go->GetComponentInParent<Canvas>(true)) return std::nullopt;
        return rt->ScreenCenter();
    });
}

namespace {
// Linked with every program that uses widgets (this file holds RectTransform's virtual functions).
[[maybe_unused]] const bool g_uiScreenPointsRegistered = (RegisterUiScreenPoints(), true);
} // namespace

} // namespace pitlane::engine
