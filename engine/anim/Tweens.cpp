/*
 * Turns a request such as "move this transform" into a running tween. Most makers capture a Ref to
 * the object in a getter and a setter, and MakeValue joins these into a ValueTween, sets the
 * target and registers it with the TweenManager. Nothing is read from the object at that point:
 * the getter runs when the manager's steps start the tween, and the setter runs on each advance
 * after that. Shakes use their own tween type, which plans its path at the start, and delayed
 * calls are small sequences. The kill and count functions at the end only forward to a manager
 * that already exists.
 */
#include "engine/anim/Tweens.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace pitlane::engine {

namespace {

// Without a runtime, Register kills the tween, so the caller still gets a valid pointer, but to an
// inactive tween.
template <class T>
std::shared_ptr<ValueTween<T>> MakeValue(std::function<T()> getter, std::function<void(const T&)> setter,
                                         T end, float duration, const Object* target) {
    auto t = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
    t->SetTarget(target);
    TweenManager::Register(t);
    return t;
}

// A tween that is already over: for makers given no target.
TweenPtr Dead() {
    // Never registered, so no manager steps it. Makers return this instead of null so that setters
    // chained onto the result have an object to work on.
    auto t = std::make_shared<ValueTween<float>>(nullptr, nullptr, 0.0f, 0.0f);
    t->Kill();
    return t;
}

// Keeps start and moves end to the equivalent angle nearest to it, axis by axis. From 350 to 10
// the difference is 20, so end becomes 370 and the mix runs 350..370 instead of back through 180.
void ShortWayRound(Vector3& start, Vector3& end) {
    end = Vector3(start.x + DeltaAngle(start.x, end.x), start.y + DeltaAngle(start.y, end.y),
                  start.z + DeltaAngle(start.z, end.z));
}

// Zig-zags the local position through points of shrinking size, ending where it began.
class ShakeTween : public Tween {
  public:
    ShakeTween(Transform* transform, float duration, const ShakeSettings& settings, std::uint64_t seed)
        : Tween(duration), _transform(transform), _settings(settings), _seed(seed) {}

  protected:
    void Startup() override {
        if (Transform* t = _transform.Get()) _start = t->localPosition();
        RandomStream random(_seed);
        // Vibrato 10 over 0.5 s gives 5 points. At least 2 are needed, because points - 1 is the
        // divisor of the fade below and the last point is reserved for the return.
        int points = std::max(2, static_cast<int>(std::lround(std::max(0, _settings.vibrato) * duration())));
        float randomness = std::clamp(_settings.randomness, 0.0f, 180.0f);
        // The same seed gives the same path only while the draws keep this order and number; an
        // extra draw here changes every seeded shake.
        float angle = random.Range(0.0f, 360.0f);
        float depthAngle = random.Range(0.0f, 360.0f);
        _points.clear();
        for (int i = 0; i < points - 1; ++i) {
            if (i > 0) {
                // Turns to the opposite side, then strays by up to randomness: with 0 the shake
                // swings along one line, with 180 any direction can follow.
                angle += 180 + random.Range(-randomness, randomness);
                depthAngle += 180 + random.Range(-randomness, randomness);
            }
            // With 5 points the sizes are 1, 0.75, 0.5 and 0.25, and the closing zero point
            // completes the series.
            float size =
                _settings.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(points - 1) : 1.0f;
            // x and y share one angle, so the offset lies on an ellipse set by strength; z swings
            // by its own angle.
            Vector3 offset(std::cos(angle * DEG2RAD) * _settings.strength.x,
                           std::sin(angle * DEG2RAD) * _settings.strength.y,
                           std::cos(depthAngle * DEG2RAD) * _settings.strength.z);
            offset *= size;
            // Rounding comes after the shrinking, so late offsets below half a unit become 0 and a
            // faded shake may come to rest early.
            if (_settings.snapping)
                offset = Vector3(std::round(offset.x), std::round(offset.y), std::round(offset.z));
            _points.push_back(offset);
        }
        // Brings the object back to its start even when fadeOut is off.
        _points.push_back(Vector3(0, 0, 0));
    }

