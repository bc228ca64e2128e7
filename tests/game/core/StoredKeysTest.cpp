// The table of stored keys: one entry per key, the verification value's keys flagged as what they are,
// pattern keys that build the names the store holds, and accessors that take only keys of their type.

#include "game/core/StoredKeys.h"

#include "game/core/ZeltPlayerPrefs.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace pitlane::game {
namespace {

// Each entry is compared with its own lookup by pointer, pattern entries included, so a table name
// has to find the very object that holds it. The null check is an ASSERT because the lines after
// it dereference the key.
TEST(StoredKeysTest, EveryKeyIsListedOnceWithOneTypeAnOwnerAndAName) {
    std::set<std::string_view> names;
    const std::set<std::string_view> owners{"core", "startup", "garage",   "track",
                                            "race", "menus",   "guidance", "services"};
    for (const StoredKey* key : AllStoredKeys()) {
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(key->name.empty());
        // insert() reports false in `second` when the name is already in the set, which is how a
        // double entry shows.
        EXPECT_TRUE(names.insert(key->name).second) << key->name << " is listed twice";
        EXPECT_TRUE(owners.contains(key->owner)) << key->name << " has owner " << key->owner;
        EXPECT_EQ(FindStoredKey(key->name), key) << key->name;
        // Only values the verification value can read are flagged.
        if (key->verified == Verified::AS_BOOL) {
            EXPECT_EQ(key->type, StoredType::BOOL) << key->name;
        }
        if (key->verified == Verified::AS_INT) {
            EXPECT_EQ(key->type, StoredType::INT) << key->name;
        }
        // AS_TEXT has no type check above, since a number such as "numCoins" and a time such as
        // "lastEarnTime" are kept as text too. The access rule here covers the three flagged kinds
        // alike.
        if (key->verified != Verified::NO) {
            EXPECT_EQ(key->access, Access::PREFS) << key->name;
        }
    }
}

// Works in two directions: each name in the three lists must have an entry flagged with that
// list's form, then the flagged entries are counted. With no name listed twice, equal counts leave
// no room for a flagged key outside the lists.
TEST(StoredKeysTest, TheVerificationKeysAreExactlyTheFlaggedOnes) {
    const struct {
        const std::vector<std::string>& list;
        Verified as;
    } parts[] = {{ZeltPlayerPrefs::verificationKeys_bool, Verified::AS_BOOL},
                 {ZeltPlayerPrefs::verificationKeys_int, Verified::AS_INT},
                 {ZeltPlayerPrefs::verificationKeys_string_double, Verified::AS_TEXT}};
    size_t listed = 0;
    for (const auto& part : parts) {
        for (const std::string& name : part.list) {
            const StoredKey* key = FindStoredKey(name);
            ASSERT_NE(key, nullptr) << name << " is not in the table";
            EXPECT_FALSE(key->IsPattern()) << name;
            EXPECT_EQ(key->verified, part.as) << name;
        }
        listed += part.list.size();
    }
    size_t flagged = 0;
    for (const StoredKey* key : AllStoredKeys())
        if (key->verified != Verified::NO) ++flagged;
    EXPECT_EQ(flagged, listed) << "a key is flagged but not covered by the verification value";
    // The value is over these texts, in this order: the order is the stored format.
    EXPECT_EQ(
        ZeltPlayerPrefs::verificationKeys_string_double,
        (std::vector<std::string>{"cachedOfflineEarnings", "lastEarnTime", "mergeAreaState", "numCoins"}));
}

// A pattern key called with arguments gives a key whose name is the finished text. Looking that
// text up must lead back to the pattern object itself, not to the built key: RACE_TIME(3) gives
// "race3Time", and "race3Time" finds &RACE_TIME.
TEST(StoredKeysTest, PatternKeysBuildTheStoredNamesAndAreFoundFromThem) {
    const struct {
        std::string built;
        const StoredKey* pattern;
    } cases[] = {
        {keys::MISSION_COUNT("MERGE", 0).name, &keys::MISSION_COUNT},
        {keys::MISSION_UNCLAIMED_PRIZE_TIER("RACE", 12).name, &keys::MISSION_UNCLAIMED_PRIZE_TIER},
        {keys::DAILY_MISSION_DAY("WATCH_ADS", 0).name, &keys::DAILY_MISSION_DAY},
        {keys::RACE_TIME(3).name, &keys::RACE_TIME},
        {keys::RACE_EVENT_BEATEN(0).name, &keys::RACE_EVENT_BEATEN},
        {keys::RACE_REWARD2_AMOUNT(5).name, &keys::RACE_REWARD2_AMOUNT},
        {keys::BEAT_BOSS_LEVEL(-1).name, &keys::BEAT_BOSS_LEVEL},
        {keys::MERGE_OBJECT_LEVEL_PURCHASES(17).name, &keys::MERGE_OBJECT_LEVEL_PURCHASES},
        {keys::CHECKIN_DAY_ON("2026-12-17").name, &keys::CHECKIN_DAY_ON},
        {keys::FEATURE_TEST("AGGR_CONTENT").name, &keys::FEATURE_TEST},
    };
    // Matched to `cases` by index, so a row added to one has to be added at the same place in the
    // other. The size check is an ASSERT because the loop indexes both.
    const std::vector<std::string> expected{"missionMERGE0",
                                            "missionRACE12UnclaimedPrizeTier",
                                            "dailymissionWATCH_ADS0",
                                            "race3Time",
                                            "raceEvent0Beaten",
                                            "race5Reward2Amount",
                                            "beatBossLevel-1",
                                            "mergeObjectLevel17Purchases",
                                            "Checkin_Day_On2026-12-17",
                                            "test_AGGR_CONTENT"};
    ASSERT_EQ(std::size(cases), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cases[i].built, expected[i]);
        EXPECT_EQ(FindStoredKey(cases[i].built), cases[i].pattern) << cases[i].built;
    }
    // No plain key can be taken for a built one, and a name the game never stores finds nothing.
    for (const StoredKey* key : AllStoredKeys())
        if (!key->IsPattern()) {
            EXPECT_EQ(FindStoredKey(key->name), key) << key->name;
        }
    // "mission" begins some of the built names but is none of them, so a matching start is not
    // enough; "numCoinz" is one letter off a plain key.
    EXPECT_EQ(FindStoredKey("mission"), nullptr);
    EXPECT_EQ(FindStoredKey("numCoinz"), nullptr);
}

