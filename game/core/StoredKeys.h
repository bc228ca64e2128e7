#pragma once
// Every key the game keeps in the preferences store, declared once: its name, how its value is
// stored, its default, the subsystem that owns it and whether it is part of the verification value.
// Code names keys through this table (keys::NUM_COINS); the typed accessors of ZeltPlayerPrefs take
// only a key of their own type, so a key read or written as another type does not compile. Pattern
// keys ("mission{0}{1}") are called with their parts to build the key (keys::MISSION_COUNT("MERGE", 0)).
// Tests spell keys as literals on purpose: they pin the stored format.
//
// Localisation ids ("qz_199") are not stored keys: they are named *_TEXT_ID next to their use.

#include <fmt/format.h>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pitlane::game {

enum class StoredType {
    INT,         // store int
    BOOL,        // store int 1/0
    TEXT,        // store text
    DOUBLE_TEXT, // two-decimal text (money and other doubles)
    DATE_TEXT,   // "MM/dd/yyyy HH:mm:ss" text
    JSON,        // JSON text
};

// "INT", "BOOL", ...
const char* StoredTypeName(StoredType type);

// In which part of the verification value a key takes part.
enum class Verified { NO, AS_BOOL, AS_INT, AS_TEXT };

// How the game reaches the key: through ZeltPlayerPrefs, or raw in the platform store (a few features
// read and write their keys there directly; the type still says what the value is).
enum class Access { PREFS, RAW };

struct StoredKey {
    std::string_view name; // the key, or its pattern with {0}, {1} for the parts
    StoredType type;
    std::string_view fallback; // the default as the game reads it (documentation and tests)
    std::string_view owner; // subsystem folder: core, startup, garage, track, race, menus, guidance, services
    Verified verified = Verified::NO;
    Access access = Access::PREFS;

    bool IsPattern() const { return name.find('{') != std::string_view::npos; }
    // For the raw platform store (keys with Access::RAW). ZeltPlayerPrefs takes plain names only as
    // text views, so a key never reaches it through this conversion, only through its typed accessors.
    operator std::string() const { return std::string(name); }
};

// A key of one stored type; the accessors of that type take it.
template <StoredType T> struct Key : StoredKey {
    static constexpr StoredType TYPE = T;
    constexpr Key(std::string_view keyName, std::string_view fallbackText, std::string_view ownerName,
                  Verified verifiedAs = Verified::NO, Access how = Access::PREFS)
        : StoredKey{keyName, T, fallbackText, ownerName, verifiedAs, how} {}
};

// A key built from a pattern, for one set of parts.
template <StoredType T> struct BuiltKey {
    static constexpr StoredType TYPE = T;
    std::string name;
};

// A pattern key: called with its parts, gives the key ("race{0}Time"(3) is "race3Time").
template <StoredType T> struct KeyPattern : Key<T> {
    using Key<T>::Key;
    template <class... Pieces> BuiltKey<T> operator()(const Pieces&... parts) const {
        return BuiltKey<T>{fmt::format(fmt::runtime(this->name), parts...)};
    }
};

// A key (plain or built) of stored type T.
template <class K, StoredType T>
concept StoredKeyOf = requires {
    std::remove_cvref_t<K>::TYPE;
}
&&std::remove_cvref_t<K>::TYPE == T;

