/*
 * Gives each vibration kind a printable word and counts how many recorded requests were of one
 * kind.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>

namespace pitlane::engine {

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
    case HapticKind::LIGHT:
        return "light";
    case HapticKind::MEDIUM:
        return "medium";
    case HapticKind::HEAVY:
        return "heavy";
    case HapticKind::SUCCESS:
        return "success";
    case HapticKind::SELECTION:
        return "selection";
    }
    // Only a number cast to the enum gets here, since every named kind has returned.
    return "unknown";
}

size_t RecordingHaptics::Count(HapticKind kind) const {
    return static_cast<size_t>(std::count(_kinds.begin(), _kinds.end(), kind));
}

} // namespace pitlane::engine
