/*
 * Runs a prize wheel whose draws are paid with gems or by watching a rewarded video. Draw picks
 * the slot first and then turns the wheel to it; Finish works out the prize and opens the popup,
 * and GetReward pays it. endAngle carries the slot through these steps, and currDrawType,
 * rewardCoin and rewardJewel hold the prize until it is taken. The video draw also starts a
 * cooldown whose end time is stored, so it outlasts the menu. _spinning and isCountDown together
 * decide which draw buttons work.
 */
#include "game/menus/PrizeWheelMenu.h"

#include "engine/anim/Tweens.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/RaceArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/services/AdController.h"
#include "game/services/CustomEvent.h"
#include "game/services/Purchaser.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using namespace pitlane::engine;
using game::ImageType;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {
ProcessStatic<Ref<PrizeWheelMenu>>& Current() {
    static ProcessStatic<Ref<PrizeWheelMenu>> current;
    return current;
}

// Finish and GetReward sort prizes by these same three groups, one to work out the amount and the
// other to pay it, so a new DrawType has to be placed in a group to pay anything.
bool CoinSlot(DrawType type) {
    return type == DrawType::OfflineEarningsX2 || type == DrawType::OfflineEarningsX4;
}
bool GemSlot(DrawType type) {
    return type == DrawType::DiamondReward5 || type == DrawType::DiamondReward20;
}
bool RaceSlot(DrawType type) {
    return type == DrawType::RacingRewardx2 || type == DrawType::RacingRewardx3;
}
} // namespace

// Each Awake overwrites the reference, so this gives the menu that woke last.
PrizeWheelMenu* PrizeWheelMenu::Instance() {
    return Current()->Get();
}

void PrizeWheelMenu::Awake() {
    *Current() = Ref<PrizeWheelMenu>(this);
    if (GameObject* p = popup.Get()) p->SetActive(false);
}

float PrizeWheelMenu::StoredCooldownSeconds() const {
    // One reading of the clock serves as both the default and the start of the difference, so a
    // missing end time gives exactly 0, which OnOpened takes as free.
    const DateTime now = game::GameClock::DeviceNow();
    // A missing text reads as now (free); one that does not parse as the earliest time (free as well).
    const DateTime end = ZeltPlayerPrefs::GetTime(keys::TAMSIN_VIP_TIMER, now);
    return static_cast<float>(end.SecondsSince(now));
}

void PrizeWheelMenu::ShowFree() {
    if (Text* t = timerText.Get()) t->SetText(FREE_TEXT);
    if (game::ImageChangeComponent* free = nonVipUI.Get()) free->ChangeSprite(ImageType::Type_1, "");
}

// Has to be called after any change to _spinning or isCountDown, since the buttons do not follow
// these flags by themselves.
void PrizeWheelMenu::SetDrawButtons() {
    if (Button* gems = drawDiamondBtn.Get()) gems->SetInteractable(!_spinning);
    // The video draw stays off while its cooldown runs, also after a gem draw's spin.
    if (Button* video = drawVideoBtn.Get()) video->SetInteractable(!_spinning && !isCountDown);
}

void PrizeWheelMenu::Open(bool opening) {
    SubmenuShell::Open(opening);
    if (!opening)
        if (GameObject* sparkles = vipParticles.Get()) sparkles->SetActive(false);
}

void PrizeWheelMenu::OnOpened() {
    const bool vip = ZeltPlayerPrefs::GetBool(keys::IS_VIP, false);
    game::Util::LogFormat("*** opening VIP menu and IsVip == {0}", vip);
    if (Button* video = drawVideoBtn.Get()) game::UITween::Snake(video->gameObject());
    if (GameObject* sparkles = vipParticles.Get()) sparkles->SetActive(true);
    if (game::ImageChangeComponent* free = nonVipUI.Get()) free->gameObject()->SetActive(false);
    if (GameObject* v = vipUI.Get()) v->SetActive(true);
    // Worked out anew from the stored end at each opening, so time that passed while the menu was
    // closed counts as well.
    _timerSeconds = StoredCooldownSeconds();
    if (_timerSeconds <= 0) {
        _timerSeconds = 0;
        isCountDown = false;
        ShowFree();
    } else {
        if (game::ImageChangeComponent* free = nonVipUI.Get()) free->ChangeSprite(ImageType::Type_2, "");
        if (Text* t = timerText.Get()) t->SetText(game::Util::TimeToString(_timerSeconds, true));
        isCountDown = true;
    }
    SetDrawButtons();
    // The shell fired "Open"; a VIP player sees the VIP opening.
    if (vip)
        if (Animator* anim = menuAnim.Get()) anim->SetTrigger(OPEN_VIP_TRIGGER);
    isStartCountDown = true;
}

