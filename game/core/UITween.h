#pragma once
// The short interface animations of menus and popups, on the engine's tweens: moving a panel to an
// anchored position, rotating, fading an image, an endless shake, and the wiggle that makes a button
// pulse and rock to draw attention. A new wiggle stops the previous one (only one wiggles at a time);
// a wiggle leaves every other tween and delayed action of the game alone.

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <functional>

namespace pitlane::engine {
class Image;
class RectTransform;
} // namespace pitlane::engine

namespace pitlane::game {

class UITween {
  public:
    using Callback = std::function<void()>;

    // The wiggle's timing: each step of the pulse and the rock, and the pause between cycles.
    static constexpr float WIGGLE_STEP_SECONDS = 1.0f / 12.0f;
    static constexpr float WIGGLE_PAUSE_SECONDS = 1.5f;
    static constexpr float WIGGLE_SCALE = 1.2f;
    static constexpr float WIGGLE_ANGLE = 6.0f;

    // Tweens the anchored position to target over duration (default easing), then calls back. An object
    // without a rectangle gets a tween that never runs.
    static engine::TweenPtr UIMove(engine::GameObject* obj, const engine::Vector2& target, float duration,
                                   Callback callback = {});
    static engine::TweenPtr UIMove(engine::Transform* transform, const engine::Vector2& target,
                                   float duration, Callback callback = {});
    static engine::TweenPtr UIMove(engine::RectTransform* rect, const engine::Vector2& target, float duration,
                                   Callback callback = {});
    static void UIMove(engine::RectTransform* rect, const engine::Vector2& target, float duration,
                       Callback callback, engine::Ease ease);

    // Tweens the local rotation to the Euler angles the short way, in-out circular, then calls back.
    static engine::TweenPtr UIRotation(engine::GameObject* obj, const engine::Vector3& angles, float duration,
                                       Callback callback = {});

    // Fades the alpha of the image on the object (colour kept).
    static engine::TweenPtr AlphaFade(engine::RectTransform* rect, float value, float duration);
    static engine::TweenPtr AlphaFade(engine::GameObject* obj, float endValue, float duration);
    static engine::TweenPtr AlphaFade(engine::Image* image, float value, float duration);
    // Sets the alpha to startValue at once, then fades to endValue.
    static engine::TweenPtr AlphaFade(engine::GameObject* obj, float startValue, float endValue,
                                      float duration);

    // Endless shake of the position in cycles of duration: strength 2, 5 vibrations, randomness 30.
    static engine::TweenPtr DoSnake(engine::GameObject* obj, float duration);
    // The same sideways only: strength (3, 0, 0), 10 vibrations, randomness 90.
    static engine::TweenPtr DoSnakeX(engine::GameObject* obj, float duration);

    // The wiggle: stops every running wiggle (others' and its own, tweens and pauses), then pulses the
    // scale 1 -> 1.2 -> 1 and rocks the rotation -6 -> 6 -> 0 degrees, pauses 1.5 s and begins again,
    // until the object is gone or another wiggle starts. Nothing but the stop for a missing object.
    static void Snake(engine::GameObject* obj);
    // Stops every wiggle where it stands.
    static void StopWiggles();
    // Wiggle tweens running now (for tests and dumps).
    static int RunningWiggles();
};

} // namespace pitlane::game
