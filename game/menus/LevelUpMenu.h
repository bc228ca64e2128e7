#pragma once
// The level-up menu: the prize of the level just reached (5 gems, 25 after a rewarded video; a coin
// figure is shown only), and the board and track sizes the prize rows lead to. Opening it stores the
// new board size and track capacity; taking the prize switches the board and reloads the track, and
// the navigator flashes the board's new last space when the menu is dismissed (ShowNewSpace).
//
// Past the prize table the last row stands in: its coins double with every level beyond, and its gems
// alternate 0 and 1 (first level beyond 0), which is also what the level-up pays there.

#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/menus/LevelTable.h"
#include "game/menus/MenuShells.h"

#include <vector>

namespace pitlane::garage {
class RaceArea;
}

namespace pitlane::menus {

// The shell's panel (ui) is the menu object; its animator (menuAnim) is the menu's own, taken from the
// menu's object when it starts if the scene gives none.
class LevelUpMenu : public SubmenuShell {
  public:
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
    std::vector<int> levelParkingSpots;
    std::vector<int> levelRacingSpots;
    // The row shown (changed in place as it is filled).
    LevelUpPrize* prize = nullptr;
    // The coin figure shown.
    double shownCoins = 0;

    // One-shot: true once after an opening changed the stored board size.
    static bool ShowNewSpace();

    void Awake() override;
    void Start() override;
    // Shows the buttons once their delay is over.
    void Update() override;
    // Both ways it ends with the navigator's race-slot refresh.
    void Open(bool opening) override;
    void UpdateUI();
    void DoLevelUp();
    void WatchDoubleLevelUp();
    // Animation events.
    void ChangeLevel();
    void PlayLevelUpEffect();
    void PlayMenuSlide();
    void PlayLevelUpSound();

  protected:
    void OnOpened() override;

  private:
    // The prize paid and the menu closed: both buttons and a late video answer pay once.
    void TakePrize(double gems);
    void GrowBoardAndTrack();
    void TutorialCheck();
    // The race-slot refresh, and the navigator's dismissal once the prize is taken.
    static void UpdateRaceMenu();
    static void Dismiss();
    // Coins raised by a tenth, the board and track sizes per row; once.
    void PrepareRows();

    static inline engine::ProcessStatic<bool> _showNewSpace{false};
    bool _prizeTaken = true;
    bool _rowsReady = false;
    double _buttonsDue = -1; // game time at which the buttons show; -1: shown or not due
};

} // namespace pitlane::menus
