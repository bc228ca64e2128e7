#pragma once
// Binds pointer events on an object to listeners without writing a component (a dimming layer that
// reacts to presses, a scroll view whose press and release another component follows). Like any
// handler it takes these events from the objects below it, drags included.

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace pitlane::engine {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
  public:
    const char* TypeName() const override { return "EventTrigger"; }

    UiEvent<PointerEventData&> onPointerDown;
    UiEvent<PointerEventData&> onPointerUp;
    UiEvent<PointerEventData&> onPointerClick;
    UiEvent<PointerEventData&> onBeginDrag;
    UiEvent<PointerEventData&> onDrag;
    UiEvent<PointerEventData&> onEndDrag;
    UiEvent<PointerEventData&> onDrop;

    void OnPointerDown(PointerEventData& data) override { onPointerDown.Invoke(data); }
    void OnPointerUp(PointerEventData& data) override { onPointerUp.Invoke(data); }
    void OnPointerClick(PointerEventData& data) override { onPointerClick.Invoke(data); }
    void OnBeginDrag(PointerEventData& data) override { onBeginDrag.Invoke(data); }
    void OnDrag(PointerEventData& data) override { onDrag.Invoke(data); }
    void OnEndDrag(PointerEventData& data) override { onEndDrag.Invoke(data); }
    void OnDrop(PointerEventData& data) override { onDrop.Invoke(data); }
};

} // namespace pitlane::engine
