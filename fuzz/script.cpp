// Runner and window scripts: any text parses into commands and error lines, never a crash.

#include "app/common/Script.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = pitlane::app::ParseScript(pitlane::fuzz::Text(data, size));
    double last = -1e300;
    for (const auto& command : parsed.commands) {
        if (command.at < last) pitlane::fuzz::Fail("commands are not sorted by time");
        last = command.at;
        if (command.verb.empty()) pitlane::fuzz::Fail("a command without a verb");
    }
    return 0;
}
