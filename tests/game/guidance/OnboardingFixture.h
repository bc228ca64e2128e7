#pragma once
// Fixture for the onboarding in the real garage: the game's scenes from start-up, the stored settings
// a test gives, and a kill that keeps only what reached the disk and starts the game again over it.

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/store/MemoryPrefsStore.h"
#include "engine/ui/Ui.h"
#include "game/garage/MergeArea.h"
#include "game/guidance/TutorialManager.h"
#include "game/scenes/GameScenes.h"
#include "tests/scenario/ScenarioFixture.h"

#include <fmt/format.h>
#include <memory>
#include <variant>
#include <vector>

namespace pitlane::game::test {

class OnboardingFixture : public ScenarioFixture {
  protected:
    using Step = guidance::E_TUTORIALSTEP;
    // The overlay's tap buttons of the mascot's and the boss's panels.
    static constexpr const char* MASCOT_TAP = "Garage/Guidance/Mascot/Box/Bubble/Button";
    static constexpr const char* BOSS_TAP = "Garage/Guidance/Boss/Box/Bubble/Button";
    // The new-car reveal's close control.
    static constexpr const char* REVEAL_CLOSE = "Garage/Menus/Submenu/NewCar/Card/CloseButton";

    void TearDown() override {
        _second.reset();
        ScenarioFixture::TearDown();
    }

    // Start-up, then the garage with its board restored and the step resumed.
    void StartGarage() {
        RegisterGameScenes();
        runtime().LoadFirstScene(SCENE_STARTUP);
        RunGame(3);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
        ASSERT_NE(tutorial(), nullptr);
    }
    // The process ends without a save: only what reached the disk survives, and the game starts again.
    void KillAndRelaunch() {
        std::vector<engine::PrefsEntry> onDisk = (_second ? *_secondStore : store).CommittedEntries();
        _second.reset();
        engine::ResetProcessState();
        _secondStore = std::make_unique<engine::MemoryPrefsStore>();
        for (const auto& entry : onDisk)
            std::visit(
                [&](const auto& value) {
                    using V = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, int>) _secondStore->SetInt(entry.key, value);
                    if constexpr (std::is_same_v<V, float>) _secondStore->SetFloat(entry.key, value);
                    if constexpr (std::is_same_v<V, std::string>) _secondStore->SetString(entry.key, value);
                },
                entry.value);
        _secondStore->Commit();
        _second = std::make_unique<engine::Runtime>();
        _second->SetService<engine::PrefsStore>(_secondStore.get());
        _second->SetService<engine::Clock>(&deviceClock);
        _second->SetService<engine::CheatResistantClock>(&cheatResistantClock);
        _second->SetService<engine::RandomStreams>(&random);
        _second->SetService<engine::PlatformMode>(&platform);
        _second->SetService<engine::AudioOut>(&audio);
        RegisterGameScenes();
        _second->LoadFirstScene(SCENE_STARTUP);
        RunGame(3);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    }
    void RunGame(double seconds) { game().RunSeconds(seconds); }
    engine::PrefsStore& prefs() { return _second ? static_cast<engine::PrefsStore&>(*_secondStore) : store; }
    engine::Runtime& game() { return _second ? *_second : runtime(); }
    // A tap on a widget in whichever run is going on.
    void TapOn(const std::string& path) {
        const engine::Vector2 p = At(path);
        game().input().Queue({Kind::POINTER_MOVE, p});
        game().input().Queue({Kind::POINTER_DOWN, p});
        game().input().Queue({Kind::POINTER_UP, p});
        game().RunFrames(2);
    }

    static guidance::TutorialManager* tutorial() { return guidance::TutorialManager::Instance(); }
    static garage::MergeArea* board() { return garage::MergeArea::Instance(); }
    static int step() { return +tutorial()->currentStep(); }
    // The saved board of these levels and crate states (space order).
    static std::string Board(const std::vector<std::pair<int, int>>& spaces) {
        std::string out = R"({"spaceStates":[)";
        for (size_t i = 0; i < spaces.size(); ++i)
            out += (i ? "," : "") + fmt::format(R"({{"lvl":{},"recall":false,"crateState":{}}})",
                                                spaces[i].first, spaces[i].second);
        return out + "]}";
    }
    void DragOn(const std::string& from, const std::string& to) {
        const engine::Vector2 a = At(from), b = At(to);
        game().input().Queue({Kind::POINTER_MOVE, a});
        game().input().Queue({Kind::POINTER_DOWN, a});
        game().RunFrames(1);
        for (int i = 1; i <= 6; ++i) {
            game().input().Queue({Kind::POINTER_MOVE, a + (b - a) * (static_cast<float>(i) / 6)});
            game().RunFrames(1);
        }
        game().input().Queue({Kind::POINTER_UP, b});
        game().RunFrames(1);
    }
    // Taps the speaking panel's button once the character button takes a press again.
    void TapTalk() {
        RunGame(1.1);
        const engine::RectTransform* boss = engine::FindWidget("Garage/Guidance/Boss");
        const engine::Animator* bossPanel = boss ? boss->GetComponent<engine::Animator>() : nullptr;
        TapOn(bossPanel && bossPanel->GetBool(guidance::CharacterOverlayController::VISIBLE_BOOL)
                  ? BOSS_TAP
                  : MASCOT_TAP);
    }

  private:
    std::unique_ptr<engine::MemoryPrefsStore> _secondStore;
    std::unique_ptr<engine::Runtime> _second;
};

} // namespace pitlane::game::test
