/*
 * Runs three timed boosts from stored end times and sells the speed boost. The Add methods move an
 * end time forward and zero nextTimeCheck; the next Update then calls RefreshFlags, which turns
 * the end times into the static flags that other classes read. The same pass drives the 5x
 * particles and tells the track when the 5x period starts or ends. UpdateUI works out the
 * remaining seconds separately, so the gauge can move between two flag refreshes.
 */
#include "game/menus/SpeedBoostMenu.h"

#include "engine/core/Dump.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/SoundManager.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/RaceArea.h"
#include "game/menus/BoostsData.h"
#include "game/menus/CurrencyUI.h"
#include "game/services/AdController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using engine::DateTime;
using game::GameSound;
using game::SoundManager;
using game::ZeltPlayerPrefs;
using services::AdController;

namespace {

void SuccessPulse() {
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* haptics = engine::Runtime::Current().GetService<engine::Haptics>()) haptics->Success();
}

// Null when there is no current area or when it is not a RaceArea, so callers must test the
// result.
garage::RaceArea* Track() {
    return dynamic_cast<garage::RaceArea*>(garage::ActionArea::Instance());
}

} // namespace

// ---- boosts ----

DateTime SpeedBoostMenu::ExtendedEnd(DateTime storedEnd, DateTime now, double seconds) {
    // With 40 s left, a 150 s boost ends 190 s from now; if the stored end passed an hour ago, it
    // ends 150 s from now.
    return std::max(storedEnd, now).AddSeconds(seconds);
}

DateTime SpeedBoostMenu::GetBoostTime() {
    return ZeltPlayerPrefs::GetTime(game::keys::BOOST_TIME, game::GameClock::UnbiasedNow());
}

DateTime SpeedBoostMenu::GetMultiplierTime() {
    return ZeltPlayerPrefs::GetTime(game::keys::MULTIPLIER_TIME, game::GameClock::UnbiasedNow());
}

DateTime SpeedBoostMenu::Get5xTime() {
    return ZeltPlayerPrefs::GetTime(game::keys::FIVE_X_TIME, game::GameClock::UnbiasedNow());
}

void SpeedBoostMenu::AddTime() {
    const DateTime now = game::GameClock::UnbiasedNow();
    ZeltPlayerPrefs::SetTime(game::keys::BOOST_TIME,
                             ExtendedEnd(GetBoostTime(), now, BoostsData::Assets().speedBoostSeconds));
    // Makes the next Update refresh the flags at once; otherwise the boost could take up to a
    // second to show in them.
    nextTimeCheck = 0;
    if (engine::Animator* anim = SpeedAnim.Get()) anim->SetTrigger(ADD_TRIGGER);
    newBoost = true;
    SoundManager::PlaySound2D(GameSound::AddSpeedBoost, 1);
    SuccessPulse();
    // Bought time is what a player would hate to lose.
    ZeltPlayerPrefs::SaveAfter("a speed boost");
}

void SpeedBoostMenu::Add5xTime() {
    const DateTime now = game::GameClock::UnbiasedNow();
    ZeltPlayerPrefs::SetTime(game::keys::FIVE_X_TIME,
                             ExtendedEnd(Get5xTime(), now, BoostsData::Assets().fiveXSeconds));
    nextTimeCheck = 0;
    if (engine::Animator* anim = x5Animator.Get()) anim->SetTrigger(UNLOCK_TRIGGER);
    SoundManager::PlaySound2D(GameSound::AddSpeedBoost, 1);
    SuccessPulse();
    ZeltPlayerPrefs::SaveAfter("a 5x boost");
}

void SpeedBoostMenu::AddMultiplierTime(double seconds) {
    const DateTime now = game::GameClock::UnbiasedNow();
    ZeltPlayerPrefs::SetTime(game::keys::MULTIPLIER_TIME, ExtendedEnd(GetMultiplierTime(), now, seconds));
    nextTimeCheck = 0;
}

// ---- the menu ----

void SpeedBoostMenu::PressedBuyWithGems() {
    const int price = BoostsData::Assets().speedBoostGems;
    // Holding exactly the price is enough. The gems are taken before AddTime, so the save that
    // AddTime asks for comes after both the payment and the new end time.
    if (game::GameController::numGems < price) return;
    game::GameController::GetGems(-price);
    if (CurrencyUI* bar = CurrencyUI::Instance()) bar->UpdateUI();
    AddTime();
    SoundManager::PlaySound2D(GameSound::SpendGems, 1);
}

void SpeedBoostMenu::PressedWatchAd() {
    SoundManager::PlaySound2D(GameSound::ButtonPress, 1);
    // The video outlasts this call and the menu may be gone when it ends, so the callback holds a
    // Ref and looks the menu up again. A video that did not finish adds no time.
    engine::Ref<SpeedBoostMenu> self(this);
    AdController::ShowRewardedAds(this, [self](AdController::ShowResult result) {
        SpeedBoostMenu* menu = self.Get();
        if (!menu || result != AdController::ShowResult::Finished) return;
        menu->AddTime();
        AdController::UserCustomEvent(SPEED_EVENT);
    });
}

