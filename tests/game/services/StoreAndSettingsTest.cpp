// The store facade's refusal, and the remote settings that keep their defaults.

#include "tests/game/services/ServicesFixture.h"
#include "game/services/Purchaser.h"
#include "game/services/ServerSideSettings.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using services::Purchaser;
using services::ServerSideSettings;

class StoreAndSettingsTest : public ServicesFixture {};

TEST_F(StoreAndSettingsTest, EveryPurchaseAttemptIsReportedAndRefusedWithAToast) {
    store.SetString("numGems", "50.00");
    auto* purchaser = Spawn<Purchaser>("Purchaser");
    purchaser->BuyGemPack(2);
    // The same pack again on purpose: repeated attempts are reported each time, not merged, so
    // three calls give three events and three toasts.
    purchaser->BuyGemPack(2);
    purchaser->BuyProductID(Purchaser::vipID);
    const auto attempts = analytics.Named("AttemptedIAPPurchase");
    ASSERT_EQ(attempts.size(), 3u);
    // The pack number ends up in the product id, so pack 2 reports gempack2. The comparison of
    // ordered JSON also depends on the order of the keys.
    EXPECT_EQ(attempts[0].params,
              (nlohmann::ordered_json{{"IAP_ID", "zelt_qz_gempack2"}, {"appVersion", "1.0.0"}}));
    EXPECT_EQ(attempts[2].params.value("IAP_ID", ""), "zelt_qz_vipmembership");
    const std::string toast = "toast 商店暂时无法使用";
    EXPECT_EQ(menus->entries, (std::vector<std::string>{toast, toast, toast}));
    EXPECT_EQ(store.GetString("numGems"), "50.00") << "nothing is bought";
    EXPECT_EQ(purchaser->GetGemPackPrice(1), "-.--");
    EXPECT_EQ(purchaser->GetVIPPrice(), "--");
    EXPECT_FALSE(purchaser->IsInitialized());
}

TEST_F(StoreAndSettingsTest, TheVipFlagIsReadFromTheStoredSettings) {
    for (int stored : {0, 1}) {
        // The fixture is rebuilt by hand so each stored value meets a new Purchaser. The calls
        // stay paired with the framework's own SetUp before the body and TearDown after it. The
        // value has to be stored after SetUp and before the spawn.
        TearDown();
        SetUp();
        store.SetInt("isVip", stored);
        Spawn<Purchaser>("Purchaser");
        EXPECT_EQ(Purchaser::IsVip(), stored == 1);
    }
}

TEST_F(StoreAndSettingsTest, TheSettingsKeepTheirDefaults) {
    // A reference to the shared settings, so the writes below act on what later calls to
    // CurrentSettings return.
    ServerSideSettings::Settings& settings = ServerSideSettings::CurrentSettings();
    EXPECT_TRUE(settings.ShowBillboards());
    settings.fetchScoresProgressive_and = true;
    EXPECT_FALSE(settings.FetchScoresProgressive());

    struct Case {
        long long score, highest;
        int filter;
        bool filtered;
    };
    // In these rows the result is true when the score is above both the highest score and the
    // filter. 201 passes 50 and 200, 100 fails against a filter of 200, and 50 against a highest
    // of 50 fails because equal is not above.
    for (const Case& c : {Case{100, 50, 0, true}, Case{100, 50, 200, false}, Case{50, 50, 0, false},
                          Case{201, 50, 200, true}}) {
        settings.scoreFilter = c.filter;
        EXPECT_EQ(settings.FilterScore(c.score, c.highest), c.filtered) << c.score << " " << c.filter;
    }
}

TEST_F(StoreAndSettingsTest, TheSettingsTextRoundTripsThroughTheObfuscators) {
    ServerSideSettings::Settings settings;
    settings.forcedActiveTests =
        std::vector<services::TestingManager::E_TEST>{services::TestingManager::E_TEST::AGGR_CONTENT};
    settings.scoreFilter = 77;
    const std::string plain = settings.ToJson();
    // Enum values are written as numbers, one per line, and a list that was not set is written as
    // null rather than left out.
    EXPECT_NE(plain.find("\"forcedActiveTests\": [\n        1\n    ]"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\"forcedInactiveTests\": null"), std::string::npos);
    EXPECT_LT(plain.find("forcedActiveTests"), plain.find("scoreFilter"));

    // This static map replaces parts of the key names, in writing and in reading alike, so it must
    // stay in place until FromJson has run. It is cleared before the assertions because a failing
    // ASSERT leaves the test at once and would otherwise leave the map set for later tests.
    ServerSideSettings::Settings::obfuscators = {{"score", "z1"}, {"Tests", "q9"}};
    const std::string hidden = settings.ToJson();
    EXPECT_EQ(hidden.find("score"), std::string::npos);
    auto back = ServerSideSettings::Settings::FromJson(hidden);
    ServerSideSettings::Settings::obfuscators.clear();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->scoreFilter, 77);
    ASSERT_TRUE(back->forcedActiveTests.has_value());
    EXPECT_EQ(back->forcedActiveTests->size(), 1u);
    EXPECT_FALSE(ServerSideSettings::Settings::FromJson("{ not json").has_value());
    // A number that matches no known test makes the whole text fail, rather than dropping that one
    // entry.
    EXPECT_FALSE(ServerSideSettings::Settings::FromJson(R"({"forcedActiveTests":[7]})").has_value());
}

TEST_F(StoreAndSettingsTest, PollsEveryThirtySecondsAndFetchesAtMostEveryFiveMinutes) {
    auto* remote = Spawn<ServerSideSettings>("ServerSideSettings");
    RunSeconds(299);
    EXPECT_EQ(remote->fetchesStarted(), 0) << "no fetch before 300 s";
    // Now at 330 s. The forced fetch below restarts the waiting time from here, so the next
    // unforced one is due from 630 s: at 620 s the count is still two, and by 660 s a poll has
    // started the third.
    RunSeconds(31);
    EXPECT_EQ(remote->fetchesStarted(), 1) << "the first poll after 300 s";
    remote->FetchSettings(true);
    EXPECT_EQ(remote->fetchesStarted(), 2) << "a forced fetch starts at once";
    remote->FetchSettings(false);
    EXPECT_EQ(remote->fetchesStarted(), 2);
    RunSeconds(290);
    EXPECT_EQ(remote->fetchesStarted(), 2) << "within 300 s of the forced fetch";
    RunSeconds(40);
    EXPECT_EQ(remote->fetchesStarted(), 3) << "the first poll after the next 300 s";
    // The counter above counts fetches started; none of them has delivered settings, so the
    // defaults still hold.
    EXPECT_FALSE(remote->didFetchSettings());
    EXPECT_TRUE(ServerSideSettings::CurrentSettings().showBillboards_and) << "nothing changed";
}

} // namespace
} // namespace pitlane::game::test
