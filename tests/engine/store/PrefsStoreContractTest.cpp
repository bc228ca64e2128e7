// The behaviour every preferences store shares, run against the in-memory store, the SQLite store within
// one session, and the SQLite store across a commit and reopen (what the next start of the game sees).

#include "engine/store/MemoryPrefsStore.h"
#include "engine/store/SqlitePrefsStore.h"
#include "tests/engine/store/StoreTestDir.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace pitlane::engine {
namespace {

using namespace std::string_literals;

// A store kind tells the fixture how to make a store and how to reload it. Reload takes ownership,
// commits, and returns the store to go on with. Here that is the same object, since nothing
// outlives it that could be opened again.
struct MemoryStoreKind {
    std::unique_ptr<PrefsStore> Make() { return std::make_unique<MemoryPrefsStore>(); }
    std::unique_ptr<PrefsStore> Reload(std::unique_ptr<PrefsStore> store) {
        // EXPECT rather than ASSERT, because a failed ASSERT returns without a value, which does
        // not compile in a function that returns a store.
        EXPECT_TRUE(store->Commit());
        return store;
    }
};

// Keeps the same store open over the commit, so this kind shows that committing does not disturb
// what a running session reads. The directory belongs to the kind and has to outlive the store
// opened in it.
struct SqliteStoreKind {
    test::StoreTestDir dir;
    std::unique_ptr<PrefsStore> Make() { return SqlitePrefsStore::Open(dir.Path()); }
    std::unique_ptr<PrefsStore> Reload(std::unique_ptr<PrefsStore> store) {
        EXPECT_TRUE(store->Commit());
        return store;
    }
};

struct SqliteReopenedStoreKind {
    test::StoreTestDir dir;
    std::unique_ptr<PrefsStore> Make() { return SqlitePrefsStore::Open(dir.Path()); }
    std::unique_ptr<PrefsStore> Reload(std::unique_ptr<PrefsStore> store) {
        EXPECT_TRUE(store->Commit());
        // Closes the first store before the second opens the same directory, so the two never
        // overlap and the new one can know just what the commit left on disk.
        store.reset();
        return SqlitePrefsStore::Open(dir.Path());
    }
};

// Runs each test once per store kind, with a fresh kind and store each time. Tests reach the
// members through this-> because the base class depends on the template parameter.
template <class Kind> class PrefsStoreContractTest : public ::testing::Test {
  protected:
    // Runs the checks on the live store, then again after a commit (and, for one kind, a reopen).
    template <class Checks> void NowAndAfterReload(Checks checks) {
        {
            // The braces end this trace before the reload, so a later failure is reported under
            // "after commit" alone.
            SCOPED_TRACE("before commit");
            checks(*_store);
        }
        // The store may be a different object from here on, so a reference taken from Store()
        // before a reload must not be used after it.
        _store = _kind.Reload(std::move(_store));
        SCOPED_TRACE("after commit");
        // The checks run twice on the same data, so they should only read. A set or delete inside
        // them would change what the second run sees.
        checks(*_store);
    }

    PrefsStore& Store() { return *_store; }
    void Reload() { _store = _kind.Reload(std::move(_store)); }

  private:
    // The order of these two members matters. _store is initialised by calling _kind.Make(), so
    // _kind has to exist first, and as members are destroyed in reverse, the store closes before
    // its directory goes.
    Kind _kind;
    std::unique_ptr<PrefsStore> _store = _kind.Make();
};

using StoreKinds = ::testing::Types<MemoryStoreKind, SqliteStoreKind, SqliteReopenedStoreKind>;
// Gives the suites readable names in place of numbers. The last return catches whatever the tests
// above it did not match, so a new kind needs its own line here.
struct StoreKindNames {
    template <class Kind> static std::string GetName(int) {
        if (std::is_same_v<Kind, MemoryStoreKind>) return "Memory";
        if (std::is_same_v<Kind, SqliteStoreKind>) return "Sqlite";
        return "SqliteReopened";
    }
};
TYPED_TEST_SUITE(PrefsStoreContractTest, StoreKinds, StoreKindNames);

// Compares bit patterns because == calls -0.0f and 0.0f equal, which would hide a lost sign. NaN
// is tested apart, since it equals nothing, and any NaN will do: its exact bits are not part of
// the contract.
void ExpectSameFloat(float expected, float actual, const std::string& key) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << key;
    else
        EXPECT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(actual))
            << key << ": " << actual;
}

