// Baked track files: any text is read or refused with its faults, and a track that reads writes a file
// that reads again.

#include "fuzz/FuzzSupport.h"
#include "game/track/TrackData.h"

using pitlane::garage::TrackLibrary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto result = TrackLibrary::Parse(pitlane::fuzz::Text(data, size), "fuzz.json");
    if (!result.track) return 0;
    auto again = TrackLibrary::Parse(TrackLibrary::ToJsonText(*result.track), "again.json");
    if (!again.track) pitlane::fuzz::Fail("a track that was read does not read back after writing");
    return 0;
}