namespace keys {
using enum StoredType;

// ---- core: state, currencies, the verification value, sound switches ----
inline constexpr Key<INT> NUM_SESSIONS{"numSessions", "0", "core"};
inline constexpr Key<DOUBLE_TEXT> NUM_COINS{"numCoins", "1000", "core", Verified::AS_TEXT};
inline constexpr Key<DOUBLE_TEXT> NUM_GEMS{"numGems", "0", "core"};
inline constexpr Key<DOUBLE_TEXT> NUM_ULTRA_CURRENCY{"numUltraCurrency", "0", "core"};
inline constexpr Key<DOUBLE_TEXT> TOTAL_COIN_EARNINGS{"totalCoinEarnings", "0", "core"};
inline constexpr Key<TEXT> VER{"ver", "", "core"};
inline constexpr Key<DATE_TEXT> LAST_EARN_TIME{"lastEarnTime", "none: no offline earnings", "core",
                                               Verified::AS_TEXT};
inline constexpr Key<BOOL> SOUND_ON{"soundOn", "true", "core"};
inline constexpr Key<BOOL> MUSIC_ON{"musicOn", "true", "core"};
// The offline time stamp, raw, in the general date-time text.
inline constexpr Key<DATE_TEXT> OFFLINE_TIME{"offline_time", "now", "core", Verified::NO, Access::RAW};

// ---- startup ----
inline constexpr Key<DATE_TEXT> LAUNCH_DATE{"launchDate", "now - 7 days; written on the first start",
                                            "startup"};
inline constexpr Key<BOOL> AGREED_TO_TERMS{"agreedToTerms", "false", "startup"};
inline constexpr Key<BOOL> REVIEW_OFFER_SHOWN{"reviewOfferShown", "false", "startup"};

// ---- garage: catalogue, board, save, offline earnings, shop, upgrade offer ----
inline constexpr Key<INT> HIGHEST_MERGE_UNLOCK{"highestMergeUnlock", "0 (the highest saved car when missing)",
                                               "garage"};
inline constexpr Key<INT> NUM_SPACES{"numSpaces", "4", "garage"};
inline constexpr Key<JSON> MERGE_AREA_STATE{"mergeAreaState", "", "garage", Verified::AS_TEXT};
inline constexpr Key<JSON> QUEUED_OBJECTS{"queuedObjects", "", "garage"};
inline constexpr Key<DOUBLE_TEXT> CACHED_OFFLINE_EARNINGS{"cachedOfflineEarnings", "0", "garage",
                                                          Verified::AS_TEXT};
inline constexpr Key<BOOL> WAS_VIP{"wasVip", "false", "garage"};
inline constexpr Key<DATE_TEXT> LAST_BONUS_GEMS{"lastBonusGems", "now - 48 h", "garage"};
inline constexpr Key<INT> HIGHEST_SEEN_CAR{"highestSeenCar", "0", "garage"};
inline constexpr KeyPattern<INT> MERGE_OBJECT_LEVEL_PURCHASES{"mergeObjectLevel{0}Purchases", "0", "garage"};
inline constexpr Key<INT> AD_CAR_LEVEL{"adCarLevel", "0", "garage"};
inline constexpr Key<DATE_TEXT> AD_CAR_TIME{"adCarTime", "now - 60 min", "garage"};
inline constexpr Key<DATE_TEXT> AD_CAR_UPGRADE_TIME{"adCarUpgradeTime", "now", "garage"};

// ---- track: earning track, camera ----
inline constexpr Key<INT> HIGHEST_TRACK{"highestTrack", "0 (the earning track keeps its track when missing)",
                                        "track"};
inline constexpr Key<INT> TRACK_CAPACITY{"trackCapacity", "2", "track"};
inline constexpr Key<INT> CAMERA_ANGLE{"cameraAngle", "0", "track"};

// ---- race: the race-event board, race results, advert races ----
inline constexpr KeyPattern<DATE_TEXT> RACE_TIME{"race{0}Time", "now - 1 h", "race"};
inline constexpr KeyPattern<BOOL> RACE_EVENT_BEATEN{"raceEvent{0}Beaten", "false", "race"};
inline constexpr KeyPattern<INT> RACE_EVENT_CAR_LEVEL{"raceEvent{0}CarLevel", "0", "race"};
inline constexpr KeyPattern<DOUBLE_TEXT> RACE_EVENT_DIFFICULTY{"raceEvent{0}Difficulty", "0", "race"};
inline constexpr KeyPattern<BOOL> RACE_EVENT_REVERSE{"raceEvent{0}Reverse", "a fresh coin toss", "race"};
inline constexpr KeyPattern<DOUBLE_TEXT> RACE_REWARD1_AMOUNT{"race{0}Reward1Amount", "the record's amount",
                                                             "race"};
inline constexpr KeyPattern<DOUBLE_TEXT> RACE_REWARD2_AMOUNT{"race{0}Reward2Amount", "the record's amount",
                                                             "race"};
inline constexpr Key<BOOL> NEW_RACE_CHECKED{"newRaceChecked", "false", "race"};
inline constexpr Key<INT> RACES_TRACK{"racesTrack", "-1", "race"};
inline constexpr Key<INT> AVAILABLE_BOSS_RACE{"availableBossRace", "0", "race"};
inline constexpr Key<INT> BEAT_BOSS_RACE{"beatBossRace", "-1", "race"};
inline constexpr KeyPattern<INT> BEAT_BOSS_LEVEL{"beatBossLevel{0}", "-1", "race"};
inline constexpr Key<INT> NEXT_BOSS_OFFER{"nextBossOffer", "none: written before it is read", "race"};
inline constexpr Key<INT> PAID_FOR_BOSS{"paidForBoss", "-1", "race"};
inline constexpr Key<INT> WON_RACE_EVENT_INDX{"wonRaceEventIndx", "-1", "race"};
inline constexpr Key<INT> FIRST_PLACE_BONUS{"firstPlaceBonus", "0", "race"};
inline constexpr Key<BOOL> DOUBLE_RACE_REWARD{"doubleRaceReward", "false", "race"};
// The local time of the last lost race, as JSON text.
inline constexpr Key<JSON> AD_RACE_COUNT_DOWN{"ad_race_count_down", "", "race", Verified::NO, Access::RAW};

// ---- menus: boosts, experience, profile, leaderboard, wheel, check-in, offers, missions ----
inline constexpr Key<DATE_TEXT> BOOST_TIME{"boostTime", "now (cheat-resistant clock)", "menus"};
inline constexpr Key<DATE_TEXT> MULTIPLIER_TIME{"multiplierTime", "now (cheat-resistant clock)", "menus"};
inline constexpr Key<DATE_TEXT> FIVE_X_TIME{"5xTime", "now (cheat-resistant clock)", "menus"};
inline constexpr Key<INT> PLAYER_XP{"playerXP", "0", "menus", Verified::NO, Access::RAW};
inline constexpr Key<INT> XP_FIX{"xpFix", "0", "menus", Verified::NO, Access::RAW};
inline constexpr Key<BOOL> HINTS_ON{"hintsOn", "true", "menus"};
inline constexpr Key<BOOL> LAP_COINS_ON{"lapCoinsOn", "true", "menus"};
inline constexpr Key<TEXT> PLAYER_NAME{"playerName", "赛车手 (shown), empty (edited)", "menus"};
// The wheel's video cooldown end (device clock), in the stored date-time text; unreadable: over.
inline constexpr Key<DATE_TEXT> TAMSIN_VIP_TIMER{"tamsin_VIP_Timer", "now", "menus"};
// Multiplier of the next race's first reward.
inline constexpr Key<INT> LEVEL_REWARD_AMOUNT{"level_reward_amount", "1", "menus", Verified::NO, Access::RAW};
// Check-in claims made so far.
inline constexpr Key<INT> CHECKIN_DAY{"Checkin_Day", "0", "menus"};
// One per claimed day, the device date as "yyyy-MM-dd".
inline constexpr KeyPattern<INT> CHECKIN_DAY_ON{"Checkin_Day_On{0}", "0", "menus"};
// When the next free-gems video is ready (device clock), in the stored date-time text; missing: now
// (stored then); unreadable: ready.
inline constexpr Key<DATE_TEXT> PLAYER_DATA_TIME_ONES{"Player_Data_Time_Ones", "now", "menus"};
inline constexpr Key<INT> OFFER_WALL_CREDITS{"credits", "0", "menus", Verified::NO, Access::RAW};
inline constexpr Key<JSON> SPECIAL_OFFERS{"specialOffers", "", "menus"};
inline constexpr Key<INT> OFFER_PROFILE{"offerProfile", "0", "menus"};
inline constexpr Key<INT> BIG_OFFER_BUY_MASK{"bobm", "0", "menus"};
inline constexpr Key<INT> BIG_OFFER_SKIP_MASK{"bosm", "0", "menus"};
inline constexpr Key<DATE_TEXT> NEXT_BIG_OFFER{"nextBo", "now + 90 s", "menus"};
inline constexpr Key<DATE_TEXT> NEXT_SMALL_OFFER{"nextSo", "now + 90 s", "menus"};
inline constexpr Key<BOOL> REVIEW_OFFER_ACCEPTED{"reviewOfferAccepted", "false", "menus"};
// {0} the mission type's name, {1} the row's level.
inline constexpr KeyPattern<INT> MISSION_COUNT{"mission{0}{1}", "0", "menus"};
inline constexpr KeyPattern<INT> MISSION_UNCLAIMED_PRIZE_TIER{"mission{0}{1}UnclaimedPrizeTier", "-1",
                                                              "menus"};
// The date of a daily row's last reset as yyyymmdd; an old day of the month (1..31) reads as a reset due.
inline constexpr KeyPattern<INT> DAILY_MISSION_DAY{"dailymission{0}{1}", "0", "menus"};

// ---- guidance ----
inline constexpr Key<INT> TUTORIAL_STEP{"tutorial_step", "2 (INTRODUCTION_1)", "guidance"};

// ---- services: adverts, feature tests, VIP, cross-promotion ----
inline constexpr Key<INT> NUM_AD_WATCHES_REWARDED{"numAdWatches_rewarded", "0", "services"};
inline constexpr Key<INT> NUM_AD_WATCHES_INTERSTITIAL{"numAdWatches_interstitial", "0", "services"};
inline constexpr Key<INT> NO_ADS{"noAds", "0", "services", Verified::NO, Access::RAW};
// {0} the feature test's name.
inline constexpr KeyPattern<BOOL> FEATURE_TEST{"test_{0}", "false", "services"};
// The stored name of one feature test's group flag (test_AGGR_CONTENT); true means the active group.
inline std::string TestGroupKey(std::string_view testName) {
    return FEATURE_TEST(testName).name;
}
inline constexpr Key<BOOL> IS_VIP{"isVip", "false", "services"};
inline constexpr Key<TEXT> PROMO_LINK{"promoLink", "", "services", Verified::NO, Access::RAW};
inline constexpr Key<INT> PROMO_PRESSED{"promoPressed", "0", "services", Verified::NO, Access::RAW};
} // namespace keys

// The names of these keys, in this order (lists of keys kept as names, such as the cloud snapshot's).
std::vector<std::string> KeyNames(std::initializer_list<const StoredKey*> keys);

// Every key above, in table order. A new key is added both above and to this list (StoredKeys.cpp).
std::span<const StoredKey* const> AllStoredKeys();
// The entry for a name, or null; a built name finds its pattern's entry.
const StoredKey* FindStoredKey(std::string_view name);

} // namespace pitlane::game