// Gathers frame time in downTimer and takes a whole second off _timerSeconds when it reaches 1.
// From 2.5 the steps are 1.5, 0.5 and -0.5, so the third one ends the cooldown. The stored end
// time is not touched.
void PrizeWheelMenu::Update() {
    if (!isCountDown) {
        ShowFree();
        downTimer = 0;
        return;
    }
    if (Text* t = timerText.Get()) t->SetText(game::Util::TimeToString(_timerSeconds, true));
    downTimer += Time::deltaTime();
    if (downTimer < 1) return;
    downTimer = 0;
    _timerSeconds -= 1;
    if (_timerSeconds > 0) {
        if (Text* t = timerText.Get()) t->SetText(game::Util::TimeToString(_timerSeconds, true));
        return;
    }
    isCountDown = false;
    ShowFree();
    SetDrawButtons();
}

void PrizeWheelMenu::DiamondDraw() {
    const Button* button = drawDiamondBtn.Get();
    // A missing button does not block the draw, but one that is switched off does, even if this is
    // called by other means than a tap.
    if (_spinning || (button && !button->interactable())) return;
    if (game::GameController::numGems < DRAW_PRICE) return;
    // The gems are taken before the spin, as a negative gain; exactly DRAW_PRICE gems are enough.
    game::GameController::GetGems(-DRAW_PRICE);
    Draw();
}

void PrizeWheelMenu::PurchaseSuccess() {
    const Button* button = drawVideoBtn.Get();
    if (_spinning || isCountDown || (button && !button->interactable())) return;
    // Sent before the ad is shown, so it also counts ads that are not watched to the end.
    services::AdController::UserCustomEvent(services::CustomEvent::TURNTABLE);
    Ref<PrizeWheelMenu> self(this);
    services::AdController::ShowRewardedAds(this, [self](services::AdController::ShowResult result) {
        PrizeWheelMenu* menu = self.Get();
        // The result comes in a callback, by which time the menu may be gone. Only a finished ad
        // starts the cooldown and earns a draw.
        if (!menu || result != services::AdController::ShowResult::Finished) return;
        const DateTime now = game::GameClock::DeviceNow();
        // Dropping the fraction makes the wait up to a second shorter: started at 0.7 seconds past
        // a full second, it runs 0.7 seconds less than the full cooldown.
        menu->timer = now.AddMinutes(VIDEO_COOLDOWN_MINUTES).TruncatedToSeconds();
        ZeltPlayerPrefs::SetTime(keys::TAMSIN_VIP_TIMER, menu->timer);
        // Set before Draw, because its SetDrawButtons, and the one in Finish, must already see the
        // cooldown to keep the video button off.
        menu->isCountDown = true;
        menu->_timerSeconds = static_cast<float>(menu->timer.SecondsSince(now));
        if (game::ImageChangeComponent* free = menu->nonVipUI.Get())
            free->ChangeSprite(ImageType::Type_2, "");
        menu->Draw();
    });
}

// Walks the running total of the chances. With 50, 30 and 20, a draw of 49 gives slot 0, 50 gives
// slot 1 and 80 gives slot 2. If the chances add up to less than 100, the rest falls to the last
// slot; beyond 100, the slots at the end become harder or impossible to reach.
int PrizeWheelMenu::SlotOfDraw(int r) const {
    int upTo = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        upTo += slots[i].chance;
        if (r < upTo) return static_cast<int>(i);
    }
    return slots.empty() ? 0 : static_cast<int>(slots.size()) - 1;
}

int PrizeWheelMenu::SetProbability(int forced) const {
    // A valid slot number fixes the result and takes nothing from the random stream; one outside
    // the range, such as -1, leaves it to chance.
    if (forced >= 0 && forced < static_cast<int>(slots.size())) return forced;
    const int r = StreamFor("prizeWheel").RangeInclusive(0, 99);
    LogSink::Info(fmt::format("概率值  :  {}", r));
    return SlotOfDraw(r);
}

