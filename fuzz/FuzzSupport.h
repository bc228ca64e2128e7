#pragma once
// Shared by the fuzz programs: log lines go nowhere (the parsers log every fault they meet, and writing
// them would slow the search down), and the input as text.

#include "engine/platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pitlane::fuzz {

inline void SilenceLog() {
    engine::LogSink::SetWriter([](const engine::LogLine&) {});
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken promise of the code under test: stops the program the way libFuzzer reports a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace pitlane::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pitlane::fuzz::SilenceLog();
    return 0;
}
