#pragma once
// Tweens: values that move from where they are to an end value over a duration, shaped by an easing,
// with delays, loops (restart or yoyo), sequences and callbacks. A TweenManager (engine/anim/
// TweenManager.h) advances every running tween once per frame; Tweens (engine/anim/Tweens.h) makes
// them for transforms, widgets and plain values.
//
// A tween takes its start value when it starts (after its delay), not when it is made, and does not
// move in the frame it was made in. Once finished (or killed) it is inactive for good; holding the
// pointer is safe. A tween with a target (SetTarget; the shortcuts set it) ends quietly, without its
// callbacks, once the target is destroyed.
//
// Setters return the tween itself, so they chain:
//   Tweens::AnchorMove(panel, {0, 0}, 0.35f)->SetEase(Ease::OUT_BACK)->OnComplete([this] { Opened(); });

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Easing.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <functional>
#include <memory>
#include <vector>

namespace pitlane::engine {

class Tween;
class Sequence;
class GameObject;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;
using TweenCallback = std::function<void()>;

enum class LoopType {
    RESTART, // each loop starts again from the start value
    YOYO,    // every other loop plays backwards
};

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    TweenPtr SetEase(Ease ease);
    // Shapes the progress with a curve over 0..1 instead of an ease.
    TweenPtr SetEase(AnimationCurve curve);
    // Seconds to wait before starting (and taking the start value).
    TweenPtr SetDelay(float seconds);
    // Number of plays, -1 for endless. A tween nested in a sequence cannot be endless (counts as 1).
    TweenPtr SetLoops(int loops, LoopType type = LoopType::RESTART);
    // Runs on unscaled time (keeps going while the game's time scale is 0).
    TweenPtr SetUnscaledTime(bool unscaled = true);
    // The object or component the tween animates: KillTarget finds it by this (or by the target's
    // object), and the tween ends quietly once the target is destroyed.
    TweenPtr SetTarget(const Object* target);
    // After the last loop (or Kill(true)); not when killed otherwise or when the target died.
    TweenPtr OnComplete(TweenCallback callback);
    // After every advance, once the new value is applied.
    TweenPtr OnUpdate(TweenCallback callback);
    // At the end of each loop.
    TweenPtr OnStepComplete(TweenCallback callback);

    // Stops the tween for good. With complete it first jumps to the end (an endless tween to the end
    // of its current loop), applying the end value and calling OnComplete. No effect on a tween
    // nested in a sequence (kill the sequence).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { _paused = true; }
    void Play() { _paused = false; }

    // True until the tween has finished or was killed.
    bool IsActive() const { return !_killed; }
    bool IsPlaying() const { return !_killed && !_paused; }
    bool IsComplete() const { return _complete; }
    bool IsNested() const { return _parent != nullptr; }
    // Whether the start value has been taken (the delay is over).
    bool IsStarted() const { return _started; }

    // The target as set (for identity only; may be destroyed), and its object when it is a component.
    const Object* target() const { return _target; }
    const GameObject* targetObject() const { return _targetObject; }
    bool HasTarget() const { return _target != nullptr; }
    bool TargetAlive() const { return !_target || (_targetLife && _targetLife->alive); }

    // Length of one loop, number of loops (-1 endless), delay, time played within the loops.
    float duration() const { return static_cast<float>(_duration); }
    int loops() const { return _loops; }
    LoopType loopType() const { return _loopType; }
    float delay() const { return static_cast<float>(_delay); }
    float elapsed() const { return static_cast<float>(_position); }
    int completedLoops() const;
    Ease ease() const { return _ease; }
    bool unscaledTime() const { return _unscaled; }

    // One frame of a tween the manager runs: the delay, then the played time. Not for nested tweens.
    void Step(double scaledDelta, double unscaledDelta);
    // The frame in which the tween was made; the manager does not move it in that frame.
    long long createdFrame() const { return _createdFrame; }

  protected:
    explicit Tween(double duration);

    // Takes the start values (once, when the tween starts).
    virtual void Startup() {}
    // Shows the tween at eased progress t of one play (0 start, 1 end; may overshoot with back eases).
    virtual void ApplyProgress(float /*t*/) {}
    // Moves one loop from local time `from` to `to` (seconds within the loop; to < from when a parent
    // plays backwards). The default shows the value at `to`.
    virtual void AdvanceLoop(int loop, double from, double to, bool callbacks);
    // A new loop begins (loop > 0), or the tween was sent back to its start by its parent.
    virtual void LoopStarted(int /*loop*/) {}
    virtual void Rewound() {}
    // Releases callbacks and children once killed (breaks cycles through captured pointers).
    virtual void ReleaseOnKill();

    // Eased progress of local time in a loop, yoyo loops mirrored. Linear progress stays exact.
    double Progress(int loop, double localTime) const;
    void SetDuration(double duration) { _duration = duration; }
    bool killed() const { return _killed; }

  private:
    friend class Sequence;
    friend class TweenManager;

