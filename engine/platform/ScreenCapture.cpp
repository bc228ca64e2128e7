/*
 * Turns down each capture with a log line naming the path, and creates no file.
 */
#include "engine/platform/ScreenCapture.h"

#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace pitlane::engine {

bool NullScreenCapture::Capture(const std::filesystem::path& path) {
    LogSink::Warning(fmt::format("No screen to capture to {}", path.string()));
    return false;
}

} // namespace pitlane::engine
