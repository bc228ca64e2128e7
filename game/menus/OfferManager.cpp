/*
 * Carries offers from creation to expiry around one shared list, activeOffers. Awake restores the
 * saved state, then Update drives two cadences: a refresh pass and an attempt to make a new offer.
 * An attempt goes from TryShowOffer, which checks due times and active kinds, to GetNextOffer,
 * which copies a catalogue entry or has a small offer generated, and back to be stored and saved.
 * The refresh feeds the menus and reports expired offers as skipped, which lowers the profile that
 * steers the next catalogue choice. Due times and expiries are dates from GameClock, while both
 * cadences run on engine time.
 */
#include "game/menus/OfferManager.h"

#include "engine/core/Dump.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/GameClock.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeableObject.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/OfferPopup.h"
#include "game/menus/OfferTabs.h"
#include "game/menus/StoreMenu.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/TestingManager.h"

#include <algorithm>

namespace pitlane::menus {

using engine::DateTime;
using game::GameClock;
using game::Util;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {

bool Aggressive() {
    return services::TestingManager::IsTestActive(services::TestingManager::E_TEST::AGGR_CONTENT);
}

double Now() {
    return engine::Time::time();
}

} // namespace

void SpecialOfferManager::Awake() {
    Singleton::Awake();
    // A second instance stops before it loads or registers anything, so the first one keeps sole
    // charge of the stored state.
    if (isDuplicate()) return;
    for (size_t i = 0; i < bigOffers.size(); ++i) {
        // The position becomes the entry's idx, which every copy made by GetNextOffer carries
        // along. CatalogueIndexOf uses it to find the mask bit, so reordering the catalogue
        // changes which entry a stored bit stands for.
        bigOffers[i].idx = static_cast<int>(i);
        bigOffers[i].bigOffer = true;
    }
    _serializer = StateSerializer::Load();
    activeOffers = _serializer.offers;
    offerProfile = std::clamp(ZeltPlayerPrefs::GetInt(keys::OFFER_PROFILE, 0), 0, maxOfferProfile);
    bigOfferBuyMask = ZeltPlayerPrefs::GetInt(keys::BIG_OFFER_BUY_MASK, 0);
    bigOfferSkipMask = ZeltPlayerPrefs::GetInt(keys::BIG_OFFER_SKIP_MASK, 0);
    const DateTime now = GameClock::UnbiasedNow();
    const DateTime d = now.AddSeconds(initialWaitSeconds);
    nextBigOfferTime = ZeltPlayerPrefs::GetTime(keys::NEXT_BIG_OFFER, d);
    nextSmallOfferTime = ZeltPlayerPrefs::GetTime(keys::NEXT_SMALL_OFFER, d);
    // A due time that passed while the game was closed is moved ahead instead of firing at once.
    // Stored 10:00 and started at 12:00, it becomes 12:01:30 with the 90 second wait, while a
    // stored 12:05 stays as it is.
    if (nextBigOfferTime < now) nextBigOfferTime = d;
    if (nextSmallOfferTime < now) nextSmallOfferTime = d;
    // The lambda captures nothing and DumpOffers looks the instance up on each call, so the
    // registered section holds no pointer to this object.
    engine::RegisterDumpSection("offers", [](nlohmann::ordered_json& out) { out = DumpOffers(); });
}

void SpecialOfferManager::Update() {
    const double now = Now();
    if (now > _nextStatesUpdate) {
        UpdateOfferStates();
        _nextStatesUpdate = now + statesUpdatePeriod;
    }
    // Until the onboarding runs the offer clock, a plain one asks on the same cadence.
    if (guidance::TutorialManager::RunsOfferClock()) return;
    // The negative start value means the clock was never set. The first pass only draws a wait, so
    // no offer is tried in the first frame.
    if (_nextTryOffer < 0) {
        _nextTryOffer = now + OfferRandom().Range(offerClockMin, offerClockMax);
        return;
    }
    if (now < _nextTryOffer) return;
    // The next attempt is set before this one runs. A refused offer or a missing garage therefore
    // waits out a full interval instead of being retried every frame.
    _nextTryOffer = now + OfferRandom().Range(offerClockMin, offerClockMax);
    if (garage::ActionArea::Instance()) TryShowOffer();
}

// ---- states ----

void SpecialOfferManager::UpdateOfferStates() {
    // Both are cleared before the search, so an offer that has left the list since the last pass
    // is not handed to the menus again. The first of each kind in list order wins.
    _bigOffer.reset();
    _smallOffer.reset();
    for (const OfferPtr& o : activeOffers) {
        if (!o) continue;
        if (o->bigOffer && !_bigOffer) _bigOffer = o;
        if (!o->bigOffer && !_smallOffer) _smallOffer = o;
    }
    // The two pointers share their records with activeOffers, so the changes below also reach the
    // list that SaveState writes. They run before the menus are updated, which thus see the final
    // costs.
    for (const OfferPtr& o : {_bigOffer, _smallOffer}) {
        if (!o) continue;
        // No store sells anything here: a store price becomes a gem price of the same amount.
        if (o->cost2 == E_OFFER_COST::IAP) {
            Util::LogFormat("Offer {0}: its second cost becomes a gem price", o->ToString());
            o->cost2 = E_OFFER_COST::GEMS;
        }
        if (o->cost1 == E_OFFER_COST::IAP) {
            Util::LogFormat("Offer {0}: its first cost becomes a gem price", o->ToString());
            o->cost1 = E_OFFER_COST::GEMS;
        }
        // Kinds that are generated without an amount, such as 5x earnings, count as at least 1
        // here: an amount of 0 becomes 1, while 2.5 stays.
        if (!o->HasCost(E_OFFER_COST::REVIEW)) o->content1Amount = std::max(1.0, o->content1Amount);
    }
    if (SpecialOfferTabs* tabs = SpecialOfferTabs::Instance()) tabs->UpdateState(_bigOffer, _smallOffer);
    if (SpecialOfferPopup* popup = SpecialOfferPopup::Instance()) popup->UpdateTimer();
    if (StoreMenu* store = StoreMenu::Instance()) store->UpdateSpecialOffer();

    _remainingActiveOffers.clear();
    std::vector<OfferPtr> dropped;
    for (const OfferPtr& o : activeOffers) {
        if (o && !o->Expired())
            _remainingActiveOffers.push_back(o);
        else if (o)
            dropped.push_back(o);
    }
    // Equal sizes mean nothing expired. Leaving here keeps the once-per-second pass from saving
    // every time.
    if (_remainingActiveOffers.size() == activeOffers.size()) return;
    // Expiry counts as a skip. At profile 3 one expired catalogue offer sets its skip bit and
    // leaves 2, which moves the spend level from MEDIUM to LOW.
    for (const OfferPtr& o : dropped)
        ReportSkip(*o);
    activeOffers.swap(_remainingActiveOffers);
    SaveState();
}

void SpecialOfferManager::SaveState() {
    // The serializer writes its own list, so that list must be brought up to date before Save.
    _serializer.offers = activeOffers;
    _serializer.Save();
}

// ---- schedule ----

bool SpecialOfferManager::TryShowOffer() {
    const DateTime now = GameClock::UnbiasedNow();
    bool allowBig = now > nextBigOfferTime;
    bool allowSmall = now > nextSmallOfferTime;
    Util::LogFormat("Offers allowed: big {0} (from {1}), small {2} (from {3})", allowBig,
                    nextBigOfferTime.ToGeneralText(), allowSmall, nextSmallOfferTime.ToGeneralText());
    // An active offer blocks its own kind only, so one big and one small offer can stand side by
    // side. An expired one still blocks until the refresh pass has removed it.
    for (const OfferPtr& o : activeOffers) {
        if (!o) continue;
        if (o->bigOffer)
            allowBig = false;
        else
            allowSmall = false;
    }
    // A missing key reads as -1, so big offers stay closed until a value of 0 or more has been
    // stored.
    if (ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_RACE, -1) < 0) allowBig = false;

