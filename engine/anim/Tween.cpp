/*
 * Moves tweens along their timelines and lets a sequence drive other tweens as its children. Step
 * uses up the delay and passes the new position to GotoPosition, which splits the move into loops,
 * hands each to AdvanceLoop and then fires the callbacks. A plain tween applies its eased progress
 * there; a Sequence turns that progress into a playhead and sweeps its time-sorted entries, moving
 * children through GotoSpan. Setup such as delay, loops and entries must be done before the start,
 * and a killed tween does not move again.
 */
#include "engine/anim/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace pitlane::engine {

namespace {
// Frame times summed in doubles land a hair beside a tween's end; within this it counts as reached.
constexpr double TIME_EPSILON = 1e-6;
// An endless tween far shorter than a frame would run its loops many times per frame; only the last
// this many are played out.
constexpr long long MAX_LOOPS_PER_STEP = 64;
} // namespace

Tween::Tween(double duration) : _duration(std::isfinite(duration) ? std::max(0.0, duration) : 0.0) {}

TweenPtr Tween::SetEase(Ease ease) {
    _ease = ease;
    // Progress prefers a curve over the ease, so an old curve has to go for the ease to count.
    _curve.reset();
    return shared_from_this();
}

TweenPtr Tween::SetEase(AnimationCurve curve) {
    _curve = std::make_shared<AnimationCurve>(std::move(curve));
    return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
    if (!_started) _delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
    if (!_started) {
        // Zero loops become one and negative counts become -1, the endless mark. A tween inside a
        // sequence cannot be endless, because its parent needs a finite span.
        _loops = loops < 0 ? -1 : std::max(1, loops);
        if (_parent && _loops < 0) _loops = 1;
        _loopType = type;
    }
    return shared_from_this();
}

TweenPtr Tween::SetUnscaledTime(bool unscaled) {
    _unscaled = unscaled;
    return shared_from_this();
}

TweenPtr Tween::SetTarget(const Object* target) {
    _target = target;
    _targetLife = target ? target->LifeToken() : nullptr;
    auto* component = dynamic_cast<const Component*>(target);
    _targetObject = component ? component->gameObject() : nullptr;
    return shared_from_this();
}

TweenPtr Tween::OnComplete(TweenCallback callback) {
    _onComplete = std::move(callback);
    return shared_from_this();
}

TweenPtr Tween::OnUpdate(TweenCallback callback) {
    _onUpdate = std::move(callback);
    return shared_from_this();
}

TweenPtr Tween::OnStepComplete(TweenCallback callback) {
    _onStepComplete = std::move(callback);
    return shared_from_this();
}

double Tween::Total() const {
    // Tested before the loop count, so an endless tween of zero length still has an end and
    // completes.
    if (_duration <= 0) return 0;
    if (_loops < 0) return std::numeric_limits<double>::infinity();
    return _duration * _loops;
}

double Tween::Span() const {
    double total = Total();
    // An endless tween counts as one pass here, which keeps the span finite.
    return _delay + (std::isfinite(total) ? total : _duration);
}

int Tween::LoopOf(double position) const {
    if (_duration <= 0 || position <= 0) return 0;
    // Loop k covers (k d, (k+1) d]: a position on (or within a hair of) a loop's end still shows
    // that loop's end.
    double k = std::ceil((position - TIME_EPSILON) / _duration) - 1;
    if (k < 0) k = 0;
    if (_loops > 0) k = std::min(k, static_cast<double>(_loops - 1));
    return static_cast<int>(std::min(k, static_cast<double>(std::numeric_limits<int>::max())));
}

double Tween::LocalIn(double position, int loop) const {
    if (_duration <= 0) return 0;
    double local = std::clamp(position - static_cast<double>(loop) * _duration, 0.0, _duration);
    // Summed frame times stop a hair short of a loop's end: that is the end.
    return _duration - local < TIME_EPSILON ? _duration : local;
}

int Tween::completedLoops() const {
    if (_duration <= 0) return _complete ? 1 : 0;
    // The small addition absorbs division error: 0.3 / 0.1 is just under 3 in doubles but counts
    // as 3 loops.
    return static_cast<int>(std::floor(_position / _duration + 1e-9));
}

