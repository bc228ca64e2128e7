// pitlane-headless: runs the game at full speed with no window, from a script, and dumps its state.
// Exit status: 0 when the run went through, 1 when a script step failed (an expect that did not hold,
// a step that could not act) or the dump could not be written, 2 for a bad command line or script.

#include "app/common/Host.h"
#include "app/headless/RunnerOptions.h"
#include "engine/platform/Log.h"

#include <fstream>
#include <iostream>
#include <sstream>

using namespace pitlane;

int main(int argc, char** argv) {
    const app::RunnerOptionsResult parsed =
        app::ParseRunnerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exitCode;
    }
    const app::RunnerOptions& run = *parsed.options;

    engine::LogSink::SetQuiet(run.quiet);
    app::HostOptions options;
    options.dataDir = run.dataDir;
    options.fakeClock = true;
    options.clockOffsetSeconds = run.clockOffset;
    options.platform = run.platform;
    options.seed = run.seed;

    app::Host host(options);
    if (!run.script.empty()) {
        std::ifstream in(run.script);
        std::stringstream text;
        text << in.rdbuf();
        if (!host.LoadScript(text.str())) return 2;
    }
    host.Boot();
    const long long frames = static_cast<long long>(run.seconds * 60 + 0.5);
    for (long long i = 0; i < frames && !host.quitting(); ++i)
        host.Frame();
    // The end of the run closes the game the way closing the window does.
    host.Quit();
    int status = 0;
    if (!host.ScriptFailures().empty()) {
        std::cerr << host.ScriptFailures().size() << " script step(s) failed\n";
        status = 1;
    }
    if (!run.dump.empty() && !host.WriteDump(run.dump)) {
        std::cerr << "could not write " << run.dump << "\n";
        status = 1;
    }
    return status;
}
