#pragma once
// Fixture for the platform services on the real runtime: the analytics sink records, the missions and
// toasts that the services reach are recorded, and on the phone platform the stand-in publisher SDK sits
// behind the SDK transport, as the front ends give it. The advert controller is created as the start-up
// scene creates it (kept across scene loads).

#include "app/common/StandInSdk.h"
#include "engine/core/Scene.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Log.h"
#include "tests/game/GameFixture.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/MissionsManager.h"
#include "game/services/AdController.h"

#include <fmt/format.h>
#include <memory>
#include <string>
#include <vector>

namespace pitlane::game::test {

using services::AdController;
using RewardID = AdController::RewardID;
using ShowResult = AdController::ShowResult;

// Stands in for the missions menu and the toast player, which register themselves when they exist.
class MenuRecorder : public engine::Component {
  public:
    const char* TypeName() const override { return "MenuRecorder"; }
    std::vector<std::string> entries;
    void Register() {
        menus::MissionsManager::incrementMission.Set(this, [this](menus::MissionType type, int level) {
            entries.push_back(fmt::format("mission {} {}", static_cast<int>(type), level));
        });
        menus::InfoAnimController::showInfo.Set(
            this, [this](const std::string& text) { entries.push_back("toast " + text); });
    }
};

class ServicesFixture : public GameFixture {
  protected:
    // Empty scenes for leaving a requester's scene.
    static constexpr int SCENE_A = 40;
    static constexpr int SCENE_B = 41;

    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::AnalyticsSink>(&analytics);
        engine::SceneManager::Register(SCENE_A, "A", [](const engine::Scene&) {});
        engine::SceneManager::Register(SCENE_B, "B", [](const engine::Scene&) {});
        menus = Spawn<MenuRecorder>("Menus");
        engine::DontDestroyOnLoad(menus->gameObject());
        menus->Register();
    }

    void TearDown() override {
        GameFixture::TearDown();
        sdk.reset();
    }

    // The platform the game runs on; the phone gets the stand-in SDK.
    void UsePlatform(engine::PlatformMode mode, app::StandInSdk::Options options = {}) {
        platform = mode;
        if (mode == engine::PlatformMode::PHONE) {
            sdk = std::make_unique<app::StandInSdk>(options);
            sdk->Attach(runtime());
        }
    }

    AdController* SpawnController() {
        auto* controller =
            Spawn<AdController>("AdController", [](AdController& c) { c.dontDestroyOnLoad = true; });
        Step();
        return controller;
    }

    // The phone's start: the controller, the SDK's start message and the login.
    AdController* StartPhone(app::StandInSdk::Options options = {}) {
        UsePlatform(engine::PlatformMode::PHONE, options);
        AdController* controller = SpawnController();
        RunSeconds(0.5);
        return controller;
    }

    // Runs until the stand-in's video has played to its end and its message has arrived.
    void WatchToTheEnd() { RunSeconds(sdk ? sdk->videoSecondsLeft() + 0.1 : 0.1); }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : analytics.events())
            names.push_back(e.name);
        return names;
    }

    void LoadScene(int index) {
        runtime().LoadFirstScene(index);
        Step();
    }

    engine::RecordingAnalyticsSink analytics;
    std::unique_ptr<app::StandInSdk> sdk;
    MenuRecorder* menus = nullptr;
};

} // namespace pitlane::game::test
