#pragma once
// The new-car reveal's entry point: the end of a merge that made a level for the first time opens it.
// The reveal (its stage, texts and advert button) is built later and registers itself here; until then
// nothing opens.

#include "game/core/CoreHooks.h"

namespace pitlane::garage {

class MergeCarScene {
  public:
    class Reveal {
      public:
        virtual ~Reveal() = default;
        virtual void Show(int level) = 0;
    };

    // Opens the reveal of a car level; nothing while no reveal is registered.
    static void Show(int level);

    static void Register(engine::Component* owner, Reveal* reveal);
    static Reveal* Current();

  private:
    static game::HookSlot<Reveal> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::garage
