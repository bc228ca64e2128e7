/*
 * Runs the car shop: it tracks the centred card, works out how that card is paid for and turns a
 * purchase into a car on the board. Scrolling changes currentEntry, and Redraw then derives the
 * button, icons, label and the stored purchase type and amount, which TryPurchaseCurrentEntry
 * charges. Video and upgrade purchases work on _adEntry, which must be set before they run and is
 * cleared afterwards. Redraw and GetPurchaseInfo can keep each other going through delayed
 * refreshes.
 */
#include "game/garage/CarScrollStore.h"

#include "engine/core/Dump.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeAreaLookups.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/SnappingScrollView.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"
#include "game/services/TestingManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::GameController;
using game::GameSound;
using game::SoundManager;
using game::Util;
using game::ZeltPlayerPrefs;
using services::AdController;
namespace keys = game::keys;

namespace {

// Does nothing when the state already matches, so the frequent redraws do not switch objects
// needlessly.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* go = object.Get(); go && go->activeSelf() != active) go->SetActive(active);
}

bool IsShown(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* go = object.Get();
    return go && go->activeSelf();
}

} // namespace

// Gives how far the video card sits below the gem cards, growing from 1 at level 9 to 3 at level
// 25. Level 17 lies halfway: (19 - 11) / 16 is 0.5, which gives 2.
int CarScrollStore::AdStep(int highestPurchasableLevel) {
    const float t = engine::InverseLerp(11.0f, 27.0f, static_cast<float>(highestPurchasableLevel + 2));
    return engine::RoundToInt(engine::Lerp(1.0f, 3.0f, t));
}

int CarScrollStore::HighestUnlockLevel() {
    return MergeableObject::HighestUnlockLevel();
}

int CarScrollStore::HighestPurchasableLevel() {
    return MergeableObject::HighestPurchasableLevel();
}

void CarScrollStore::Describe(nlohmann::ordered_json& out) const {
    out["shown"] = _shown;
    out["current"] = currentEntry ? currentEntry->level : -1;
    out["purchaseType"] = PurchaseTypeName(currentPurchaseType);
    // The largest double means that no price is set, as Redraw leaves it for a locked or missing
    // card; the dump shows null for it.
    out["purchaseAmount"] = currentPurchaseAmount == std::numeric_limits<double>::max()
                                ? nlohmann::ordered_json()
                                : nlohmann::ordered_json(currentPurchaseAmount);
    out["label"] = text ? text->text() : std::string();
    out["adEntry"] = _adEntry ? _adEntry->level : -1;
    out["pendingQuickRefresh"] = _quickRefresh.IsRunning();
}

void CarScrollStore::Awake() {
    Singleton::Awake();
    // A duplicate must not take the callbacks and reward targets away from the first instance.
    if (isDuplicate()) return;
    redraw.Set(this, [this](bool) { Redraw(); });
    snapToSuggestedBuy.Set(this, [this](bool force) { return SuggestBuy(force); });
    AdController::SetRewardTarget(AdController::RewardID::FREE_STORE_CAR, this,
                                  [this] { PurchaseCarWithAd(false); });
    // The dump's "shop": the centred card, what the buy button charges, its label.
    engine::RegisterDumpSection("shop", [](nlohmann::ordered_json& out) {
        // Looks the shop up at each dump instead of capturing this, so the section can outlive the
        // shop and then writes nothing.
        if (const CarScrollStore* shop = Instance()) shop->Describe(out);
    });
    AdController::SetRewardTarget(AdController::RewardID::UPGRADE_CAR, this,
                                  [this] { PurchaseCarWithAd(true); });
}

void CarScrollStore::Start() {
    if (engine::Button* button = buyButton.Get()) {
        // GrayBack is found by position, as the first child of the button's first child.
        // Reordering those children in the scene would make another object the grey cover.
        engine::Transform* face =
            button->transform()->childCount() > 0 ? button->transform()->GetChild(0) : nullptr;
        if (face && face->childCount() > 0)
            GrayBack = engine::Ref<engine::GameObject>(face->GetChild(0)->gameObject());
    }
    scrollEntries.clear();
    for (ScrollEntry* entry : gameObject()->GetComponentsInChildren<ScrollEntry>(true))
        scrollEntries.emplace_back(entry);
    snapper = engine::Ref<SnappingScrollView>(gameObject()->GetComponentInChildren<SnappingScrollView>(true));
    // A provisional centre, so the first Redraw has a card to show before FocusOnBestEntry scrolls
    // to a better one.
    if (!scrollEntries.empty()) currentEntry = scrollEntries.front();
    ShowShop(startShown);
    Redraw();
    StartRoutine(WatchBuyButton());
    StartRoutine(FocusOnBestEntry(-1));
}