    double Total() const;
    int LoopOf(double position) const;
    double LocalIn(double position, int loop) const;
    // Plays forward (or jumps back) to position within the loops, with callbacks when asked.
    void GotoPosition(double position, bool callbacks);
    // For tweens in a sequence: time since the tween's slot began, delay included.
    void GotoSpan(double spanTime, bool callbacks);
    double Span() const;
    double SpanTime() const { return _delayElapsed + _position; }
    void Fire(const TweenCallback& callback);
    void FinishKill();

    double _duration = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::RESTART;
    double _delay = 0;
    Ease _ease = DEFAULT_EASE;
    std::shared_ptr<AnimationCurve> _curve;
    bool _unscaled = false;

    const Object* _target = nullptr;
    const GameObject* _targetObject = nullptr;
    std::shared_ptr<detail::Life> _targetLife;

    TweenCallback _onComplete;
    TweenCallback _onUpdate;
    TweenCallback _onStepComplete;

    double _delayElapsed = 0;
    double _position = 0;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    bool _paused = false;
    bool _completing = false;
    long long _createdFrame = 0;
    Sequence* _parent = nullptr;
};

namespace detail {
inline float AddValue(float a, float b) {
    return a + b;
}
inline Vector2 AddValue(const Vector2& a, const Vector2& b) {
    return a + b;
}
inline Vector3 AddValue(const Vector3& a, const Vector3& b) {
    return a + b;
}
inline Color AddValue(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline float MixValue(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector2 MixValue(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
inline Vector3 MixValue(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
inline Color MixValue(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace detail

// A tween of one value reached through a getter and a setter (float, Vector2, Vector3, Color).
template <class T> class ValueTween : public Tween {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Called once at the start with the start and end values; may change either (e.g. the short way
    // round for angles).
    using StartHook = std::function<void(T& start, T& end)>;

    ValueTween(Getter getter, Setter setter, T end, float duration)
        : Tween(duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

    // The end value counts from the start value (start + end).
    TweenPtr SetRelative(bool relative = true) {
        _relative = relative;
        return shared_from_this();
    }
    // Starts from this value instead of the current one.
    TweenPtr SetStartValue(const T& start) {
        _fixedStart = true;
        _start = start;
        return shared_from_this();
    }
    void SetStartHook(StartHook hook) { _hook = std::move(hook); }
    const T& startValue() const { return _start; }
    const T& endValue() const { return _end; }

  protected:
    void Startup() override {
        if (!_fixedStart && _getter) _start = _getter();
        if (_relative) _end = detail::AddValue(_start, _end);
        if (_hook) _hook(_start, _end);
    }
    void ApplyProgress(float t) override {
        if (_setter && TargetAlive()) _setter(detail::MixValue(_start, _end, t));
    }
    void ReleaseOnKill() override {
        Tween::ReleaseOnKill();
        _getter = nullptr;
        _setter = nullptr;
        _hook = nullptr;
    }

  private:
    Getter _getter;
    Setter _setter;
    StartHook _hook;
    T _start{};
    T _end{};
    bool _relative = false;
    bool _fixedStart = false;
};

// Tweens, intervals and callbacks on one timeline. Children are owned by the sequence, take their
// start values when the timeline first reaches them, and are set back to their start when a
// restarting loop begins. Build the timeline before the sequence starts; later additions are refused.
class Sequence : public Tween {
  public:
    Sequence();

    // At the end of the timeline so far.
    SequencePtr Append(const TweenPtr& tween);
    // At the same time as the last appended or inserted tween.
    SequencePtr Join(const TweenPtr& tween);
    SequencePtr Insert(float atSeconds, const TweenPtr& tween);
    SequencePtr AppendInterval(float seconds);
    // Moves everything later by seconds.
    SequencePtr PrependInterval(float seconds);
    SequencePtr AppendCallback(TweenCallback callback);
    SequencePtr InsertCallback(float atSeconds, TweenCallback callback);

    size_t childCount() const { return _entries.size(); }

  protected:
    void AdvanceLoop(int loop, double from, double to, bool callbacks) override;
    void LoopStarted(int loop) override;
    void Rewound() override;
    void ReleaseOnKill() override;

  private:
    struct Entry {
        double at = 0;
        TweenPtr tween;
        TweenCallback callback;
    };
    bool CanAdd(const TweenPtr& tween, const char* what);
    SequencePtr InsertAt(double at, const TweenPtr& tween);
    SequencePtr InsertCallbackAt(double at, TweenCallback callback);
    void AddEntry(Entry entry);
    void Sweep(double from, double to, bool callbacks);
    void RewindChildren();

    std::vector<Entry> _entries; // by time, then by order of adding
    double _lastAt = 0;
    double _time = 0;     // the timeline's time as last shown
    bool _atStart = true; // callbacks at the current time have not run yet (a fresh pass)
    int _sweeping = 0;    // depth of walks over the children (a callback may kill the sequence)
};

} // namespace pitlane::engine
