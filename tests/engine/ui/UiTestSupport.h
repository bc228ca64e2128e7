/*
 * Small factories build on each other, a rect, then an image on it, then a button that uses the
 * image as its target graphic, while the pointer helpers queue input and run one frame per call. A
 * gesture is a Press, then MoveTo calls as needed, then a Release, so each stage gets its own
 * frame.
 */
#pragma once
// Builders and pointer helpers shared by the UI tests.

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <string>

namespace pitlane::engine::testing_ui {

// A widget with centred anchors and pivot.
inline RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 anchored, Vector2 size) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    // The cast relies on CreateWith having made a RectTransform the object's transform.
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchored);
    return rt;
}

inline Image* MakeImage(const std::string& name, Transform* parent, Vector2 anchored, Vector2 size) {
    return MakeRect(name, parent, anchored, size)->gameObject()->AddComponent<Image>();
}

inline Button* MakeButton(const std::string& name, Transform* parent, Vector2 anchored, Vector2 size) {
    Image* image = MakeImage(name, parent, anchored, size);
    auto* button = image->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(image);
    return button;
}

inline void Press(Runtime& rt, Vector2 p) {
    // The move is queued first so that the pointer is already at p when it goes down.
    rt.input().Queue({InputEvent::Kind::POINTER_MOVE, p});
    rt.input().Queue({InputEvent::Kind::POINTER_DOWN, p});
    rt.Step();
}
inline void MoveTo(Runtime& rt, Vector2 p) {
    rt.input().Queue({InputEvent::Kind::POINTER_MOVE, p});
    rt.Step();
}
inline void Release(Runtime& rt, Vector2 p) {
    rt.input().Queue({InputEvent::Kind::POINTER_MOVE, p});
    rt.input().Queue({InputEvent::Kind::POINTER_UP, p});
    rt.Step();
}

// The screen centre of the reference canvas.
inline constexpr Vector2 CENTRE{540, 960};

} // namespace pitlane::engine::testing_ui