ScrollEntry* CarScrollStore::EntryOfLevel(int level) const {
    for (const auto& entry : scrollEntries)
        if (entry && entry->level == level) return entry.Get();
    return nullptr;
}

// Decides how a card is paid for when h is the highest purchasable level. With h = 10, AdStep is
// 1: levels 10 and 9 cost gems, level 8 may be offered for a video, and lower levels cost coins.
// For coins the amount stays 1, and Redraw takes the real price from the card. This is not a pure
// query: it sets purchaseType, may write the stored video level and time, and may schedule a
// refresh.
void CarScrollStore::GetPurchaseInfo(int objLevel, int h, E_PURCHASETYPE& type, double& amount) {
    type = E_PURCHASETYPE::COINS;
    amount = 1;
    purchaseType = type;
    if (objLevel <= 0) return;
    if (objLevel == h || objLevel == h - 1) {
        type = E_PURCHASETYPE::GEMS;
        amount = MergeableObject::GemCost(objLevel);
    }
    purchaseType = type;
    if (!(objLevel >= 2 && objLevel == h - 1 - AdStep(h))) return;
    if (!AdController::IsRewardedVideoAvailable()) {
        // The card keeps its coin price for now, and the refresh looks again for a video.
        RefreshStateLater(true);
        return;
    }
    const engine::DateTime now = game::GameClock::UnbiasedNow();
    const double spacing =
        services::TestingManager::IsTestActive(services::TestingManager::E_TEST::AGGR_CONTENT)
            ? AGGRESSIVE_AD_SPACING_MINUTES
            : adSpacingMinutes;
    const int storedLevel = ZeltPlayerPrefs::GetInt(keys::AD_CAR_LEVEL, 0);
    const engine::DateTime storedTime = ZeltPlayerPrefs::GetTime(keys::AD_CAR_TIME, now.AddMinutes(-60));
    // A level that differs from the stored one is offered at once; the same level waits until the
    // spacing has passed since the stored time.
    if (objLevel != storedLevel || now.SecondsSince(storedTime) / 60.0 >= spacing) {
        ZeltPlayerPrefs::SetInt(keys::AD_CAR_LEVEL, objLevel);
        // Backdating by an hour keeps the offer open on the following calls while the spacing is
        // at most 60 minutes. PurchaseCarWithAd stores the true time, and that starts the wait.
        ZeltPlayerPrefs::SetTime(keys::AD_CAR_TIME, now.AddMinutes(-60));
        type = E_PURCHASETYPE::AD;
        amount = 1;
        purchaseType = type;
        return;
    }
    RefreshStateLater(true);
}

// Lights the arrow that points from the centred card towards the video card, and neither when they
// have the same level. With the centre at 5 and the video card at 8, the right arrow shows.
// Without a centre the level counts as -1.
void CarScrollStore::PointArrows(const ScrollEntry* advertCard) {
    const ScrollEntry* centre = currentEntry.Get();
    const int centreLevel = centre ? centre->level : -1;
    SetActive(promptArrowL, advertCard->level < centreLevel);
    SetActive(promptArrowR, advertCard->level > centreLevel);
}

