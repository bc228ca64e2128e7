#include "game/core/PlatformDependentObject.h"

#include "engine/core/Runtime.h"

namespace pitlane::game {

// ---- PlatformDependentObject ----

void PlatformDependentObject::Awake() {
    if (android) return;
    // Switched off first: the destroy waits for the end of the frame, and nothing on the object may
    // start meanwhile.
    gameObject()->SetActive(false);
    engine::Destroy(gameObject());
}

} // namespace pitlane::game
