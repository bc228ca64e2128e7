/*
 * Finds tracking-event texts in two fixed tables, one indexed by a race's kind and outcome, the
 * other searched by a constant's name. Both lookups answer null when nothing fits, so a caller
 * must test the result before making a std::string of it.
 */
#include "game/services/CustomEvent.h"

#include <utility>

namespace pitlane::services {

const char* CustomEvent::RaceEnd(int kind, bool revived, bool won) {
    // The indexes are kind - 1, revived, won. False is 0, so each pair lists FAIL before SUCCESS.
    // RaceEnd(2, true, false) reads events[1][1][0], "NO2_resurrection_fail".
    static constexpr const char* events[4][2][2] = {
        {{NO1_NO_RESURRECTION_FAIL, NO1_NO_RESURRECTION_SUCCESS},
         {NO1_RESURRECTION_FAIL, NO1_RESURRECTION_SUCCESS}},
        {{NO2_NO_RESURRECTION_FAIL, NO2_NO_RESURRECTION_SUCCESS},
         {NO2_RESURRECTION_FAIL, NO2_RESURRECTION_SUCCESS}},
        {{NO3_NO_RESURRECTION_FAIL, NO3_NO_RESURRECTION_SUCCESS},
         {NO3_RESURRECTION_FAIL, NO3_RESURRECTION_SUCCESS}},
        {{NO4_NO_RESURRECTION_FAIL, NO4_NO_RESURRECTION_SUCCESS},
         {NO4_RESURRECTION_FAIL, NO4_RESURRECTION_SUCCESS}},
    };
    // Must come before the lookup: kind 0 would index row -1.
    if (kind < 1 || kind > 4) return nullptr;
    return events[kind - 1][revived ? 1 : 0][won ? 1 : 0];
}

const char* CustomEvent::TextOf(std::string_view constantName) {
// Takes a constant's spelling and its value from one argument, so the two cannot drift apart. A
// new constant is found by TextOf only once it is listed in this table.
#define PITLANE_EVENT(name)                                                                                  \
    { #name, name }
    static constexpr std::pair<std::string_view, const char*> table[] = {
        PITLANE_EVENT(DOUBLE_SETTLEMENT),
        PITLANE_EVENT(MATCH_REVIVE),
        PITLANE_EVENT(UPGRADE_VEHICLE),
        PITLANE_EVENT(IMMEDIATE_MATCH),
        PITLANE_EVENT(UPGRADE_RACER),
        PITLANE_EVENT(TURNTABLE),
        PITLANE_EVENT(NO1_NO_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO1_NO_RESURRECTION_FAIL),
        PITLANE_EVENT(NO2_NO_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO2_NO_RESURRECTION_FAIL),
        PITLANE_EVENT(NO3_NO_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO3_NO_RESURRECTION_FAIL),
        PITLANE_EVENT(NO4_NO_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO4_NO_RESURRECTION_FAIL),
        PITLANE_EVENT(NO1_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO1_RESURRECTION_FAIL),
        PITLANE_EVENT(NO2_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO2_RESURRECTION_FAIL),
        PITLANE_EVENT(NO3_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO3_RESURRECTION_FAIL),
        PITLANE_EVENT(NO4_RESURRECTION_SUCCESS),
        PITLANE_EVENT(NO4_RESURRECTION_FAIL),
    };
#undef PITLANE_EVENT
    // The match is exact and case-sensitive: "MATCH_REVIVE" is found, while its text
    // "Match_revive" gives null.
    for (const auto& [name, text] : table)
        if (name == constantName) return text;
    return nullptr;
}

} // namespace pitlane::services
