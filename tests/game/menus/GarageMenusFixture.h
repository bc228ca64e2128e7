#pragma once
// The whole garage as the game starts it (start-up scene, then the garage), with its menus, race
// board and popups, driven through real taps; plus the few look-ups the menu tests share.

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/garage/MergeArea.h"
#include "game/menus/CheckinPanel.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/FreeGemsPanel.h"
#include "game/menus/MenuShells.h"
#include "game/menus/Submenus.h"
#include "game/race/AdRacePopup.h"
#include "game/race/BossRacePopup.h"
#include "game/race/RaceEvent.h"
#include "game/race/RaceMenu.h"
#include "game/race/RaceRewardPopup.h"
#include "game/scenes/GameScenes.h"
#include "game/startup/LoadingScreen.h"
#include "tests/scenario/ScenarioFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {

class GarageMenusFixture : public ScenarioFixture {
  protected:
    static constexpr const char* MENUS = "Garage/Menus";
    static constexpr const char* RACE_MENU = "Garage/Menus/Submenu/RaceMenu";

    // Start-up, then the garage, then a few frames so every object has started.
    void StartGarage() {
        // The menus of a player past the onboarding, unless a test stores a step of its own.
        if (!store.HasKey("tutorial_step")) store.SetInt("tutorial_step", 58);
        RegisterGameScenes();
        runtime().LoadFirstScene(SCENE_STARTUP);
        RunSeconds(3);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
        ASSERT_NE(submenus(), nullptr);
        ASSERT_NE(raceMenu(), nullptr);
    }
    // Back to the garage from wherever the game is (a race hand-over loads another scene).
    void ReloadGarage() {
        // A race hand-over's loading screen finishes first (no race scene is built here).
        for (int frame = 0; frame < 600 && LoadingScreen::IsLoadingScene(); ++frame)
            Step();
        engine::SceneManager::LoadScene(SCENE_GARAGE);
        RunSeconds(1);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    }

    // Runs until every fly-in has landed and its popup has closed (at most 10 s).
    void RunUntilPaid() {
        for (int frame = 0; frame < 600; ++frame) {
            menus::CurrencyUI* bar = menus::CurrencyUI::Instance();
            if (frame > 60 && (!bar || bar->FlyInsInProgress() == 0)) return;
            Step();
        }
    }

    static menus::Submenus* submenus() { return menus::Submenus::Instance(); }
    static race::RaceMenu* raceMenu() { return race::RaceMenu::Instance(); }
    static race::RaceEvent* slot(size_t i) { return raceMenu()->raceEvents.at(i).Get(); }
    static race::RaceRewardsPopup* popup() { return race::RaceRewardsPopup::Instance(); }
    static bool Shown(const std::string& path) {
        engine::RectTransform* w = engine::FindWidget(path);
        return w && w->gameObject()->activeInHierarchy();
    }
    static std::string TextOf(const std::string& path) {
        engine::RectTransform* w = engine::FindWidget(path);
        const engine::Text* t = w ? w->gameObject()->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : std::string("<none>");
    }
};

} // namespace pitlane::game::test
