#pragma once
// Turns the pointer into UI events. The current event system raycasts the pointer into every active
// canvas when the pointer moves, goes down or up and while it is pressed, and sends press, release,
// click and drag events to the handlers found on the topmost hit or its parents. One per scene is enough; a
// canvas makes one when none exists.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/EventHandlers.h"

#include <vector>

namespace pitlane::engine {

class EventSystem : public Component {
  public:
    // Pixels the pointer must travel from the press before a drag begins.
    static constexpr float DEFAULT_DRAG_THRESHOLD = 10;

    const char* TypeName() const override { return "EventSystem"; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The event system that handles input: the first active one, in creation order.
    static EventSystem* current();
    // current(), or a new one (kept across scene loads) when there is none.
    static EventSystem* Ensure();

    // Every widget under a screen point, topmost first: canvases by draw order (overlay above
    // camera, higher sorting order above lower, later above earlier), then within a canvas the
    // widget drawn last first. Widgets with raycastTarget off, disabled graphics and those under
    // a canvas group that does not block raycasts are left out.
    static std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);
    // Whether the pointer (or a given point) is over a widget that takes touches.
    static bool IsPointerOverUI();
    static bool IsPointerOverUI(const Vector2& screenPoint);

    GameObject* currentSelectedGameObject() const { return _selected.Get(); }
    // Deselects the old selection and selects the new one (either may be null).
    void SetSelectedGameObject(GameObject* go);

    float dragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }
    // The pointer as of the last frame processed (during a press: that press).
    const PointerEventData& pointer() const { return _pointer; }
    // The hits of the last raycast (a resting pointer keeps them).
    const std::vector<RaycastResult>& lastRaycast() const { return _lastHits; }

  private:
    void ProcessPress(GameObject* over);
    void ProcessDrag(GameObject* over);
    void ProcessRelease(GameObject* over);

    PointerEventData _pointer;
    bool _pressActive = false;
    Ref<GameObject> _selected;
    float _dragThreshold = DEFAULT_DRAG_THRESHOLD;
    std::vector<RaycastResult> _lastHits;
    bool _raycastKnown = false;
};

} // namespace pitlane::engine
