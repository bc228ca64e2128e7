/*
 * Shows the offline earnings, takes one choice of multiple and has ActionArea pay it, and keeps
 * the speed-boost badge up to date. ShowOfflineEarningsPopup opens the popup and pauses the board;
 * the collect, gem and video choices meet in AcceptOfflineEarnings, which sets _accepting and
 * stores the multiple. ClosePopup then pays and resets, either at once or when OfflineEarnings
 * relays the animation's close event. Bonus gems go out along with an accepted choice if
 * giveBonusGems was set.
 */
#include "game/garage/MainMenu.h"

#include "engine/core/Dump.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeArea.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::GameSound;
using game::SoundManager;
using guidance::TutorialManager;
using services::AdController;

namespace {

// Does nothing without a running engine or a haptics service, so callers need no check.
void LightImpact() {
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* haptics = engine::Runtime::Current().GetService<engine::Haptics>()) haptics->Light();
}

// Whole days since the calendar's start: equal for two times of the same day.
long long DayNumber(engine::DateTime t) {
    return t.Ticks() / engine::TimeSpan::TICKS_PER_DAY;
}

} // namespace

void MainMenu::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    if (engine::Animator* anim = offlineEarnigsAnim.Get()) anim->SetBool(OPEN_BOOL, false);
    engine::Ref<MainMenu> self(this);
    // The reward may arrive after this menu is destroyed, so the callback holds a Ref and looks it
    // up then.
    AdController::SetRewardTarget(AdController::RewardID::DOUBLE_OFFLINE, this, [self] {
        if (MainMenu* menu = self.Get()) menu->AcceptOfflineEarnings(2);
    });
    // Captures nothing and asks for the instance on each dump, so it outlives this menu; the
    // cached earnings are written even without one.
    engine::RegisterDumpSection("offlineEarnings", [](nlohmann::ordered_json& out) {
        out = nlohmann::ordered_json::object();
        if (const MainMenu* menu = Instance()) menu->Describe(out);
        out["cached"] = ActionArea::cachedOfflineEarnings;
    });
}

bool MainMenu::PopupOpen() const {
    const engine::GameObject* popup = offlineEarningsPopup.Get();
    return popup && popup->activeSelf();
}

// giveBonusGems must be set before this call, since the gem button's visibility is read from it
// here and not updated later.
void MainMenu::ShowOfflineEarningsPopup(double offlineEarnings, bool /*forceVip*/) {
    if (engine::GameObject* button = dailyGemsButton.Get()) button->SetActive(giveBonusGems);
    const std::string text = fmt::format("+{}", game::Util::FormattedCurrency(offlineEarnings, true));
    for (const auto& label : offlineEarningsAmountTexts)
        if (engine::Text* t = label.Get()) t->SetText(text);
    if (engine::GameObject* popup = offlineEarningsPopup.Get()) popup->SetActive(true);
    if (engine::Animator* anim = offlineEarnigsAnim.Get()) anim->SetBool(OPEN_BOOL, true);
    // The popup covers the board: no drag starts under it.
    MergeArea::PauseInput();
    earningAmount = offlineEarnings;
    TutorialManager::DoOfflineEarnings();
}

void MainMenu::AcceptOfflineEarnings(float multiplier) {
    // One choice per popup: a second one (a tap during the "Accept" animation, a late video result)
    // would pay again.
    if (!PopupOpen() || _accepting) return;
    // Set before ClosePopup can run, because ClosePopup refuses to pay without it.
    _accepting = true;
    mult = multiplier;
    const std::string text =
        fmt::format("+{}", game::Util::FormattedCurrency(earningAmount * multiplier, true));
    for (const auto& label : offlineEarningsAmountTexts)
        if (engine::Text* t = label.Get()) t->SetText(text);
    engine::Animator* anim = offlineEarnigsAnim.Get();
    // The close event comes from the animation, so an animator that is missing or inactive must
    // not be waited for: the popup would stay up with its choice locked. A plain collect, with
    // multiplier 1, also closes at once.
    if (multiplier > 1 && anim && anim->isActiveAndEnabled())
        anim->SetTrigger(ACCEPT_TRIGGER);
    else
        ClosePopup();
    TutorialManager::AcceptedOfflineEarnings();
    SoundManager::PlaySound2D(GameSound::CollectOfflineEarnings, 1);
    LightImpact();
    ClaimBonusGems(false);
}

void MainMenu::PressedGemsForTriple() {
    // The same test as in AcceptOfflineEarnings, repeated because the gems are taken first: a
    // second tap would otherwise cost 10 gems and then be turned away.
    if (!PopupOpen() || _accepting) return;
    if (game::GameController::numGems < GEMS_CHOICE_PRICE) return;
    game::GameController::GetGems(-GEMS_CHOICE_PRICE);
    SoundManager::PlaySound2D(GameSound::ButtonPress, 1);
    AcceptOfflineEarnings(GEMS_CHOICE_MULTIPLIER);
}

