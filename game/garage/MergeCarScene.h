#pragma once
// The new-car reveal's entry point: the end of a merge that made a level for the first time opens it,
// between the publisher SDK's report and analytics (an ordered call, not a notification). The reveal
// (its stage, texts and advert button) answers when it exists; until then nothing opens.

#include "engine/core/Seams.h"

namespace pitlane::garage {

class MergeCarScene {
  public:
    static inline engine::Hook<void(int level)> show{[](int) {}};

    // Opens the reveal of a car level.
    static void Show(int level) { show(level); }
};

} // namespace pitlane::garage
