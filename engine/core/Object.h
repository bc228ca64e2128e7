#pragma once
// Base of everything that lives in a scene (objects and components), and the weak handle Ref<T>
// that reads as null once its target is destroyed.

#include <cstdint>
#include <memory>
#include <string>

namespace pitlane::engine {

namespace detail {
struct Life {
    bool alive = true;
};
} // namespace detail

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Dead once destroyed (at the end of the frame in which Destroy was called).
    bool IsAlive() const { return _life->alive; }
    uint64_t InstanceId() const { return _instanceId; }
    const std::shared_ptr<detail::Life>& LifeToken() const { return _life; }

  protected:
    void MarkDead() { _life->alive = false; }
    friend class Runtime;

  private:
    std::shared_ptr<detail::Life> _life;
    uint64_t _instanceId;
};

// Weak handle to a scene object or component: null when empty or once the target is destroyed.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target), _life(target ? target->LifeToken() : nullptr) {}
    template <class U> Ref(const Ref<U>& other) : _target(other.Raw()), _life(other.Token()) {}

    T* Get() const { return _life && _life->alive ? _target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        _target = nullptr;
        _life.reset();
    }

    // For conversions between Ref types; not for general use.
    T* Raw() const { return _target; }
    const std::shared_ptr<detail::Life>& Token() const { return _life; }

  private:
    T* _target = nullptr;
    std::shared_ptr<detail::Life> _life;
};

} // namespace pitlane::engine
