#pragma once
// The mascot overlay's one answer the garage board needs: whether its special-offer bubble is up (the
// board takes no touch then). The overlay answers when it exists; until then no bubble is ever up.

#include "engine/core/Seams.h"

namespace pitlane::guidance {

class CharacterOverlayController {
  public:
    static inline engine::Hook<bool()> specialOfferUp{[] { return false; }};

    static bool IsSpecialOfferUp() { return specialOfferUp(); }
};

} // namespace pitlane::guidance
