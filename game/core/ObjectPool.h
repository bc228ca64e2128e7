#pragma once
// One pool of the object pool manager: the inactive copies of one template, handed out again first in,
// first out. Lives on its own object under the manager's; queued copies wait under it.

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <cstddef>
#include <deque>

namespace pitlane::game {

class ObjectPool : public engine::Component {
  public:
    const char* TypeName() const override { return "ObjectPool"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // The template this pool copies.
    const engine::Prefab& prefab() const { return _prefab; }
    void SetPrefab(engine::Prefab prefab) { _prefab = std::move(prefab); }

    // Copies waiting to be handed out (copies destroyed while queued are not counted).
    std::size_t Count() const;

    // The oldest queued copy, detached, placed, activated with all its children and with the start step
    // of its components run again; a new copy of the template when none is queued. Null only when the
    // template builds nothing.
    engine::GameObject* Get(const engine::Vector3& position, const engine::Quaternion& rotation);

    // Deactivates the copy, puts it under this pool's object and queues it. A copy that is already
    // queued is left where it is: queuing it twice would hand it to two owners.
    void Return(engine::GameObject* copy);

    // Whether this copy is waiting in the queue.
    bool IsQueued(const engine::GameObject* copy) const;

  private:
    engine::Prefab _prefab;
    std::deque<engine::Ref<engine::GameObject>> _pool;
};

} // namespace pitlane::game
