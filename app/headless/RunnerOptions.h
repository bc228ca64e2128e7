#pragma once
// The headless runner's command line, checked: every number finite and in range, every given folder
// named. Shared by the runner and the tests that run scripts in-process with a script's own options.

#include "engine/platform/PlatformMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::app {

struct RunnerOptions {
    std::string dataDir; // empty: the user data folder
    double seconds = 10;
    std::string script;
    double clockOffset = 0;
    engine::PlatformMode platform = engine::PlatformMode::OTHER;
    // The phone's stand-in publisher SDK has videos to show (--videos ready|none).
    bool videosReady = true;
    std::uint64_t seed = 1;
    std::string dump;
    bool quiet = false;
    std::string race; // --race PLAYER_LEVEL,OPPONENT_LEVEL[,SCENE], checked by app::ParseRaceLaunch
    std::vector<std::string>
        storedSettings; // --set KEY=VALUE (repeatable), checked by app::ParseStoredSetting

    // Game seconds a run may last (a week of play) and how far the device clock may jump (a century).
    static constexpr double MAX_SECONDS = 7 * 24 * 3600.0;
    static constexpr double MAX_CLOCK_OFFSET = 100 * 365.25 * 24 * 3600.0;
};

struct RunnerOptionsResult {
    std::optional<RunnerOptions> options; // none: print `message` and exit with `exitCode`
    int exitCode = 0;                     // 0 for --help, 2 for a bad command line
    std::string message;
};

// args without the program's name.
RunnerOptionsResult ParseRunnerOptions(const std::vector<std::string>& args);

} // namespace pitlane::app