// Rebuilds the whole shop view: first the cards and arrows, then the buy button from the centred
// card. Call it after anything that changes levels, prices or the centre, since purchases use the
// type and amount stored here.
void CarScrollStore::Redraw() {
    ++_redraws;
    const int u = HighestUnlockLevel();
    const int h = HighestPurchasableLevel();
    const bool video = AdController::IsRewardedVideoAvailable();
    ScrollEntry* centre = currentEntry.Get();
    bool anyAd = false;
    for (const auto& ref : scrollEntries) {
        ScrollEntry* entry = ref.Get();
        if (!entry) continue;
        // This member describes only the card being visited; anyAd remembers across the loop
        // whether the arrows are needed.
        hasAd = false;
        if (video) {
            E_PURCHASETYPE type;
            double amount;
            GetPurchaseInfo(entry->level, h, type, amount);
            if (type == E_PURCHASETYPE::AD) {
                hasAd = true;
                anyAd = true;
                PointArrows(entry);
            }
        }
        entry->SetState(u, h, hasAd);
        if (entry != centre) entry->UnFocus();
    }
    if (!anyAd) {
        SetActive(promptArrowL, false);
        SetActive(promptArrowR, false);
    }
    if (engine::Text* label = text.Get()) label->SetText("");
    SetActive(gem, false);
    SetActive(ad, false);
    SetActive(coin, false);
    // Reset before the early returns, so a locked or missing card does not keep the previous
    // card's price.
    currentPurchaseType = E_PURCHASETYPE::COINS;
    currentPurchaseAmount = std::numeric_limits<double>::max();
    if (!centre) return;
    centre->Focus();
    engine::Button* button = buyButton.Get();
    if (centre->level > h) {
        if (button) button->SetInteractable(false);
        SetActive(lockedButton, true);
        return;
    }
    SetActive(lockedButton, false);
    // Enabled even when coins are short, because a press then opens the boosts menu through the
    // GrayBack check in TryPurchaseCurrentEntry.
    if (button) button->SetInteractable(true);
    E_PURCHASETYPE type;
    double amount;
    GetPurchaseInfo(centre->level, h, type, amount);
    currentPurchaseType = type;
    switch (type) {
    case E_PURCHASETYPE::AD:
        currentPurchaseAmount = amount;
        if (engine::Text* label = text.Get()) label->SetText(FREE_LABEL);
        SetActive(ad, true);
        break;
    case E_PURCHASETYPE::GEMS:
        currentPurchaseAmount = amount;
        if (engine::Text* label = text.Get()) label->SetText(fmt::format("{:.0f}", amount));
        SetActive(gem, true);
        break;
    case E_PURCHASETYPE::COINS:
        // GetPurchaseInfo gives no real coin amount, so the card's own price is used.
        currentPurchaseAmount = centre->GetPrice();
        if (engine::Text* label = text.Get()) label->SetText(centre->GetPriceString());
        SetActive(coin, true);
        break;
    }
}

// Only ever switches the button on; in this class Redraw is what switches it off.
engine::Routine CarScrollStore::WatchBuyButton() {
    for (;;) {
        co_await engine::Wait::Seconds(BUY_WATCH_PERIOD);
        // The centred card's own price decides, and only a card that is for sale.
        const ScrollEntry* centre = currentEntry.Get();
        engine::Button* button = buyButton.Get();
        if (button && centre && centre->level <= HighestPurchasableLevel() &&
            currentPurchaseType == E_PURCHASETYPE::COINS && GameController::numCoins >= currentPurchaseAmount)
            button->SetInteractable(true);
    }
}

void CarScrollStore::FixedUpdate() {
    // The cover is more than decoration: TryPurchaseCurrentEntry reads its state to choose between
    // buying and opening the boosts menu. It shows only for a coin-priced card that the player
    // cannot afford.
    engine::GameObject* grey = GrayBack.Get();
    if (!grey) return;
    const bool greyed = IsShown(coin) && (!text || text->text() != FREE_LABEL) && currentEntry &&
                        GameController::numCoins < currentEntry->GetPrice();
    if (grey->activeSelf() != greyed) grey->SetActive(greyed);
}

void CarScrollStore::TryPurchaseCurrentEntry() {
    Util::Log(PURCHASE_LOG);
    if (IsShown(GrayBack)) {
        if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->OpenBoostsMenu();
        return;
    }
    ScrollEntry* entry = currentEntry.Get();
    if (!entry || !entry->mergeObject || guidance::TutorialManager::BlockCarPurchases()) return;
    MergeArea* board = MergeArea::Instance();
    // Before the saved board is back, a free space may be one the restore is about to fill.
    if (!board || !board->stateLoaded()) return;
    // Found before any payment or video, so a full board ends the attempt at no cost to the
    // player.
    MergeSpace* space = board->GetFirstOpenSpace();
    if (!space) {
        menus::InfoAnimController::ShowInfo(game::Localizer::String(NO_SPACE_TEXT_ID));
        SoundManager::PlaySound2D(GameSound::ErrorParking, 1);
        return;
    }
    const bool forSale = entry->level <= HighestPurchasableLevel();
    if (forSale && currentPurchaseType == E_PURCHASETYPE::AD) {
        // The card asked for is the one granted, whatever is centred when the video ends.
        const engine::Ref<ScrollEntry> asked(entry);
        _adEntry = asked;
        AdController::ShowRewardedAds(this, [this, asked](AdController::ShowResult result) {
            if (result != AdController::ShowResult::Finished || !asked) return;
            // Set again because _adEntry may have been changed or cleared while the video ran.
            _adEntry = asked;
            PurchaseCarWithAd(false);
            AdController::UserCustomEvent(VIDEO_PURCHASE_EVENT);
        });
        return;
    }
    int upgrade = 0;
    if (forSale && entry->Purchase(currentPurchaseType, currentPurchaseAmount, upgrade)) {
        if (MergeableObject* car = board::MakeCar(entry->level)) {
            space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_PURCHASE);
            board->SaveState();
        }
        SoundManager::PlaySound2D(GameSound::Menu_Coin_ChaChing, 1);
        game::ZeltPlayerPrefs::SaveAfter("a car purchase");
        Redraw();
        return;
    }
    // The purchase did not go through but gave an upgrade step. It is kept for the upgrade paths,
    // which add it to the card's level: a level 6 card with step 2 grants level 8. No error is
    // shown in this case.
    if (upgrade != 0) {
        _upgradeIncr = upgrade;
        return;
    }
    SoundManager::PlaySound2D(GameSound::ErrorCurrency, 1);
    if (currentPurchaseType == E_PURCHASETYPE::GEMS) {
        menus::InfoAnimController::ShowNotEnoughGems();
        if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->OpenPremiumCurrencyMenu();
    } else {
        menus::InfoAnimController::ShowNotEnoughCoins();
    }
}

