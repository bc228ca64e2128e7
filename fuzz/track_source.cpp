// Track sources for the baker: any text is read or refused, and a small source that reads is baked.

#include "fuzz/FuzzSupport.h"
#include "game/track/TrackBaker.h"

using pitlane::garage::TrackBaker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> errors;
    auto source = TrackBaker::ParseSource(pitlane::fuzz::Text(data, size), "fuzz.json", errors);
    // Baking measures every segment finely: big sources would only make the search slow.
    if (source && source->controlPoints.size() <= 24 && source->tableSize <= 400)
        (void)TrackBaker::Bake(*source, errors);
    return 0;
}
