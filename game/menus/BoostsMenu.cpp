/*
 * Sells time warps in two stages, price first and coins later. PressedBoostButton checks the press
 * and takes the gems or shows the video, then StartWarp marks the warp as pending and starts the
 * animation and the count-down. The coins come when the animation's event reaches CallAwardCoins
 * through the relay, or when the menu closes before that. The pending flag ties the stages
 * together: it blocks new presses and lets a warp be paid once.
 */
#include "game/menus/BoostsMenu.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/garage/RaceArea.h"
#include "game/menus/BoostsData.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using game::GameSound;
using game::SoundManager;
using services::AdController;

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}

// Short of gems: the premium-currency menu.
void OfferGems() {
    if (Submenus* submenus = Submenus::Instance()) submenus->OpenPremiumCurrencyMenu();
}

// Both limits are needed: one is the number of buttons, the other the size of the table that is
// about to be indexed.
bool ValidWarp(int i) {
    return i >= 0 && i < BoostsMenu::WARP_COUNT &&
           static_cast<size_t>(i) < BoostsData::Assets().timeWarps.size();
}

} // namespace

double BoostsMenu::Hours(int i) {
    return ValidWarp(i) ? BoostsData::Assets().timeWarps[static_cast<size_t>(i)].hours : 0;
}

// At 10 coins a second, the built-in 4-hour warp pays 10 x 3600 x 4 = 144000.
double BoostsMenu::Payout(int i) {
    return engine::RoundMoney(garage::RaceArea::earningsPerSecond_raw * 3600.0 * Hours(i));
}

// Halfway through a 48-hour warp, 2880 x 0.5 gives 1440 minutes, shown as "24:00". Part minutes
// are dropped, and a negative length shows "00:00".
std::string BoostsMenu::WarpClock(double lengthMinutes, double a) {
    const long long minutes = static_cast<long long>(std::floor(std::max(0.0, lengthMinutes * a)));
    return fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
}

void BoostsMenu::Open(bool opening) {
    // Paying clears the pending flag, so an animation event that arrives after the close pays
    // nothing more.
    if (!opening && _warpPending) CallAwardCoins();
    SubmenuShell::Open(opening);
}

void BoostsMenu::OnOpened() {
    if (engine::GameObject* ad = adButton.Get()) game::UITween::Snake(ad);
    UpdateUI();
}

void BoostsMenu::UpdateUI() {
    for (int i = 0; i < WARP_COUNT; ++i)
        SetText(coins[static_cast<size_t>(i)], game::Util::FormattedCurrency(Payout(i), true));
    const auto& warps = BoostsData::Assets().timeWarps;
    // There are three price labels for four warps, so the loop ends before the video warp, which
    // has no gem price.
    for (size_t i = 0; i < prices.size() && i < warps.size(); ++i)
        SetText(prices[i], std::to_string(warps[i].gems));
    SetText(timeWarp, "00:00");
    SetText(awardAmount, "0");
}

void BoostsMenu::Update() {
    SetText(GemText, game::Util::FormattedCurrency(game::GameController::numGems, true));
}

void BoostsMenu::SetAwardType(int type) {
    game::Util::LogFormat("SetAwardType{0}", type);
    // A type set while a warp waits for its payment would pay the wrong warp.
    if (!_warpPending) _awardType = type;
}

