/*
 * Runs the level-up screen from opening to payout. PrepareRows readies the prize rows and size
 * lists once; OnOpened then draws the prize through UpdateUI and stores any larger sizes, and
 * DoLevelUp or WatchDoubleLevelUp pays through TakePrize and closes. The prize pointer set by
 * UpdateUI and the _prizeTaken flag cleared by OnOpened tie these steps together: until an opening
 * has run, neither button pays. The pointer aims into levelUpPrizes, so that vector must not be
 * resized while the menu is in use.
 */
#include "game/menus/LevelUpMenu.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeArea.h"
#include "game/garage/RaceArea.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/Submenus.h"
#include "game/menus/XPManager.h"
#include "game/services/AdController.h"
#include "game/services/CustomEvent.h"

#include <algorithm>
#include <cmath>

namespace pitlane::menus {

using game::Util;
using game::ZeltPlayerPrefs;
using services::AdController;

namespace {
// Level-up gems fly in as every gem prize does.
constexpr FlyInStyle LEVEL_UP_GEMS_STYLE = flyins::GEMS;
constexpr int DEFAULT_SPACES = 4;

// Needs at least one row: with none the upper bound would be -1, below the lower one, which
// std::clamp does not allow. Both callers return early on an empty list.
int ClampRow(int index, size_t rows) {
    return std::clamp(index, 0, static_cast<int>(rows) - 1);
}
} // namespace

bool LevelUpMenu::ShowNewSpace() {
    const bool show = *_showNewSpace;
    _showNewSpace = false;
    return show;
}

// ---- lifecycle ----

void LevelUpMenu::Awake() {
    PrepareRows();
}

// The menu may open before its object is active in the scene (the navigator shows its container
// last), so the rows are made ready by whichever comes first.
void LevelUpMenu::PrepareRows() {
    // The coin rise below works in place, so a second pass would compound it: 100 would become
    // about 110, then 121.
    if (_rowsReady) return;
    _rowsReady = true;
    if (levelUpPrizes.empty()) levelUpPrizes = LevelTable::Shipped().levelUpPrizes;
    for (LevelUpPrize& row : levelUpPrizes)
        row.numCoins = engine::RoundMoney(row.numCoins * COIN_RISE);
    levelParkingSpots = LevelTable::ParkingSpots(levelUpPrizes);
    levelRacingSpots = LevelTable::RacingSpots(levelUpPrizes);
}

void LevelUpMenu::Update() {
    if (_buttonsDue < 0 || engine::Time::timeAsDouble() < _buttonsDue) return;
    _buttonsDue = -1;
    if (engine::GameObject* row = Buttons.Get()) row->SetActive(true);
}

void LevelUpMenu::Start() {
    if (!menuAnim) menuAnim = GetComponent<engine::Animator>();
}

void LevelUpMenu::UpdateRaceMenu() {
    if (Submenus* submenus = Submenus::Instance()) submenus->UpdateRaceMenu();
}

void LevelUpMenu::Dismiss() {
    if (Submenus* submenus = Submenus::Instance()) submenus->Dismiss();
}

// ---- opening ----

void LevelUpMenu::Open(bool opening) {
    // The menu can open before Start has run, and the shell's Open fires the animator's trigger,
    // so the animator has to be looked up first.
    if (opening && !menuAnim) menuAnim = GetComponent<engine::Animator>();
    SubmenuShell::Open(opening);
    UpdateRaceMenu();
}

void LevelUpMenu::OnOpened() {
    PrepareRows();
    _prizeTaken = false;
    if (engine::GameObject* button = adButton.Get()) game::UITween::Snake(button);
    if (engine::GameObject* row = Buttons.Get()) {
        // Reopening within the delay moves the due time, so the buttons wait the full 3 seconds
        // after the latest opening.
        row->SetActive(false);
        _buttonsDue = engine::Time::timeAsDouble() + BUTTONS_DELAY;
    }
    UpdateUI();
    if (levelParkingSpots.empty()) return;
    // Sizes are read at row level, prizes at row level - 1, since a size row counts only the prize
    // rows before it. At level 3 the prize is row 2, and size row 3 is the first to include it.
    const int i = ClampRow(XPManager::GetCurrentLevel(), levelParkingSpots.size());
    const int spaces = ZeltPlayerPrefs::GetInt(game::keys::NUM_SPACES, DEFAULT_SPACES);
    const int capacity =
        ZeltPlayerPrefs::GetInt(game::keys::TRACK_CAPACITY, garage::RaceArea::DEFAULT_CAPACITY);
    Util::LogFormat("<color=green>Level {0} has {1} spaces</color>", i, levelParkingSpots[i]);
    // Sizes only grow here: a save whose board or track is larger than its level gives (a level cut
    // by the old-save cap, say) keeps them rather than losing spaces on a level-up.
    if (levelParkingSpots[i] > spaces) {
        _showNewSpace = true;
        garage::MergeArea::SetLayout(levelParkingSpots[i]);
    }
    if (levelRacingSpots[i] > capacity)
        ZeltPlayerPrefs::SetInt(game::keys::TRACK_CAPACITY, levelRacingSpots[i]);
}

void LevelUpMenu::UpdateUI() {
    PrepareRows();
    if (levelUpPrizes.empty()) return;
    const int level = XPManager::GetCurrentLevel();
    const int k = ClampRow(level - 1, levelUpPrizes.size());
    prize = &levelUpPrizes[static_cast<size_t>(k)];
    // Replaces the row's own gem count on each call; the branch for levels past the table may
    // replace it again. Both buttons pay from this field, so the figure shown is also the base of
    // what is paid.
    prize->numGems = LEVEL_UP_GEMS;
    engine::LogSink::Info("升级获得钻石数修改为5"); // always written
    if (engine::GameObject* o = newParkingSpot.Get()) o->SetActive(prize->addParkingSpot);
    if (engine::GameObject* o = newRacingSpot.Get()) o->SetActive(prize->addRacingSpot);
    shownCoins = prize->numCoins;
    const int beyond = level - 1 - k;
    // With 10 rows, level 13 gives k = 9 and beyond = 3: a last row of 1100 coins shows 8800, and
    // the odd 3 gives 0 gems. Level 12 has beyond = 2 and gives 1 gem.
    if (beyond > 0) {
        shownCoins = levelUpPrizes.back().numCoins * std::pow(2.0, beyond);
        prize->numGems = beyond % 2 == 0 ? 1 : 0;
    }
    if (engine::GameObject* o = moreGems.Get()) o->SetActive(true);
    if (engine::GameObject* o = moreCoins.Get()) o->SetActive(false);
    if (engine::Text* text = coinsText.Get()) text->SetText(Util::FormattedCurrency(shownCoins, true));
    if (engine::Text* text = gemText.Get()) text->SetText(std::to_string(prize->numGems));
    previousLevel = level;
    ChangeLevel();
}

// ---- the prize ----

void LevelUpMenu::DoLevelUp() {
    // Nothing is paid before the first opening, after a payout, or when there were no rows and
    // prize stayed null.
    if (_prizeTaken || !prize) return;
    game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
    TakePrize(prize->numGems);
    TutorialCheck();
    UpdateRaceMenu();
    if (engine::GameObject* panel = ui.Get()) panel->SetActive(false);
    Dismiss();
}

void LevelUpMenu::WatchDoubleLevelUp() {
    if (_prizeTaken || !prize) return;
    // The answer may arrive after this call has returned, so the callback holds a Ref and looks
    // the menu up again instead of keeping a raw pointer.
    engine::Ref<LevelUpMenu> self(this);
    AdController::ShowRewardedAds(this, [self](AdController::ShowResult result) {
        LevelUpMenu* menu = self.Get();
        if (!menu || result != AdController::ShowResult::Finished || menu->_prizeTaken || !menu->prize)
            return;
        game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
        // Inside the table this is 5 + 20 = 25 gems; past it, 20 or 21.
        menu->TakePrize(menu->prize->numGems + VIDEO_EXTRA_GEMS);
        AdController::UserCustomEvent(services::CustomEvent::UPGRADE_RACER);
        UpdateRaceMenu();
        if (engine::GameObject* panel = menu->ui.Get()) panel->SetActive(false);
        Dismiss();
    });
    TutorialCheck();
}

void LevelUpMenu::TakePrize(double gems) {
    _prizeTaken = true;
    CurrencyUI::GiveRewardedGems(gems, LEVEL_UP_GEMS_STYLE);
    GrowBoardAndTrack();
}

// Only brings the scene up to date: the new sizes were stored in OnOpened, which must therefore
// have run first.
void LevelUpMenu::GrowBoardAndTrack() {
    if (prize->addParkingSpot)
        if (garage::MergeArea* board = garage::MergeArea::Instance()) board->SwitchToCurLayout();
    if (prize->addRacingSpot)
        if (garage::RaceArea* track = raceArea.Get()) track->RefreshActiveCarsCapacity();
}

void LevelUpMenu::TutorialCheck() {
    // The test is strict, so level 6 is the first to call CheckIn.
    if (XPManager::GetCurrentLevel() > CHECK_IN_CUE_LEVEL) guidance::TutorialManager::CheckIn();
}

// ---- animation events ----

void LevelUpMenu::ChangeLevel() {
    const std::string text = std::to_string(XPManager::GetCurrentLevel());
    if (engine::Text* label = newLevel.Get()) label->SetText(text);
    if (engine::Text* label = newLevel_new.Get()) label->SetText(text);
}

void LevelUpMenu::PlayLevelUpEffect() {
    if (engine::ParticleSystem* effect = levelUpEffect.Get()) effect->Play();
}

void LevelUpMenu::PlayMenuSlide() {
    game::SoundManager::PlaySound2D(game::GameSound::MenuSlide, 1);
}

void LevelUpMenu::PlayLevelUpSound() {
    game::SoundManager::PlaySound2D(game::GameSound::LevelUpMenu, 1);
}

void LevelUpMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["level"] = previousLevel;
    out["gems"] = prize ? prize->numGems : 0;
    out["coins"] = shownCoins;
    out["parkingSpots"] = levelParkingSpots;
    out["racingSpots"] = levelRacingSpots;
}

} // namespace pitlane::menus
