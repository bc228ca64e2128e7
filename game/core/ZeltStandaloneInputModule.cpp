/*
 * Answers pointer queries from the event system's own pointer state, and only for the primary
 * pointer id.
 */
#include "game/core/ZeltStandaloneInputModule.h"

namespace pitlane::game {

// ---- ZeltStandaloneInputModule ----

engine::GameObject* ZeltStandaloneInputModule::GameObjectUnderPointer(int pointerId) const {
    if (pointerId != PRIMARY_POINTER) return nullptr;
    return pointer().pointerCurrentRaycast.gameObject.Get();
}

} // namespace pitlane::game
