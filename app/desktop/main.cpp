// pitlane: the game in a window (SDL2), with the runner's options plus screenshots.

#include "app/desktop/DesktopApp.h"
#include "engine/platform/Log.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace pitlane;

// CLI11 parses the words and applies its own checks, then the rest is checked by hand and copied
// into DesktopOptions. Each hand check that fails prints to stderr and returns 2 before RunDesktop
// is called, so a bad value is reported without the game being started.
int main(int argc, char** argv) {
    CLI::App cli{"Pitlane: plays the game in a window."};
    std::string dataDir, script, dump, platform = "phone", videos = "ready", font, windowSize = "540x960", race;
    double seconds = 0, clockOffset = 0;
    uint64_t seed = 1;
    int fontIndex = 0;
    bool quiet = false, software = false, noAudio = false, testScene = false, developerKeys = false;
    std::vector<std::pair<double, std::string>> screenshots;
    cli.add_option("--data-dir", dataDir, "folder of the stored settings (default: the user data folder)");
    // The handle is kept because the value alone can't show whether the option was given:
    // --seconds 0 and no --seconds both leave 0 in the variable.
    auto* secondsOption =
        cli.add_option("--seconds", seconds, "game seconds to run, then quit (default: until closed)")
            ->check(CLI::NonNegativeNumber);
    cli.add_option("--script", script, "timed input script ('at T command ...' lines)")
        ->check(CLI::ExistingFile);
    cli.add_option("--clock-offset", clockOffset, "seconds the device clock is moved by (offline time)");
    cli.add_option("--platform", platform, "phone, editor or other")
        ->check(CLI::IsMember({"phone", "editor", "other"}));
    cli.add_option("--videos", videos, "ready or none: whether the phone's stand-in SDK has videos to show");
    cli.add_option("--seed", seed, "seed of the random streams");
    cli.add_option("--dump", dump, "write the final state as JSON to this file");
    // One use takes exactly one time and one file; without that limit a vector option goes on
    // taking the words after it. More pictures need the option again, as in --screenshot-at 1
    // a.png --screenshot-at 2.5 b.png.
    cli.add_option("--screenshot-at", screenshots,
                   "after SECONDS of game time write a PNG of the window to FILE")
        ->type_name("SECONDS FILE")
        ->allow_extra_args(false);
    cli.add_option("--window-size", windowSize, "window size in pixels, WIDTHxHEIGHT");
    cli.add_option("--font", font, "font file for the texts (default: a CJK font found through fontconfig)")
        ->check(CLI::ExistingFile);
    cli.add_option("--font-index", fontIndex, "face within a font collection file")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--software", software, "draw with the software renderer");
    cli.add_flag("--no-audio", noAudio, "play no sound");
    cli.add_flag("--quiet", quiet, "drop informational log lines");
    cli.add_flag("--developer-keys", developerKeys,
                 "switch the developer keys on (R on the free-gems panel)");
    // An empty group name keeps the option out of the --help text while it still works.
    cli.add_flag("--test-scene", testScene, "open the built-in drawing check scene")->group("");
    cli.add_option(
        "--race", race,
        "open a free race after start-up: PLAYER_LEVEL,OPPONENT_LEVEL[,SCENE] (scene 2, or 4 to 9)");
    // The macro itself returns from main on --help or a parse error, with CLI11's exit code, so
    // the lines below run only on parsed values.
    CLI11_PARSE(cli, argc, argv);
    if (videos != "ready" && videos != "none") {
        std::cerr << "--videos: expected ready or none, not '" << videos << "'\n";
        return 2;
    }
    std::optional<app::RaceLaunch> raceLaunch;
    if (!race.empty()) {
        std::string error;
        raceLaunch = app::ParseRaceLaunch(race, error);
        if (!raceLaunch) {
            std::cerr << error << "\n";
            return 2;
        }
    }

    engine::LogSink::SetQuiet(quiet);
    desktop::DesktopOptions options;
    options.host.dataDir = dataDir;
    options.host.clockOffsetSeconds = clockOffset;
    // The optional is dereferenced unchecked, which holds only while ParsePlatformMode knows each
    // word that the IsMember list lets through; extend both together.
    options.host.platform = *engine::ParsePlatformMode(platform);
    options.host.seed = seed;
    options.host.videosReady = videos == "ready";
    options.host.race = raceLaunch;
    options.host.developerKeys = developerKeys;
    if (*secondsOption) options.seconds = seconds;
    options.dump = dump;
    for (const auto& [at, file] : screenshots) {
        // The negated comparison refuses nan along with negative times, since nan >= 0 is false.
        if (!(at >= 0)) {
            std::cerr << "--screenshot-at: the time must be a number of seconds, 0 or more\n";
            return 2;
        }
        options.screenshots.emplace_back(at, file);
    }
    int width = 0, height = 0;
    char x = 0;
    std::istringstream size(windowSize);
    // 540x960 reads as 540, 'x' and 960. The read stands first in the condition, so a text such as
    // 540 alone is refused before the separator and the bounds are looked at.
    if (!(size >> width >> x >> height) || (x != 'x' && x != 'X') || width < 90 || height < 160 ||
        width > 16384 || height > 16384) {
        std::cerr << "--window-size: expected WIDTHxHEIGHT, at least 90x160\n";
        return 2;
    }
    options.window.width = width;
    options.window.height = height;
    options.window.software = software;
    if (!font.empty()) options.font = desktop::FontFace{font, fontIndex};
    options.audio = !noAudio;
    options.testScene = testScene;
    // hasScript is kept apart from the text, so an empty script file still counts as a script
    // given.
    if (!script.empty()) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        options.scriptText = text.str();
        options.hasScript = true;
    }
    return desktop::RunDesktop(options);
}
