#include "engine/ui/EventSystem.h"

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace pitlane::engine {

namespace {
Ref<EventSystem>& Current() {
    static Ref<EventSystem> current;
    return current;
}
[[maybe_unused]] const bool g_resetRegistered = RegisterProcessReset([] { Current().Reset(); });
} // namespace

void EventSystem::OnEnable() {
    if (!Current()) Current() = this;
}

void EventSystem::OnDisable() {
    if (Current() == this) Current().Reset();
    // A press cut short by switching the system off ends without a click.
    _pressActive = false;
    _pointer = PointerEventData{};
    _raycastKnown = false;
}

EventSystem* EventSystem::current() {
    EventSystem* es = Current().Get();
    if (es && es->isActiveAndEnabled() && !es->gameObject()->pendingDestroy()) return es;
    Current().Reset();
    if (!Runtime::HasCurrent()) return nullptr;
    for (EventSystem* candidate : GameObject::FindObjectsOfType<EventSystem>()) {
        if (candidate->isActiveAndEnabled() && !candidate->gameObject()->pendingDestroy()) {
            Current() = candidate;
            return candidate;
        }
    }
    return nullptr;
}

EventSystem* EventSystem::Ensure() {
    if (EventSystem* es = current()) return es;
    GameObject* go = GameObject::Create("EventSystem");
    DontDestroyOnLoad(go);
    auto* es = go->AddComponent<EventSystem>();
    Current() = es;
    return es;
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) {
    std::vector<RaycastResult> all;
    if (!Runtime::HasCurrent()) return all;
    auto canvases = Canvas::SortingCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto hits = (*it)->Raycast(screenPoint);
        all.insert(all.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
    }
    return all;
}

bool EventSystem::IsPointerOverUI() {
    Vector3 p = Input::mousePosition();
    return IsPointerOverUI(Vector2(p.x, p.y));
}

bool EventSystem::IsPointerOverUI(const Vector2& screenPoint) {
    return !RaycastAll(screenPoint).empty();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = _selected.Get();
    if (old == go) return;
    _selected = go;
    if (old) ExecuteEvent<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have selected something else meanwhile; the newest choice stands.
    if (go && _selected == go) ExecuteEvent<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Update() {
    if (current() != this) return; // only one system handles the pointer
    const InputState& in = Runtime::Current().input();
    Vector2 position = in.pointerPosition;
    // A resting pointer keeps what is under it: the raycast runs when the pointer moves, goes down
    // or up, and every frame of a press (drags and drops ask each frame).
    const bool pointerEvent = in.pointerDown || in.pointerUp || in.pointerHeld || _pressActive ||
                              !_raycastKnown || position != _pointer.position;
    if (pointerEvent) {
        _lastHits = RaycastAll(position);
        _raycastKnown = true;
    }
    GameObject* over = _lastHits.empty() ? nullptr : _lastHits.front().gameObject.Get();

    _pointer.delta = position - _pointer.position;
    _pointer.position = position;
    _pointer.pointerCurrentRaycast = _lastHits.empty() ? RaycastResult{} : _lastHits.front();

    if (in.pointerDown) {
        // A release we never saw (the system was busy elsewhere) ends the old press first, unclicked.
        if (_pressActive) ProcessRelease(nullptr);
        ProcessPress(over);
    }
    // Moves up to and including the release frame reach the drag before it ends.
    if (_pressActive) ProcessDrag(over);
    if (in.pointerUp && _pressActive) ProcessRelease(over);
}

void EventSystem::ProcessPress(GameObject* over) {
    PointerEventData& e = _pointer;
    e.delta = Vector2(0, 0);
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    e.eligibleForClick = true;
    e.dragging = false;
    e.used = false;
    _pressActive = true;

    // Pressing elsewhere ends the current selection (an input field stops editing).
    GameObject* selectable = GetEventHandler<ISelectHandler>(over);
    if (selectable != _selected.Get()) SetSelectedGameObject(selectable);

    GameObject* press = GetEventHandler<IPointerDownHandler>(over);
    if (press)
        ExecuteEvent<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    else
        press = GetEventHandler<IPointerClickHandler>(over);
    e.pointerPress = press;
    e.rawPointerPress = over;
    GameObject* drag = GetEventHandler<IDragHandler>(over);
    e.pointerDrag = drag;
    if (drag)
        ExecuteEvent<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::ProcessDrag(GameObject* /*over*/) {
    PointerEventData& e = _pointer;
    GameObject* drag = e.pointerDrag.Get();
    if (!drag) return;
    bool moving = e.delta.x != 0 || e.delta.y != 0;
    if (!e.dragging) {
        Vector2 travel = e.position - e.pressPosition;
        if (glm::dot(travel, travel) < _dragThreshold * _dragThreshold) return;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
        moving = true;
    }
    if (!moving) return;
    // A drag taken by another object than the one pressed releases that one, without a click.
    if (GameObject* press = e.pointerPress.Get(); press && press != drag) {
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress.Reset();
    }
    ExecuteEvent<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::ProcessRelease(GameObject* over) {
    PointerEventData& e = _pointer;
    if (GameObject* press = e.pointerPress.Get()) {
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
        if (e.eligibleForClick && clickHandler == press)
            ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (e.dragging) {
        if (GameObject* drop = GetEventHandler<IDropHandler>(over))
            ExecuteEvent<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(e); });
        if (GameObject* drag = e.pointerDrag.Get())
            ExecuteEvent<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    }
    e.eligibleForClick = false;
    e.dragging = false;
    e.pointerPress.Reset();
    e.rawPointerPress.Reset();
    e.pointerDrag.Reset();
    _pressActive = false;
}

} // namespace pitlane::engine
