#pragma once
// The kinds of race the garage starts; the kind selects the tracking event a result sends.

namespace pitlane::race {

enum class RaceType { BOSS = 0, AD = 1, FREE = 2, MISSION = 3, VIP = 4 };

} // namespace pitlane::race
