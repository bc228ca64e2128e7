#pragma once
// Resumable routines as C++20 coroutines. A routine runs at once up to its first wait, belongs to the
// component that started it and stops with that object (destroyed or deactivated) or on StopRoutine.
//
//   Routine Countdown() { co_await Wait::Seconds(0.4f); ... }
//   StartRoutine(Countdown());

#include "engine/core/Object.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace pitlane::engine {

class Component;
class RoutineState;

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }
    bool Valid() const { return static_cast<bool>(_handle); }

    // co_await on a routine runs it as a child of the awaiting routine's owner and waits for its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

  private:
    Handle _handle;
};

enum class WaitKind {
    NONE,
    SECONDS,
    SECONDS_REALTIME,
    FRAMES,
    END_OF_FRAME,
    FIXED_STEP,
    UNTIL,
    WHILE,
    ROUTINE
};

struct WaitSpec {
    WaitKind kind = WaitKind::NONE;
    double seconds = 0;
    int frames = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle awaiting);
    void await_resume() const noexcept {}
};

namespace Wait {
// Resumes on the first later frame at which game time has advanced by the given seconds.
inline WaitSpec Seconds(double s) {
    return WaitSpec{WaitKind::SECONDS, s, 0, {}};
}
// As Seconds, counted in unscaled time.
inline WaitSpec SecondsRealtime(double s) {
    return WaitSpec{WaitKind::SECONDS_REALTIME, s, 0, {}};
}
// Resumes after the given number of frames (1 = next frame).
inline WaitSpec Frames(int n) {
    return WaitSpec{WaitKind::FRAMES, 0, n < 1 ? 1 : n, {}};
}
inline WaitSpec NextFrame() {
    return Frames(1);
}
inline WaitSpec EndOfFrame() {
    return WaitSpec{WaitKind::END_OF_FRAME, 0, 0, {}};
}
inline WaitSpec FixedStep() {
    return WaitSpec{WaitKind::FIXED_STEP, 0, 0, {}};
}
inline WaitSpec Until(std::function<bool()> p) {
    return WaitSpec{WaitKind::UNTIL, 0, 0, std::move(p)};
}
inline WaitSpec While(std::function<bool()> p) {
    return WaitSpec{WaitKind::WHILE, 0, 0, std::move(p)};
}
} // namespace Wait

// A running routine as the scheduler sees it.
class RoutineState {
  public:
    Routine::Handle handle;
    Component* owner = nullptr;
    std::shared_ptr<detail::Life> ownerLife; // the owner's life token
    WaitSpec wait;
    double resumeAt = 0;     // for SECONDS waits
    long long waitFrame = 0; // frame at which the wait began
    long long fixedStepAtWait = 0;
    std::shared_ptr<RoutineState> child;
    bool done = false;
    bool running = false;
    bool stopRequested = false;

    ~RoutineState();
    bool OwnerAlive() const;
};

// Returned by StartRoutine; lets the owner stop one routine or ask whether it still runs.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : _state(std::move(s)) {}
    bool IsRunning() const {
        auto s = _state.lock();
        return s && !s->done;
    }
    std::shared_ptr<RoutineState> Lock() const { return _state.lock(); }
    explicit operator bool() const { return IsRunning(); }

  private:
    std::weak_ptr<RoutineState> _state;
};

} // namespace pitlane::engine
