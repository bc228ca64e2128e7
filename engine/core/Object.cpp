/*
 * Gives each object a process-wide id and a life token that can outlive it.
 */
#include "engine/core/Object.h"

namespace pitlane::engine {

namespace {
uint64_t g_nextInstanceId = 1;
}

Object::Object() : _life(std::make_shared<detail::Life>()), _instanceId(g_nextInstanceId++) {}

Object::~Object() {
    _life->alive = false;
}

} // namespace pitlane::engine