    bool isBig = false;
    OfferPtr offer = GetNextOffer(allowBig, allowSmall, isBig);
    // Leaving here moves neither due time, so a draw that produced nothing is simply tried again
    // at the next attempt.
    if (!offer) return false;
    if (isBig) {
        if (now < nextBigOfferTime) {
            Util::LogFormat("<color=red>{0} < {1} for big offer</color>", now.ToGeneralText(),
                            nextBigOfferTime.ToGeneralText());
            return false;
        }
        const double minutes = OfferRandom().Range(static_cast<float>(minutesBetweenBigOffers_min),
                                                   static_cast<float>(minutesBetweenBigOffers_max));
        // Counted from the making of the offer, not from its end. If the offer outlives the gap,
        // the check for active offers holds the next one back.
        nextBigOfferTime = now.AddMinutes(minutes);
        ZeltPlayerPrefs::SetTime(keys::NEXT_BIG_OFFER, nextBigOfferTime);
        // The catalogue gives only a duration, so the end is fixed on the copy now. A small offer
        // already got its expiry in GenerateSmallOffer.
        offer->expiryTime = now.AddMinutes(offer->expiryDurationMinutes);
    } else {
        if (now < nextSmallOfferTime) {
            Util::LogFormat("<color=red>{0} < {1} for small offer</color>", now.ToGeneralText(),
                            nextSmallOfferTime.ToGeneralText());
            return false;
        }
        const double minutes = Aggressive()
                                   ? OfferRandom().RangeInclusive(aggressiveMinutesBetweenSmallOffers_min,
                                                                  aggressiveMinutesBetweenSmallOffers_max)
                                   : OfferRandom().Range(static_cast<float>(minutesBetweenSmallOffers_min),
                                                         static_cast<float>(minutesBetweenSmallOffers_max));
        nextSmallOfferTime = now.AddMinutes(minutes);
        ZeltPlayerPrefs::SetTime(keys::NEXT_SMALL_OFFER, nextSmallOfferTime);
    }
    const bool duplicate = std::any_of(activeOffers.begin(), activeOffers.end(), [&](const OfferPtr& o) {
        return o && o->purchaseId == offer->purchaseId;
    });
    if (!duplicate) {
        activeOffers.push_back(offer);
        SaveState();
    }
    services::AnalyticsManager::PresentedOffer(offer->bigOffer);
    // From now on GenerateSmallOffer no longer forces a review offer but leaves it to the repeat
    // chance.
    if (offer->cost1 == E_OFFER_COST::REVIEW) ZeltPlayerPrefs::SetBool(keys::REVIEW_OFFER_SHOWN, true);
    return true;
}

