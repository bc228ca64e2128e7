// pitlane-headless: runs the game at full speed with no window, from a script, and dumps its state.

#include "app/common/Host.h"
#include "engine/platform/Log.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace pitlane;

int main(int argc, char** argv) {
    CLI::App cli{"Pitlane headless runner: plays the game without a window, driven by a script."};
    std::string dataDir, script, dump, platform = "other";
    double seconds = 10, clockOffset = 0;
    uint64_t seed = 1;
    bool quiet = false;
    cli.add_option("--data-dir", dataDir, "folder of the stored settings (default: the user data folder)");
    cli.add_option("--seconds", seconds, "game seconds to run")->check(CLI::NonNegativeNumber);
    cli.add_option("--script", script, "timed input script ('at T command ...' lines)")
        ->check(CLI::ExistingFile);
    cli.add_option("--clock-offset", clockOffset,
                   "seconds the device clock jumps before start (offline time)");
    cli.add_option("--platform", platform, "phone, editor or other")
        ->check(CLI::IsMember({"phone", "editor", "other"}));
    cli.add_option("--seed", seed, "seed of the random streams");
    cli.add_option("--dump", dump, "write the final state as JSON to this file");
    cli.add_flag("--quiet", quiet, "drop informational log lines");
    CLI11_PARSE(cli, argc, argv);

    engine::LogSink::SetQuiet(quiet);
    app::HostOptions options;
    options.dataDir = dataDir;
    options.fakeClock = true;
    options.clockOffsetSeconds = clockOffset;
    options.platform = *engine::ParsePlatformMode(platform);
    options.seed = seed;

    app::Host host(options);
    if (!script.empty()) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        if (!host.LoadScript(text.str())) return 2;
    }
    host.Boot();
    const long long frames = static_cast<long long>(seconds * 60 + 0.5);
    for (long long i = 0; i < frames && !host.quitting(); ++i)
        host.Frame();
    // The end of the run closes the game the way closing the window does.
    host.Quit();
    if (!dump.empty() && !host.WriteDump(dump)) {
        std::cerr << "could not write " << dump << "\n";
        return 1;
    }
    return 0;
}
