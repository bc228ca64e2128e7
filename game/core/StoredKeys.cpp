#include "game/core/StoredKeys.h"

#include <array>

namespace pitlane::game {

namespace {
using namespace keys;
constexpr std::array ALL_KEYS{
    // core
    &NUM_COINS, &NUM_GEMS, &NUM_ULTRA_CURRENCY, &TOTAL_COIN_EARNINGS, &NUM_SESSIONS, &VER, &LAST_EARN_TIME,
    &LAUNCH_DATE, &AGREED_TO_TERMS, &REVIEW_OFFER_SHOWN, &SOUND_ON, &MUSIC_ON, &OFFLINE_TIME,
    // garage
    &MERGE_AREA_STATE, &QUEUED_OBJECTS, &HIGHEST_MERGE_UNLOCK, &NUM_SPACES, &CACHED_OFFLINE_EARNINGS,
    // track
    &HIGHEST_TRACK, &TRACK_CAPACITY, &CAMERA_ANGLE,
    // race
    &BEAT_BOSS_RACE,
    // menus
    &HINTS_ON, &LAP_COINS_ON,
    // guidance
    &TUTORIAL_STEP,
    // services
    &NUM_AD_WATCHES_REWARDED, &NUM_AD_WATCHES_INTERSTITIAL, &NO_ADS, &IS_VIP, &TEST_GROUP, &PROMO_LINK,
    &PROMO_PRESSED,
};
} // namespace

std::span<const StoredKey* const> AllStoredKeys() { return ALL_KEYS; }

const StoredKey* FindStoredKey(std::string_view name) {
    for (const StoredKey* key : ALL_KEYS)
        if (key->name == name) return key;
    return nullptr;
}

} // namespace pitlane::game
