#pragma once
// Pooled creation and recycling of often made objects (cars, cursors, reward icons): per template, a
// queue of inactive copies handed out again instead of new ones. Found or created on first use in each
// scene; it belongs to that scene and goes with it.

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ObjectPool.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace pitlane::game {

class ObjectPoolManager : public engine::Component {
  public:
    static constexpr const char* OBJECT_NAME = "ObjectPoolManager";
    static constexpr const char* POOL_SUFFIX = " Pool";

    const char* TypeName() const override { return "ObjectPoolManager"; }

    // Scene data: show the debug overlay (DebugLines inside debugGuiRect).
    bool debug = false;
    engine::Rect debugGuiRect{5, 200, 160, 400};

    // The manager in use: the held one, else the first in the loaded scenes, else a new object named
    // "ObjectPoolManager" with a manager on it.
    static ObjectPoolManager* instance();
    // The held or found manager without creating one; null when there is none.
    static ObjectPoolManager* Existing();

    // A live copy of the template at this world position and rotation, named exactly like the template
    // and without a parent. Null for an empty template.
    static engine::GameObject* CreatePooled(const engine::Prefab& prefab, const engine::Vector3& position,
                                            const engine::Quaternion& rotation);
    // The same, as the copy's first component of type T (null when it has none).
    template <class T>
    static T* CreatePooled(const engine::Prefab& prefab, const engine::Vector3& position,
                           const engine::Quaternion& rotation) {
        engine::GameObject* copy = CreatePooled(prefab, position, rotation);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    // Returns a copy handed out by a pool to that pool; destroys any other object; nothing for null.
    static void DestroyPooled(engine::GameObject* obj);
    static void DestroyPooled(engine::Component* c) { DestroyPooled(c ? c->gameObject() : nullptr); }
    // The same after `delay` seconds of game time (a routine on the manager).
    static void DestroyPooled(engine::GameObject* obj, float delay);

    // Forgets every pool and destroys the pool objects with the copies they hold.
    void Purge();

    // The pool of this template, or null.
    ObjectPool* PoolOf(const engine::Prefab& prefab) const;
    std::size_t PoolCount() const;
    // Whether this copy came from one of this manager's pools.
    bool Knows(const engine::GameObject* obj) const;

    // The overlay's lines: "Pools: " and the number of pools, then "<template name>: <queued count>".
    std::vector<std::string> DebugLines() const;

    void Describe(nlohmann::ordered_json& out) const override;
    void OnApplicationQuit() override;

  private:
    ObjectPool* PoolFor(const engine::Prefab& prefab);
    engine::Routine DestroyLater(engine::Ref<engine::GameObject> obj, float delay);

    std::map<engine::Prefab, engine::Ref<ObjectPool>> _templateMap;
    // Keyed by instance id: a destroyed copy's address may be reused by a new object.
    std::unordered_map<std::uint64_t, engine::Ref<ObjectPool>> _instance2pool;
    std::vector<engine::Ref<ObjectPool>> _poolOrder; // creation order, for the overlay

    static const bool _resetRegistered;
};

} // namespace pitlane::game
