/*
 * Writes the message of an exception thrown by a listener to the error log.
 */
#include "engine/ui/UiEvent.h"

#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace pitlane::engine::detail {

void LogListenerException(const char* what) {
    LogSink::Error(fmt::format("UI listener failed: {}", what));
}

} // namespace pitlane::engine::detail
