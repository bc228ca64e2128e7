#pragma once
// The game fixture plus the platform services the start-up scene talks to: a recording audio out, a
// mixer, a fixed device and a recording screen capture. BootStartup opens scene 0 as the host does.

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Audio.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/ScreenCapture.h"
#include "game/scenes/GameScenes.h"
#include "tests/game/GameFixture.h"

namespace pitlane::game::test {

class StartupFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        device.Set({3000, 1000, 2000, 4, "Test phone", "Android"});
        runtime().SetService<engine::AudioOut>(&audio);
        runtime().SetService<engine::AudioMixer>(&mixer);
        runtime().SetService<engine::DeviceInfo>(&device);
        runtime().SetService<engine::ScreenCapture>(&capture);
    }

    void BootStartup() {
        RegisterGameScenes();
        runtime().LoadFirstScene(SCENE_STARTUP);
    }

    int ActiveBuildIndex() { return engine::SceneManager::GetActiveScene().buildIndex; }

    engine::RecordingAudioOut audio;
    engine::AudioMixer mixer;
    engine::FixedDeviceInfo device;
    engine::RecordingScreenCapture capture;
};

} // namespace pitlane::game::test
