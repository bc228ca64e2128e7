#pragma once
// Timed input scripts for the runner and the window: "at T command args", one per line, '#' comments.
//   at 1.5 tap Garage/Canvas/Board/Space0   at 2 tap @540,960   at 3 drag PATH PATH
//   at 4 swipe left|right                   at 5 key escape     at 6 pause|resume|focus|unfocus|quit
//   at 7 dump FILE                           at 0 set tutorial_step 58 (a stored setting: a whole number
//   is stored as an int, anything else as text)
//   at 8 expect SUBJECT OP VALUE           OP: == != < <= > >=; VALUE: the rest of the line ("..." kept as
//   is)
// The subject of an expect is a widget path (its text is compared), a stored key (its raw value), or a
// dotted field of the state dump ("currencies.coins", "scene", "board.spaces.0.level"); a list or an
// object compares as its size. Numbers compare as numbers, anything else as trimmed text.
// A comment line "# options: --seconds 70 --seed 3" names the runner options the script is meant for.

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
    std::vector<std::string> options;    // the words of the "# options:" line, if any
};

ParsedScript ParseScript(const std::string& text);

// The comparisons of an expect line.
bool IsComparison(const std::string& op);
// Whether `seen` (as the dump shows it) stands in relation `op` to the script's `expected` text.
// False with `why` set when the two cannot be compared (an order on texts that are not numbers).
bool Compare(const std::string& seen, bool seenIsNumber, double seenNumber, const std::string& op,
             const std::string& expected, std::string& why);

} // namespace pitlane::app
