/*
 * Keeps one table of pointers to the declared keys and answers lookups by name from it.
 * FindStoredKey first looks for an exact name, then treats the name as one built from a pattern,
 * using MatchesPattern to test the fit and LiteralLength to rank the candidates. A key declared in
 * the header but left out of the table is not found here.
 */
#include "game/core/StoredKeys.h"

#include <array>

namespace pitlane::game {

namespace {
using namespace keys;
// The keys have different template types, so the table points to their common base. They are
// constants with static storage, which keeps the pointers, and the span over them, valid for the
// whole run.
constexpr auto ALL_KEYS = std::to_array<const StoredKey*>({
    // core
    &NUM_SESSIONS,
    &NUM_COINS,
    &NUM_GEMS,
    &NUM_ULTRA_CURRENCY,
    &TOTAL_COIN_EARNINGS,
    &VER,
    &LAST_EARN_TIME,
    &SOUND_ON,
    &MUSIC_ON,
    &OFFLINE_TIME,
    // startup
    &LAUNCH_DATE,
    &AGREED_TO_TERMS,
    &REVIEW_OFFER_SHOWN,
    // garage
    &HIGHEST_MERGE_UNLOCK,
    &NUM_SPACES,
    &MERGE_AREA_STATE,
    &QUEUED_OBJECTS,
    &CACHED_OFFLINE_EARNINGS,
    &WAS_VIP,
    &LAST_BONUS_GEMS,
    &HIGHEST_SEEN_CAR,
    &MERGE_OBJECT_LEVEL_PURCHASES,
    &AD_CAR_LEVEL,
    &AD_CAR_TIME,
    &AD_CAR_UPGRADE_TIME,
    // track
    &HIGHEST_TRACK,
    &TRACK_CAPACITY,
    &CAMERA_ANGLE,
    // race
    &RACE_TIME,
    &RACE_EVENT_BEATEN,
    &RACE_EVENT_CAR_LEVEL,
    &RACE_EVENT_DIFFICULTY,
    &RACE_EVENT_REVERSE,
    &RACE_REWARD1_AMOUNT,
    &RACE_REWARD2_AMOUNT,
    &NEW_RACE_CHECKED,
    &RACES_TRACK,
    &AVAILABLE_BOSS_RACE,
    &BEAT_BOSS_RACE,
    &BEAT_BOSS_LEVEL,
    &NEXT_BOSS_OFFER,
    &PAID_FOR_BOSS,
    &WON_RACE_EVENT_INDX,
    &FIRST_PLACE_BONUS,
    &DOUBLE_RACE_REWARD,
    &AD_RACE_COUNT_DOWN,
    // menus
    &BOOST_TIME,
    &MULTIPLIER_TIME,
    &FIVE_X_TIME,
    &PLAYER_XP,
    &XP_FIX,
    &HINTS_ON,
    &LAP_COINS_ON,
    &PLAYER_NAME,
    &TAMSIN_VIP_TIMER,
    &LEVEL_REWARD_AMOUNT,
    &CHECKIN_DAY,
    &CHECKIN_DAY_ON,
    &PLAYER_DATA_TIME_ONES,
    &OFFER_WALL_CREDITS,
    &SPECIAL_OFFERS,
    &OFFER_PROFILE,
    &BIG_OFFER_BUY_MASK,
    &BIG_OFFER_SKIP_MASK,
    &NEXT_BIG_OFFER,
    &NEXT_SMALL_OFFER,
    &REVIEW_OFFER_ACCEPTED,
    &MISSION_COUNT,
    &MISSION_UNCLAIMED_PRIZE_TIER,
    &DAILY_MISSION_DAY,
    // guidance
    &TUTORIAL_STEP,
    // services
    &NUM_AD_WATCHES_REWARDED,
    &NUM_AD_WATCHES_INTERSTITIAL,
    &NO_ADS,
    &FEATURE_TEST,
    &IS_VIP,
    &PROMO_LINK,
    &PROMO_PRESSED,
});

// Whether name is the pattern with each {n} replaced by a non-empty part.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Consumes the pattern from the left: a literal character must equal the name's next one, and
    // both must run out together.
    if (pattern.empty()) return name.empty();
    if (pattern.front() != '{') {
        return !name.empty() && name.front() == pattern.front() &&
               MatchesPattern(pattern.substr(1), name.substr(1));
    }
    const size_t close = pattern.find('}');
    if (close == std::string_view::npos) return false;
    const std::string_view rest = pattern.substr(close + 1);
    // Starts at 1 because a part may not be empty, and tries longer parts until the rest fits. For
    // "race{0}Time" and "race3Time", the part "3" leaves "Time", which matches; "raceTime" fails.
    for (size_t take = 1; take <= name.size(); ++take)
        if (MatchesPattern(rest, name.substr(take))) return true;
    return false;
}

// Counts the characters outside the braces; the order of the tests leaves out both braces too.
// "race{0}Time" gives 8.
size_t LiteralLength(std::string_view pattern) {
    size_t length = 0;
    bool inside = false;
    for (char c : pattern) {
        if (c == '{') inside = true;
        if (!inside) ++length;
        if (c == '}') inside = false;
    }
    return length;
}
} // namespace

const char* StoredTypeName(StoredType type) {
    switch (type) {
    case StoredType::INT:
        return "INT";
    case StoredType::BOOL:
        return "BOOL";
    case StoredType::TEXT:
        return "TEXT";
    case StoredType::DOUBLE_TEXT:
        return "DOUBLE_TEXT";
    case StoredType::DATE_TEXT:
        return "DATE_TEXT";
    case StoredType::JSON:
        return "JSON";
    }
    return "?";
}

std::vector<std::string> KeyNames(std::initializer_list<const StoredKey*> keys) {
    std::vector<std::string> names;
    for (const StoredKey* key : keys)
        names.emplace_back(key->name);
    return names;
}

std::span<const StoredKey* const> AllStoredKeys() {
    return ALL_KEYS;
}

const StoredKey* FindStoredKey(std::string_view name) {
    for (const StoredKey* key : ALL_KEYS)
        if (key->name == name) return key;
    // A built key: of the patterns it fits, the one that spells most of it.
    const StoredKey* best = nullptr;
    // "missionMERGE0UnclaimedPrizeTier" fits both "mission{0}{1}", with 7 literal characters, and
    // "mission{0}{1}UnclaimedPrizeTier", with 25, so the second wins. On a tie the earlier table
    // entry stays.
    for (const StoredKey* key : ALL_KEYS)
        if (key->IsPattern() && MatchesPattern(key->name, name) &&
            (!best || LiteralLength(key->name) > LiteralLength(best->name)))
            best = key;
    return best;
}

} // namespace pitlane::game
