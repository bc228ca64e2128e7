#include "game/services/CustomEvent.h"

namespace pitlane::services {

const char* CustomEvent::RaceEnd(int kind, bool revived, bool won) {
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
    if (kind < 1 || kind > 4) return nullptr;
    return events[kind - 1][revived ? 1 : 0][won ? 1 : 0];
}

} // namespace pitlane::services
