#pragma once
// The level-up menu: the prize of the level just reached (5 gems, 25 after a rewarded video; a coin
// figure is shown only), and the board and track sizes the prize rows lead to. Opening it stores the
// new board size and track capacity; taking the prize switches the board and reloads the track, and
// the navigator flashes the board's new last space when the menu is dismissed (ShowNewSpace).
//
// Past the prize table the last row stands in: its coins double with every level beyond, and its gems
// alternate 0 and 1 (first level beyond 0), which is also what the level-up pays there.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/LevelTable.h"

#include <vector>

namespace pitlane::garage {
class RaceArea;
}

namespace pitlane::menus {

class LevelUpMenu : public engine::Component {
  public:
    static constexpr const char* OPEN_TRIGGER = "Open";
    static constexpr int LEVEL_UP_GEMS = 5;
    static constexpr int VIDEO_EXTRA_GEMS = 20;
    static constexpr float COIN_RISE = 1.1f;
    static constexpr float BUTTONS_DELAY = 3.0f;
    // From this level on, a level-up moves the onboarding's check-in cue on.
    static constexpr int CHECK_IN_CUE_LEVEL = 5;

    const char* TypeName() const override { return "LevelUpMenu"; }
    // "open", "level", "gems", "coins", "parkingSpots", "racingSpots".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::GameObject> adButton;
    engine::Ref<engine::GameObject> levelUpMenu;
    engine::Ref<engine::GameObject> Buttons;
    std::vector<LevelUpPrize> levelUpPrizes; // empty: the shipped rows
    engine::Ref<engine::Text> newLevel;
    engine::Ref<engine::Text> newLevel_new;
    engine::Ref<engine::GameObject> newParkingSpot;
    engine::Ref<engine::GameObject> newRacingSpot;
    engine::Ref<engine::GameObject> moreCoins;
    engine::Ref<engine::GameObject> moreGems;
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::Text> gemText;
    engine::Ref<garage::RaceArea> raceArea;
    engine::Ref<engine::ParticleSystem> levelUpEffect;

    // ---- state ----
    int previousLevel = 0;
    engine::Ref<engine::Animator> anim;
    std::vector<int> levelParkingSpots;
    std::vector<int> levelRacingSpots;
    // The row shown (changed in place as it is filled).
    LevelUpPrize* prize = nullptr;
    // The coin figure shown.
    double shownCoins = 0;

    // The onboarding's check-in cue: moves it on from its step before the check-in, when it is there.
    static inline engine::Hook<void()> checkIn{[] {}};
    // The navigator's race-slot refresh and its dismissal of the menu; nothing without a navigator.
    static inline engine::Hook<void()> updateRaceMenu{[] {}};
    static inline engine::Hook<void()> dismiss{[] {}};

    // One-shot: true once after an opening changed the stored board size.
    static bool ShowNewSpace();

    void Awake() override;
    void Start() override;
    void Open(bool opening);
    bool IsOpen() const;
    void UpdateUI();
    void DoLevelUp();
    void WatchDoubleLevelUp();
    // Animation events.
    void ChangeLevel();
    void PlayLevelUpEffect();
    void PlayMenuSlide();
    void PlayLevelUpSound();

  private:
    // The prize paid and the menu closed: both buttons and a late video answer pay once.
    void TakePrize(double gems);
    void GrowBoardAndTrack();
    void TutorialCheck();
    engine::Routine ShowButtonsLater();

    static inline engine::ProcessStatic<bool> _showNewSpace{false};
    bool _prizeTaken = true;
};

} // namespace pitlane::menus