double Tween::Progress(int loop, double localTime) const {
    double t = _duration <= 0 ? 1.0 : std::clamp(localTime / _duration, 0.0, 1.0);
    // Odd yoyo loops mirror time before easing, so the way back retraces the same shape: a quarter
    // into loop 1 evaluates the ease at 0.75.
    if (_loopType == LoopType::YOYO && loop % 2 == 1) t = 1 - t;
    if (_curve) return _curve->Evaluate(static_cast<float>(t));
    // Returned without passing through float, which keeps a sequence's playhead in double
    // precision.
    if (_ease == Ease::LINEAR) return t;
    return EaseValue(_ease, static_cast<float>(t));
}

void Tween::AdvanceLoop(int loop, double /*from*/, double to, bool /*callbacks*/) {
    ApplyProgress(static_cast<float>(Progress(loop, to)));
}

void Tween::Fire(const TweenCallback& callback) {
    if (!callback) return;
    // Copy: the callback may replace itself or kill this tween.
    TweenCallback call = callback;
    call();
}

// Moves to an absolute position, delay excluded. A forward move plays each loop it crosses, stores
// the position, then fires the update callback once, the step callback per finished loop and
// finally the completion callback. Without callbacks it only updates values and flags. User code
// can kill the tween at many points, hence the repeated checks.
void Tween::GotoPosition(double position, bool callbacks) {
    if (_killed) return;
    double total = Total();
    if (position < 0) position = 0;

    if (position < _position) {
        // Sent back by a parent sequence (a restart or a yoyo pass): no loop or completion callbacks.
        _position = position;
        _complete = false;
        if (!_started) return;
        int loop = LoopOf(position);
        AdvanceLoop(loop, _duration, LocalIn(position, loop), callbacks);
        // Only a silent rewind re-arms a sequence's start; a yoyo pass with callbacks must not, or
        // callbacks at time 0 would fire twice.
        if (!callbacks && !_killed) Rewound();
        return;
    }

    if (!_started) {
        // Set before Startup runs, so the delay and loop setters are already locked during it.
        _started = true;
        Startup();
        if (_killed) return;
    }
    bool reachesEnd = std::isfinite(total) && position + TIME_EPSILON >= total;
    if (reachesEnd) position = total;
    double old = _position;
    int firstLoop = LoopOf(old);
    int lastLoop = LoopOf(position);
    // Going from loop 0 to loop 99 starts at loop 35 instead; the loops skipped get no step
    // callback.
    if (lastLoop - firstLoop > MAX_LOOPS_PER_STEP)
        firstLoop = lastLoop - static_cast<int>(MAX_LOOPS_PER_STEP);
    int stepsCompleted = 0;
    for (int loop = firstLoop; loop <= lastLoop; ++loop) {
        // With d = 1, moving from 0.9 to 2.2 plays 0.9 to 1 in loop 0, 0 to 1 in loop 1 and 0 to
        // 0.2 in loop 2, which makes two completed steps.
        double from = loop == firstLoop ? LocalIn(old, loop) : 0;
        double to = loop == lastLoop ? LocalIn(position, loop) : _duration;
        if (loop > firstLoop) LoopStarted(loop);
        if (_killed) return;
        // The first loop's end already shown (old sat exactly on it): nothing left of it to play.
        if (loop == firstLoop && loop < lastLoop && from >= _duration && old > 0) continue;
        AdvanceLoop(loop, from, to, callbacks);
        if (_killed) return;
        // An end that was already shown does not count again, and a tween of zero length has no
        // steps.
        if (_duration > 0 && to >= _duration && from < _duration) ++stepsCompleted;
    }
    _position = position;
    if (!callbacks) {
        if (reachesEnd) _complete = true;
        return;
    }
    Fire(_onUpdate);
    for (int i = 0; i < stepsCompleted && !_killed; ++i)
        Fire(_onStepComplete);
    if (_killed) return;
    if (reachesEnd && !_complete) {
        // Set before the callback, so the callback sees a completed tween and completion is not
        // reported twice.
        _complete = true;
        Fire(_onComplete);
    }
}

// Takes a time that includes the delay. With a delay of 0.5, span time 0.2 only records delay
// progress, while 0.7 means position 0.2.
void Tween::GotoSpan(double spanTime, bool callbacks) {
    spanTime = std::clamp(spanTime, 0.0, Span());
    double position = spanTime - _delay;
    if (position < 0) {
        _delayElapsed = spanTime;
        // Moving back into the delay must also show the start value again.
        if (_started && _position > 0) GotoPosition(0, callbacks);
        return;
    }
    _delayElapsed = _delay;
    GotoPosition(position, callbacks);
}

