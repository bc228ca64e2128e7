#include "game/startup/LoadController.h"

#include "engine/core/Scene.h"

#include <memory>

namespace pitlane::game {

void LoadController::Start() {
    StartRoutine(Load());
}

engine::Routine LoadController::Load() {
    co_await engine::Wait::Seconds(WAIT_SECONDS);
    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(sceneName);
    if (!load) co_return;
    load->allowSceneActivation = false;
    // A held load stops at 0.9; the activation is let go in the frame it gets there.
    while (!load->isDone()) {
        if (!load->allowSceneActivation && load->progress() >= READY_PROGRESS)
            load->allowSceneActivation = true;
        co_await engine::Wait::NextFrame();
    }
}

} // namespace pitlane::game
