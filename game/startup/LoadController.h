#pragma once
// A stand-alone splash loader that no scene of the game's flow uses: once started it waits 3 s, then
// loads the scene named "DemoGlobalMap" with its activation held and lets it activate in the frame in
// which the load reaches 0.9. A build without that scene gets an error line and no load.

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

#include <string>

namespace pitlane::game {

class LoadController : public engine::Component {
  public:
    static constexpr float WAIT_SECONDS = 3;
    static constexpr float READY_PROGRESS = 0.9f;
    static constexpr const char* SCENE_NAME = "DemoGlobalMap";

    const char* TypeName() const override { return "LoadController"; }

    // Scene data: the scene to load.
    std::string sceneName = SCENE_NAME;

    void Start() override;

  private:
    engine::Routine Load();
};

} // namespace pitlane::game
