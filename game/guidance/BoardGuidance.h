#pragma once
// The garage board's focus, pointing and idle-hint operations as the onboarding asks for them, by the
// board's own names (MergeArea's FocusSpaces, PointAtFirst, PointBetween, ... and the Suggest* finders).
// The board answers when it has them; until then they show nothing and every finder finds nothing.

#include "engine/core/Seams.h"

namespace pitlane::guidance {

class BoardGuidance {
  public:
    static inline engine::Hook<void(int, bool)> focusSpaces{[](int, bool) {}};
    static inline engine::Hook<void(int, bool)> pointAtFirst{[](int, bool) {}};
    static inline engine::Hook<void(int)> pointBetween{[](int) {}};
    static inline engine::Hook<void(int)> pointBetweenActionArea{[](int) {}};
    static inline engine::Hook<bool()> suggestMerge{[] { return false; }};
    static inline engine::Hook<bool()> suggestUntrack{[] { return false; }};
    static inline engine::Hook<bool()> suggestTrack{[] { return false; }};
    static inline engine::Hook<bool()> suggestOpen{[] { return false; }};
    static inline engine::Hook<bool()> suggestBuy{[] { return false; }};

    // Focus on the board spaces holding cars of this level.
    static void FocusSpaces(int level, bool instant) { focusSpaces(level, instant); }
    // Points at the first space of this level (crated ones only when boxed).
    static void PointAtFirst(int level, bool boxed) { pointAtFirst(level, boxed); }
    // Swipes between two free cars of this level.
    static void PointBetween(int level) { pointBetween(level); }
    // Swipes from a free car of this level to the track.
    static void PointBetweenActionArea(int level) { pointBetweenActionArea(level); }
    static bool SuggestMerge() { return suggestMerge(); }
    static bool SuggestUntrack() { return suggestUntrack(); }
    static bool SuggestTrack() { return suggestTrack(); }
    static bool SuggestOpen() { return suggestOpen(); }
    static bool SuggestBuy() { return suggestBuy(); }
};

} // namespace pitlane::guidance