void SpeedBoostMenu::OnOpened() {
    if (engine::GameObject* ad = adButton.Get()) game::UITween::Snake(ad);
    if (engine::Animator* anim = SpeedAnim.Get()) anim->SetTrigger(RESET_TRIGGER);
    nextUpdateTime = engine::Time::time() + CHECK_PERIOD;
    UpdateUI();
}

void SpeedBoostMenu::UpdateUI() {
    const BoostsData& data = BoostsData::Assets();
    const double left = GetBoostTime().SecondsSince(game::GameClock::UnbiasedNow());
    // An end time in the past gives a negative difference; clamping it keeps the label and gauge
    // at zero and upholds the promise of time().
    _time = std::max(0.0, left);
    const double seconds = *_time;
    if (engine::Text* label = timeLeft.Get())
        label->SetText(game::Util::TimeToString(static_cast<float>(seconds), false));
    // Both offers vanish while enough time is left, which limits how far boosts can be stacked
    // through this menu.
    const bool selling = seconds >= 0 && seconds < data.speedBoostSellBelowSeconds;
    if (engine::GameObject* ad = adButton.Get()) ad->SetActive(selling);
    if (engine::GameObject* buy = buyButton.Get()) buy->SetActive(selling);
    if (engine::Image* fill = meter.Get())
        fill->SetFillAmount(static_cast<float>(seconds / data.speedBoostMeterSeconds));
    // UpdateUI also runs while the menu is closed, when the animator may be inactive, hence the
    // test. The bool comes from the refreshed flag, not from the seconds computed above.
    if (engine::Animator* anim = SpeedAnim.Get())
        if (anim->isActiveAndEnabled()) anim->SetBool(BOOST_BOOL, InBoostTime());
}

// ---- lifecycle ----

void SpeedBoostMenu::Awake() {
    _instance = engine::Ref<SpeedBoostMenu>(this);
    engine::Ref<SpeedBoostMenu> self(this);
    AdController::SetRewardTarget(AdController::RewardID::SPEED_BOOST, this, [self] {
        if (SpeedBoostMenu* menu = self.Get()) menu->AddTime();
    });
    // Captures nothing and looks the menu up at dump time, so the section stays an empty object
    // when the scene has no menu.
    engine::RegisterDumpSection("boosts", [](nlohmann::ordered_json& out) {
        out = nlohmann::ordered_json::object();
        if (const SpeedBoostMenu* menu = Instance()) menu->Describe(out);
    });
    // The flags follow the stored times from the first frame.
    RefreshFlags();
    // Comes after RefreshFlags because the gauge animator's bool is taken from the flag set there.
    UpdateUI();
}

void SpeedBoostMenu::RefreshFlags() {
    // Must come before SetBoostStates overwrites the flag, or Update could not see the 5x period
    // start or end.
    wasIn5xTime = In5xTime();
    checkNow = game::GameClock::UnbiasedNow();
    SetBoostStates(GetBoostTime() > checkNow, GetMultiplierTime() > checkNow, Get5xTime() > checkNow);
    nextTimeCheck = engine::Time::time() + CHECK_PERIOD;
}

void SpeedBoostMenu::Update() {
    const float now = engine::Time::time();
    if (now >= nextTimeCheck) {
        RefreshFlags();
        // Comparing with wasIn5xTime means something only right after RefreshFlags, so the track
        // is told once per change. Its timer, by contrast, is updated at each check while the
        // period lasts, and the isPlaying tests keep the particles from being restarted each time.
        const bool in5x = In5xTime();
        if (engine::ParticleSystem* particles = x5Particles.Get()) {
            if (in5x && !particles->isPlaying()) particles->Play();
            if (!in5x && particles->isPlaying()) particles->Stop();
        }
        if (garage::RaceArea* track = Track()) {
            if (in5x != wasIn5xTime) track->RefreshEarningsMultiplier();
            if (in5x) track->Update5xTimer();
        }
    }
    // An open menu is redrawn every frame for a smooth countdown; a closed one once per
    // CHECK_PERIOD, which keeps the static time() current for its readers.
    if (IsOpen() || now >= nextUpdateTime) {
        UpdateUI();
        nextUpdateTime = now + CHECK_PERIOD;
    }
}

void SpeedBoostMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["inBoostTime"] = InBoostTime();
    out["inMultiplierTime"] = InMultiplierTime();
    out["in5xTime"] = In5xTime();
    out["time"] = time();
    out["newBoost"] = *newBoost;
}

} // namespace pitlane::menus