OfferPtr SpecialOfferManager::GetNextOffer(bool allowBigOffers, bool allowSmallOffers, bool& isBigOffer) {
    isBigOffer = false;
    // An empty catalogue has no big offer to give.
    if (allowBigOffers && !bigOffers.empty()) {
        std::vector<const SpecialOffer*> sorted;
        for (const SpecialOffer& o : bigOffers)
            sorted.push_back(&o);
        // The pick below is a position in this order, so the sort decides which entry a given
        // random number selects. The idx breaks ties within a spend level.
        std::stable_sort(sorted.begin(), sorted.end(), [](const SpecialOffer* a, const SpecialOffer* b) {
            if (a->spendLevel != b->spendLevel) return a->spendLevel < b->spendLevel;
            return a->idx < b->idx;
        });
        const E_SPEND_LEVEL s = CurrentSpendLevel();
        auto fresh = [&](const SpecialOffer* o) { return !WasBought(*o) && !WasSkipped(*o); };
        std::vector<const SpecialOffer*> candidates;
        // The choice widens in three steps. A profile of 4 first looks for MEDIUM entries neither
        // bought nor skipped, then for such entries at MEDIUM or below, which by then can only be
        // LOW ones.
        for (const SpecialOffer* o : sorted)
            if (o->spendLevel == s && fresh(o)) candidates.push_back(o);
        if (candidates.empty())
            for (const SpecialOffer* o : sorted)
                if (o->spendLevel <= s && fresh(o)) candidates.push_back(o);
        // With nothing fresh left the whole catalogue is open again, including bought and skipped
        // entries and those above the player's spend level. As the catalogue is not empty here,
        // the pick has at least one entry.
        if (candidates.empty()) candidates = sorted;
        const int pick = OfferRandom().Range(0, static_cast<int>(candidates.size()));
        // A copy, because the character, the expiry and later the costs are changed on the active
        // offer and must not reach the catalogue.
        auto offer = std::make_shared<SpecialOffer>(*candidates[static_cast<size_t>(pick)]);
        isBigOffer = true;
        offer->PickCharacter();
        return offer;
    }
    if (allowSmallOffers) {
        if (OfferPtr offer = GenerateSmallOffer()) {
            offer->PickCharacter();
            return offer;
        }
    }
    return nullptr;
}