void BoostsMenu::PressedBoostButton(int i) {
    game::Util::LogFormat("PressedBoostButton{0}", i);
    if (_warpPending) return;
    if (!ValidWarp(i)) {
        SoundManager::PlaySound2D(GameSound::ErrorCurrency, 1);
        InfoAnimController::ShowNotEnoughGems();
        OfferGems();
        return;
    }
    // Hours of nothing are worth nothing: no price is taken while no car earns on the track.
    if (!(garage::RaceArea::earningsPerSecond_raw > 0)) {
        SoundManager::PlaySound2D(GameSound::ErrorCurrency, 1);
        InfoAnimController::ShowInfo(game::Localizer::String(NO_CAR_TEXT_ID));
        return;
    }
    const TimeWarpOffer& offer = BoostsData::Assets().timeWarps[static_cast<size_t>(i)];
    if (offer.video) {
        // The menu may be destroyed while the video plays, so the callback holds a Ref and checks
        // it before use.
        engine::Ref<BoostsMenu> self(this);
        AdController::ShowRewardedAds(this, [self, i](AdController::ShowResult result) {
            BoostsMenu* menu = self.Get();
            if (!menu) return;
            if (result == AdController::ShowResult::Finished)
                menu->StartWarp(i);
            else
                engine::LogSink::Info(VIDEO_FAILED_LOG);
        });
        return;
    }
    if (game::GameController::numGems < offer.gems) {
        SoundManager::PlaySound2D(GameSound::ErrorCurrency, 1);
        InfoAnimController::ShowNotEnoughGems();
        OfferGems();
        return;
    }
    // The gems are taken right before the start, with nothing to wait for in between, so the
    // pending check above still holds.
    game::GameController::GetGems(-offer.gems);
    StartWarp(i);
}

void BoostsMenu::StartWarp(int i) {
    // Checked again for the video path: another warp may have started between the press and the
    // end of the video.
    if (_warpPending) return;
    // Set before the flag goes up, because from then on SetAwardType ignores changes and this is
    // the warp that gets paid.
    _awardType = i;
    _warpPending = true;
    if (engine::Animator* anim = boostAnim.Get()) anim->SetTrigger(WARP_TRIGGER);
    // Two shows at once would write to the same two labels.
    if (_show.IsRunning()) StopRoutine(_show);
    // These amounts are for display; AwardCoins works out the payout anew when it pays.
    _show = StartRoutine(CountDownShow(Payout(i), Hours(i)));
}

engine::Routine BoostsMenu::CountDownShow(double payout, double hours) {
    const float start = engine::Time::time();
    const float end = start + SHOW_SECONDS;
    const double lengthMinutes = hours * 60.0;
    while (engine::Time::time() < end) {
        // The ends are swapped so that the fraction falls from 1 to 0: after 0.875 of the 1.75
        // seconds it is 0.5, and half the payout is shown.
        const double a = engine::InverseLerp(end, start, engine::Time::time());
        SetText(awardAmount, game::Util::FormattedCurrency(payout * a));
        SetText(timeWarp, WarpClock(lengthMinutes, a));
        co_await engine::Wait::Frames(1);
    }
    // The loop may end on a frame before the fraction reaches 0, so the final values are written
    // out.
    SetText(awardAmount, "0");
    SetText(timeWarp, "00:00");
}

void BoostsMenu::CallAwardCoins() {
    if (!_warpPending) return;
    // Cleared before the payment, so a second call finds nothing pending.
    _warpPending = false;
    AwardCoins(_awardType);
}

// Pays without looking at the pending flag; the once-only rule is kept by CallAwardCoins. An
// unknown warp pays nothing, but the labels are still redrawn.
void BoostsMenu::AwardCoins(int i) {
    if (ValidWarp(i)) CurrencyUI::GiveRewardedCoins(Payout(i), flyins::TIME_WARP_COINS);
    UpdateUI();
}

void BoostsMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["awardType"] = _awardType;
    out["warpPending"] = _warpPending;
    out["showing"] = _show.IsRunning();
}

// ---- the relay ----

void BoostMenuCoins::Awake() {
    // The animator must sit on this same object; without one no event is registered, and a pending
    // warp is then paid when the menu closes.
    if (auto* anim = GetComponent<engine::Animator>())
        anim->RegisterEvent(
            AWARD_EVENT, [this](const engine::AnimationEventArgs&) { CallAwardCoins(); }, this);
}

void BoostMenuCoins::SetAwardType(int type) {
    if (BoostsMenu* menu = boostmenu.Get()) menu->SetAwardType(type);
}

void BoostMenuCoins::CallAwardCoins() {
    if (BoostsMenu* menu = boostmenu.Get()) menu->CallAwardCoins();
}

} // namespace pitlane::menus