TYPED_TEST(PrefsStoreContractTest, EveryTypeKeepsItsValueExactly) {
    const std::vector<std::pair<std::string, int>> ints = {{"zero", 0},
                                                           {"one", 1},
                                                           {"minusOne", -1},
                                                           {"max", std::numeric_limits<int>::max()},
                                                           {"min", std::numeric_limits<int>::min()}};
    // Values that a detour through text or a careless conversion would damage: 1234.56f needs
    // enough digits, the smallest denormal can be flushed to zero, and infinities and NaN have no
    // plain decimal form.
    const std::vector<std::pair<std::string, float>> floats = {
        {"half", 0.5f},
        {"coins", 1234.56f},
        {"negZero", -0.0f},
        {"max", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"negInf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()}};
    // The s suffix on "a\0b" keeps all three characters, where a plain literal would end at the
    // zero byte. The quotes and the semicolon would break a statement built by pasting the value
    // into SQL.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"plain", "hello"},
        {"chinese", "金币 🚗 赛车"},
        {"zeroByte", "a\0b"s},
        {"sql", "it's \"quoted\"; DROP TABLE prefs; --"},
        {"json", R"({"spaces":[1,2,{"level":3}]})"},
        {"long", std::string(100000, 'x')}};
    // Odd keys are keys too.
    const std::vector<std::string> oddKeys = {"", "key with spaces", "键", "k\0z"s, "prefs"};

    // The prefixes keep the groups apart: "max" names both an int and a float, and without them
    // the later set would replace the earlier one.
    for (const auto& [key, value] : ints)
        this->Store().SetInt("i." + key, value);
    for (const auto& [key, value] : floats)
        this->Store().SetFloat("f." + key, value);
    for (const auto& [key, value] : strings)
        this->Store().SetString("s." + key, value);
    // Values 100 to 104 differ from each other and from the default of -1, so a mixed-up or lost
    // key shows.
    for (size_t i = 0; i < oddKeys.size(); ++i)
        this->Store().SetInt(oddKeys[i], static_cast<int>(i) + 100);

    this->NowAndAfterReload([&](PrefsStore& store) {
        // The default 77 is not among the stored numbers. With a default of 0, a lost "zero" would
        // still pass.
        for (const auto& [key, value] : ints)
            EXPECT_EQ(value, store.GetInt("i." + key, 77)) << key;
        for (const auto& [key, value] : floats)
            ExpectSameFloat(value, store.GetFloat("f." + key, 77), key);
        for (const auto& [key, value] : strings)
            EXPECT_EQ(value, store.GetString("s." + key, "default")) << key;
        for (size_t i = 0; i < oddKeys.size(); ++i) {
            EXPECT_TRUE(store.HasKey(oddKeys[i])) << i;
            EXPECT_EQ(static_cast<int>(i) + 100, store.GetInt(oddKeys[i], -1)) << i;
        }
        // A key cut at its zero byte would have been stored as "k".
        EXPECT_FALSE(store.HasKey("k"));
        // 5 ints, 9 floats, 7 strings and 5 odd keys make 26 entries, so no two keys ran together
        // and nothing extra was added.
        EXPECT_EQ(ints.size() + floats.size() + strings.size() + oddKeys.size(), store.Entries().size());
    });
}

TYPED_TEST(PrefsStoreContractTest, MissingKeyGivesTheCallersDefault) {
    this->Store().SetInt("present", 5);
    this->NowAndAfterReload([](PrefsStore& store) {
        EXPECT_FALSE(store.HasKey("absent"));
        // Without a default from the caller, the getters fall back to 0, 0.0f and the empty
        // string.
        EXPECT_EQ(0, store.GetInt("absent"));
        EXPECT_EQ(-3, store.GetInt("absent", -3));
        EXPECT_EQ(0.0f, store.GetFloat("absent"));
        EXPECT_EQ(2.5f, store.GetFloat("absent", 2.5f));
        EXPECT_EQ("", store.GetString("absent"));
        EXPECT_EQ("fallback", store.GetString("absent", "fallback"));
        // Keys are case-sensitive.
        EXPECT_FALSE(store.HasKey("Present"));
        EXPECT_EQ(9, store.GetInt("Present", 9));
    });
}

// All three values could be converted to 12 without loss, which makes them the tempting case: a
// store must still give the default instead of converting or parsing.
TYPED_TEST(PrefsStoreContractTest, ReadingAKeyAsAnotherTypeGivesTheDefault) {
    this->Store().SetInt("anInt", 12);
    this->Store().SetFloat("aFloat", 12.0f);
    this->Store().SetString("aString", "12");
    this->NowAndAfterReload([](PrefsStore& store) {
        EXPECT_EQ(-1.5f, store.GetFloat("anInt", -1.5f));
        EXPECT_EQ("def", store.GetString("anInt", "def"));
        EXPECT_EQ(-7, store.GetInt("aFloat", -7));
        EXPECT_EQ("def", store.GetString("aFloat", "def"));
        EXPECT_EQ(-7, store.GetInt("aString", -7));
        EXPECT_EQ(-1.5f, store.GetFloat("aString", -1.5f));
        // The key is still there, holding its own type.
        for (const char* key : {"anInt", "aFloat", "aString"})
            EXPECT_TRUE(store.HasKey(key)) << key;
        // The mismatched reads above must not have converted or replaced the stored value.
        EXPECT_EQ(12, store.GetInt("anInt", -7));
        EXPECT_EQ(12.0f, store.GetFloat("aFloat", -1.5f));
        EXPECT_EQ("12", store.GetString("aString", "def"));
    });
}

TYPED_TEST(PrefsStoreContractTest, ASetReplacesTheKeysType) {
    this->Store().SetInt("key", 1);
    this->Store().SetString("key", "now text");
    this->Store().SetInt("other", 1);
    // "key" changed type before any commit, while "other" does so after one. The second case has
    // to replace an entry that was already committed.
    this->Reload();
    this->Store().SetFloat("other", 3.25f);
    this->NowAndAfterReload([](PrefsStore& store) {
        EXPECT_EQ(0, store.GetInt("key"));
        EXPECT_EQ("now text", store.GetString("key"));
        EXPECT_EQ(-1, store.GetInt("other", -1));
        EXPECT_EQ(3.25f, store.GetFloat("other"));
        // One entry per key: the old int must not stay beside the new string or float.
        EXPECT_EQ((std::vector<PrefsEntry>{{"key", PrefsType::STRING, "now text"},
                                           {"other", PrefsType::FLOAT, 3.25f}}),
                  store.Entries());
    });
}

TYPED_TEST(PrefsStoreContractTest, DeleteKeyRemovesOnlyThatKey) {
    this->Store().SetInt("keep", 1);
    this->Store().SetString("drop", "x");
    this->Store().SetFloat("dropLater", 2.0f);
    // Commits the three keys first, so the deletes below have to remove stored entries and not
    // just drop pending sets.
    this->Reload();
    this->Store().DeleteKey("drop");
    // Deleting an unknown key does nothing, and must not leave an entry behind.
    this->Store().DeleteKey("neverSet");
    this->Store().DeleteKey("dropLater");
    this->Store().SetFloat("dropLater", 4.0f); // set again after its delete: the set wins
    this->NowAndAfterReload([](PrefsStore& store) {
        EXPECT_FALSE(store.HasKey("drop"));
        EXPECT_EQ("gone", store.GetString("drop", "gone"));
        EXPECT_FALSE(store.HasKey("neverSet"));
        EXPECT_EQ(1, store.GetInt("keep"));
        EXPECT_EQ(4.0f, store.GetFloat("dropLater"));
        // "keep" and "dropLater" are left.
        EXPECT_EQ(2u, store.Entries().size());
    });
}

TYPED_TEST(PrefsStoreContractTest, DeleteAllClearsEverySetBeforeIt) {
    this->Store().SetInt("a", 1);
    this->Store().SetString("b", "two");
    // "a" and "b" are committed by this reload while "c" is still uncommitted when DeleteAll runs,
    // so both sorts have to go. "after" is set later and has to survive the next commit.
    this->Reload();
    this->Store().SetFloat("c", 3.0f);
    this->Store().DeleteAll();
    this->Store().SetInt("after", 4);
    this->NowAndAfterReload([](PrefsStore& store) {
        for (const char* key : {"a", "b", "c"})
            EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ((std::vector<PrefsEntry>{{"after", PrefsType::INT, 4}}), store.Entries());
    });
}

TYPED_TEST(PrefsStoreContractTest, EntriesListEveryKeyInByteOrderWithTypeAndRawValue) {
    this->Store().SetString("b", "bee");
    this->Store().SetInt("aa", 2);
    this->Store().SetFloat("a", 0.25f);
    this->Store().SetInt("B", -5);
    this->Store().SetString("_", "");
    this->Store().SetInt("9", 9);
    this->Store().SetInt("10", 10);
    this->Store().SetString("键", "value");
    this->Store().SetInt("", 0);
    // Plain byte order, not numeric or alphabetical: "10" comes before "9" because '1' is below
    // '9', and "B" and "_" come before "a". The Chinese key starts with the UTF-8 byte 0xE9, so it
    // comes last only if bytes are compared as unsigned.
    const std::vector<PrefsEntry> expected = {
        {"", PrefsType::INT, 0},   {"10", PrefsType::INT, 10},      {"9", PrefsType::INT, 9},
        {"B", PrefsType::INT, -5}, {"_", PrefsType::STRING, ""},    {"a", PrefsType::FLOAT, 0.25f},
        {"aa", PrefsType::INT, 2}, {"b", PrefsType::STRING, "bee"}, {"键", PrefsType::STRING, "value"}};
    this->NowAndAfterReload([&](PrefsStore& store) { EXPECT_EQ(expected, store.Entries()); });
}

} // namespace
} // namespace pitlane::engine
