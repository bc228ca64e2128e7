#pragma once
// How one subsystem reaches another without knowing it (the rule is written out in
// docs/ARCHITECTURE.md):
//   ProcessStatic<T>  class-wide state that resets itself to its first value at ResetProcessState;
//   Hook<R(Args...)>  a gate or query with a default answer, answered by one registered owner;
//   Signal<Args...>   a typed fan-out notification; each subscription belongs to an object and is
//                     skipped (and dropped) once that object is destroyed.
// Each of them registers its own reset, so a test never inherits another test's wiring. A hook's
// reset puts back its default answer, never nothing; a test that swaps an answer in holds a
// HookOverride, which puts the previous answer back however the test ends.
// Define them as function-local statics (or members of one), so that one reached during static
// initialisation of another file is already built.

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <cassert>
#include <functional>
#include <utility>
#include <vector>

namespace pitlane::engine {

// Class-wide state with its reset declared where it is defined.
template <class T> class ProcessStatic {
  public:
    template <class... A>
    explicit ProcessStatic(A&&... initial) : _initial(std::forward<A>(initial)...), _value(_initial) {
        RegisterProcessReset([this] { _value = _initial; });
    }
    ProcessStatic(const ProcessStatic&) = delete;
    ProcessStatic& operator=(const ProcessStatic&) = delete;

    T& operator*() { return _value; }
    const T& operator*() const { return _value; }
    T* operator->() { return &_value; }
    const T* operator->() const { return &_value; }
    ProcessStatic& operator=(T value) {
        _value = std::move(value);
        return *this;
    }
    operator const T&() const { return _value; }

  private:
    T _initial;
    T _value;
};

template <class Sig> class Hook;

// A gate or query: the registered answer while its owner lives, the default answer otherwise.
template <class R, class... Args> class Hook<R(Args...)> {
  public:
    using Answer = std::function<R(Args...)>;

    // The default answer must be callable: a hook always answers.
    explicit Hook(Answer fallback) : _fallback(std::move(fallback)) {
        assert(_fallback && "a hook needs a default answer");
        RegisterProcessReset([this] { Clear(); });
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // owner null: answers for the whole process (tests, process-wide services). An empty answer
    // clears the hook back to its default.
    void Set(const Object* owner, Answer answer) {
        if (!answer) {
            Clear();
            return;
        }
        _owner = owner ? Ref<const Object>(owner) : Ref<const Object>();
        _ownerless = owner == nullptr;
        _answer = std::move(answer);
    }
    void Clear() {
        _owner.Reset();
        _ownerless = false;
        _answer = nullptr;
    }
    bool IsSet() const { return _answer && (_ownerless || _owner); }

    R operator()(Args... args) const {
        if (IsSet()) return _answer(std::forward<Args>(args)...);
        return _fallback(std::forward<Args>(args)...);
    }

  private:
    template <class S> friend class HookOverride;

    Answer _fallback;
    Answer _answer;
    Ref<const Object> _owner;
    bool _ownerless = false;
};

// Swaps a process-wide answer into a hook for the life of the guard, then puts back whatever was
// registered before (an owner's answer or the default), on every path out of the test.
template <class Sig> class HookOverride {
  public:
    HookOverride(Hook<Sig>& hook, typename Hook<Sig>::Answer answer)
        : _hook(hook), _answer(hook._answer), _owner(hook._owner), _ownerless(hook._ownerless) {
        _hook.Set(nullptr, std::move(answer));
    }
    ~HookOverride() {
        _hook._answer = std::move(_answer);
        _hook._owner = _owner;
        _hook._ownerless = _ownerless;
    }
    HookOverride(const HookOverride&) = delete;
    HookOverride& operator=(const HookOverride&) = delete;

  private:
    Hook<Sig>& _hook;
    typename Hook<Sig>::Answer _answer;
    Ref<const Object> _owner;
    bool _ownerless;
};

// A typed notification with any number of subscribers, called in subscription order.
template <class... Args> class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    Signal() {
        RegisterProcessReset([this] { _subs.clear(); });
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // owner null: a process-wide subscriber (tests). Returns an id for Unsubscribe.
    int Subscribe(const Object* owner, Handler handler) {
        _subs.push_back({++_nextId, owner ? Ref<const Object>(owner) : Ref<const Object>(), owner == nullptr,
                         std::move(handler)});
        return _nextId;
    }
    void Unsubscribe(int id) {
        for (auto& s : _subs)
            if (s.id == id) s.handler = nullptr;
    }
    // Calls every live subscriber; one that subscribes during the call hears the next emit.
    void Emit(Args... args) {
        size_t n = _subs.size();
        for (size_t i = 0; i < n && i < _subs.size(); ++i) {
            auto handler = _subs[i].handler;
            if (handler && (_subs[i].ownerless || _subs[i].owner)) handler(args...);
        }
        std::erase_if(_subs, [](const Sub& s) { return !s.handler || (!s.ownerless && !s.owner); });
    }
    size_t SubscriberCount() const { return _subs.size(); }

  private:
    struct Sub {
        int id;
        Ref<const Object> owner;
        bool ownerless;
        Handler handler;
    };
    std::vector<Sub> _subs;
    int _nextId = 0;
};

} // namespace pitlane::engine
