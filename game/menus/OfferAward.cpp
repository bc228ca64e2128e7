// The award of an offer's contents, and the spend profile with its buy and skip masks.

#include "engine/core/Time.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeSpace.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/RaceArea.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/OfferManager.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"
#include "game/services/AnalyticsManager.h"

#include <algorithm>

namespace pitlane::menus {

using game::GameSound;
using game::SoundManager;
using game::Util;
using game::ZeltPlayerPrefs;
using garage::E_MERGESPACECRATESTATE;
namespace keys = game::keys;

namespace {

constexpr int MYSTERY_CAR_COUNT = 4;
constexpr float MYSTERY_ONE_UP_WEIGHT = 0.65f;
constexpr float MYSTERY_TWO_UP_WEIGHT = 0.35f;

void ChaChing() {
    SoundManager::PlaySound2D(GameSound::Menu_Coin_ChaChing, 1);
}

// Parks a car of this level in the first open space as this crate, or owes it when the board is full.
// The board is saved at once: a paid car must survive a kill.
bool PlaceCar(garage::MergeArea& board, int level, E_MERGESPACECRATESTATE crate) {
    garage::MergeSpace* space = board.GetFirstOpenSpace();
    garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    // A bought car arrives even when its level is not unlocked yet.
    garage::MergeableObject* car = space && factory ? factory->Create(level, false, false, true) : nullptr;
    // The tests run left to right, so parking is tried only with both a space and a car in hand.
    // No open space, no factory, a null car or a refused parking all fall through to the queue,
    // which is given the same level and crate.
    if (space && car && space->ParkMergeableObject(car, crate)) {
        board.SaveState();
        return true;
    }
    board.QueueObject(level, crate);
    return false;
}

} // namespace

// Grants the contents first, then closes the popup and rebuilds the active list without the offer.
// Removal here does not pass through ReportSkip, so an accepted offer does not lower the profile
// as an expired one does. A null offer is logged and ignored.
void SpecialOfferManager::AwardAndRemoveOffer(const OfferPtr& offer, E_OFFER_COST cost) {
    Util::LogFormat("<color=green>奖励和删除优惠 {0}</color>",
                    offer ? Util::Format("{0} ({1} {2})", static_cast<int>(offer->character),
                                         OfferContentName(offer->content1), offer->purchaseId.value_or(""))
                          : std::string("NULL"));
    if (!offer) return;
    Award(*offer, cost);
    guidance::CharacterOverlayController::CloseSpecialOffer(offer.get());
    _remainingActiveOffers.clear();
    for (const OfferPtr& o : activeOffers)
        if (o && !SpecialOffer::Equals(o.get(), offer.get())) _remainingActiveOffers.push_back(o);
    if (_remainingActiveOffers.size() != activeOffers.size()) {
        // ReportBuy passes a reference to an element of activeOffers itself. The swap keeps that
        // element alive in _remainingActiveOffers, where assigning over the list could destroy it
        // during the call.
        activeOffers.swap(_remainingActiveOffers);
        SaveState();
        // Makes the refresh due at once, so the tabs, popup and store panel follow in the next
        // frame with a later time instead of after the rest of the period.
        _nextStatesUpdate = engine::Time::time();
    }
    ZeltPlayerPrefs::SaveAfter("special offer");
}

void SpecialOfferManager::Award(const SpecialOffer& offer, E_OFFER_COST cost) {
    services::AnalyticsManager::AcceptedOffer(offer.bigOffer, OfferCostName(cost),
                                              OfferContentName(offer.content1),
                                              OfferContentName(offer.content2));
    // Drawn once for both contents, so mystery cars in either place build on the same base. The
    // floor of 0 stops a negative draw from pulling their levels down.
    const int baseLevel = std::max(
        0, garage::MergeableObjectFactory::RandomCarLevel(garage::MergeableObject::HighestUnlockLevel()));
    AwardContent(offer.content1, offer.content1Amount, true, baseLevel);
    AwardContent(offer.content2, offer.content2Amount, false, baseLevel);
    // GenerateSmallOffer reads this flag and makes no further review offers once it is set.
    if (offer.HasCost(E_OFFER_COST::REVIEW)) ZeltPlayerPrefs::SetBool(keys::REVIEW_OFFER_ACCEPTED, true);
}

// What amount means depends on the content: gems for GEMS, a car level for CAR, hours for
// TIME_WARP. Speed boosts, 5x earnings and mystery cars ignore it, and a content without a case
// gives nothing.
void SpecialOfferManager::AwardContent(E_OFFER_CONTENT content, double amount, bool first, int baseLevel) {
    switch (content) {
    case E_OFFER_CONTENT::GEMS:
        CurrencyUI::GiveRewardedGems(amount, flyins::GEMS);
        break;
    case E_OFFER_CONTENT::CAR:
        AwardCar(static_cast<int>(amount), first);
        break;
    case E_OFFER_CONTENT::SPEED_BOOST:
        if (SpeedBoostMenu* boosts = SpeedBoostMenu::Instance()) boosts->AddTime();
        if (Submenus* submenus = Submenus::Instance()) submenus->ShowSpeedBoostAnim();
        break;
    case E_OFFER_CONTENT::TIME_WARP:
        // As first content the hours go to the board as seconds, as second content they are paid
        // out in coins. Two hours are 2 * 3600 = 7200 seconds, or at 10 coins per second 2 * 10 *
        // 3600 = 72000 coins.
        if (first) {
            if (garage::MergeArea* board = garage::MergeArea::Instance())
                board->GiveTimeWarpIAP(amount * 3600);
        } else {
            CurrencyUI::GiveRewardedCoins(amount * garage::RaceArea::earningsPerSecond_raw * 3600,
                                          flyins::COINS);
        }
        break;
    case E_OFFER_CONTENT::EARNINGS_5X:
        if (SpeedBoostMenu* boosts = SpeedBoostMenu::Instance()) boosts->Add5xTime();
        if (first) services::AdController::UserCustomEvent(FIVE_X_EVENT);
        break;
    case E_OFFER_CONTENT::MYSTERY_CARS:
        AwardMysteryCars(baseLevel, first);
        break;
    default:
        break;
    }
}

void SpecialOfferManager::AwardCar(int level, bool first) {
    (void)first;
    garage::MergeArea* board = garage::MergeArea::Instance();
    if (!board) return;
    PlaceCar(*board, std::max(0, level), E_MERGESPACECRATESTATE::BOX_PURCHASE);
    ChaChing();
}

// Each car adds its own step to the shared base and is held to the highest purchasable level: with
// base 5 and cap 6, a step of 2 gives min(7, 6) = 6. A full board does not shorten the loop, since
// PlaceCar queues what it cannot park.
void SpecialOfferManager::AwardMysteryCars(int baseLevel, bool first) {
    garage::MergeArea* board = garage::MergeArea::Instance();
    if (!board) return;
    const int cap = garage::MergeableObject::HighestPurchasableLevel();
    for (int i = 0; i < MYSTERY_CAR_COUNT; ++i) {
        const int up = Util::WeightedChoice({MYSTERY_ONE_UP_WEIGHT, MYSTERY_TWO_UP_WEIGHT},
                                            std::vector<int>{1, 2}, &OfferRandom());
        const bool parked =
            PlaceCar(*board, std::min(baseLevel + up, cap), E_MERGESPACECRATESTATE::BOX_PRIZE);
        if (!first && parked) ChaChing();
    }
    if (first) services::AdController::UserCustomEvent(FOUR_BOX_EVENT);
    ChaChing();
}

// ---- profile and masks ----

int SpecialOfferManager::CatalogueIndexOf(const SpecialOffer& offer) const {
    if (!offer.purchaseId || offer.purchaseId->empty()) return -1;
    // The idx counts only while the entry at that position has the same product id. It is tried
    // before the search by id because that search returns the first match, which could be another
    // entry sharing the id.
    if (offer.idx >= 0 && offer.idx < static_cast<int>(bigOffers.size()) &&
        bigOffers[static_cast<size_t>(offer.idx)].purchaseId == offer.purchaseId)
        return offer.idx;
    return CatalogueIndexOf(*offer.purchaseId);
}

int SpecialOfferManager::CatalogueIndexOf(const std::string& purchaseId) const {
    for (size_t i = 0; i < bigOffers.size(); ++i)
        if (bigOffers[i].purchaseId && *bigOffers[i].purchaseId == purchaseId) return static_cast<int>(i);
    return -1;
}

// Index 3 tests the bit 1 << 3 = 8. The remainder by 32 keeps the shift inside an int, so distinct
// bits exist for 32 entries. An offer outside the catalogue has index -1 and counts as not bought.
bool SpecialOfferManager::WasBought(const SpecialOffer& offer) const {
    const int i = CatalogueIndexOf(offer);
    return i >= 0 && (bigOfferBuyMask & (1 << (i % 32))) != 0;
}

bool SpecialOfferManager::WasSkipped(const SpecialOffer& offer) const {
    const int i = CatalogueIndexOf(offer);
    return i >= 0 && (bigOfferSkipMask & (1 << (i % 32))) != 0;
}

// Bits are only added, so a bought entry stays marked over later starts. The index must not be
// negative, which is why callers test the search result first.
void SpecialOfferManager::UpdateBuyMask(int i) {
    bigOfferBuyMask |= static_cast<int>(1u << (i % 32));
    ZeltPlayerPrefs::SetInt(keys::BIG_OFFER_BUY_MASK, bigOfferBuyMask);
}

void SpecialOfferManager::UpdateSkipMask(int i) {
    bigOfferSkipMask |= static_cast<int>(1u << (i % 32));
    ZeltPlayerPrefs::SetInt(keys::BIG_OFFER_SKIP_MASK, bigOfferSkipMask);
}

// The profile stays within 0 and maxOfferProfile: a purchase at 8 gives 11, held at 9, and a skip
// at 0 leaves 0.
void SpecialOfferManager::ChangeProfile(int change) {
    offerProfile = std::clamp(offerProfile + change, 0, maxOfferProfile);
    ZeltPlayerPrefs::SetInt(keys::OFFER_PROFILE, offerProfile);
}

// An offer without a product id leaves the profile alone when it expires. With an id the profile
// drops even if no catalogue entry matches, as only the mask needs an index.
void SpecialOfferManager::ReportSkip(const SpecialOffer& offer) {
    if (!offer.purchaseId) return;
    const int i = CatalogueIndexOf(offer);
    if (i >= 0) UpdateSkipMask(i);
    ChangeProfile(skipIncr);
}

void SpecialOfferManager::ReportBuy(const std::string& purchaseId) {
    Util::LogFormat("REPORT BUY {0}", purchaseId);
    const int i = CatalogueIndexOf(purchaseId);
    if (i >= 0) UpdateBuyMask(i);
    ChangeProfile(buyIncr);
    if (i < 0) return;
    // The active copy when it is shown, else the catalogue's entry: a paid product is always delivered.
    for (const OfferPtr& o : activeOffers)
        if (o && o->purchaseId && *o->purchaseId == purchaseId)
            return AwardAndRemoveOffer(o, E_OFFER_COST::IAP);
    // The award takes a shared record while the catalogue holds plain values, so the entry is
    // copied and stays untouched.
    AwardAndRemoveOffer(std::make_shared<SpecialOffer>(bigOffers[static_cast<size_t>(i)]), E_OFFER_COST::IAP);
}

} // namespace pitlane::menus