    void ApplyProgress(float t) override {
        Transform* transform = _transform.Get();
        if (!transform || _points.empty()) return;
        // An overshooting ease may pass values outside 0..1, which would give a segment index out
        // of range.
        t = std::clamp(t, 0.0f, 1.0f);
        // Segment i runs from point i-1 (the start for i = 0) to point i.
        float scaled = t * static_cast<float>(_points.size());
        // With 5 points, t = 0.5 gives scaled 2.5: segment 2, half way from point 1 to point 2. At
        // t = 1 scaled equals the point count, one past the last index, hence the min.
        size_t segment = std::min(_points.size() - 1, static_cast<size_t>(scaled));
        float within = scaled - static_cast<float>(segment);
        if (t >= 1) {
            segment = _points.size() - 1;
            within = 1;
        }
        Vector3 from = segment == 0 ? Vector3(0, 0, 0) : _points[segment - 1];
        Vector3 offset = from + (_points[segment] - from) * within;
        // Written from the stored start, not added to the current position, so offsets do not pile
        // up; other changes to the local position during the shake are overwritten.
        transform->SetLocalPosition(_start + offset);
    }

  private:
    Ref<Transform> _transform;
    ShakeSettings _settings;
    std::uint64_t _seed;
    Vector3 _start{0, 0, 0};
    std::vector<Vector3> _points;
};

} // namespace

TweenPtr Tweens::Move(Transform* transform, const Vector3& end, float duration) {
    if (!transform) return Dead();
    // The lambdas hold a Ref, not the raw pointer, because the tween can outlive the transform;
    // each use checks it first. The other makers follow the same pattern.
    Ref<Transform> ref(transform);
    return MakeValue<Vector3>([ref] { return ref ? ref->position() : Vector3(0, 0, 0); },
                              [ref](const Vector3& v) {
                                  if (ref) ref->SetPosition(v);
                              },
                              end, duration, transform);
}

TweenPtr Tweens::LocalMove(Transform* transform, const Vector3& end, float duration) {
    if (!transform) return Dead();
    Ref<Transform> ref(transform);
    return MakeValue<Vector3>([ref] { return ref ? ref->localPosition() : Vector3(0, 0, 0); },
                              [ref](const Vector3& v) {
                                  if (ref) ref->SetLocalPosition(v);
                              },
                              end, duration, transform);
}

TweenPtr Tweens::LocalRotate(Transform* transform, const Vector3& eulerEnd, float duration, RotateMode mode) {
    if (!transform) return Dead();
    Ref<Transform> ref(transform);
    auto t = MakeValue<Vector3>([ref] { return ref ? ref->localEulerAngles() : Vector3(0, 0, 0); },
                                [ref](const Vector3& v) {
                                    if (ref) ref->SetLocalEulerAngles(v);
                                },
                                eulerEnd, duration, transform);
    // Setting the hook after registering is still in time, as start values are taken only once the
    // tween is stepped. The hook runs after a relative end is added, so a relative 270 turns into
    // -90 in this mode; larger spins need FAST_BEYOND_360.
    if (mode == RotateMode::FAST) t->SetStartHook(ShortWayRound);
    return t;
}

TweenPtr Tweens::Rotate(Transform* transform, const Vector3& eulerEnd, float duration, RotateMode mode) {
    if (!transform) return Dead();
    Ref<Transform> ref(transform);
    auto t = MakeValue<Vector3>([ref] { return ref ? ref->eulerAngles() : Vector3(0, 0, 0); },
                                [ref](const Vector3& v) {
                                    if (ref) ref->SetEulerAngles(v);
                                },
                                eulerEnd, duration, transform);
    if (mode == RotateMode::FAST) t->SetStartHook(ShortWayRound);
    return t;
}

TweenPtr Tweens::LocalRotateZ(Transform* transform, float zEnd, float duration, RotateMode mode) {
    if (!transform) return Dead();
    Ref<Transform> ref(transform);
    // x and y are read once at the start and held.
    auto held = std::make_shared<Vector2>(0, 0);
    // Getter and setter are separate function objects, so the held angles sit behind a shared
    // pointer: the getter fills them at the start, before the setter first reads them.
    auto t = MakeValue<float>(
        [ref, held] {
            if (!ref) return 0.0f;
            Vector3 e = ref->localEulerAngles();
            *held = Vector2(e.x, e.y);
            return e.z;
        },
        [ref, held](const float& z) {
            if (ref) ref->SetLocalEulerAngles(Vector3(held->x, held->y, z));
        },
        zEnd, duration, transform);
    if (mode == RotateMode::FAST)
        t->SetStartHook([](float& start, float& end) { end = start + DeltaAngle(start, end); });
    return t;
}

TweenPtr Tweens::Scale(Transform* transform, const Vector3& end, float duration) {
    if (!transform) return Dead();
    Ref<Transform> ref(transform);
    return MakeValue<Vector3>([ref] { return ref ? ref->localScale() : Vector3(1, 1, 1); },
                              [ref](const Vector3& v) {
                                  if (ref) ref->SetLocalScale(v);
                              },
                              end, duration, transform);
}

