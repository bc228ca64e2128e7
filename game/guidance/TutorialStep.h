#pragma once
// The onboarding's step values, stored under "tutorial_step" and reported by name.

#include <string_view>

namespace pitlane::guidance {

enum class E_TUTORIALSTEP {
    ___OFFLINE_EARNINGS = 0, // while the offline-earnings popup is up (never stored)
    NONE = 1,
    INTRODUCTION_1 = 2,
    INTRODUCTION_2 = 3,
    BUY_1 = 4,
    MERGE_1 = 5,
    NEW_1 = 6,
    GOOD_JOB_1 = 7,
    TRACK_1 = 8,
    EARN_1 = 9,
    RECALL_1 = 10,
    FREE_DROP_1 = 11,
    FREE_OPEN_1 = 12,
    MERGE_2 = 13,
    NEW_2 = 14,
    GOOD_JOB_2 = 15,
    TRACK_2 = 16,
    GOOD_JOB_3 = 17,
    BUY_2 = 18,
    LEVEL_UP_1 = 19,
    NEW_2B = 20,
    GOOD_JOB_4 = 21,
    TRACK_3 = 22,
    NEW_3 = 23,
    BOSS_CHALLENGE_1_A = 24,
    BOSS_CHALLENGE_1_B = 25,
    BOSS_CHALLENGE_1_C = 26,
    RACE_INFO_1 = 27,
    GET_REWARD_1 = 28,
    GIVE_GEMS_1 = 29,
    RACE_MENU = 30,
    RACE_MENU_DETAILS = 31,
    NEW_4 = 32,
    SPEED_BOOST_INFO = 33,
    SPEED_BOOST_MENU = 34,
    SPEED_BOOST_EXPLANATION = 35,
    SPEED_BOOST_BUY = 36,
    SPEED_BOOST_EXIT = 37,
    NEW_5 = 38,
    NEW_6 = 39,
    MISSIONS_INFO = 40,
    MISSIONS_MENU = 41,
    NEW_7 = 42,
    CHECK_IN_INFO = 43,
    CHECK_IN_BTN = 44,
    CHECK_IN_BUY = 45,
    NEW_8 = 46,
    BOOSTS_INFO = 47,
    BOOSTS_MENU = 48,
    BOOSTS_CLOSE = 49,
    VIP_DRAW_INFO = 50,
    VIP_DRAW_MENU = 51,
    VIP_DRAW_BUY = 52,
    VIP_DRAW_GET = 53,
    VIP_DRAW_EXIT = 54,
    BOSS_CHALLENGE_2 = 55,
    RACE_INFO_2 = 56,
    DEFEAT_BOSS_1 = 57,
    POST_ONBOARDING_0 = 58,
};

inline constexpr int FIRST_STEP = 0;
inline constexpr int LAST_STEP = 58;

// The value's name as the analytics step event sends it; "" outside the table.
std::string_view StepName(E_TUTORIALSTEP step);

constexpr int operator+(E_TUTORIALSTEP step) {
    return static_cast<int>(step);
}

} // namespace pitlane::guidance