void Tween::Step(double scaledDelta, double unscaledDelta) {
    // A nested tween is moved by its sequence alone; stepping it here too would advance it twice.
    if (_killed || _paused || _parent) return;
    if (!TargetAlive()) {
        // The target is gone: end without touching it and without callbacks.
        FinishKill();
        return;
    }
    double dt = _unscaled ? unscaledDelta : scaledDelta;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (_delayElapsed < _delay) {
        _delayElapsed += dt;
        if (_delayElapsed + TIME_EPSILON < _delay) return;
        // Time beyond the delay goes into the tween: delay 0.5, elapsed 0.49 and a step of 0.02
        // leave 0.01 to play.
        dt = std::max(0.0, _delayElapsed - _delay);
        _delayElapsed = _delay;
    }
    GotoPosition(_position + dt, true);
    if (_complete && !_killed) FinishKill();
}

void Tween::Kill(bool complete) {
    // A Kill from a callback fired while completing is ignored; the outer call finishes the job.
    if (_killed || _parent || _completing) return;
    if (complete && TargetAlive()) {
        _completing = true;
        _delayElapsed = _delay;
        double total = Total();
        // An endless tween completes at the end of its current loop.
        double end = std::isfinite(total) ? total : (LoopOf(_position) + 1) * _duration;
        // The maximum rules out a backward move, which would skip the callbacks.
        GotoPosition(std::max(end, _position), true);
        // GotoPosition does not mark an endless tween complete, so that happens here.
        if (!_killed && !_complete) {
            _complete = true;
            Fire(_onComplete);
        }
        _completing = false;
    }
    FinishKill();
}

void Tween::FinishKill() {
    if (_killed) return;
    _killed = true;
    ReleaseOnKill();
}

void Tween::ReleaseOnKill() {
    _onComplete = nullptr;
    _onUpdate = nullptr;
    _onStepComplete = nullptr;
    _curve.reset();
}

// ---- Sequence ----

Sequence::Sequence() : Tween(0) {
    // Linear progress makes entries land at their own times; another ease on the sequence would
    // warp the whole timeline.
    _ease = Ease::LINEAR;
}

// Intervals and callbacks pass a null tween, so for them only the sequence's own state is checked.
bool Sequence::CanAdd(const TweenPtr& tween, const char* what) {
    const char* problem = nullptr;
    if (IsStarted() || killed())
        problem = "the sequence has already started";
    else if (tween && (tween.get() == this || tween->IsNested()))
        problem = "the tween is already in a sequence";
    else if (tween && (!tween->IsActive() || tween->IsStarted()))
        problem = "the tween has already run";
    if (problem) LogSink::Warning(fmt::format("sequence: {} refused: {}", what, problem));
    return problem == nullptr;
}

void Sequence::AddEntry(Entry entry) {
    // upper_bound places an entry after those with the same time, so ties run in the order added.
    // Sweep relies on this sorting to stop early.
    auto it = std::upper_bound(_entries.begin(), _entries.end(), entry.at,
                               [](double at, const Entry& e) { return at < e.at; });
    _entries.insert(it, std::move(entry));
}

SequencePtr Sequence::InsertAt(double at, const TweenPtr& tween) {
    auto self = std::static_pointer_cast<Sequence>(shared_from_this());
    if (!tween || !CanAdd(tween, "tween")) return self;
    if (tween->_loops < 0) {
        LogSink::Warning("sequence: an endless tween plays once inside a sequence");
        tween->_loops = 1;
    }
    tween->_parent = this;
    tween->_delayElapsed = 0;
    // Join starts at this time. Append A (1 s), Append B (2 s), Join C (3 s) puts B and C both at
    // 1 and makes the duration 4.
    _lastAt = at;
    _duration = std::max(_duration, at + tween->Span());
    AddEntry(Entry{at, tween, nullptr});
    return self;
}

SequencePtr Sequence::Insert(float atSeconds, const TweenPtr& tween) {
    return InsertAt(std::isfinite(atSeconds) ? std::max(0.0, static_cast<double>(atSeconds)) : 0.0, tween);
}

SequencePtr Sequence::Append(const TweenPtr& tween) {
    return InsertAt(_duration, tween);
}

SequencePtr Sequence::Join(const TweenPtr& tween) {
    return InsertAt(_lastAt, tween);
}

SequencePtr Sequence::AppendInterval(float seconds) {
    auto self = std::static_pointer_cast<Sequence>(shared_from_this());
    if (!CanAdd(nullptr, "interval")) return self;
    // A gap is just extra duration, so the next Append starts later while Join still lines up with
    // the last tween.
    if (std::isfinite(seconds) && seconds > 0) _duration += seconds;
    return self;
}