void MainMenu::PressedAdForDouble() {
    if (!PopupOpen() || _accepting) return;
    SoundManager::PlaySound2D(GameSound::ButtonPress, 1);
    AdController::UserCustomEvent(VIDEO_EVENT);
    engine::Ref<MainMenu> self(this);
    // The popup stays open and unlocked while the video runs. If the player collects in the
    // meantime, AcceptOfflineEarnings drops the late result.
    AdController::ShowRewardedAds(this, [self](AdController::ShowResult result) {
        if (MainMenu* menu = self.Get(); menu && result == AdController::ShowResult::Finished)
            menu->AcceptOfflineEarnings(VIDEO_CHOICE_MULTIPLIER);
    });
}

void MainMenu::ClosePopup() {
    // Only a choice closes the popup: without one there is no multiple to pay, and the amount waits.
    if (!PopupOpen() || !_accepting) return;
    // Passes the multiple alone, not the amount; earningAmount here serves the labels.
    if (ActionArea* area = ActionArea::Instance()) area->AcceptOfflineEarnings(mult);
    if (engine::Animator* anim = offlineEarnigsAnim.Get()) anim->SetBool(OPEN_BOOL, false);
    if (engine::GameObject* popup = offlineEarningsPopup.Get()) popup->SetActive(false);
    _accepting = false;
    // A submenu that is still open needs the board to stay paused.
    if (!menus::Submenus::SubMenuOpen()) MergeArea::ResumeInput();
}

// Clearing the flag makes a repeated call without force pay nothing. The stored time is what
// ShouldGiveBonusGems measures from.
void MainMenu::ClaimBonusGems(bool force) {
    if (!giveBonusGems && !force) return;
    menus::CurrencyUI::GiveRewardedGems(bonusGemsAmount, menus::flyins::VIP_GEMS);
    giveBonusGems = false;
    game::ZeltPlayerPrefs::SetTime(game::keys::LAST_BONUS_GEMS, game::GameClock::UnbiasedNow());
}

bool MainMenu::ShouldGiveBonusGems() const {
    // With no stored time the last gift counts as 48 hours ago, so the first one is due at once.
    const engine::DateTime now = game::GameClock::UnbiasedNow();
    const engine::DateTime last =
        game::ZeltPlayerPrefs::GetTime(game::keys::LAST_BONUS_GEMS, now.AddHours(-2 * BONUS_GEMS_HOURS));
    // A new calendar day is enough: after a gift at 23:50 the next is due at 00:10, though only 20
    // minutes have passed. The remainders match again after exactly 7 days, but by then the
    // 24-hour test holds.
    return now.SecondsSince(last) >= BONUS_GEMS_HOURS * 3600 || DayNumber(now) % 7 != DayNumber(last) % 7;
}

// The countdown text is rewritten each frame of a boost, while the objects are switched only when
// their state differs.
void MainMenu::Update() {
    const bool boosting = menus::SpeedBoostMenu::InBoostTime();
    if (engine::Text* label = boostTime.Get()) {
        if (boosting)
            label->SetText(
                game::Util::TimeToString(static_cast<float>(menus::SpeedBoostMenu::time()), false));
        if (label->gameObject()->activeSelf() != boosting) label->gameObject()->SetActive(boosting);
    }
    if (engine::GameObject* icon = boostImage.Get())
        if (icon->activeSelf() != boosting) icon->SetActive(boosting);
}

void MainMenu::Describe(nlohmann::ordered_json& out) const {
    out["popupOpen"] = PopupOpen();
    out["earningAmount"] = earningAmount;
    out["mult"] = mult;
    out["accepting"] = _accepting;
}

// ---- the relay ----

void OfflineEarnings::Awake() {
    // The events fire on the animator beside this component, while the menu may sit on another
    // object, hence the relay.
    if (auto* anim = GetComponent<engine::Animator>()) {
        anim->RegisterEvent(
            CLOSE_EVENT, [this](const engine::AnimationEventArgs&) { CallClosePopup(); }, this);
        anim->RegisterEvent(
            OPEN_SOUND_EVENT, [this](const engine::AnimationEventArgs&) { PlayOpenSound(); }, this);
        anim->RegisterEvent(
            CLOSE_SOUND_EVENT, [this](const engine::AnimationEventArgs&) { PlayCloseSound(); }, this);
    }
}

// Harmless before a choice is made, since ClosePopup then returns without paying.
void OfflineEarnings::CallClosePopup() {
    if (MainMenu* menu = mainmenu.Get()) menu->ClosePopup();
}

void OfflineEarnings::PlayOpenSound() {
    SoundManager::PlaySound2D(GameSound::PopUpMenu, 1);
}

void OfflineEarnings::PlayCloseSound() {
    SoundManager::PlaySound2D(GameSound::PopUpMenuOff, 1);
}

} // namespace pitlane::garage
