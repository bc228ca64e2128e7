// Stored date-time texts: any text reads as a date-time (the minimum when it is none), and what reads
// writes back to a text that reads as the same moment.

#include "fuzz/FuzzSupport.h"
#include "game/core/ZeltPlayerPrefs.h"

using pitlane::game::ZeltPlayerPrefs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = ZeltPlayerPrefs::TextToTime(pitlane::fuzz::Text(data, size));
    if (ZeltPlayerPrefs::TextToTime(ZeltPlayerPrefs::TimeToText(read)) != read)
        pitlane::fuzz::Fail("a stored date-time does not read back after writing");
    return 0;
}