// Delivers first and charges afterwards. A full board queues the car instead of refusing it, so a
// finished video still yields its car.
void CarScrollStore::Grant(int level, double coinPrice, const char* moment) {
    MergeArea* board = MergeArea::Instance();
    MergeSpace* space = board ? board->GetFirstOpenSpace() : nullptr;
    // Stays false without a board or when MakeCar returns nothing, and then nothing is charged or
    // saved.
    bool granted = false;
    if (space) {
        if (MergeableObject* car = board::MakeCar(level)) {
            space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_PURCHASE);
            board->SaveState();
            granted = true;
        }
    } else if (board) {
        board->QueueObject(level, E_MERGESPACECRATESTATE::BOX_PURCHASE);
        granted = true;
    }
    if (!granted) return;
    // The coin price is charged only when the player can still pay it; short of coins the car is free.
    if (coinPrice > 0 && GameController::numCoins >= coinPrice) GameController::GetCoins(-coinPrice);
    SoundManager::PlaySound2D(GameSound::Menu_Coin_ChaChing, 1);
    ZeltPlayerPrefs::SaveAfter(moment);
}

// The reward step after a video. Without _adEntry it does nothing, so whoever starts the video
// must set that first.
void CarScrollStore::PurchaseCarWithAd(bool upgrade) {
    ScrollEntry* entry = _adEntry.Get();
    if (!entry) return;
    const int level = entry->level + (upgrade ? _upgradeIncr : 0);
    const engine::DateTime now = game::GameClock::UnbiasedNow();
    if (!upgrade) {
        ZeltPlayerPrefs::SetInt(keys::AD_CAR_LEVEL, entry->level);
        // The true time starts the spacing in GetPurchaseInfo, so this level returns to its coin
        // price until the wait is over.
        ZeltPlayerPrefs::SetTime(keys::AD_CAR_TIME, now);
        Grant(level, 0, "a car bought with a video");
    } else {
        // Upgrades keep their own time and leave the spacing of the free car alone.
        ZeltPlayerPrefs::SetTime(keys::AD_CAR_UPGRADE_TIME, now);
        Grant(level, entry->GetPrice(), "an upgraded car");
    }
    // Cleared so that a repeated call grants nothing until a card is set again.
    _adEntry.Reset();
    RefreshStateLater(false);
    Redraw();
    if (upgrade)
        if (CarUpgradePopup* popup = CarUpgradePopup::Instance()) popup->UpgradeCar();
}

// Grants like the video path but leaves the stored video level and times untouched, so a paid car
// does not delay the next video offer.
void CarScrollStore::RegularlyPurchaseUpgradeCar(bool upgrade) {
    ScrollEntry* entry = _adEntry.Get();
    if (!entry) return;
    const int level = entry->level + (upgrade ? _upgradeIncr : 0);
    Grant(level, entry->GetPrice(), upgrade ? "an upgraded car" : "a car purchase");
    _adEntry.Reset();
    RefreshStateLater(false);
    Redraw();
}

// Ignores the scroll value and measures: the card whose screen centre lies nearest the shop's own
// centre becomes current. On a tie the earlier card stays.
void CarScrollStore::ScrollValueChanged(engine::Vector2) {
    const auto* self = dynamic_cast<const engine::RectTransform*>(transform());
    const float centreX = self ? self->ScreenCenter().x : transform()->position().x;
    ScrollEntry* nearest = nullptr;
    float best = 0;
    for (const auto& ref : scrollEntries) {
        ScrollEntry* entry = ref.Get();
        const auto* rect = entry ? dynamic_cast<const engine::RectTransform*>(entry->transform()) : nullptr;
        if (!rect) continue;
        const float distance = std::fabs(rect->ScreenCenter().x - centreX);
        if (!nearest || distance < best) {
            nearest = entry;
            best = distance;
        }
    }
    // Redraws only when another card takes the centre, so small scroll movements cost no rebuild.
    if (nearest && nearest != currentEntry.Get()) {
        currentEntry = engine::Ref<ScrollEntry>(nearest);
        Redraw();
    }
}

