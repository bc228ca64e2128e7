/*
 * Runs one race slot of the garage's race menu, from creating its race to recording the win.
 * Creating a race writes its values to the player prefs and then reads them back into info, the
 * in-memory copy that the display, the reward popup and the state dump use. A press passes an
 * advert or an entry price where the race type asks for one, then hands the slot to the menu,
 * which starts the race. Boss events keep no rollover time and leave their win to the menu, while
 * other slots store both under their raceEventId.
 */
#include "game/race/RaceEvent.h"

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/InfoAnimController.h"
#include "game/race/RaceMenu.h"
#include "game/race/RaceRewardPopup.h"
#include "game/services/AdController.h"

#include <algorithm>

namespace pitlane::race {

using namespace pitlane::engine;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {
constexpr const char* BOSS_NOT_YET_TEXT = "qz_200";
constexpr const char* NOT_ENOUGH_ULTRA_TEXT = "qz_888";

// Never negative, and 0 without a factory, so the clamps that use it as an upper bound always get
// a valid range.
int MaxCarLevel() {
    const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    return factory ? std::max(0, factory->MaxLevel()) : 0;
}
} // namespace

// Returns the first hour strictly after the given one in the series that starts at raceEventId and
// grows by SLOT_HOUR_STEP. Slot 2 at hour 1 gives 2; at hour 2 it already gives 2 +
// SLOT_HOUR_STEP. The result may pass 23, which the caller's AddHours() carries into the next day.
// The step must stay positive or the loop cannot end.
int RaceEvent::RolloverHour(int raceEventId, int hour) {
    int h = raceEventId;
    while (h <= hour)
        h += SLOT_HOUR_STEP;
    return h;
}

// Looked up once and cached. Without a menu it returns -1 and leaves the cache alone, so a later
// call can still find the real index.
int RaceEvent::bossIndex() {
    if (_bossIndex == BOSS_INDEX_UNKNOWN) {
        const RaceMenu* menu = raceMenu.Get();
        if (!menu) return -1;
        _bossIndex = menu->GetBossIndex(this);
    }
    return _bossIndex;
}

// Everything is written to the prefs first, and LoadInfo() at the end brings it into info. The
// reward types, raceType and hardRace must already be set in info, as they steer what is written.
void RaceEvent::CreateNewRaceEventInfo(int playerCarLevel) {
    if (!bossEvent) {
        // Hour and date from the same clock: the cheat-resistant one.
        const DateTime now = game::GameClock::UnbiasedNow();
        // A VIP race lasts until the coming midnight, other races until the slot's next rollover
        // hour today or later.
        const DateTime rollover = info.raceType == RaceType::VIP
                                      ? now.Date().AddHours(24)
                                      : now.Date().AddHours(RolloverHour(raceEventId, now.Hour()));
        ZeltPlayerPrefs::SetTime(keys::RACE_TIME(raceEventId), rollover);
    }
    const int maxLevel = MaxCarLevel();
    // Outside hard races the slot number shifts the opponent around the player's level: with a
    // player at 10, slot 1 gives 8, slot 3 gives 10 and slot 5 gives 12. A hard race matches the
    // player.
    const int level = info.hardRace ? std::clamp(playerCarLevel, 0, maxLevel)
                                    : std::clamp(playerCarLevel + raceEventId - 3, 0, maxLevel);
    ZeltPlayerPrefs::SetBool(keys::RACE_EVENT_BEATEN(raceEventId), false);
    ZeltPlayerPrefs::SetInt(keys::RACE_EVENT_CAR_LEVEL(raceEventId), level);
    ZeltPlayerPrefs::SetDouble(keys::RACE_EVENT_DIFFICULTY(raceEventId),
                               info.hardRace ? HARD_DIFFICULTY : NORMAL_DIFFICULTY, true);
    ZeltPlayerPrefs::SetBool(keys::RACE_EVENT_REVERSE(raceEventId), game::Util::Random().Range(0, 2) == 0);

    const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    // Pay is based on a car one level above the opponent's. Without a factory the earnings, and so
    // the coin rewards, are 0.
    const double earnings = factory ? factory->CarEarningsPerSecond(level + 1) : 0;
    // The test for 0 avoids a division by zero when there is no factory or just one level.
    const float t = maxLevel == 0
                        ? 0.0f
                        : std::clamp(static_cast<float>(level) / static_cast<float>(maxLevel), 0.0f, 1.0f);
    const float f = Lerp(1.0f, 2.0f, t);
    // The factor f grows from 1 at level 0 to 2 at the top level, and a hard race doubles the
    // result. At level 20 of 40, t is 0.5 and f is 1.5, so a hard race pays 3 times earnings *
    // COIN_REWARD_SECONDS.
    const double amount =
        RoundHalfEven(earnings * COIN_REWARD_SECONDS * (info.hardRace ? 2.0 : 1.0) * static_cast<double>(f));
    // Only coin amounts are stored, and two coin rewards both get this full amount. Gems take a
    // fixed amount in LoadInfo().
    if (info.reward1Type == RewardType::COINS)
        ZeltPlayerPrefs::SetDouble(keys::RACE_REWARD1_AMOUNT(raceEventId), amount, true);
    if (info.reward2Type == RewardType::COINS)
        ZeltPlayerPrefs::SetDouble(keys::RACE_REWARD2_AMOUNT(raceEventId), amount, true);
    LoadInfo();
}

// Refreshes info from the prefs. A boss event keeps the car level and difficulty it already has,
// and its reverse flag is always false.
void RaceEvent::LoadInfo() {
    info.reverse = false;
    if (!bossEvent) {
        const DateTime now = game::GameClock::UnbiasedNow();
        // A slot with no stored time reads as having expired an hour ago.
        raceEventRolloverTime = ZeltPlayerPrefs::GetTime(keys::RACE_TIME(raceEventId), now.AddHours(-1));
        // Once a hard race's stored time has passed, it becomes MinValue, so it no longer counts
        // as a real rollover time.
        if (info.hardRace && raceEventRolloverTime < now) raceEventRolloverTime = DateTime::MinValue();
        info.carLevel = ZeltPlayerPrefs::GetInt(keys::RACE_EVENT_CAR_LEVEL(raceEventId), 0);
        info.difficulty =
            static_cast<float>(ZeltPlayerPrefs::GetDouble(keys::RACE_EVENT_DIFFICULTY(raceEventId), 0));
        // The random default is an argument, so it is drawn on every load even when a stored value
        // exists, and each load advances the shared random sequence.
        info.reverse = ZeltPlayerPrefs::GetBool(keys::RACE_EVENT_REVERSE(raceEventId),
                                                game::Util::Random().Range(0, 2) == 0);
    }
    info.difficulty = std::min(LOADED_DIFFICULTY_CAP, info.difficulty);
    if (const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance())
        info.carSprite = factory->GetSprite(info.carLevel);
    if (info.raceType == RaceType::VIP) return;
    // The current amount serves as the default, so coins without a stored key keep what info held.
    // Other reward types are left untouched.
    auto load = [this](RewardType type, double& amount, const auto& key) {
        if (type == RewardType::COINS) amount = ZeltPlayerPrefs::GetDouble(key(raceEventId), amount);
        if (type == RewardType::GEMS) amount = GEMS_REWARD;
    };
    load(info.reward1Type, info.reward1Amount, keys::RACE_REWARD1_AMOUNT);
    load(info.reward2Type, info.reward2Amount, keys::RACE_REWARD2_AMOUNT);
}

// Passing null redraws the present info; passing a RaceInfo replaces it first.
void RaceEvent::UpdateUI(const RaceInfo* raceInfo) {
    if (raceInfo) {
        // Compared before the copy, since afterwards both sides would be equal. Only a change of
        // car triggers a reload from the prefs.
        const bool differs = raceInfo->carSprite != info.carSprite || raceInfo->carLevel != info.carLevel;
        info = *raceInfo;
        if (differs) LoadInfo();
    }
    if (info.raceType != RaceType::BOSS) {
        if (Text* t = timer.Get()) {
            // Held at 0, so an expired slot does not show a negative countdown.
            const double seconds =
                std::max(0.0, raceEventRolloverTime.SecondsSince(game::GameClock::UnbiasedNow()));
            t->SetText(game::Util::TimeToString(static_cast<float>(seconds), true));
        }
    } else {
        if (Image* image = bossImage.Get()) image->SetSprite(info.bossSprite);
        if (Text* t = bossText.Get()) t->SetText(game::Localizer::String(info.bossTextId));
        if (Text* t = bossName.Get()) t->SetText(game::Localizer::String(info.bossNameId));
        // This text lasts only if reward2Type is NONE; otherwise the second reward's amount
        // replaces it further down.
        if (Text* t = reward2Text.Get())
            t->SetText(std::string("奖励：") +
                       game::Localizer::String(RaceMenu::BOSS_REWARD_TEXT, false, {info.bossEarningString}));
    }
    if (info.hardRace)
        if (Text* t = timer.Get()) t->gameObject()->SetActive(false);
    if (Image* image = carImage.Get()) image->SetSprite(info.carSprite);
    if (info.raceType == RaceType::VIP) return;
    const RaceMenu* menu = raceMenu.Get();
    if (Image* image = reward1Image.Get()) image->SetSprite(menu ? menu->RewardSprite(info.reward1Type) : "");
    if (Text* t = reward1Text.Get()) t->SetText(game::Util::FormattedCurrency(info.reward1Amount, true));
    if (info.reward2Type != RewardType::NONE) {
        if (Image* image = reward2Image.Get()) {
            // Switched on again because an earlier info without a second reward may have hidden
            // it.
            image->gameObject()->SetActive(true);
            image->SetSprite(menu ? menu->RewardSprite(info.reward2Type) : "");
        }
        if (Text* t = reward2Text.Get()) t->SetText(game::Util::FormattedCurrency(info.reward2Amount, true));
    } else if (Image* image = reward2Image.Get()) {
        image->gameObject()->SetActive(false);
    }
    if (Image* image = costImage.Get()) image->SetSprite(info.costSprite);
    if (Text* t = costText.Get()) t->SetText(game::Util::FormattedCurrency(info.costAmount, true));
}

bool RaceEvent::HasBeatenRaceEvent() const {
    return ZeltPlayerPrefs::GetBool(keys::RACE_EVENT_BEATEN(raceEventId), false);
}

// The car level key stands for the whole record, as CreateNewRaceEventInfo() always writes it.
bool RaceEvent::HasInfo() const {
    if (!Runtime::HasCurrent()) return false;
    PrefsStore* store = Runtime::Current().GetService<PrefsStore>();
    return store && store->HasKey(keys::RACE_EVENT_CAR_LEVEL(raceEventId).name);
}

void RaceEvent::PressedRace() {
    if (info.raceType == RaceType::AD) {
        services::AdController::UserCustomEvent("Immediate_match");
        Ref<RaceEvent> self(this);
        services::AdController::ShowRewardedAds([self](services::AdController::ShowResult result) {
            // Only an advert watched to the end starts the race, and self is tested because the
            // slot may be gone by the time the result arrives.
            if (result == services::AdController::ShowResult::Finished && self) self->StartRace();
        });
        return;
    }
    // PAID_FOR_BOSS holds the highest boss index paid for, so each boss is paid for once. With 2
    // stored, boss 3 must pay and 3 is stored; the next press finds 3 > 3 false and races free of
    // charge.
    if (info.raceType == RaceType::BOSS && bossIndex() > ZeltPlayerPrefs::GetInt(keys::PAID_FOR_BOSS, -1)) {
        if (!RaceMenu::canRaceBosses()) {
            game::SoundManager::PlaySound2D(game::GameSound::ErrorRacing, 1);
            menus::InfoAnimController::ShowInfo(game::Localizer::String(BOSS_NOT_YET_TEXT));
            return;
        }
        // The entry price is checked, as gem prices are: a short balance is refused, never overdrawn.
        if (game::GameController::numUltraCurrency < info.costAmount) {
            game::SoundManager::PlaySound2D(game::GameSound::ErrorRacing, 1);
            menus::InfoAnimController::ShowInfo(game::Localizer::String(NOT_ENOUGH_ULTRA_TEXT));
            return;
        }
        // A negative amount spends. Both refusals return before this point, so a refused press
        // costs nothing.
        game::GameController::GetUltraCurrency(-info.costAmount);
        if (ZeltPlayerPrefs::GetInt(keys::PAID_FOR_BOSS, -1) < bossIndex())
            ZeltPlayerPrefs::SetInt(keys::PAID_FOR_BOSS, bossIndex());
    }
    game::SoundManager::PlaySound2D(game::GameSound::StartRaceMode, 1);
    StartRace();
}

void RaceEvent::StartRace() {
    if (RaceMenu* menu = raceMenu.Get()) menu->DoRace(this, false);
}

// Records the win first and shows the rewards last. The popup is given info as it stands, so info
// must still describe the race that was won.
void RaceEvent::RaceBeaten() {
    RaceMenu* menu = raceMenu.Get();
    if (bossEvent) {
        if (menu) menu->BeatBossRace();
    } else {
        ZeltPlayerPrefs::SetBool(keys::RACE_EVENT_BEATEN(raceEventId), true);
    }
    if (info.hardRace) {
        // The hold is set in memory and in the prefs alike, so a later LoadInfo() reads the same
        // time back.
        raceEventRolloverTime = game::GameClock::UnbiasedNow().AddHours(HARD_RACE_HOLD_HOURS);
        ZeltPlayerPrefs::SetTime(keys::RACE_TIME(raceEventId), raceEventRolloverTime);
    }
    if (RaceRewardsPopup* popup = rewardsPopup.Get()) {
        popup->gameObject()->SetActive(true);
        popup->ShowRaceRewardsWindow(info);
    }
}

void RaceEvent::Start() {
    StartRoutine(Shine());
}

Routine RaceEvent::Shine() {
    // The random first wait keeps several slots from shining in step.
    co_await Wait::Seconds(game::Util::Random().Range(0.0f, 12.0f));
    while (true) {
        // The animator is fetched anew on each pass, so the loop carries on even if it is missing.
        if (Animator* anim = shineAnim.Get()) anim->SetTrigger(SHINE_TRIGGER);
        shineWaitTime = game::Util::Random().Range(5.0f, 12.0f);
        co_await Wait::Seconds(shineWaitTime);
    }
}

void RaceEvent::Describe(nlohmann::ordered_json& out) const {
    out["raceEventId"] = raceEventId;
    out["raceType"] = RaceTypeName(info.raceType);
    out["carLevel"] = info.carLevel;
    out["reward1"] = {RewardTypeName(info.reward1Type), info.reward1Amount};
    out["reward2"] = {RewardTypeName(info.reward2Type), info.reward2Amount};
    out["hardRace"] = info.hardRace;
    out["reverse"] = info.reverse;
    out["rollover"] = raceEventRolloverTime.ToStoredText();
}

} // namespace pitlane::race
