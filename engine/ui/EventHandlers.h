#pragma once
// What the event system hands to widgets: the hits of a raycast, the state of one press of the
// pointer, and the handler interfaces a component implements to receive pointer events. A handler
// is looked up on the object that was hit and then on its parents, interface by interface.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <vector>

namespace pitlane::engine {

class Canvas;
class Graphic;

// One widget under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    // The canvas the hit sorts with (the nearest root or sorting-override canvas).
    Ref<Canvas> canvas;
    int sortingOrder = 0;
    // Draw index within its canvas: higher is drawn later, i.e. on top.
    int depth = 0;
    // Distance along the view; UI lies in the screen plane, so 0.
    float distance = 0;
    Vector2 screenPosition{0, 0};

    bool IsValid() const { return static_cast<bool>(gameObject); }
};

// The pointer during one press, from down to up.
struct PointerEventData {
    int button = 0;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The object that took the press (down handler, else click handler); gets the release.
    Ref<GameObject> pointerPress;
    // The object that was hit when the press began.
    Ref<GameObject> rawPointerPress;
    // The object that drags would go to (drag handler up from the hit).
    Ref<GameObject> pointerDrag;
    bool eligibleForClick = false;
    bool dragging = false;
    bool used = false;

    void Use() { used = true; }
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// Down and up on the same handler, with no drag begun elsewhere in between.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent on press to the object that would take a drag (a scroll view stops gliding here).
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// The release of a drag, on the handler under the pointer.
class IDropHandler {
  public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// The object, from start up through its parents, with an active and enabled component implementing
// Handler; null if none.
template <class Handler> GameObject* GetEventHandler(GameObject* start) {
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!go->IsAlive()) continue;
        for (const auto& c : go->components()) {
            if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
            if (dynamic_cast<Handler*>(c.get())) return go;
        }
    }
    return nullptr;
}

// Calls f on every active and enabled component of target that implements Handler, in creation
// order. Returns whether any did.
template <class Handler, class F> bool ExecuteEvent(GameObject* target, F&& f) {
    if (!target || !target->IsAlive()) return false;
    // Handlers may add components; take the list first.
    std::vector<Component*> comps;
    for (const auto& c : target->components())
        comps.push_back(c.get());
    bool any = false;
    for (Component* c : comps) {
        if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<Handler*>(c)) {
            f(*h);
            any = true;
        }
    }
    return any;
}

} // namespace pitlane::engine
