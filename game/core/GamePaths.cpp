/*
 * Keeps two process-wide paths, one for assets and one for user data, which a process reset
 * empties again.
 */
#include "game/core/GamePaths.h"

#include "engine/core/Runtime.h"

#include <cstdlib>

namespace pitlane::game {

namespace {
std::filesystem::path g_assetsOverride;
std::filesystem::path g_dataDir;

const bool g_resetRegistered = engine::RegisterProcessReset([] {
    g_assetsOverride.clear();
    g_dataDir.clear();
});
} // namespace

std::filesystem::path GamePaths::AssetsDir() {
    if (!g_assetsOverride.empty()) return g_assetsOverride;
    // Read at each call, not cached; a variable that is set but empty counts as unset.
    if (const char* env = std::getenv("PITLANE_ASSETS"); env && *env) return env;
#ifdef PITLANE_ASSETS_DIR
    return PITLANE_ASSETS_DIR;
#else
    return "assets";
#endif
}

void GamePaths::SetAssetsDir(std::filesystem::path dir) {
    // An empty path removes the override and brings the fallbacks back.
    g_assetsOverride = std::move(dir);
}

const std::filesystem::path& GamePaths::DataDir() {
    return g_dataDir;
}

void GamePaths::SetDataDir(std::filesystem::path dir) {
    g_dataDir = std::move(dir);
}

} // namespace pitlane::game
