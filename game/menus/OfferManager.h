#pragma once
// The garage's time-limited special offers: at most one big offer (from the catalogue, chosen by the
// player's spend profile, every four to eight days once the first boss has fallen) and one small offer
// (made on the spot every five to ten minutes) at a time. The onboarding's offer clock asks for offers
// (TryShowOffer); once per second the manager refreshes the tabs, the open popup and the store panel
// and lets old offers expire; buying an offer awards its contents. The active offers are stored as JSON
// under "specialOffers".
//
// Split by concern: OfferManager.cpp (start-up, schedule, generation, states) and
// OfferAward.cpp (the award of the contents, the profile and its masks).
//
// An active big offer is a copy of its catalogue entry: what happens to it while it is shown (its
// expiry, its price turned into gems) leaves the catalogue as the editor made it.

#include "engine/core/Seams.h"
#include "game/core/Singleton.h"
#include "game/menus/OfferRecord.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pitlane::menus {

class SpecialOfferManager : public game::Singleton<SpecialOfferManager> {
  public:
    static constexpr int maxOfferProfile = 9;
    static constexpr int skipIncr = -1;
    static constexpr int buyIncr = 3;
    static constexpr int spendLevelMedium = 3;
    static constexpr int spendLevelHigh = 6;
    static constexpr double minutesBetweenBigOffers_min = 5760;
    static constexpr double minutesBetweenBigOffers_max = 11520;
    static constexpr double minutesBetweenSmallOffers_min = 5;
    static constexpr double minutesBetweenSmallOffers_max = 10;
    // The aggressive-content test group waits 2 to 4 whole minutes between small offers.
    static constexpr int aggressiveMinutesBetweenSmallOffers_min = 2;
    static constexpr int aggressiveMinutesBetweenSmallOffers_max = 4;
    // Both clocks start this long after a start when their stored times are missing or past.
    static constexpr double initialWaitSeconds = 90;
    static constexpr double statesUpdatePeriod = 1;
    // The plain offer clock kept until the onboarding runs its own: every 2 to 5 s of game time.
    static constexpr float offerClockMin = 2;
    static constexpr float offerClockMax = 5;
    static constexpr const char* FIVE_X_EVENT = "Five_fold_gold_coin";
    static constexpr const char* FOUR_BOX_EVENT = "Four_box";

    const char* TypeName() const override { return "SpecialOfferManager"; }

    // Scene data: the catalogue and the small-offer rules (the scene builder sets them from the assets).
    std::vector<SpecialOffer> bigOffers;
    SmallOfferRules smallOfferRules;

    // Run-time state.
    std::vector<OfferPtr> activeOffers;
    int offerProfile = 0;
    int bigOfferBuyMask = 0;
    int bigOfferSkipMask = 0;
    engine::DateTime nextBigOfferTime;
    engine::DateTime nextSmallOfferTime;

    // ---- schedule and generation ----
    // Makes a new offer when one is due and allowed; true when one was made.
    bool TryShowOffer();
    // The offer to make next (a copy of a catalogue entry for a big one, isBigOffer then set); none when
    // nothing may be offered.
    OfferPtr GetNextOffer(bool allowBigOffers, bool allowSmallOffers, bool& isBigOffer);
    // A small offer made from the player's state; none when the chosen kind has nothing to offer.
    OfferPtr GenerateSmallOffer();
    // The once-per-second refresh: tabs, popup, store panel, expiry.
    void UpdateOfferStates();

    // ---- the player's side ----
    // Opens the offer's popup through its presenter when the onboarding allows it; marks it seen.
    void OpenOffer(const OfferPtr& offer);
    // Awards the offer's contents and removes it from the active offers.
    void AwardAndRemoveOffer(const OfferPtr& offer, E_OFFER_COST cost);
    void ReportSaw(const OfferPtr& offer);
    void ReportSkip(const SpecialOffer& offer);
    // A store purchase of a catalogue product came through.
    void ReportBuy(const std::string& purchaseId);
    // The first active offer that is not expired and shown in the store; none otherwise.
    OfferPtr BigOffer() const;
    // The offer is still among the active ones (the same record).
    bool IsActive(const SpecialOffer* offer) const;
    E_SPEND_LEVEL CurrentSpendLevel() const;
    bool WasBought(const SpecialOffer& offer) const;
    bool WasSkipped(const SpecialOffer& offer) const;
    void UpdateBuyMask(int i);
    void UpdateSkipMask(int i);

    // The first active big and small offer found by the last refresh.
    const OfferPtr& bigOffer() const { return _bigOffer; }
    const OfferPtr& smallOffer() const { return _smallOffer; }
    void SaveState();

    void Awake() override;
    void Update() override;
    // The dump section "offers": the active offers, the profile, the masks and both clocks.
    void Describe(nlohmann::ordered_json& out) const override;
    static nlohmann::ordered_json DumpOffers();

  private:
    void Award(const SpecialOffer& offer, E_OFFER_COST cost);
    void AwardContent(E_OFFER_CONTENT content, double amount, bool first, int baseLevel);
    void AwardCar(int level, bool first);
    void AwardMysteryCars(int baseLevel, bool first);
    void ChangeProfile(int change);
    // The catalogue entry an offer stands for: the one at its idx with its product id, else the first
    // with its product id; -1 for none (generated offers).
    int CatalogueIndexOf(const SpecialOffer& offer) const;
    int CatalogueIndexOf(const std::string& purchaseId) const;

    StateSerializer _serializer;
    OfferPtr _bigOffer;
    OfferPtr _smallOffer;
    std::vector<OfferPtr> _remainingActiveOffers;
    double _nextStatesUpdate = 0;
    double _nextTryOffer = -1;
};

} // namespace pitlane::menus
