// The localisation table: any CSV text gives rows, and every row translates and upper-cases.

#include "fuzz/FuzzSupport.h"
#include "game/core/Localizer.h"

using pitlane::game::Localizer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto table = Localizer::ParseTable(pitlane::fuzz::Text(data, size), "fuzz.csv");
    for (const auto& entry : table) {
        const std::string chinese = Localizer::Translate(entry, Localizer::Language::CHINESE);
        (void)Localizer::Translate(entry, Localizer::Language::ENGLISH);
        (void)Localizer::UpperCase(chinese);
    }
    return 0;
}