// Decides first between a review offer and a paid kind, then fills in content, price and lifetime.
// All draws come from the one offer stream, so adding or reordering a draw shifts every later
// result. Returning null means the attempt made nothing.
OfferPtr SpecialOfferManager::GenerateSmallOffer() {
    const SmallOfferRules& r = smallOfferRules;
    const int highest = garage::MergeableObject::HighestUnlockLevel();
    const DateTime now = GameClock::UnbiasedNow();
    engine::RandomStream& rng = OfferRandom();
    auto offer = std::make_shared<SpecialOffer>();
    double lifetimeSeconds = 0;

    const bool reviewShown = ZeltPlayerPrefs::GetBool(keys::REVIEW_OFFER_SHOWN, false);
    const bool reviewAccepted = ZeltPlayerPrefs::GetBool(keys::REVIEW_OFFER_ACCEPTED, false);
    bool review = false;
    // The first review offer is certain once the car level is reached. After that it returns by
    // chance until one has been accepted, and then no more.
    if (highest >= r.reviewMinCarLevel) {
        if (!reviewShown) review = true;
        // The draw is taken only when it decides.
        else if (!reviewAccepted)
            review = rng.Range(0.0f, 1.0f) < r.reviewRepeatChance;
    }
    if (review) {
        offer->content1 = E_OFFER_CONTENT::GEMS;
        offer->content1Amount = r.reviewGems;
        offer->cost1 = E_OFFER_COST::REVIEW;
        lifetimeSeconds = r.reviewLifetimeSeconds;
    } else {
        static const std::vector<E_OFFER_CONTENT> kinds{
            E_OFFER_CONTENT::CAR, E_OFFER_CONTENT::TIME_WARP, E_OFFER_CONTENT::SPEED_BOOST,
            E_OFFER_CONTENT::MYSTERY_CARS, E_OFFER_CONTENT::EARNINGS_5X};
        const E_OFFER_CONTENT kind = Util::WeightedChoice(r.kindWeights, kinds, &rng);
        Util::LogFormat("生成small offer test -------：{0}", OfferContentName(kind));
        const double longLife = Aggressive() ? r.aggressiveLifetimeSeconds : r.lifetimeSeconds;
        switch (kind) {
        case E_OFFER_CONTENT::CAR: {
            const int p = garage::MergeableObject::HighestPurchasableLevel();
            // The top purchasable level or the one below it. With p = 1 the draw is 0 or 1, and a
            // 0 ends the attempt without an offer.
            const int level = rng.RangeInclusive(p - 1, p);
            // Nothing to sell below level 1: no offer rather than an empty one.
            if (level <= 0) return nullptr;
            const double full = garage::MergeableObject::GemCost(level);
            double price = engine::RoundMoney((1.0 - rng.Range(r.discountMin, r.discountMax)) * full);
            // Rounding can swallow a small discount, and an offer at full price would show no
            // saving, so one gem is taken off: 20 becomes 19. A full price of 1 would become 0,
            // which the next line turns into no offer.
            if (price == full) price = full - 1;
            if (price <= 0) return nullptr;
            offer->content1 = E_OFFER_CONTENT::CAR;
            offer->content1Amount = level;
            offer->cost1 = E_OFFER_COST::GEMS;
            // A price between 0 and 1 passed the test above and is lifted to one gem here. The
            // undiscounted price is kept beside it for comparison.
            offer->cost1Amount = std::max(1.0, price);
            offer->cost1Amount_noDiscount = full;
            lifetimeSeconds = longLife;
            break;
        }
        case E_OFFER_CONTENT::SPEED_BOOST: {
            // WeightedChoice takes weights and values as two lists, so both are filled in the same
            // loop to keep each price at the position of its weight.
            std::vector<float> weights;
            std::vector<double> prices;
            for (const PriceChoice& c : r.speedBoostPrices) {
                weights.push_back(c.weight);
                prices.push_back(c.gems);
            }
            offer->content1 = E_OFFER_CONTENT::SPEED_BOOST;
            offer->content1Amount = r.speedBoostAmount;
            offer->cost1 = E_OFFER_COST::GEMS;
            offer->cost1Amount = Util::WeightedChoice(weights, prices, &rng);
            offer->cost1Amount_noDiscount = r.speedBoostFullPrice;
            lifetimeSeconds = r.shortLifetimeSeconds;
            break;
        }
        case E_OFFER_CONTENT::TIME_WARP: {
            // One discount is drawn before the warp is chosen and applies to whichever comes out.
            // A full price of 100 at a discount of 0.25 gives 75 before rounding.
            const float discount = rng.Range(r.discountMin, r.discountMax);
            std::vector<float> weights;
            std::vector<size_t> choices;
            for (size_t i = 0; i < r.timeWarps.size(); ++i) {
                weights.push_back(r.timeWarps[i].weight);
                choices.push_back(i);
            }
            // The choice runs over positions rather than hours, so hours and full price come from
            // the same table row. An empty table would leave nothing to refer to.
            const TimeWarpChoice& warp = r.timeWarps[Util::WeightedChoice(weights, choices, &rng)];
            offer->content1 = E_OFFER_CONTENT::TIME_WARP;
            offer->content1Amount = warp.hours;
            offer->cost1 = E_OFFER_COST::GEMS;
            // In single precision, as the price table was tuned.
            const float price = (1.0f - discount) * static_cast<float>(warp.fullPrice);
            offer->cost1Amount = engine::RoundMoney(static_cast<double>(price));
            offer->cost1Amount_noDiscount = warp.fullPrice;
            lifetimeSeconds = longLife;
            break;
        }
        case E_OFFER_CONTENT::EARNINGS_5X:
            offer->content1 = E_OFFER_CONTENT::EARNINGS_5X;
            offer->cost1 = E_OFFER_COST::GEMS;
            offer->cost1Amount = r.earnings5xGems;
            // The second cost lets the player take the same content for an ad instead of gems, as
            // with the mystery cars below.
            offer->cost2 = E_OFFER_COST::AD;
            lifetimeSeconds = r.shortLifetimeSeconds;
            break;
        case E_OFFER_CONTENT::MYSTERY_CARS:
            offer->content1 = E_OFFER_CONTENT::MYSTERY_CARS;
            offer->cost1 = E_OFFER_COST::GEMS;
            // The price steps up at the threshold itself: a highest level equal to
            // mysteryCarsHighLevel already pays the higher amount.
            offer->cost1Amount = highest < r.mysteryCarsHighLevel ? r.mysteryCarsGems : r.mysteryCarsGemsHigh;
            offer->cost2 = E_OFFER_COST::AD;
            lifetimeSeconds = r.shortLifetimeSeconds;
            break;
        default:
            return nullptr;
        }
    }
    offer->expiryTime = now.AddSeconds(lifetimeSeconds);
    // BigOffer filters on this flag and not on the kind, so false is what keeps small offers out
    // of the store panel.
    offer->showInStore = false;
    offer->spendLevel = E_SPEND_LEVEL::LOW;
    return offer;
}

