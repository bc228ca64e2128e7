#pragma once
// Scene singletons. Singleton<T>: the first object of T registers itself when it is created and later
// duplicates destroy themselves. MonoSingleton<T>: found or created on demand.

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace pitlane::game {

template <class T> class Singleton : public engine::Component {
  public:
    // Scene data: keep the object across scene loads.
    bool dontDestroyOnLoad = false;

    // The registered instance, or null; an instance whose object has been destroyed (with its scene,
    // for instance) reads as null, and a new one may then register.
    static T* Instance() { return _instance.Get(); }

    // Set when this object found another instance registered and destroyed itself.
    bool isDuplicate() const { return _isDuplicate; }

    // The creation step. Subclasses that extend it call this first and then run their own creation code,
    // duplicates included.
    void Awake() override {
        static const bool resetRegistered = engine::RegisterProcessReset([] { _instance.Reset(); });
        (void)resetRegistered;
        if (_instance) {
            _isDuplicate = true;
            // A duplicate is gone at the end of the frame; it must not start or update meanwhile.
            SetEnabled(false);
            engine::Destroy(gameObject());
            return;
        }
        _instance = engine::Ref<T>(static_cast<T*>(this));
        if (dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject());
    }

  private:
    static inline engine::Ref<T> _instance;
    bool _isDuplicate = false;
};

namespace detail {
// The unqualified class name of T ("GameController" for pitlane::game::GameController).
template <class T> std::string ShortTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    size_t angle = name.find('<');
    size_t colons = name.rfind("::", angle);
    return colons == std::string::npos ? name : name.substr(colons + 2);
}
} // namespace detail

template <class T> class MonoSingleton : public engine::Component {
  public:
    // The held instance without looking for one; null when none is held or it was destroyed.
    static T* Instance() { return _instance.Get(); }

    // The held instance; else the first T in the loaded scenes; else a T added to the object named
    // after the type (created when missing) and kept across scene loads.
    static T* GetInstance() {
        static const bool resetRegistered = engine::RegisterProcessReset([] { _instance.Reset(); });
        (void)resetRegistered;
        if (T* held = _instance.Get()) return held;
        if (T* found = engine::GameObject::FindObjectOfType<T>()) {
            _instance = engine::Ref<T>(found);
            return found;
        }
        const std::string name = detail::ShortTypeName<T>();
        engine::GameObject* go = engine::GameObject::Find(name);
        if (!go) go = engine::GameObject::Create(name);
        T* created = go->AddComponent<T>();
        _instance = engine::Ref<T>(created);
        engine::DontDestroyOnLoad(go);
        return created;
    }

    void OnDestroy() override { _instance.Reset(); }

  private:
    static inline engine::Ref<T> _instance;
};

} // namespace pitlane::game
