/*
 * On the frame the capture key goes down, draws a random file number, builds a path in the data
 * folder and hands it to the screen-capture service.
 */
#include "game/core/Screenshot.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/ScreenCapture.h"
#include "game/core/GamePaths.h"
#include "game/core/Util.h"

#include <fmt/format.h>

namespace pitlane::game {

// ---- Screenshot ----

std::string Screenshot::FileName(int number) {
    return fmt::format("Screen_{}.png", number);
}

void Screenshot::Update() {
    if (!engine::Input::GetKeyDown(CAPTURE_KEY)) return;
    // The path is built before the service is looked up because the warning below names it.
    // Numbers are drawn, not counted, so file names say nothing about capture order.
    const std::filesystem::path file =
        GamePaths::DataDir() / FileName(Util::Random().Range(0, FILE_NUMBER_LIMIT));
    auto* capture = engine::Runtime::Current().GetService<engine::ScreenCapture>();
    if (!capture) {
        engine::LogSink::Warning(fmt::format("no screen to capture to {}", file.string()));
        return;
    }
    capture->Capture(file);
}

} // namespace pitlane::game
