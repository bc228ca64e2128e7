#pragma once
// The mascot overlay's one answer the garage board needs: whether its special-offer bubble is up (the
// board takes no touch then). The overlay is built later and registers itself here; until then no
// bubble is ever up.

#include "game/core/CoreHooks.h"

namespace pitlane::guidance {

class CharacterOverlayController {
  public:
    class Overlay {
      public:
        virtual ~Overlay() = default;
        virtual bool IsSpecialOfferUp() const = 0;
    };

    // False while no overlay is registered.
    static bool IsSpecialOfferUp();

    static void Register(engine::Component* owner, Overlay* overlay);
    static Overlay* Current();

  private:
    static game::HookSlot<Overlay> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::guidance
