#include "game/core/ObjectPool.h"

#include "engine/platform/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::game {

namespace {
void ActivateWithChildren(engine::GameObject* go) {
    go->SetActive(true);
    for (engine::Transform* child : go->transform()->children())
        ActivateWithChildren(child->gameObject());
}
} // namespace

std::size_t ObjectPool::Count() const {
    std::size_t n = 0;
    for (const auto& copy : _pool)
        if (copy) ++n;
    return n;
}

bool ObjectPool::IsQueued(const engine::GameObject* copy) const {
    if (!copy) return false;
    for (const auto& queued : _pool)
        if (queued.Get() == copy) return true;
    return false;
}

engine::GameObject* ObjectPool::Get(const engine::Vector3& position, const engine::Quaternion& rotation) {
    // Copies destroyed while they waited read as null: skip them.
    while (!_pool.empty() && !_pool.front())
        _pool.pop_front();

    if (_pool.empty()) {
        // Placed before its creation step runs, as a copy made at a position would be.
        engine::Runtime& runtime = engine::Runtime::Current();
        runtime.BeginBuild();
        engine::GameObject* created = engine::Instantiate(_prefab);
        if (created) {
            created->transform()->SetPosition(position);
            created->transform()->SetRotation(rotation);
        }
        runtime.EndBuild();
        return created;
    }

    engine::GameObject* copy = _pool.front().Get();
    _pool.pop_front();
    copy->transform()->SetParent(nullptr, true);
    copy->transform()->SetPosition(position);
    copy->transform()->SetRotation(rotation);
    ActivateWithChildren(copy);
    // A reused copy starts again: its components reinitialise themselves in their start step. Those
    // that never started get theirs from the runtime as any new component.
    for (const auto& component : copy->components())
        if (component->IsAlive() && component->started() && component->isActiveAndEnabled())
            component->Start();
    return copy;
}

void ObjectPool::Return(engine::GameObject* copy) {
    if (!copy || !copy->IsAlive()) return;
    if (IsQueued(copy)) {
        engine::LogSink::Warning(fmt::format("ObjectPool: '{}' is already back in its pool", copy->name()));
        return;
    }
    copy->SetActive(false);
    copy->transform()->SetParent(transform(), true);
    _pool.emplace_back(copy);
}

void ObjectPool::Describe(nlohmann::ordered_json& out) const {
    out["template"] = _prefab ? _prefab->name : "";
    out["count"] = Count();
}

} // namespace pitlane::game
