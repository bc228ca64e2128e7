#pragma once
// The transform of a UI widget: a rectangle placed by anchors in its parent's rectangle, a pivot and an
// offset from the anchors. UI space is screen pixels of the 1080x1920 reference canvas, origin
// bottom-left, the same space as the pointer position.
//
// The anchored position is kept across changes of the parent's rectangle and across re-parenting;
// moving the transform directly (position, localPosition) moves the anchored position with it.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace pitlane::engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;
class RectTransform;

namespace detail {
struct UiLayoutAccess;
// The UI components of one widget's object, looked up once and kept until its components change.
struct UiParts {
    size_t componentCount = static_cast<size_t>(-1);
    const Component* lastComponent = nullptr;
    std::vector<Graphic*> graphics;
    std::vector<CanvasGroup*> groups;
    Canvas* canvas = nullptr;
    RectMask* mask = nullptr;
};
} // namespace detail

// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static Rect MinMax(const Vector2& min, const Vector2& max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Edges included.
    bool Contains(const Vector2& p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class RectAxis { HORIZONTAL, VERTICAL };

class RectTransform : public Transform {
  public:
    const char* TypeName() const override;
    // "rect": the widget's screen rectangle (bounds of its world corners).
    void Describe(nlohmann::ordered_json& out) const override;

    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    Vector2 pivot() const { return _pivot; }
    // Keeps the anchored position, so the rectangle moves around the pivot.
    void SetPivot(const Vector2& v);
    // The pivot's offset from the anchor reference point (the anchors' box, interpolated by the pivot).
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    // Size minus the size of the anchors' box in the parent.
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vector2& v);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);
    // Sets the size along one axis, keeping the anchors (so it changes sizeDelta).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // The rectangle in local space: the pivot sits at the origin.
    Rect rect() const;

    // Corners in world (= UI screen) space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    std::array<Vector3, 4> WorldCorners() const;
    void GetLocalCorners(Vector3 corners[4]) const;
    // Bounds of the world corners on the screen.
    Rect ScreenRect() const;
    // Middle of the four world corners.
    Vector2 ScreenCenter() const;
    // Exact test against the (possibly rotated or scaled) rectangle.
    bool ContainsScreenPoint(const Vector2& screenPoint) const;
    // The screen point in this rectangle's local space (pivot at the origin); false when the
    // rectangle is collapsed so that no point maps back.
    bool ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& localPoint) const;

    // The nearest canvas among this object and its parents, or null.
    Canvas* canvas() const;

    // Re-parents. With worldPositionStays false the anchored position, anchors and size are kept
    // relative to the new parent (a widget built under a parent lands where its anchors say).
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // Brings this rectangle and everything below it in line with changed parent rectangles. The
    // widget code calls it; game code does not need to.
    void SyncSubtree();

  private:
    friend class Canvas;
    friend struct detail::UiLayoutAccess;
    Vector2 ParentSize() const;
    Rect ParentRect() const;
    Vector2 ReferencePoint() const;
    // The same, given the parent's rectangle (the canvas walk hands it down).
    Rect RectIn(const Rect& parentRect) const;
    Vector2 ReferencePointIn(const Rect& parentRect) const;
    void SyncTo(const Vector2& ref) const;
    const detail::UiParts& Parts() const;
    Vector2 LocalXY() const { return {localPosition().x, localPosition().y}; }
    void WriteLocalXY(const Vector2& xy);
    // Makes the local position consistent with the parent rectangle (see the header comment).
    void Sync() const;
    void SyncChain() const;
    static void SyncFromRoot(const Transform* t);
    template <class F> void ChangeLayout(F&& change);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
    // Layout sync: the parent, reference point and local position as of the last sync.
    mutable const Transform* _syncedParent = nullptr;
    mutable Vector2 _syncedRef{0, 0};
    mutable Vector2 _syncedLocal{0, 0};
    mutable detail::UiParts _parts;
};

namespace detail {
// Point in a convex quad given corner by corner (either winding); edges count as inside, a collapsed
// quad covers nothing.
bool QuadContains(const Vector3 corners[4], const Vector2& p);
} // namespace detail

// Finds an active widget by path, "Canvas/Panel/Button"; a leading scene name ("Garage/Canvas/...")
// is accepted as well.
RectTransform* FindWidget(std::string_view path);

// Lets the runner's "tap PATH" hit the centre of a widget's screen rectangle. Safe to call more
// than once; RectTransform.cpp calls it at start-up.
void RegisterUiScreenPoints();

} // namespace pitlane::engine
