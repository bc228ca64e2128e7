/*
 * Keeps the scene hierarchy and works out activity and world pose from it. A new object comes from
 * Runtime, gets its transform attached as a component and is then linked under its parent; objects
 * own their components, while the links between transforms are plain pointers. Activity and world
 * values are computed upward through the parents when asked for and cached, and a change clears
 * them downward. Runtime is told of attached components, switches and changes of activity after
 * the new state is in place, and it also handles destruction and routines.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Runtime.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pitlane::engine {

// ---- Component ----

Component::~Component() = default;

Transform* Component::transform() const {
    return _gameObject ? _gameObject->transform() : nullptr;
}

// The static empty string gives the returned reference something to refer to while the component
// has no object.
const std::string& Component::name() const {
    static const std::string none;
    return _gameObject ? _gameObject->name() : none;
}

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // A component not yet attached just stores the flag.
    if (_gameObject) Runtime::Current().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Runtime::Current().StartRoutine(this, std::move(routine));
}

// The handle alone picks the routine; the owner is not compared here.
void Component::StopRoutine(const RoutineHandle& handle) {
    Runtime::Current().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    Runtime::Current().StopRoutinesOf(this);
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return CreateWithTransform(std::move(name), std::make_unique<Transform>(), parent);
}

// The order matters: _transform is set before attaching, so Runtime already sees a complete object
// in OnComponentAttached, and SetParent needs the back pointer that attaching sets. Passing false
// keeps the transform's local values as they are, now read relative to the parent.
GameObject* GameObject::CreateWithTransform(std::string name, std::unique_ptr<Transform> transform,
                                            Transform* parent) {
    GameObject* go = Runtime::Current().NewObject(std::move(name));
    Transform* raw = transform.get();
    go->_transform = raw;
    go->AttachComponent(std::move(transform));
    if (parent) raw->SetParent(parent, false);
    return go;
}

// The object takes ownership. The raw pointer stays good when the vector grows, because only the
// unique_ptr moves.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    _components.push_back(std::move(c));
    Runtime::Current().OnComponentAttached(raw);
    return raw;
}

void GameObject::CacheActiveInHierarchy() const {
    const Transform* parent = _transform ? _transform->parent() : nullptr;
    // Asking the parent fills its cache too, up the chain. An object switched off itself is
    // settled as false without asking, so its ancestors may stay unknown; that false holds
    // whatever they do.
    _activeInHierarchy = _activeSelf && (!parent || parent->gameObject()->activeInHierarchy());
    _activeKnown = true;
}

void GameObject::ForgetActiveInHierarchy() {
    // Below an object that is not known nothing is known, so the walk stops there.
    if (!_activeKnown) return;
    _activeKnown = false;
    if (_transform)
        for (Transform* child : _transform->_children)
            child->gameObject()->ForgetActiveInHierarchy();
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    // Read before the switch, since afterwards the old state is gone. Runtime is called even when
    // an inactive ancestor keeps the effective state unchanged, and can compare against this
    // value.
    bool wasActive = activeInHierarchy();
    _activeSelf = value;
    ForgetActiveInHierarchy();
    Runtime::Current().OnActivationChanged(this, wasActive);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    // For "Canvas/Panel/Button" the root name is "Canvas" and the rest "Panel/Button". A root that
    // lacks the path, or whose match is inactive, does not end the search: a later root of the
    // same name may still answer.
    if (nameOrPath.find('/') != std::string_view::npos) {
        size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        std::string_view rest = nameOrPath.substr(slash + 1);
        GameObject* found = nullptr;
        detail::ForEachObject([&](GameObject* go) {
            if (go->transform()->parent() || go->name() != rootName) return true;
            if (Transform* t = go->transform()->Find(rest); t && t->gameObject()->activeInHierarchy()) {
                found = t->gameObject();
                return false;
            }
            return true;
        });
        return found;
    }
    GameObject* found = nullptr;
    detail::ForEachObject([&](GameObject* go) {
        if (go->activeInHierarchy() && go->name() == nameOrPath) {
            found = go;
            return false;
        }
        return true;
    });
    return found;
}

void detail::ForEachObject(const std::function<bool(GameObject*)>& visit) {
    auto& objects = Runtime::Current().objects();
    // Going by index and reading the size each time lets a visit append objects without
    // invalidating the loop; those are visited too.
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject* go = objects[i].get();
        if (!go || !go->IsAlive()) continue;
        if (!visit(go)) return;
    }
}

void Destroy(GameObject* obj, float delaySeconds) {
    if (!obj || !obj->IsAlive()) return;
    // A zero or negative delay marks the object right away.
    if (delaySeconds > 0)
        Runtime::Current().ScheduleDestroy(obj, delaySeconds);
    else
        Runtime::Current().MarkForDestroy(obj);
}

void Destroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    if (dynamic_cast<Transform*>(c)) return; // a transform goes only with its object
    Runtime::Current().MarkForDestroy(c);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    // The whole tree moves, even when a child is passed in.
    Runtime::Current().MoveToPersistent(obj->transform()->root()->gameObject());
}

// ---- Transform ----

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Giving the current parent again does nothing, whatever worldPositionStays says.
    if (newParent == _parent || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return; // would make a loop
    // The world pose and activity must be read while the old parent is still linked.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = gameObject()->activeInHierarchy();
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = newParent;
    // Needed here even though the setters below also forget: they return early when the local
    // value comes out unchanged, which would leave world values from the old parent.
    ForgetWorld();
    gameObject()->ForgetActiveInHierarchy();
    // Without a new parent the subtree keeps its scene handle.
    if (_parent) {
        _parent->_children.push_back(this);
        // A child lives in its parent's scene.
        int scene = _parent->gameObject()->_sceneHandle;
        std::function<void(Transform*)> adopt = [&](Transform* t) {
            t->gameObject()->_sceneHandle = scene;
            for (Transform* c : t->_children)
                adopt(c);
        };
        adopt(this);
    }
    // Solves for local values that give the old world pose. With an unrotated parent at x 4 and
    // scale 2, world x 10 becomes local (10 - 4) / 2 = 3, and world scale 3 becomes local 1.5.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = _parent ? _parent->lossyScale() : Vector3(1, 1, 1);
        // A parent flattened to zero on an axis has no quotient, so the world scale is stored as
        // the local one.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale(Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                              safeDiv(worldScale.z, parentScale.z)));
    }
    if (wasActive != gameObject()->activeInHierarchy())
        Runtime::Current().OnActivationChanged(gameObject(), wasActive);
    std::function<void(Transform*)> notify = [&](Transform* t) {
        GameObject* go = t->gameObject();
        // The size is read each turn, so a callback may add components to this object during the
        // loop.
        for (size_t i = 0; i < go->_components.size(); ++i)
            if (go->_components[i]->IsAlive()) go->_components[i]->OnTransformParentChanged();
        for (Transform* c : t->_children)
            notify(c);
    };
    notify(this);
}

// A root always reports 0, so the index does not tell roots apart.
int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts positions after this transform has been taken out: in A B C D, moving A to 2
// gives B C A D. Out of range values are clamped to the ends.
void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The count still includes this transform, so it is one past the last valid position; the
    // clamp in SetSiblingIndex settles it at the end.
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

// Goes down one level per name, taking the first sibling that matches, active or not, and never
// backtracks to a later one of the same name. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->_children)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

Vector3 Transform::localEulerAngles() const {
    return EulerAngles(_localRotation);
}
void Transform::SetLocalEulerAngles(const Vector3& e) {
    SetLocalRotation(Euler(e.x, e.y, e.z));
}

namespace {
// Bit for bit: a value written again (as layout and tweens do every frame) keeps what is worked out,
// while -0 for 0 still counts as a change of what is stored.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

void Transform::SetLocalPosition(const Vector3& p) {
    if (SameBits(p, _localPosition)) return;
    _localPosition = p;
    ForgetWorld();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    if (SameBits(q, _localRotation)) return;
    _localRotation = q;
    ForgetWorld();
}

void Transform::SetLocalScale(const Vector3& s) {
    if (SameBits(s, _localScale)) return;
    _localScale = s;
    ForgetWorld();
}

void Transform::ForgetWorld() {
    // Nothing is kept below a transform that keeps nothing, so the walk stops there.
    if (_worldKept == 0) return;
    // All flags go together, although a move alone would leave world rotation and scale unchanged.
    _worldKept = 0;
    for (Transform* child : _children)
        child->ForgetWorld();
}

const glm::mat4& Transform::WorldMatrix() const {
    if (!(_worldKept & WORLD_MATRIX)) {
        // Applied right to left: scale, then rotate, then translate. With position 5, scale 2 and
        // no rotation, a local x of 1 lands at 7 in the parent's space.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                          glm::scale(glm::mat4(1.0f), _localScale);
        _worldMatrix = _parent ? _parent->WorldMatrix() * local : local;
        _worldKept |= WORLD_MATRIX;
    }
    return _worldMatrix;
}

const glm::mat4& Transform::WorldInverse() const {
    if (!(_worldKept & WORLD_INVERSE)) {
        // World matrices are affine (translate, rotate, scale), so the cheaper affine inverse serves.
        _worldInverse = glm::affineInverse(WorldMatrix());
        _worldKept |= WORLD_INVERSE;
    }
    return _worldInverse;
}

const Quaternion& Transform::WorldRotation() const {
    if (!(_worldKept & WORLD_ROTATION)) {
        // The parent's rotation stands on the left because the local one is expressed in the
        // parent's frame.
        _worldRotation = _parent ? _parent->WorldRotation() * _localRotation : _localRotation;
        _worldKept |= WORLD_ROTATION;
    }
    return _worldRotation;
}

const Vector3& Transform::WorldScale() const {
    if (!(_worldKept & WORLD_SCALE)) {
        // Multiplied axis by axis, ignoring rotation: a parent of (2, 1, 1) over a child of (1, 3,
        // 1) gives (2, 3, 1). Under a rotated, unevenly scaled parent this only approximates what
        // the matrix does.
        _worldScale = _parent ? _parent->WorldScale() * _localScale : _localScale;
        _worldKept |= WORLD_SCALE;
    }
    return _worldScale;
}

Vector3 Transform::position() const {
    // Only the parent's matrix is needed, so this transform's own is not built.
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    return WorldRotation();
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse on the left leaves the local
    // part.
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * q : q);
}

Vector3 Transform::eulerAngles() const {
    return EulerAngles(rotation());
}
void Transform::SetEulerAngles(const Vector3& e) {
    SetRotation(Euler(e.x, e.y, e.z));
}

Vector3 Transform::lossyScale() const {
    return WorldScale();
}

Vector3 Transform::forward() const {
    return rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::right() const {
    return rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::up() const {
    return rotation() * Vector3(0, 1, 0);
}

// The side of the multiplication picks the axes: on the left the turn is about the world's, on the
// right about the transform's own.
void Transform::Rotate(const Vector3& e, bool worldSpace) {
    Quaternion q = Euler(e.x, e.y, e.z);
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(_localRotation * q);
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    // A local delta is rotated but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // A target this close gives no usable direction to normalise, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(glm::normalize(dir), worldUp));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    // The w of 1 lets the translation take part, and scale applies as well, unlike in
    // TransformDirection.
    return Vector3(WorldMatrix() * glm::vec4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(WorldInverse() * glm::vec4(p, 1.0f));
}

Vector3 Transform::TransformDirection(const Vector3& d) const {
    // Rotation only, so the vector keeps its length.
    return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return glm::inverse(rotation()) * d;
}

// Built from the leaf up by putting each ancestor's name in front. GameObject::Find accepts the
// result, but with duplicate names it may reach another object.
std::string Transform::Path() const {
    std::string path = gameObject()->name();
    for (const Transform* t = _parent; t; t = t->_parent)
        path = t->gameObject()->name() + "/" + path;
    return path;
}

} // namespace pitlane::engine