void PrizeWheelMenu::Draw() {
    _spinning = true;
    SetDrawButtons();
    const int slot = SetProbability(index);
    // Finish and GetReward divide by the same whole-number SLOT_DEGREES to get the slot back
    // exactly, so all three places must change together.
    endAngle = slot * static_cast<int>(SLOT_DEGREES);
    Transform* w = wheel.Get();
    if (!w) {
        // With no wheel to turn, the prize is shown at once; otherwise _spinning would stay set
        // and the paid draw would give nothing.
        Finish();
        return;
    }
    // Each spin starts from zero, so the end angle depends only on the slot and not on where the
    // last spin stopped.
    w->SetLocalRotation(IdentityQuaternion());
    // Straight to the raw angle: the short way round would barely move the wheel.
    Ref<PrizeWheelMenu> self(this);
    Tweens::LocalRotate(w, Vector3(0, 0, -SPIN_TURNS_DEGREES - SLOT_DEGREES * static_cast<float>(slot)),
                        SPIN_SECONDS, RotateMode::FAST_BEYOND_360)
        ->SetEase(Ease::IN_OUT_CIRC)
        ->OnComplete([self] {
            if (PrizeWheelMenu* menu = self.Get()) menu->Finish();
        });
}

void PrizeWheelMenu::Finish() {
    _spinning = false;
    SetDrawButtons();
    LogSink::Info(fmt::format("setAngle:{}", endAngle));
    if (GameObject* p = popup.Get()) p->SetActive(true);
    const size_t slot = static_cast<size_t>(endAngle / static_cast<int>(SLOT_DEGREES));
    if (slot >= slots.size()) return;
    const WheelSlot& prize = slots[slot];
    currDrawType = prize.drawType;
    // Both amounts are cleared first, since only the one that fits the new prize is set below.
    rewardCoin = 0;
    rewardJewel = 0;
    std::string caption;
    ImageType icon = ImageType::Type_3;
    if (CoinSlot(prize.drawType)) {
        // The slot's amount is a number of hours of earnings: at 10 per second, an amount of 2
        // gives 72000 before rounding. It is fixed here, so GetReward pays the figure shown even
        // if the earnings change in between.
        rewardCoin = RoundMoney(garage::RaceArea::earningsPerSecond_raw * 3600 * prize.amount);
        icon = ImageType::Type_1;
        caption = fmt::format("x{}", game::Util::FormattedCurrency(rewardCoin, true));
    } else if (GemSlot(prize.drawType)) {
        rewardJewel = prize.amount;
        icon = ImageType::Type_2;
        caption = fmt::format("x{}", prize.amount);
    } else {
        caption = fmt::format("x{}", prize.amount);
    }
    const std::string text = game::Localizer::String(prize.caption);
    if (Text* t = RewardText.Get()) t->SetText(text);
    LogSink::Info(fmt::format("setAngle:{0},str:{1}", endAngle, text));
    if (game::ImageChangeComponent* item = rewardItem.Get()) item->ChangeSprite(icon, caption);
    prizeShown.Emit();
}

void PrizeWheelMenu::GetReward() {
    const size_t slot = static_cast<size_t>(endAngle / static_cast<int>(SLOT_DEGREES));
    if (CoinSlot(currDrawType)) {
        CurrencyUI::GiveRewardedCoins(rewardCoin, flyins::WHEEL_COINS);
    } else if (GemSlot(currDrawType)) {
        CurrencyUI::GiveRewardedGems(rewardJewel, flyins::WHEEL_GEMS);
    } else if (RaceSlot(currDrawType) && slot < slots.size()) {
        // A race prize is not paid here; its amount is stored under this key and replaces any
        // value already there.
        ZeltPlayerPrefs::SetInt(keys::LEVEL_REWARD_AMOUNT, slots[slot].amount);
    }
    if (currDrawType != DrawType::Null) ZeltPlayerPrefs::SaveAfter("wheel prize");
    // A prize is paid once: a second press finds nothing left.
    currDrawType = DrawType::Null;
    rewardCoin = 0;
    rewardJewel = 0;
    ClosePopup();
}

void PrizeWheelMenu::ClosePopup() {
    if (GameObject* p = popup.Get()) p->SetActive(false);
}

void PrizeWheelMenu::StopSparkles() {
    if (GameObject* sparkles = vipParticles.Get()) sparkles->SetActive(false);
}

void PrizeWheelMenu::VIPBought() {
    if (Animator* anim = menuAnim.Get()) anim->SetTrigger(BOUGHT_TRIGGER);
}

void PrizeWheelMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["spinning"] = _spinning;
    out["countingDown"] = isCountDown;
    out["cooldownSeconds"] = _timerSeconds;
    out["drawType"] = DrawTypeName(currDrawType);
    out["endAngle"] = endAngle;
}

} // namespace pitlane::menus