// ---- the player's side ----

void SpecialOfferManager::OpenOffer(const OfferPtr& offer) {
    // An offer refused by the onboarding is not marked as seen, since ReportSaw runs only after
    // the popup was asked to open.
    if (!offer || !guidance::TutorialManager::AllowInterruptions(false)) return;
    guidance::CharacterOverlayController::OpenSpecialOffer(offer);
    ReportSaw(offer);
}

void SpecialOfferManager::ReportSaw(const OfferPtr& offer) {
    // Matches by SpecialOffer::Equals rather than by pointer, so a separate copy of an active
    // offer can mark it too. The first match is saved and ends the search.
    for (const OfferPtr& o : activeOffers) {
        if (SpecialOffer::Equals(o.get(), offer.get())) {
            o->seen = true;
            SaveState();
            return;
        }
    }
}

OfferPtr SpecialOfferManager::BigOffer() const {
    // Tests the expiry itself because up to a full refresh period can pass before an expired offer
    // leaves the list.
    for (const OfferPtr& o : activeOffers)
        if (o && !o->Expired() && o->showInStore) return o;
    return nullptr;
}

bool SpecialOfferManager::IsActive(const SpecialOffer* offer) const {
    // Compares addresses only and does not read through the given pointer. An equal copy is not
    // active in this sense, unlike in ReportSaw.
    return offer && std::any_of(activeOffers.begin(), activeOffers.end(),
                                [offer](const OfferPtr& o) { return o.get() == offer; });
}