// The typed accessors take a key only of their own type: reading "numCoins" as an int does not compile.
template <class K>
concept ReadsInt = requires(const K& k) {
    // A requires-expression asks just whether the call would compile. The call is not run, so no
    // store is needed.
    ZeltPlayerPrefs::GetInt(k, 0);
};
template <class K>
concept ReadsBool = requires(const K& k) {
    ZeltPlayerPrefs::GetBool(k, false);
};
template <class K>
concept ReadsText = requires(const K& k) {
    ZeltPlayerPrefs::GetString(k, "");
};
template <class K>
concept ReadsDouble = requires(const K& k) {
    ZeltPlayerPrefs::GetDouble(k, 0.0);
};
template <class K>
concept WritesTime = requires(const K& k) {
    ZeltPlayerPrefs::SetTime(k, engine::DateTime());
};

// Both halves are needed: the first shows that the accessor takes its own type, the second that it
// refuses another. An accessor open to both types would pass the first half alone.
static_assert(ReadsInt<decltype(keys::NUM_SESSIONS)> && !ReadsInt<decltype(keys::NUM_COINS)>);
static_assert(ReadsBool<decltype(keys::SOUND_ON)> && !ReadsBool<decltype(keys::NUM_SPACES)>);
static_assert(ReadsText<decltype(keys::MERGE_AREA_STATE)> && ReadsText<decltype(keys::VER)> &&
              !ReadsText<decltype(keys::LAUNCH_DATE)>);
static_assert(ReadsDouble<decltype(keys::NUM_COINS)> && !ReadsDouble<decltype(keys::HIGHEST_TRACK)>);
static_assert(WritesTime<decltype(keys::LAST_EARN_TIME)> && !WritesTime<decltype(keys::NUM_GEMS)>);
// Built keys keep the pattern's type.
static_assert(ReadsInt<decltype(keys::MISSION_COUNT("MERGE", 0))> &&
              !ReadsBool<decltype(keys::MISSION_COUNT("MERGE", 0))>);
// The operand of decltype is not evaluated, so the key is built in type only.
static_assert(ReadsBool<decltype(keys::RACE_EVENT_BEATEN(1))>);

} // namespace
} // namespace pitlane::game
