#pragma once
// Scene objects: GameObject (name, activity, layer, hierarchy) owning its components, the Component
// base with the engine's lifecycle callbacks, and Transform.

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace pitlane::engine {

class GameObject;
class Transform;
class Runtime;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle, called by the runtime; see ARCHITECTURE.md "The frame".
    // The base Update, LateUpdate and FixedUpdate tell the runtime that the class has no such step,
    // so it stops visiting the component for it: an override never calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { _noUpdate = true; }
    virtual void LateUpdate() { _noLateUpdate = true; }
    virtual void FixedUpdate() { _noFixedUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // After the object's transform (or one above it) got a new parent.
    virtual void OnTransformParentChanged() {}

    // Adds this component's visible state to a dump of the object tree (runner, tests).
    virtual void Describe(nlohmann::ordered_json& /*out*/) const {}
    // Short type name for dumps.
    virtual const char* TypeName() const { return "Component"; }

    // Routines owned by this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    bool awoken() const { return _awoken; }
    bool started() const { return _started; }

  private:
    friend class GameObject;
    friend class Runtime;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableDelivered = false; // OnEnable sent and OnDisable not yet
    bool _pendingDestroy = false;
    bool _noUpdate = false;
    bool _noLateUpdate = false;
    bool _noFixedUpdate = false;
    size_t _order = 0; // creation order across the runtime
};

class Transform : public Component {
  public:
    const char* TypeName() const override { return "Transform"; }

    Transform* parent() const { return _parent; }
    // Re-parents; with worldPositionStays the world pose is kept, as a phone engine does.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root();
    // Finds a descendant by a slash-separated path of names ("Panel/Button").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& e);

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& e);
    Vector3 lossyScale() const;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void Translate(const Vector3& delta, bool worldSpace = false);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    glm::mat4 localToWorldMatrix() const { return WorldMatrix(); }

    // The path of names from the root, "Root/Child/Leaf".
    std::string Path() const;

  private:
    friend class GameObject;
    friend class Runtime;
    // World values are worked out on demand from the root down and kept until this transform or
    // one above it changes. A kept value on a transform means it is kept on every ancestor too.
    enum : unsigned char {
        WORLD_MATRIX = 1,
        WORLD_INVERSE = 2,
        WORLD_ROTATION = 4,
        WORLD_SCALE = 8,
        WORLD_ALL = 15,
    };
    const glm::mat4& WorldMatrix() const;
    const glm::mat4& WorldInverse() const;
    const Quaternion& WorldRotation() const;
    const Vector3& WorldScale() const;
    // After a local value or the parent changed: forgets the kept values here and below.
    void ForgetWorld();

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation = glm::identity<Quaternion>();
    Vector3 _localScale{1, 1, 1};
    mutable unsigned char _worldKept = 0;
    mutable glm::mat4 _worldMatrix{1.0f};
    mutable glm::mat4 _worldInverse{1.0f};
    mutable Quaternion _worldRotation = glm::identity<Quaternion>();
    mutable Vector3 _worldScale{1, 1, 1};
};

class GameObject : public Object {
  public:
    // Creates an object in the scene being built or the active scene, with a plain Transform.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Creates an object whose transform is of type T (RectTransform for UI).
    template <class T> static GameObject* CreateWith(std::string name, Transform* parent = nullptr);
    static GameObject* CreateWithTransform(std::string name, std::unique_ptr<Transform> transform,
                                           Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string t) { _tag = std::move(t); }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const {
        if (!_activeKnown) CacheActiveInHierarchy();
        return _activeInHierarchy;
    }
    void SetActive(bool value);

    Transform* transform() const { return _transform; }
    int sceneHandle() const { return _sceneHandle; }

    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // First active object with this name in the loaded scenes (creation order); a path with '/' is
    // resolved from a root object down.
    static GameObject* Find(std::string_view nameOrPath);
    // First object of this component type in the loaded scenes, in creation order.
    template <class T> static T* FindObjectOfType(bool includeInactive = false);
    template <class T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    bool pendingDestroy() const { return _pendingDestroy; }

  private:
    friend class Runtime;
    friend class Component;
    friend class Transform;
    GameObject(std::string name);
    Component* AttachComponent(std::unique_ptr<Component> c);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool first) const;
    void CacheActiveInHierarchy() const;
    // After this object's own switch or an ancestor changed (a switch, a new parent).
    void ForgetActiveInHierarchy();

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    // activeInHierarchy as last worked out; while known, it is known for every ancestor too.
    mutable bool _activeKnown = false;
    mutable bool _activeInHierarchy = false;
    bool _pendingDestroy = false;
    int _sceneHandle = 0;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

// Destroys an object or component at the end of the frame (or after a delay in seconds).
void Destroy(GameObject* obj, float delaySeconds = 0);
void Destroy(Component* c);
// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* obj);

// ---- templates ----

namespace detail {
// Visits every live object of the loaded scenes (the kept-across-loads ones included, active or not) in
// creation order, until visit returns false.
void ForEachObject(const std::function<bool(GameObject*)>& visit);
} // namespace detail

template <class T> GameObject* GameObject::CreateWith(std::string name, Transform* parent) {
    return CreateWithTransform(std::move(name), std::make_unique<T>(), parent);
}

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = _transform; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* found = go->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool first) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : _components) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (first) return;
        }
    }
    for (Transform* child : _transform->children()) {
        child->gameObject()->CollectInChildren(out, includeInactive, first);
        if (first && !out.empty()) return;
    }
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* GameObject::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachObject([&](GameObject* go) {
        if (!includeInactive && !go->activeInHierarchy()) return true;
        if (T* t = go->GetComponent<T>()) {
            found = t;
            return false;
        }
        return true;
    });
    return found;
}

template <class T> std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachObject([&](GameObject* go) {
        if (!includeInactive && !go->activeInHierarchy()) return true;
        for (T* t : go->GetComponents<T>())
            out.push_back(t);
        return true;
    });
    return out;
}

template <class T> T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

} // namespace pitlane::engine