engine::Routine CarScrollStore::FocusOnBestEntry(int index) {
    co_await engine::Wait::NextFrame();
    if (index == -1) {
        const int h = HighestPurchasableLevel();
        // Picks the level that GetPurchaseInfo may offer for a video, 8 for h = 10. Using a level
        // as an index relies on the cards lying in level order from 0.
        index = std::max(h - AdStep(h) - 1, 0);
    }
    const int count = static_cast<int>(scrollEntries.size());
    // Turns the index into a scroll position from 0 to 1, limited to the last card: with 11 cards,
    // index 8 gives 8 / 10 = 0.8.
    const float target = engine::InverseLerp(0.0f, static_cast<float>(count - 1),
                                             static_cast<float>(std::min(index, count - 1)));
    // The forced scroll is framed as a press and a release on the snapper, so this call and
    // OnPointerUp below must stay paired.
    if (SnappingScrollView* s = snapper.Get()) s->OnPointerDown();
    for (int i = 0; i < FOCUS_FRAMES; ++i) {
        if (engine::ScrollRect* view = scrollRect.Get()) {
            // Repeated on each of these frames, so leftover scroll speed does not carry the view
            // off the target.
            view->StopMovement();
            view->SetHorizontalNormalizedPosition(target);
        }
        co_await engine::Wait::NextFrame();
    }
    if (SnappingScrollView* s = snapper.Get()) s->OnPointerUp();
    // Called directly so that currentEntry matches the new position. It redraws only when the card
    // changes, hence the Redraw after it.
    ScrollValueChanged(engine::Vector2(target, 0));
    Redraw();
}

// Looks for a card the player can get now with a video or coins, and scrolls to it. The last match
// wins, which is the highest level when the cards lie in level order. With h = 10 and 4 spaces the
// search covers 6 to 10, and since 9 and 10 cost gems only 6, 7 and 8 can match.
bool CarScrollStore::SuggestBuy(bool force) {
    const int spaces = ZeltPlayerPrefs::GetInt(keys::NUM_SPACES, 4);
    const int h = HighestPurchasableLevel();
    const bool video = AdController::IsRewardedVideoAvailable();
    int chosen = -1;
    for (size_t i = 0; i < scrollEntries.size(); ++i) {
        ScrollEntry* entry = scrollEntries[i].Get();
        if (!entry || static_cast<int>(i) < h - spaces || entry->level > h) continue;
        E_PURCHASETYPE type;
        double amount;
        GetPurchaseInfo(entry->level, h, type, amount);
        const bool counts = (type == E_PURCHASETYPE::AD && video) ||
                            (type == E_PURCHASETYPE::COINS && entry->GetPrice() <= GameController::numCoins);
        if (!counts) continue;
        chosen = static_cast<int>(i);
        // Unless forced, a centred card that qualifies is kept, even when a later one would match
        // too.
        if (!force && entry == currentEntry.Get()) break;
    }
    // False tells the caller that nothing was suggested and the view was not moved.
    if (chosen < 0) return false;
    Util::LogFormat(SUGGESTION_LOG, chosen);
    StartRoutine(FocusOnBestEntry(chosen));
    return true;
}

// Quick refreshes act as a poll: each runs Redraw, which can ask for the next one while the video
// offer is not ready.
void CarScrollStore::RefreshStateLater(bool quick) {
    if (quick) {
        // One pending quick refresh is enough: the redraw it runs may ask for the next one.
        if (_quickRefresh.IsRunning()) return;
        _quickRefresh = StartRoutine(RefreshLater(true));
        return;
    }
    // Slow refreshes are not merged; each call starts its own.
    StartRoutine(RefreshLater(false));
}

engine::Routine CarScrollStore::RefreshLater(bool quick) {
    co_await engine::Wait::Seconds(quick ? QUICK_REFRESH_SECONDS : SLOW_REFRESH_SECONDS);
    // No longer pending: the redraw below may schedule the next quick refresh.
    if (quick) _quickRefresh = engine::RoutineHandle();
    Redraw();
}

void CarScrollStore::ShowShop(bool shown) {
    _shown = shown;
    if (engine::RectTransform* t = tray.Get())
        t->SetAnchoredPosition(shown ? trayShownPosition : trayHiddenPosition);
    // The button that opens the shop shows only while the tray is hidden.
    SetActive(shopButton, !shown);
}

} // namespace pitlane::garage
