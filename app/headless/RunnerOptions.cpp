/*
 * Turns the runner's arguments into a RunnerOptions value, or into a message and an exit code,
 * without printing or ending the process, so a caller can go on after a bad command line. The
 * option checks run inside cli.parse, and the result's options are filled only once that has
 * succeeded. The --race text is passed on unchecked and the --set texts are checked but kept as
 * text, so the caller turns both into values.
 */
#include "app/headless/RunnerOptions.h"

#include "app/common/Host.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::app {

namespace {

// A finite number within [min, max]; CLI11's own range check lets nan through.
CLI::Validator FiniteIn(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double value = 0;
            try {
                size_t used = 0;
                value = std::stod(text, &used);
                // stod stops at the first character it can't use, so the count has to match the
                // length: for 10s it reads 2 of 3 characters and the text is refused.
                if (used != text.size()) return fmt::format("'{}' is not a number", text);
            } catch (const std::exception&) {
                return fmt::format("'{}' is not a number", text);
            }
            // stod reads nan and inf as numbers. nan has to be caught here, since both comparisons
            // below are false for it.
            if (!std::isfinite(value)) return fmt::format("'{}' is not a finite number", text);
            if (value < min || value > max) return fmt::format("{} lies outside {}..{}", text, min, max);
            return {};
        },
        fmt::format("finite number in {}..{}", min, max));
}

// In RunnerOptions an empty folder stands for the default one, so an empty argument would
// otherwise pass as if the option had not been given.
const CLI::Validator NON_EMPTY(
    [](std::string& text) -> std::string { return text.empty() ? "must name a folder, not be empty" : ""; },
    "non-empty");

} // namespace

RunnerOptionsResult ParseRunnerOptions(const std::vector<std::string>& args) {
    CLI::App cli{"Pitlane headless runner: plays the game without a window, driven by a script."};
    RunnerOptions o;
    // These defaults win over the ones in RunnerOptions, since both fields are assigned after
    // every successful parse; keep the two in step.
    std::string platform = "other", videos = "ready";
    cli.add_option("--data-dir", o.dataDir, "folder of the stored settings (default: the user data folder)")
        ->check(NON_EMPTY);
    cli.add_option("--seconds", o.seconds, "game seconds to run")
        ->check(FiniteIn(0, RunnerOptions::MAX_SECONDS));
    cli.add_option("--script", o.script, "timed input script ('at T command ...' lines)")
        ->check(CLI::ExistingFile);
    cli.add_option("--clock-offset", o.clockOffset,
                   "seconds the device clock jumps before start (offline time)")
        ->check(FiniteIn(-RunnerOptions::MAX_CLOCK_OFFSET, RunnerOptions::MAX_CLOCK_OFFSET));
    cli.add_option("--platform", platform, "phone, editor or other")
        ->check(CLI::IsMember({"phone", "editor", "other"}));
    cli.add_option("--videos", videos, "ready or none: whether the phone's stand-in SDK has videos to show")
        ->check(CLI::IsMember({"ready", "none"}));
    cli.add_option("--seed", o.seed, "seed of the random streams");
    cli.add_option("--dump", o.dump, "write the final state as JSON to this file")->check(NON_EMPTY);
    cli.add_flag("--quiet", o.quiet, "drop informational log lines");
    cli.add_option(
        "--race", o.race,
        "open a free race after start-up: PLAYER_LEVEL,OPPONENT_LEVEL[,SCENE] (scene 2, or 4 to 9)");

    cli.add_option(
           "--set", o.storedSettings,
           "start from a stored setting: KEY=VALUE with a key of the game (repeatable), e.g. numGems=100")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                std::string error;
                if (ParseStoredSetting(text, error)) return {};
                // The prefix is 7 characters long and is cut because CLI11 puts the option's name
                // before the message itself.
                return error.rfind("--set: ", 0) == 0 ? error.substr(7) : error;
            },
            "KEY=VALUE"));

    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
    RunnerOptionsResult result;
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first; otherwise --help
        // would end with exit code 2. Here exitCode keeps its 0.
        result.message = cli.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = 2;
        result.message = fmt::format("pitlane-headless: {}\nRun with --help for the options.", e.what());
        return result;
    }
    o.platform = *engine::ParsePlatformMode(platform);
    o.videosReady = videos == "ready";
    result.options = std::move(o);
    return result;
}

} // namespace pitlane::app
