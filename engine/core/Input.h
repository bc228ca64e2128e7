#pragma once
// Latched input for one frame: pointer button 0 (touch) with its position in screen pixels of the
// reference canvas, and keys. Front ends queue raw events; the runtime latches them at frame start.

#include "engine/math/Math.h"

#include <deque>
#include <set>

namespace pitlane::engine {

enum class KeyCode { NONE, ESCAPE, LEFT, RIGHT, UP, DOWN, SPACE, RETURN, F12, BACKSPACE, TAB, R };

struct InputEvent {
    enum class Kind { POINTER_DOWN, POINTER_UP, POINTER_MOVE, KEY_DOWN, KEY_UP };
    Kind kind;
    Vector2 position{0, 0};
    KeyCode key = KeyCode::NONE;
};

class InputState {
  public:
    void Queue(const InputEvent& e) { _queue.push_back(e); }
    // Applies queued events for a new frame. A press and a release queued for the same frame are
    // split: the release is delivered on the next frame, so neither is lost.
    void Latch();

    bool pointerDown = false; // went down this frame
    bool pointerUp = false;   // went up this frame
    bool pointerHeld = false;
    Vector2 pointerPosition{0, 0};
    std::set<KeyCode> keysDown, keysUp, keysHeld;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 326;

  private:
    std::deque<InputEvent> _queue;
};

class Input {
  public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    static Vector3 mousePosition();
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(KeyCode key);
};

class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
};

} // namespace pitlane::engine
