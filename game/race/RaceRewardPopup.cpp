/*
 * Shows the rewards of a race and pays them out once per showing. ShowRaceRewardsWindow reads the
 * stored factors and bonus, fixes the amounts in _payout, fills the window and clears _paid;
 * PressedAccept then pays from _payout, not from the stored values. After a normal accept, the
 * animation's CallClosePopup event starts the ClosePopup routine, which hides the object and emits
 * acceptedRaceRewards. A boss race is accepted inside the showing call itself and skips the
 * animation. The popup flag and the instance are shared by the whole process.
 */
#include "game/race/RaceRewardPopup.h"

#include "engine/core/Seams.h"
#include "engine/store/PrefsStore.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CurrencyUI.h"
#include "game/race/RaceMenu.h"

namespace pitlane::race {

using namespace pitlane::engine;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {
ProcessStatic<Ref<RaceRewardsPopup>> g_instance;
ProcessStatic<bool> g_isPopup(false);

PrefsStore* RawStore() {
    return Runtime::HasCurrent() ? Runtime::Current().GetService<PrefsStore>() : nullptr;
}
// The factor is at least 1, so a stored 0 or negative number cannot wipe out the reward, and
// without a store the reward is unchanged.
int LevelRewardFactor() {
    PrefsStore* store = RawStore();
    return store ? std::max(1, store->GetInt(std::string(keys::LEVEL_REWARD_AMOUNT), 1)) : 1;
}

void Pay(RewardType type, double amount) {
    // Empty slots arrive here with amount 0 and stop at this test, so callers need not check them.
    if (amount <= 0) return;
    switch (type) {
    case RewardType::COINS:
        menus::CurrencyUI::GiveRewardedCoins(amount, 2, 0.4f, 50, 1, 0, 360, 1, true, false);
        break;
    case RewardType::GEMS:
        menus::CurrencyUI::GiveRewardedGems(amount, 1, 0.65f, 50, 1, 0, 360, 1, true);
        break;
    case RewardType::ULTRA:
        menus::CurrencyUI::GiveRewardedUltraCurrency(amount, 1, 0, 50, 1, 0, 360, 1, true);
        break;
    default:
        break; // shown, not paid
    }
}

// Switches the image's parent, so whatever else sits under that parent appears and disappears with
// the picture.
void SetParentActive(const Ref<Image>& image, bool active) {
    if (Image* i = image.Get())
        if (Transform* parent = i->transform()->parent()) parent->gameObject()->SetActive(active);
}
} // namespace

bool RaceRewardsPopup::isPopup() {
    return *g_isPopup;
}

RaceRewardsPopup* RaceRewardsPopup::Instance() {
    return g_instance->Get();
}

void RaceRewardsPopup::Awake() {
    *g_isPopup = false;
    *g_instance = Ref<RaceRewardsPopup>(this);
    // The close event and the two sounds depend on this animator; without it, nothing in this
    // class calls CallClosePopup.
    if (Animator* anim = raceRewardsAnim.Get()) {
        anim->SetBool(OPEN_BOOL, false);
        anim->RegisterEvent(
            "CallClosePopup", [this](const AnimationEventArgs&) { CallClosePopup(); }, this);
        anim->RegisterEvent(
            "PlayOpenSound", [this](const AnimationEventArgs&) { PlayOpenSound(); }, this);
        anim->RegisterEvent(
            "PlayCloseSound", [this](const AnimationEventArgs&) { PlayCloseSound(); }, this);
    }
    if (Button* button = acceptButton.Get())
        button->onClick.AddListener(this, [this] { PressedAccept(false); });
    // Hidden until a result is shown; it is created shown so that it registers.
    gameObject()->SetActive(false);
}

void RaceRewardsPopup::ShowRaceRewardsWindow(const RaceInfo& raceInfo) {
    *g_isPopup = true;
    // The factor applies to both rewards, not just the first.
    mult = ZeltPlayerPrefs::GetBool(keys::DOUBLE_RACE_REWARD, false) ? DOUBLE_FACTOR : 1;
    game::Util::Log("倍率为：" + std::to_string(mult));
    bonus = std::max(0, ZeltPlayerPrefs::GetInt(keys::FIRST_PLACE_BONUS, 0));
    if (GameObject* window = acceptWindow.Get()) window->SetActive(true);
    if (Animator* anim = raceRewardsAnim.Get()) anim->SetBool(OPEN_BOOL, true);

    // The showing fixes what it pays: the record as it was opened, the factors as they were read.
    info = raceInfo;
    _payout = {};
    _payout.reward1Type = info.reward1Type;
    // The stored level factor applies to coins in the first slot alone. With mult 5 and a level
    // factor of 2, 100 coins become 1000, while 100 gems become 500.
    _payout.reward1 =
        info.reward1Amount * mult * (info.reward1Type == RewardType::COINS ? LevelRewardFactor() : 1);
    _payout.reward2Type = info.reward2Type;
    _payout.reward2 = info.reward2Type == RewardType::NONE ? 0 : info.reward2Amount * mult;
    _payout.bonusGems = bonus;
    // Arms the next payment. _paid starts out true, so an accept before the first showing pays
    // nothing.
    _paid = false;
    if (Button* button = acceptButton.Get()) button->SetInteractable(true);

    auto sprite = [this](RewardType type) {
        // A type beyond the end of the picture table gives an empty name instead of reading past
        // the vector.
        const size_t i = static_cast<size_t>(type);
        return i < rewardSprites.size() ? rewardSprites[i] : std::string();
    };
    if (Image* image = reward1Image.Get()) image->SetSprite(sprite(info.reward1Type));
    if (Text* t = reward1Text.Get()) t->SetText(game::Util::FormattedCurrency(_payout.reward1, true));
    if (info.reward2Type == RewardType::NONE) {
        SetParentActive(reward2Image, false);
    } else {
        SetParentActive(reward2Image, true);
        if (Image* image = reward2Image.Get()) image->SetSprite(sprite(info.reward2Type));
        if (Text* t = reward2Text.Get()) t->SetText(game::Util::FormattedCurrency(_payout.reward2, true));
    }
    SetParentActive(reward3Image, bonus != 0);
    if (bonus != 0)
        if (Text* t = reward3Text.Get()) t->SetText(std::to_string(bonus));

    // The doubling flag and the bonus are used up by being shown, so the next showing starts
    // without them. The level factor is reset later, when the payment is made.
    ZeltPlayerPrefs::SetBool(keys::DOUBLE_RACE_REWARD, false);
    ZeltPlayerPrefs::SetInt(keys::FIRST_PLACE_BONUS, 0);
    // Must stay last: PressedAccept needs the finished _payout and a cleared _paid, and it hides
    // the window that was opened above.
    if (info.raceType == RaceType::BOSS) PressedAccept(true);
}

void RaceRewardsPopup::PressedAccept(bool skipAnimations) {
    // One payment per showing, whatever else reaches the button meanwhile.
    if (_paid) return;
    // Set before paying, so a call that comes back here during the payment returns at once.
    _paid = true;
    if (Button* button = acceptButton.Get()) button->SetInteractable(false);
    Pay(_payout.reward1Type, _payout.reward1);
    Pay(_payout.reward2Type, _payout.reward2);
    if (_payout.bonusGems > 0) Pay(RewardType::GEMS, _payout.bonusGems);
    // Clears the working value only; _payout keeps its bonus, so payout() and Describe still
    // report what was paid.
    bonus = 0;
    // The level factor counts for one payment; setting it to 1 keeps it from multiplying the next
    // reward too.
    if (PrefsStore* store = RawStore()) store->SetInt(std::string(keys::LEVEL_REWARD_AMOUNT), 1);
    // The short path hides everything now and does not go through ClosePopup. The other path
    // leaves the object active, because the animation and the closing routine still have to run on
    // it.
    if (skipAnimations) {
        if (GameObject* window = acceptWindow.Get()) window->SetActive(false);
        gameObject()->SetActive(false);
    } else {
        game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
        if (Animator* anim = raceRewardsAnim.Get()) anim->SetTrigger(ACCEPT_TRIGGER);
    }
    ZeltPlayerPrefs::SetInt(keys::WON_RACE_EVENT_INDX, RaceMenu::NO_RACE_INDEX);
    *g_isPopup = false;
}

void RaceRewardsPopup::CallClosePopup() {
    *g_isPopup = false;
    // An object that is already hidden starts no routine, so in that case acceptedRaceRewards is
    // not emitted from here.
    if (gameObject()->activeInHierarchy()) StartRoutine(ClosePopup());
}

Routine RaceRewardsPopup::ClosePopup() {
    *g_isPopup = false;
    if (Animator* anim = raceRewardsAnim.Get()) anim->SetBool(OPEN_BOOL, false);
    if (GameObject* window = acceptWindow.Get()) window->SetActive(false);
    // The short wait keeps the object active after Open is cleared. The signal goes out after the
    // object is hidden, so listeners find the popup already gone.
    co_await Wait::Seconds(0.1);
    gameObject()->SetActive(false);
    RaceMenu::acceptedRaceRewards.Emit();
}

void RaceRewardsPopup::PlayOpenSound() {
    game::SoundManager::PlaySound2D(game::GameSound::PopUpMenu, 1);
}
void RaceRewardsPopup::PlayCloseSound() {
    game::SoundManager::PlaySound2D(game::GameSound::PopUpMenuOff, 1);
}

void RaceRewardsPopup::Describe(nlohmann::ordered_json& out) const {
    out["isPopup"] = *g_isPopup;
    out["mult"] = mult;
    out["reward1"] = {RewardTypeName(_payout.reward1Type), _payout.reward1};
    out["reward2"] = {RewardTypeName(_payout.reward2Type), _payout.reward2};
    out["bonusGems"] = _payout.bonusGems;
    out["paid"] = _paid;
}

} // namespace pitlane::race
