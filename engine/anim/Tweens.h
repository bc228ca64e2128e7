#pragma once
// Makers of the common tweens, and the game-wide tween controls. Every tween made here is running
// (see Tween.h), has its target set and uses DEFAULT_EASE unless noted.

#include "engine/anim/Tween.h"
#include "engine/anim/TweenManager.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace pitlane::engine {

class Transform;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;

enum class RotateMode {
    FAST,            // each angle goes the short way round (at most 180 degrees)
    FAST_BEYOND_360, // angles go straight from the current to the given values: -7200 spins twenty turns
};

struct ShakeSettings {
    // Largest offset along each axis.
    Vector3 strength{1, 1, 1};
    // Direction changes per second.
    int vibrato = 10;
    // Degrees by which each new direction may stray from the opposite of the last one (0..180).
    float randomness = 90;
    // Offsets rounded to whole units.
    bool snapping = false;
    // The offsets shrink to nothing over each play.
    bool fadeOut = true;
    // Seed for the directions; without one, the manager's fixed stream hands one out.
    std::optional<std::uint64_t> seed;
};

class Tweens {
  public:
    // Plain values through a getter and a setter: To<float>, To<Vector2>, To<Vector3>, To<Color>.
    template <class T>
    static std::shared_ptr<ValueTween<T>> To(std::function<T()> getter, std::function<void(const T&)> setter,
                                             T end, float duration) {
        auto t = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
        TweenManager::Register(t);
        return t;
    }

    // World position and local position.
    static TweenPtr Move(Transform* transform, const Vector3& end, float duration);
    static TweenPtr LocalMove(Transform* transform, const Vector3& end, float duration);
    // Local rotation to Euler angles (degrees).
    static TweenPtr LocalRotate(Transform* transform, const Vector3& eulerEnd, float duration,
                                RotateMode mode = RotateMode::FAST);
    // World rotation to Euler angles (degrees).
    static TweenPtr Rotate(Transform* transform, const Vector3& eulerEnd, float duration,
                           RotateMode mode = RotateMode::FAST);
    // Only the local z angle; x and y stay as they are at the start.
    static TweenPtr LocalRotateZ(Transform* transform, float zEnd, float duration,
                                 RotateMode mode = RotateMode::FAST);
    static TweenPtr Scale(Transform* transform, const Vector3& end, float duration);
    static TweenPtr Scale(Transform* transform, float end, float duration) {
        return Scale(transform, Vector3(end, end, end), duration);
    }
    // Shakes the local position around where it stands at the start and brings it back there at the
    // end of each play. Linear unless eased otherwise.
    static TweenPtr ShakePosition(Transform* transform, float duration, const ShakeSettings& settings = {});

    // Widgets.
    static TweenPtr AnchorMove(RectTransform* rect, const Vector2& end, float duration);
    // The graphic's colour alpha (colour kept).
    static TweenPtr Fade(Graphic* graphic, float alphaEnd, float duration);
    static TweenPtr Fade(CanvasGroup* group, float alphaEnd, float duration);
    static TweenPtr ColorTo(Graphic* graphic, const Color& end, float duration);
    static TweenPtr FillAmount(Image* image, float end, float duration);

    // An empty running sequence (linear, like all sequences).
    static SequencePtr NewSequence();
    // Calls back after a delay (game time unless unscaled); a tween, so KillAll ends it too.
    static TweenPtr DelayedCall(float delay, TweenCallback callback, bool unscaled = false);

    // Game-wide controls; see TweenManager.
    static int KillAll(bool complete = false);
    static int KillTarget(const Object* target, bool complete = false);
    static bool IsTweening(const Object* target);
    static int ActiveCount();
};

} // namespace pitlane::engine
