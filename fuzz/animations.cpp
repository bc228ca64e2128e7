// The animation library file: any text is read with its faults reported, never a crash.

#include "engine/anim/AnimationLibrary.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)pitlane::engine::AnimationLibrary::Parse(pitlane::fuzz::Text(data, size), "fuzz.json");
    return 0;
}
