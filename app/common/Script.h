#pragma once
// Timed input scripts for the runner and the window: "at T command args", one per line, '#' comments.
//   at 1.5 tap Garage/Canvas/Board/Space0   at 2 tap @540,960   at 3 drag PATH PATH
//   at 4 swipe left|right                   at 5 key escape     at 6 pause|resume|focus|unfocus|quit
//   at 7 dump FILE

#include <optional>
#include <string>
#include <vector>

namespace pitlane::app {

struct ScriptCommand {
    double at = 0;
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands; // sorted by time, stable for equal times
    std::vector<std::string> errors;     // "line N: ..." for each line that could not be read
};

ParsedScript ParseScript(const std::string& text);

} // namespace pitlane::app
