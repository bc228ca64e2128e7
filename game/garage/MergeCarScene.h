#pragma once
// The new-car reveal's entry points: the end of a merge that made a level for the first time opens it,
// between the publisher SDK's report and analytics (an ordered call, not a notification), and its
// closing tells the onboarding. The reveal (its stage, texts and advert button) answers when it exists;
// until then nothing opens, and a reveal that cannot open counts as closed at once, so the onboarding's
// new-car steps go on.

#include "engine/core/Seams.h"

namespace pitlane::garage {

class MergeCarScene {
  public:
    // The reveal closed (the onboarding listens).
    static inline engine::Signal<> hidden;
    // Closes the reveal's stage and tells the onboarding.
    static void Hide() { hidden.Emit(); }

    static inline engine::Hook<void(int level)> show{[](int) { Hide(); }};

    // Opens the reveal of a car level.
    static void Show(int level) { show(level); }
};

} // namespace pitlane::garage
