/*
 * Hands out copies of templates and takes them back for reuse. CreatePooled finds or makes the
 * template's pool, gets a copy from it and records the copy's instance id with that pool.
 * DestroyPooled looks the id up to send the copy back to the same pool, and destroys objects it
 * has no live pool for. The static calls share one held manager, which is looked up again when it
 * is gone.
 */
#include "game/core/ObjectPoolManager.h"

#include "engine/core/Routine.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

namespace pitlane::game {

namespace {
engine::Ref<ObjectPoolManager> g_instance;
} // namespace

const bool ObjectPoolManager::_resetRegistered = engine::RegisterProcessReset([] { g_instance.Reset(); });

ObjectPoolManager* ObjectPoolManager::Existing() {
    // A manager waiting to be destroyed still exists until then, but new pools under it would go
    // with it, so it is passed over here and in the search below.
    if (ObjectPoolManager* held = g_instance.Get(); held && !held->gameObject()->pendingDestroy())
        return held;
    g_instance.Reset();
    if (!engine::Runtime::HasCurrent()) return nullptr;
    for (ObjectPoolManager* found : engine::GameObject::FindObjectsOfType<ObjectPoolManager>()) {
        if (found->gameObject()->pendingDestroy()) continue;
        g_instance = engine::Ref<ObjectPoolManager>(found);
        return found;
    }
    return nullptr;
}

ObjectPoolManager* ObjectPoolManager::instance() {
    if (ObjectPoolManager* existing = Existing()) return existing;
    if (!engine::Runtime::HasCurrent()) return nullptr;
    engine::GameObject* go = engine::GameObject::Create(OBJECT_NAME);
    ObjectPoolManager* created = go->AddComponent<ObjectPoolManager>();
    g_instance = engine::Ref<ObjectPoolManager>(created);
    return created;
}

ObjectPool* ObjectPoolManager::PoolOf(const engine::Prefab& prefab) const {
    auto it = _templateMap.find(prefab);
    return it == _templateMap.end() ? nullptr : it->second.Get();
}

std::size_t ObjectPoolManager::PoolCount() const {
    std::size_t n = 0;
    for (const auto& [prefab, pool] : _templateMap)
        if (pool) ++n;
    return n;
}

bool ObjectPoolManager::Knows(const engine::GameObject* obj) const {
    if (!obj) return false;
    auto it = _instance2pool.find(obj->InstanceId());
    return it != _instance2pool.end() && it->second;
}

ObjectPool* ObjectPoolManager::PoolFor(const engine::Prefab& prefab) {
    // PoolOf also gives null for a pool that was destroyed. The new pool then replaces the old map
    // entry, while the dead reference stays in _poolOrder and is skipped by DebugLines.
    if (ObjectPool* pool = PoolOf(prefab)) return pool;
    engine::GameObject* go = engine::GameObject::Create(prefab->name + POOL_SUFFIX, transform());
    ObjectPool* pool = go->AddComponent<ObjectPool>();
    pool->SetPrefab(prefab);
    _templateMap[prefab] = engine::Ref<ObjectPool>(pool);
    _poolOrder.emplace_back(pool);
    return pool;
}

engine::GameObject* ObjectPoolManager::CreatePooled(const engine::Prefab& prefab,
                                                    const engine::Vector3& position,
                                                    const engine::Quaternion& rotation) {
    if (!prefab || !prefab->build) return nullptr;
    ObjectPoolManager* manager = instance();
    if (!manager) return nullptr;
    ObjectPool* pool = manager->PoolFor(prefab);
    engine::GameObject* copy = pool->Get(position, rotation);
    if (!copy) {
        engine::LogSink::Error("ObjectPoolManager: template '" + prefab->name + "' built no object");
        return nullptr;
    }
    // Set at each hand-out, so a copy renamed during its last use gets the template's name back.
    // Start steps that Get runs again come before this and still see the old name.
    copy->SetName(prefab->name);
    manager->_instance2pool[copy->InstanceId()] = engine::Ref<ObjectPool>(pool);
    return copy;
}

void ObjectPoolManager::DestroyPooled(engine::GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    // Returning needs no manager of its own: without one nothing was pooled here.
    if (ObjectPoolManager* manager = Existing()) {
        auto it = manager->_instance2pool.find(obj->InstanceId());
        if (it != manager->_instance2pool.end()) {
            // When the pool is gone, control falls through to the plain destroy below.
            if (ObjectPool* pool = it->second.Get()) {
                pool->Return(obj);
                return;
            }
        }
    }
    engine::Destroy(obj);
}

void ObjectPoolManager::DestroyPooled(engine::GameObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    // Creates a manager if there is none, because the routine needs one to run on.
    ObjectPoolManager* manager = instance();
    if (!manager) return;
    manager->StartRoutine(manager->DestroyLater(engine::Ref<engine::GameObject>(obj), delay));
}

// Holds a reference and not a pointer: if the object is destroyed during the wait, Get gives null
// and DestroyPooled does nothing.
engine::Routine ObjectPoolManager::DestroyLater(engine::Ref<engine::GameObject> obj, float delay) {
    co_await engine::Wait::Seconds(delay);
    DestroyPooled(obj.Get());
}

// Queued copies sit under their pool's object and go with it. Copies in use have no pool as
// parent, so they survive; with their ids forgotten, a later DestroyPooled destroys them outright.
void ObjectPoolManager::Purge() {
    for (const auto& [prefab, pool] : _templateMap)
        if (pool) engine::Destroy(pool->gameObject());
    _templateMap.clear();
    _instance2pool.clear();
    _poolOrder.clear();
}

std::vector<std::string> ObjectPoolManager::DebugLines() const {
    std::vector<std::string> lines;
    lines.push_back("Pools: " + std::to_string(PoolCount()));
    // Uses _poolOrder because the map is sorted by template, not by creation.
    for (const auto& pool : _poolOrder)
        if (pool)
            lines.push_back((pool->prefab() ? pool->prefab()->name : "") + ": " +
                            std::to_string(pool->Count()));
    return lines;
}

void ObjectPoolManager::Describe(nlohmann::ordered_json& out) const {
    out["pools"] = PoolCount();
}

void ObjectPoolManager::OnApplicationQuit() {
    g_instance.Reset();
}

} // namespace pitlane::game
