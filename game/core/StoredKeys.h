#pragma once
// Every key the game keeps in the preferences store, declared once: its name, how its value is
// stored, its default, the subsystem that owns it and whether it is part of the verification value.
// Code names keys through this table (keys::NUM_COINS.name); pattern keys have builders below.
// Tests spell keys as literals on purpose: they pin the stored format.

#include <span>
#include <string>
#include <string_view>

namespace pitlane::game {

enum class StoredType {
    INT,         // store int
    BOOL,        // store int 1/0
    TEXT,        // store text
    DOUBLE_TEXT, // two-decimal text (money and other doubles)
    DATE_TEXT,   // "MM/dd/yyyy HH:mm:ss" text
    JSON,        // JSON text
    FLOAT,       // store float
};

// In which part of the verification value a key takes part.
enum class Verified { NO, AS_BOOL, AS_INT, AS_TEXT };

struct StoredKey {
    std::string_view name;
    StoredType type;
    std::string_view fallback; // the default as the game reads it (documentation and tests)
    std::string_view owner;    // subsystem folder: core, garage, track, race, menus, guidance, services
    Verified verified = Verified::NO;

    operator std::string() const { return std::string(name); }
};

namespace keys {
// core
inline constexpr StoredKey NUM_COINS{"numCoins", StoredType::DOUBLE_TEXT, "1000", "core", Verified::AS_TEXT};
inline constexpr StoredKey NUM_GEMS{"numGems", StoredType::DOUBLE_TEXT, "0", "core"};
inline constexpr StoredKey NUM_ULTRA_CURRENCY{"numUltraCurrency", StoredType::DOUBLE_TEXT, "0", "core"};
inline constexpr StoredKey TOTAL_COIN_EARNINGS{"totalCoinEarnings", StoredType::DOUBLE_TEXT, "0", "core"};
inline constexpr StoredKey NUM_SESSIONS{"numSessions", StoredType::INT, "0", "core"};
inline constexpr StoredKey VER{"ver", StoredType::TEXT, "", "core"};
inline constexpr StoredKey LAST_EARN_TIME{"lastEarnTime", StoredType::DATE_TEXT, "minimum", "core",
                                          Verified::AS_TEXT};
inline constexpr StoredKey LAUNCH_DATE{"launchDate", StoredType::DATE_TEXT, "minimum", "core"};
inline constexpr StoredKey AGREED_TO_TERMS{"agreedToTerms", StoredType::BOOL, "false", "core"};
inline constexpr StoredKey REVIEW_OFFER_SHOWN{"reviewOfferShown", StoredType::BOOL, "false", "core"};
inline constexpr StoredKey SOUND_ON{"soundOn", StoredType::BOOL, "true", "core"};
inline constexpr StoredKey MUSIC_ON{"musicOn", StoredType::BOOL, "true", "core"};
inline constexpr StoredKey OFFLINE_TIME{"offline_time", StoredType::DATE_TEXT, "now", "core"};
// garage
inline constexpr StoredKey MERGE_AREA_STATE{"mergeAreaState", StoredType::JSON, "", "garage",
                                            Verified::AS_TEXT};
inline constexpr StoredKey QUEUED_OBJECTS{"queuedObjects", StoredType::JSON, "", "garage"};
inline constexpr StoredKey HIGHEST_MERGE_UNLOCK{"highestMergeUnlock", StoredType::INT, "0", "garage"};
inline constexpr StoredKey NUM_SPACES{"numSpaces", StoredType::INT, "4", "garage"};
inline constexpr StoredKey CACHED_OFFLINE_EARNINGS{"cachedOfflineEarnings", StoredType::DOUBLE_TEXT, "0",
                                                   "garage", Verified::AS_TEXT};
// track
inline constexpr StoredKey HIGHEST_TRACK{"highestTrack", StoredType::INT, "0", "track"};
inline constexpr StoredKey TRACK_CAPACITY{"trackCapacity", StoredType::INT, "1", "track"};
inline constexpr StoredKey CAMERA_ANGLE{"cameraAngle", StoredType::INT, "0", "track"};
// race
inline constexpr StoredKey BEAT_BOSS_RACE{"beatBossRace", StoredType::BOOL, "false", "race"};
// menus
inline constexpr StoredKey HINTS_ON{"hintsOn", StoredType::BOOL, "true", "menus"};
inline constexpr StoredKey LAP_COINS_ON{"lapCoinsOn", StoredType::BOOL, "true", "menus"};
// guidance
inline constexpr StoredKey TUTORIAL_STEP{"tutorial_step", StoredType::INT, "0", "guidance"};
// services
inline constexpr StoredKey NUM_AD_WATCHES_REWARDED{"numAdWatches_rewarded", StoredType::INT, "0", "services"};
inline constexpr StoredKey NUM_AD_WATCHES_INTERSTITIAL{"numAdWatches_interstitial", StoredType::INT, "0",
                                                       "services"};
inline constexpr StoredKey NO_ADS{"noAds", StoredType::INT, "0", "services"};
inline constexpr StoredKey PROMO_LINK{"promoLink", StoredType::TEXT, "", "services"};
inline constexpr StoredKey PROMO_PRESSED{"promoPressed", StoredType::INT, "0", "services"};
inline constexpr StoredKey IS_VIP{"isVip", StoredType::BOOL, "false", "services"};
// One per feature test: "test_" and the test's name (test_AGGR_CONTENT); true means the active group.
inline constexpr StoredKey TEST_GROUP{"test_{0}", StoredType::BOOL, "false", "services"};
inline std::string TestGroupKey(std::string_view testName) {
    return "test_" + std::string(testName);
}
} // namespace keys

// Every key above, in table order. A new key is added both above and to this list (StoredKeys.cpp).
std::span<const StoredKey* const> AllStoredKeys();
// The entry for a name, or null.
const StoredKey* FindStoredKey(std::string_view name);

} // namespace pitlane::game
