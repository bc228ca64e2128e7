// pitlane-headless: runs the game at full speed with no window, from a script, and dumps its state.
// Exit status: 0 when the run went through, 1 when a script step failed (an expect that did not hold,
// a step that could not act) or the dump could not be written, 2 for a bad command line or script.

#include "app/common/Host.h"
#include "app/headless/RunnerOptions.h"
#include "engine/platform/Log.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <signal.h>
#include <sstream>

using namespace pitlane;

namespace {
// SIGINT and SIGTERM close the game the way closing the window does: the handler only records the signal
// (all it may safely do), and the frame loop delivers the quit, which saves. A second signal of the same
// kind ends the process at once.
volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int signal) {
    g_quitSignal = signal;
}

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    const app::RunnerOptionsResult parsed =
        app::ParseRunnerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exitCode;
    }
    const app::RunnerOptions& run = *parsed.options;
    std::optional<app::RaceLaunch> raceLaunch;
    if (!run.race.empty()) {
        std::string error;
        raceLaunch = app::ParseRaceLaunch(run.race, error);
        if (!raceLaunch) {
            std::cerr << error << "\n";
            return 2;
        }
    }

    engine::LogSink::SetQuiet(run.quiet);
    app::HostOptions options;
    options.dataDir = run.dataDir;
    options.fakeClock = true;
    options.clockOffsetSeconds = run.clockOffset;
    options.platform = run.platform;
    options.seed = run.seed;
    options.videosReady = run.videosReady;
    options.race = raceLaunch;
    for (const std::string& text : run.storedSettings) {
        std::string error;
        if (auto setting = app::ParseStoredSetting(text, error)) options.storedSettings.push_back(*setting);
    }

    InstallQuitSignals();
    app::Host host(options);
    // Nothing is drawn headless: drawing-side work that no game state reads is skipped.
    host.runtime().SetDrawsFrames(false);
    if (!run.script.empty()) {
        std::ifstream in(run.script);
        std::stringstream text;
        text << in.rdbuf();
        if (!host.LoadScript(text.str())) return 2;
    }
    host.Boot();
    const long long frames = static_cast<long long>(run.seconds * 60 + 0.5);
    for (long long i = 0; i < frames && !host.quitting() && !g_quitSignal; ++i)
        host.Frame();
    if (g_quitSignal)
        engine::LogSink::Info(g_quitSignal == SIGINT ? "Interrupted: quitting" : "Terminated: quitting");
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