E_SPEND_LEVEL SpecialOfferManager::CurrentSpendLevel() const {
    // Profiles 0 to 2 are LOW, 3 to 5 MEDIUM and 6 to 9 HIGH. A single purchase lifts a new player
    // from 0 to 3 and so to MEDIUM.
    if (offerProfile < spendLevelMedium) return E_SPEND_LEVEL::LOW;
    if (offerProfile < spendLevelHigh) return E_SPEND_LEVEL::MEDIUM;
    return E_SPEND_LEVEL::HIGH;
}

// ---- dump ----

void SpecialOfferManager::Describe(nlohmann::ordered_json& out) const {
    out["activeOffers"] = activeOffers.size();
    out["offerProfile"] = offerProfile;
}

nlohmann::ordered_json SpecialOfferManager::DumpOffers() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    SpecialOfferManager* m = Instance();
    // Without a manager the section is an empty object, so readers must not count on its keys
    // being there.
    if (!m) return out;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const OfferPtr& o : m->activeOffers) {
        if (!o) continue;
        nlohmann::ordered_json j;
        j["big"] = o->bigOffer;
        j["content1"] = OfferContentName(o->content1);
        j["content1Amount"] = o->content1Amount;
        j["content2"] = OfferContentName(o->content2);
        j["content2Amount"] = o->content2Amount;
        j["cost1"] = OfferCostName(o->cost1);
        j["cost1Amount"] = o->cost1Amount;
        j["cost2"] = OfferCostName(o->cost2);
        j["cost2Amount"] = o->cost2Amount;
        j["expiry"] = o->expiryTime.ToGeneralText();
        j["seen"] = o->seen;
        j["purchaseId"] = o->purchaseId.value_or("");
        list.push_back(std::move(j));
    }
    out["active"] = std::move(list);
    out["offerProfile"] = m->offerProfile;
    out["spendLevel"] = SpendLevelName(m->CurrentSpendLevel());
    out["nextBigOffer"] = m->nextBigOfferTime.ToGeneralText();
    out["nextSmallOffer"] = m->nextSmallOfferTime.ToGeneralText();
    return out;
}

} // namespace pitlane::menus
