/*
 * Builds tweens for UI objects through the engine's tween factories, and runs a repeating wiggle
 * that draws attention to an object. The overloads for game objects and transforms look up the
 * component the tween needs and pass it on, or null when it is missing, so callers need no test of
 * their own. Moves, rotations, fades and shakes keep no state here. The wiggle does: Snake records
 * its two sequences in g_wiggles, StopWiggles empties that list, and the rock's completion calls
 * Snake again for the next cycle.
 */
#include "game/core/UITween.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace pitlane::game {

namespace {
// The running wiggles' tweens (their pauses are intervals of these sequences): what a new wiggle stops.
std::vector<engine::TweenPtr> g_wiggles;
// The flag exists for its initializer, which registers the reset during static initialization. The
// reset drops the references without killing the tweens.
const bool g_resetRegistered = engine::RegisterProcessReset([] { g_wiggles.clear(); });

// Gives null both for a null transform and for one that is not a RectTransform.
engine::RectTransform* RectOf(engine::Transform* transform) {
    return dynamic_cast<engine::RectTransform*>(transform);
}

// An empty callback is not attached, because calling an empty std::function throws.
engine::TweenPtr WithCallback(engine::TweenPtr tween, UITween::Callback callback) {
    if (callback) tween->OnComplete(std::move(callback));
    return tween;
}
} // namespace

// ---- moves and rotations ----

engine::TweenPtr UITween::UIMove(engine::RectTransform* rect, const engine::Vector2& target, float duration,
                                 Callback callback) {
    return WithCallback(engine::Tweens::AnchorMove(rect, target, duration), std::move(callback));
}

engine::TweenPtr UITween::UIMove(engine::Transform* transform, const engine::Vector2& target, float duration,
                                 Callback callback) {
    return UIMove(RectOf(transform), target, duration, std::move(callback));
}

engine::TweenPtr UITween::UIMove(engine::GameObject* obj, const engine::Vector2& target, float duration,
                                 Callback callback) {
    return UIMove(obj ? RectOf(obj->transform()) : nullptr, target, duration, std::move(callback));
}

void UITween::UIMove(engine::RectTransform* rect, const engine::Vector2& target, float duration,
                     Callback callback, engine::Ease ease) {
    UIMove(rect, target, duration, std::move(callback))->SetEase(ease);
}

engine::TweenPtr UITween::UIRotation(engine::GameObject* obj, const engine::Vector3& angles, float duration,
                                     Callback callback) {
    auto tween = engine::Tweens::LocalRotate(obj ? obj->transform() : nullptr, angles, duration);
    tween->SetEase(engine::Ease::IN_OUT_CIRC);
    return WithCallback(std::move(tween), std::move(callback));
}

// ---- fades ----

engine::TweenPtr UITween::AlphaFade(engine::Image* image, float value, float duration) {
    return engine::Tweens::Fade(image, value, duration);
}

engine::TweenPtr UITween::AlphaFade(engine::GameObject* obj, float endValue, float duration) {
    return AlphaFade(obj ? obj->GetComponent<engine::Image>() : nullptr, endValue, duration);
}

engine::TweenPtr UITween::AlphaFade(engine::RectTransform* rect, float value, float duration) {
    return AlphaFade(rect ? rect->gameObject() : nullptr, value, duration);
}

engine::TweenPtr UITween::AlphaFade(engine::GameObject* obj, float startValue, float endValue,
                                    float duration) {
    engine::Image* image = obj ? obj->GetComponent<engine::Image>() : nullptr;
    // Has to come before the fade is built, so that it sets out from startValue and not from the
    // alpha the image had.
    if (image) image->SetColor(image->color().WithAlpha(startValue));
    return AlphaFade(image, endValue, duration);
}

// ---- shakes ----

engine::TweenPtr UITween::DoSnake(engine::GameObject* obj, float duration) {
    engine::ShakeSettings shake;
    shake.strength = engine::Vector3(2, 2, 2);
    shake.vibrato = 5;
    shake.randomness = 30;
    shake.snapping = false;
    shake.fadeOut = true;
    return engine::Tweens::ShakePosition(obj ? obj->transform() : nullptr, duration, shake)->SetLoops(-1);
}

engine::TweenPtr UITween::DoSnakeX(engine::GameObject* obj, float duration) {
    engine::ShakeSettings shake;
    shake.strength = engine::Vector3(3, 0, 0);
    shake.vibrato = 10;
    shake.randomness = 90;
    shake.snapping = false;
    shake.fadeOut = true;
    return engine::Tweens::ShakePosition(obj ? obj->transform() : nullptr, duration, shake)->SetLoops(-1);
}

// ---- the wiggle ----

void UITween::StopWiggles() {
    // Swap first: killing may run code that starts a wiggle.
    std::vector<engine::TweenPtr> running;
    running.swap(g_wiggles);
    for (auto& tween : running)
        if (tween->IsActive()) tween->Kill(false);
}

int UITween::RunningWiggles() {
    int count = 0;
    // Ended tweens stay listed until the next stop. The pulse lasts 3/12 = 0.25 s and the rock
    // 0.25 + 1.5 = 1.75 s, so the list alone would count too many.
    for (const auto& tween : g_wiggles)
        if (tween->IsActive()) ++count;
    return count;
}

void UITween::Snake(engine::GameObject* obj) {
    // Stopping leaves scale and rotation where they were. The scale is therefore set back to 1
    // below, while the rock starts from whatever rotation it finds and ends at 0.
    StopWiggles();
    if (!obj || !obj->IsAlive() || obj->pendingDestroy()) return;
    engine::Transform* t = obj->transform();

    // The pulse: up, a pause of one step, back down.
    t->SetLocalScale(engine::Vector3(1, 1, 1));
    engine::SequencePtr pulse = engine::Tweens::NewSequence();
    pulse->SetTarget(t);
    pulse->Append(engine::Tweens::Scale(t, WIGGLE_SCALE, WIGGLE_STEP_SECONDS))
        ->AppendInterval(WIGGLE_STEP_SECONDS)
        ->Append(engine::Tweens::Scale(t, 1.0f, WIGGLE_STEP_SECONDS));

    // The rock, then the pause before the next cycle. A sequence with a target ends quietly once the
    // object is gone, so the wiggle ends with it.
    engine::SequencePtr rock = engine::Tweens::NewSequence();
    rock->SetTarget(t);
    rock->Append(engine::Tweens::LocalRotate(t, engine::Vector3(0, 0, -WIGGLE_ANGLE), WIGGLE_STEP_SECONDS))
        ->Append(engine::Tweens::LocalRotate(t, engine::Vector3(0, 0, WIGGLE_ANGLE), WIGGLE_STEP_SECONDS))
        ->Append(engine::Tweens::LocalRotate(t, engine::Vector3(0, 0, 0), WIGGLE_STEP_SECONDS))
        ->AppendInterval(WIGGLE_PAUSE_SECONDS);
    // The rock is the longer sequence, so it carries the restart. The callback tests its Ref
    // because the object may be gone by then. The new Snake call begins by emptying the list, so
    // repeated cycles do not make it grow.
    rock->OnComplete([target = engine::Ref<engine::GameObject>(obj)] {
        if (target) Snake(target.Get());
    });

    // Both are recorded: killing the pulse alone would let the rock finish and start the wiggle
    // again.
    g_wiggles.push_back(pulse);
    g_wiggles.push_back(rock);
}

} // namespace pitlane::game