SequencePtr Sequence::PrependInterval(float seconds) {
    auto self = std::static_pointer_cast<Sequence>(shared_from_this());
    if (!CanAdd(nullptr, "interval") || !std::isfinite(seconds) || seconds <= 0) return self;
    // Shifting all entries equally keeps them sorted.
    for (Entry& e : _entries)
        e.at += seconds;
    _lastAt += seconds;
    _duration += seconds;
    return self;
}

SequencePtr Sequence::InsertCallbackAt(double at, TweenCallback callback) {
    auto self = std::static_pointer_cast<Sequence>(shared_from_this());
    if (!callback || !CanAdd(nullptr, "callback")) return self;
    _duration = std::max(_duration, at);
    AddEntry(Entry{at, nullptr, std::move(callback)});
    return self;
}

SequencePtr Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    return InsertCallbackAt(std::isfinite(atSeconds) ? std::max(0.0, static_cast<double>(atSeconds)) : 0.0,
                            std::move(callback));
}

SequencePtr Sequence::AppendCallback(TweenCallback callback) {
    return InsertCallbackAt(_duration, std::move(callback));
}

// Moves the playhead over the entries, in time order going forward and in reverse going back, so
// overlapping tweens are undone last to first. The counter marks a walk in progress, during which
// entries must not be freed.
void Sequence::Sweep(double from, double to, bool callbacks) {
    ++_sweeping;
    if (to >= from) {
        bool includeStart = _atStart;
        _atStart = false;
        for (size_t i = 0; i < _entries.size() && !killed(); ++i) {
            Entry& e = _entries[i];
            if (e.at > to + TIME_EPSILON) break;
            if (e.tween) {
                double local = std::clamp(to - e.at, 0.0, e.tween->Span());
                // A child not yet started is moved even to 0, so that it starts; one already at or
                // past its time is left alone.
                if (!e.tween->IsStarted() || e.tween->SpanTime() < local) e.tween->GotoSpan(local, callbacks);
            } else if (callbacks) {
                // The start of the range is excluded except on the first sweep. A callback at 1.0
                // fires on 0.5 to 1.0 but not again on 1.0 to 1.5.
                bool fresh = includeStart ? e.at >= from - TIME_EPSILON : e.at > from + TIME_EPSILON;
                if (fresh) Fire(e.callback);
            }
        }
    } else {
        for (size_t i = _entries.size(); i-- > 0 && !killed();) {
            Entry& e = _entries[i];
            if (e.tween) {
                double local = std::max(0.0, to - e.at);
                if (e.tween->IsStarted() && e.tween->SpanTime() > local) e.tween->GotoSpan(local, callbacks);
            } else if (callbacks && e.at >= to - TIME_EPSILON && e.at < from - TIME_EPSILON) {
                // Going back includes the target and excludes the origin, so a yoyo turning at 2
                // does not repeat a callback at 2.
                Fire(e.callback);
            }
        }
    }
    // Only the outermost walk may clear the entries, because an outer one still holds references
    // into them.
    if (--_sweeping == 0 && killed()) _entries.clear();
}

void Sequence::AdvanceLoop(int loop, double /*from*/, double to, bool callbacks) {
    double d = _duration;
    double target = d <= 0 ? 0.0 : std::clamp(Progress(loop, to) * d, 0.0, d);
    // The sweep starts from the stored playhead, since an odd yoyo loop runs from the end towards
    // 0: with d = 4, 1 s into loop 1 targets 3.
    double start = _time;
    _time = target;
    Sweep(start, target, callbacks);
}

void Sequence::RewindChildren() {
    ++_sweeping;
    for (size_t i = _entries.size(); i-- > 0 && !killed();) {
        Entry& e = _entries[i];
        // Silent, so restarting a loop does not fire the children's callbacks.
        if (e.tween && e.tween->IsStarted() && e.tween->SpanTime() > 0) e.tween->GotoSpan(0, false);
    }
    if (--_sweeping == 0 && killed()) _entries.clear();
    _time = 0;
    _atStart = true;
}

void Sequence::LoopStarted(int /*loop*/) {
    // Yoyo loops continue from where the playhead stands, so only restarting loops rewind.
    if (loopType() == LoopType::RESTART) RewindChildren();
}

void Sequence::Rewound() {
    if (_time <= TIME_EPSILON) _atStart = true;
}

void Sequence::ReleaseOnKill() {
    Tween::ReleaseOnKill();
    // Children go with the sequence; not while a sweep is walking them (a callback killed us).
    if (_sweeping == 0) _entries.clear();
}

} // namespace pitlane::engine
