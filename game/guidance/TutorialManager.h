#pragma once
// The onboarding's gates and hooks as the garage board asks and tells them. The step machine itself
// (steps, their stored value "tutorial_step", focus and hints) is built later: it registers a Guide here
// and answers for itself. Until then nothing has happened in the onboarding: every gate allows and
// every report goes nowhere.

#include "game/core/CoreHooks.h"

#include <vector>

namespace pitlane::garage {
class MergeSpace;
}

namespace pitlane::guidance {

class TutorialManager {
  public:
    // What the onboarding answers and hears. The defaults are the answers of an onboarding that has
    // not begun: an implementation overrides what its steps decide.
    class Guide {
      public:
        virtual ~Guide() = default;
        // Random crates may drop on the board.
        virtual bool AllowDrops() { return true; }
        // A menu is open over the board, so it takes no touch.
        virtual bool BlockMergeInteractions() { return false; }
        // Crates open by themselves after their timer.
        virtual bool AllowAutoCrateOpens() { return true; }
        // The board's spaces in board order, after every save.
        virtual void ReportMergeStates(const std::vector<garage::MergeSpace*>& /*spaces*/) {}
        // A press picked up this space (null: a press on nothing usable).
        virtual void GrabbedSpace(garage::MergeSpace* /*space*/) {}
        // A release ended over this element (null: over nothing that takes cars).
        virtual void DroppedOnElement(engine::GameObject* /*element*/) {}
        virtual void RecalledSpace(garage::MergeSpace* /*space*/) {}
        virtual void OpenedSpace(garage::MergeSpace* /*space*/) {}
    };

    static bool AllowDrops();
    static bool BlockMergeInteractions();
    static bool AllowAutoCrateOpens();
    static void ReportMergeStates(const std::vector<garage::MergeSpace*>& spaces);
    static void GrabbedSpace(garage::MergeSpace* space);
    static void DroppedOnElement(engine::GameObject* element);
    static void RecalledSpace(garage::MergeSpace* space);
    static void OpenedSpace(garage::MergeSpace* space);

    // The onboarding registers itself (owner: its component); the link reads as empty once the owner is
    // destroyed.
    static void Register(engine::Component* owner, Guide* guide);
    static Guide* Current();

  private:
    static game::HookSlot<Guide> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::guidance