TweenPtr Tweens::ShakePosition(Transform* transform, float duration, const ShakeSettings& settings) {
    if (!transform) return Dead();
    TweenManager* manager = TweenManager::Instance();
    // An explicit seed takes nothing from the manager's stream, so it does not shift the seeds of
    // later shakes.
    std::uint64_t seed = settings.seed ? *settings.seed : (manager ? manager->NextSeed() : 0);
    auto t = std::make_shared<ShakeTween>(transform, duration, settings, seed);
    t->SetTarget(transform);
    // Linear progress gives every segment the same time; another ease would bunch the swings
    // together in parts of the play.
    t->SetEase(Ease::LINEAR);
    TweenManager::Register(t);
    return t;
}

TweenPtr Tweens::AnchorMove(RectTransform* rect, const Vector2& end, float duration) {
    if (!rect) return Dead();
    Ref<RectTransform> ref(rect);
    return MakeValue<Vector2>([ref] { return ref ? ref->anchoredPosition() : Vector2(0, 0); },
                              [ref](const Vector2& v) {
                                  if (ref) ref->SetAnchoredPosition(v);
                              },
                              end, duration, rect);
}

TweenPtr Tweens::Fade(Graphic* graphic, float alphaEnd, float duration) {
    if (!graphic) return Dead();
    Ref<Graphic> ref(graphic);
    return MakeValue<float>([ref] { return ref ? ref->color().a : 0.0f; },
                            [ref](const float& a) {
                                // Reads the colour afresh on each advance, so red, green and blue
                                // may be changed by other code during the fade.
                                if (ref) ref->SetColor(ref->color().WithAlpha(a));
                            },
                            alphaEnd, duration, graphic);
}

TweenPtr Tweens::Fade(CanvasGroup* group, float alphaEnd, float duration) {
    if (!group) return Dead();
    Ref<CanvasGroup> ref(group);
    return MakeValue<float>([ref] { return ref ? ref->alpha() : 0.0f; },
                            [ref](const float& a) {
                                if (ref) ref->SetAlpha(a);
                            },
                            alphaEnd, duration, group);
}

// Drives alpha as well, so together with a Fade on the same graphic, whichever tween is stepped
// later in the frame decides the alpha.
TweenPtr Tweens::ColorTo(Graphic* graphic, const Color& end, float duration) {
    if (!graphic) return Dead();
    Ref<Graphic> ref(graphic);
    return MakeValue<Color>([ref] { return ref ? ref->color() : Color{}; },
                            [ref](const Color& c) {
                                if (ref) ref->SetColor(c);
                            },
                            end, duration, graphic);
}

TweenPtr Tweens::FillAmount(Image* image, float end, float duration) {
    if (!image) return Dead();
    Ref<Image> ref(image);
    return MakeValue<float>([ref] { return ref ? ref->fillAmount() : 0.0f; },
                            [ref](const float& f) {
                                if (ref) ref->SetFillAmount(f);
                            },
                            end, duration, image);
}

// Has no target, so KillTarget finds it only after SetTarget. The manager skips it in the frame it
// was made, which leaves that frame for adding children.
SequencePtr Tweens::NewSequence() {
    auto s = std::make_shared<Sequence>();
    TweenManager::Register(s);
    return s;
}

// The wait is an interval on the timeline, not a tween delay. No target is set, so the call is not
// dropped when an object captured by the callback is destroyed; the callback must check that
// itself.
TweenPtr Tweens::DelayedCall(float delay, TweenCallback callback, bool unscaled) {
    auto s = std::make_shared<Sequence>();
    s->AppendInterval(delay);
    s->AppendCallback(std::move(callback));
    s->SetUnscaledTime(unscaled);
    TweenManager::Register(s);
    return s;
}

// Uses Existing, not Instance, so that asking to kill or count does not create a manager object;
// without one the answer is 0.
int Tweens::KillAll(bool complete) {
    TweenManager* m = TweenManager::Existing();
    return m ? m->KillAll(complete) : 0;
}

// Passing a game object also reaches tweens made for its components, such as a widget's fade and
// move together.
int Tweens::KillTarget(const Object* target, bool complete) {
    TweenManager* m = TweenManager::Existing();
    return m ? m->KillTarget(target, complete) : 0;
}

// False for null, and for a target animated only by tweens nested in a sequence, since those are
// not counted.
bool Tweens::IsTweening(const Object* target) {
    TweenManager* m = TweenManager::Existing();
    return m && m->CountTarget(target) > 0;
}

int Tweens::ActiveCount() {
    TweenManager* m = TweenManager::Existing();
    return m ? m->activeCount() : 0;
}

} // namespace pitlane::engine
