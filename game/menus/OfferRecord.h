#pragma once
// A special offer as the garage keeps it: what it gives, how it can be paid, when it ends and who
// presents it; its stored JSON form under "specialOffers"; and the editor data the offers are made from
// (assets/offers.json): the big-offer catalogue, the rules of the small offers generated on the spot,
// and the store's ultra-currency packs, all checked when they are read.

#include "engine/data/JsonReader.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Random.h"
#include "game/guidance/CharacterOverlayController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::menus {

enum class E_OFFER_CONTENT {
    NONE = 0,
    GEMS = 1,
    CAR = 2,
    SPEED_BOOST = 3,
    TIME_WARP = 4,
    EARNINGS_5X = 5,
    MYSTERY_CARS = 6
};
// How an offer is paid; the name is also the purchase method given to analytics.
enum class E_OFFER_COST { NONE = 0, IAP = 1, GEMS = 2, AD = 3, REVIEW = 4 };
enum class E_SPEND_LEVEL { LOW = 0, MEDIUM = 1, HIGH = 2 };

const char* OfferContentName(E_OFFER_CONTENT content);
const char* OfferCostName(E_OFFER_COST cost);
const char* SpendLevelName(E_SPEND_LEVEL level);

using guidance::E_CHARACTER;

struct SpecialOffer {
    E_OFFER_CONTENT content1 = E_OFFER_CONTENT::NONE;
    E_OFFER_CONTENT content2 = E_OFFER_CONTENT::NONE;
    E_OFFER_COST cost1 = E_OFFER_COST::NONE;
    E_OFFER_COST cost2 = E_OFFER_COST::NONE;
    // Gems; a car level; hours of time warp; unused for the boosts and mystery cars.
    double content1Amount = 0;
    double content2Amount = 0;
    // Gem prices, and the undiscounted ones shown struck through.
    double cost1Amount = 0;
    double cost1Amount_noDiscount = 0;
    double cost2Amount = 0;
    double cost2Amount_noDiscount = 0;
    // When the offer ends (cheat-resistant clock); not stored itself, expiryTimeStr carries it.
    engine::DateTime expiryTime;
    // A catalogue offer's lifetime from the moment it is shown.
    double expiryDurationMinutes = 0;
    std::string expiryTimeStr;
    bool showInStore = false;
    // Store product ids of a catalogue entry; absent (nullopt) for generated offers.
    std::optional<std::string> purchaseId;
    std::optional<std::string> purchaseId_noDiscount;
    E_SPEND_LEVEL spendLevel = E_SPEND_LEVEL::LOW;
    bool seen = false;
    E_CHARACTER character = E_CHARACTER::MASCOT;
    bool bigOffer = false;
    int idx = 0;

    // The same object, or equal contents, costs, amounts, store flag, spend level and product ids
    // (each equal, or both empty). A null side is never equal.
    static bool Equals(const SpecialOffer* lhs, const SpecialOffer* rhs);
    // The cheat-resistant clock's now is later than expiryTime.
    bool Expired() const;
    // A big offer's presenter: the boss beaten last when the race board named one ("nextBossOffer",
    // put back to -1), else any boss up to the highest beaten. Small offers keep the mascot.
    void PickCharacter();
    void SerializeExpiryTime();
    // expiryTime from expiryTimeStr; a text that does not read gives the minimum (already expired).
    void DeserializeExpiryTime();
    // Has a cost of this kind in either place.
    bool HasCost(E_OFFER_COST cost) const { return cost1 == cost || cost2 == cost; }
    bool HasContent(E_OFFER_CONTENT content) const { return content1 == content || content2 == content; }
    // The gem price: cost1Amount when cost1 is GEMS, else cost2Amount.
    double GemPrice() const { return cost1 == E_OFFER_COST::GEMS ? cost1Amount : cost2Amount; }
    std::string ToString() const;
};

using OfferPtr = std::shared_ptr<SpecialOffer>;

// The offers' own random stream ("offers"), so that draws elsewhere never change which offer comes.
engine::RandomStream& OfferRandom();

// The stored record of the active offers: {"offers":[...]}, one object per offer with the public fields
// by name (enums as numbers, expiryTimeStr for the expiry).
struct StateSerializer {
    std::vector<OfferPtr> offers;

    // The stored state; empty or unreadable text gives no offers.
    static StateSerializer Load();
    // Writes every offer's expiryTimeStr, then the JSON under "specialOffers".
    void Save();

    static std::string ToJson(const std::vector<OfferPtr>& offers);
    // The offers of a stored text; nullopt when the text does not read (logged).
    static std::optional<std::vector<OfferPtr>> FromJson(std::string_view text);
};

// ---- editor data ----

struct TimeWarpChoice {
    double hours = 0;
    float weight = 0;
    double fullPrice = 0;
};
struct PriceChoice {
    double gems = 0;
    float weight = 0;
};

// How small offers are made.
struct SmallOfferRules {
    // The review offer: from this best-car level; offered again, once shown and not taken, by chance.
    int reviewMinCarLevel = 6;
    float reviewRepeatChance = 0.15f;
    double reviewGems = 5;
    double reviewLifetimeSeconds = 300;
    // Kind weights in the order CAR, TIME_WARP, SPEED_BOOST, MYSTERY_CARS, EARNINGS_5X.
    std::vector<float> kindWeights{3, 1, 2, 2, 2};
    // The discount of cars and time warps: a uniform fraction in this range.
    float discountMin = 0.25f;
    float discountMax = 0.55f;
    // Lifetimes of car and time-warp offers; the shorter ones in the aggressive-content test group.
    double lifetimeSeconds = 180;
    double aggressiveLifetimeSeconds = 90;
    std::vector<TimeWarpChoice> timeWarps{{4, 3, 55}, {24, 2, 270}, {48, 1, 480}};
    double speedBoostAmount = 150;
    std::vector<PriceChoice> speedBoostPrices{{2, 9}, {1, 1}};
    double speedBoostFullPrice = 3;
    double earnings5xGems = 3;
    double mysteryCarsGems = 3;
    double mysteryCarsGemsHigh = 5;
    // From this best-car level the mystery cars cost the higher price.
    int mysteryCarsHighLevel = 12;
    // Lifetime of the boost and mystery-car offers.
    double shortLifetimeSeconds = 40;
};

// One ultra-currency pack of the store.
struct StorePack {
    double gems = 0;
    double ultra = 0;
};

struct OfferData {
    std::vector<SpecialOffer> bigOffers;
    SmallOfferRules smallOffers;
    std::vector<StorePack> storePacks;

    // Reads and checks an offers file; an error leaves the report failed and the data as far as read.
    static OfferData Parse(const engine::Json& root, engine::LoadReport& report);
    static OfferData Load(const std::string& path, engine::LoadReport& report);
    // The shipped file, read once (errors logged; a faulty file gives no big offers, the built-in small
    // offer rules and no packs).
    static const OfferData& Assets();
};

} // namespace pitlane::menus
