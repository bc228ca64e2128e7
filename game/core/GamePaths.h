#pragma once
// Where the game finds its editor data (assets) and where the host lets it write files (the user data
// folder). Both can be set by the host at run time; the data folder is empty until then.

#include <filesystem>

namespace pitlane::game {

class GamePaths {
  public:
    // The assets folder: the override if set, else the PITLANE_ASSETS environment variable, else the
    // folder the build was configured with.
    static std::filesystem::path AssetsDir();
    static void SetAssetsDir(std::filesystem::path dir);

    // The host's user data folder; empty means the game has nowhere to write files of its own.
    static const std::filesystem::path& DataDir();
    static void SetDataDir(std::filesystem::path dir);
};

} // namespace pitlane::game
