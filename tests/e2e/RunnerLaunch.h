#pragma once
// What the end-to-end tests share: a fresh folder of their own, the headless runner started as a
// player's shell would start it, and the files it leaves behind read back.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace pitlane::e2e {

namespace fs = std::filesystem;

// An empty folder under the tests' temporary folder (area/name), made anew.
inline fs::path FreshDir(const std::string& name, const std::string& area = "e2e") {
    fs::path dir = fs::path(PITLANE_TEST_TMP) / area / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the runner quietly with these arguments; returns its exit status (-1 when it did not exit).
inline int RunRunner(const std::string& args) {
    const std::string cmd =
        std::string("'") + PITLANE_HEADLESS_BIN + "' --quiet " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with its error output kept in a file.
inline int RunRunnerKeepingErrors(const std::string& args, const fs::path& errors) {
    const std::string cmd = std::string("'") + PITLANE_HEADLESS_BIN + "' --quiet " + args +
                            " >/dev/null 2>'" + errors.string() + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's JSON, or a discarded value when it is missing or not JSON.
inline nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace pitlane::e2e
