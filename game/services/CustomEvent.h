#pragma once
// The publisher's tracking-event names, sent with AdController::UserCustomEvent. A few more are written
// at their call sites.

#include <string_view>

namespace pitlane::services {

struct CustomEvent {
    static constexpr const char* DOUBLE_SETTLEMENT = "Double_settlement";
    static constexpr const char* MATCH_REVIVE = "Match_revive";
    static constexpr const char* UPGRADE_VEHICLE = "Upgrade_vehicle";
    static constexpr const char* IMMEDIATE_MATCH = "Immediate_match";
    static constexpr const char* UPGRADE_RACER = "Upgrade_racer";
    static constexpr const char* TURNTABLE = "Turntable";
    static constexpr const char* NO1_NO_RESURRECTION_SUCCESS = "NO1_no_resurrection_success";
    static constexpr const char* NO1_NO_RESURRECTION_FAIL = "NO1_no_resurrection_fail";
    static constexpr const char* NO2_NO_RESURRECTION_SUCCESS = "NO2_no_resurrection_success";
    static constexpr const char* NO2_NO_RESURRECTION_FAIL = "NO2_no_resurrection_fail";
    static constexpr const char* NO3_NO_RESURRECTION_SUCCESS = "NO3_no_resurrection_success";
    static constexpr const char* NO3_NO_RESURRECTION_FAIL = "NO3_no_resurrection_fail";
    static constexpr const char* NO4_NO_RESURRECTION_SUCCESS = "NO4_no_resurrection_success";
    static constexpr const char* NO4_NO_RESURRECTION_FAIL = "NO4_no_resurrection_fail";
    static constexpr const char* NO1_RESURRECTION_SUCCESS = "NO1_resurrection_success";
    static constexpr const char* NO1_RESURRECTION_FAIL = "NO1_resurrection_fail";
    static constexpr const char* NO2_RESURRECTION_SUCCESS = "NO2_resurrection_success";
    static constexpr const char* NO2_RESURRECTION_FAIL = "NO2_resurrection_fail";
    static constexpr const char* NO3_RESURRECTION_SUCCESS = "NO3_resurrection_success";
    static constexpr const char* NO3_RESURRECTION_FAIL = "NO3_resurrection_fail";
    static constexpr const char* NO4_RESURRECTION_SUCCESS = "NO4_resurrection_success";
    static constexpr const char* NO4_RESURRECTION_FAIL = "NO4_resurrection_fail";

    // The race-end event of a race kind (1 boss, 2 advert race, 3 free race id 2, 4 free race id 1), by
    // whether it was restarted after a revive video and whether it was won; null for kinds outside 1..4.
    static const char* RaceEnd(int kind, bool revived, bool won);
    // The text of a constant by its name ("MATCH_REVIVE" gives "Match_revive"); null for other names.
    static const char* TextOf(std::string_view constantName);
};

} // namespace pitlane::services
