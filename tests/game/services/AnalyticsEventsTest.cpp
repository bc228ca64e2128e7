// Analytics events as they reach the sink: names, parameters in order, kinds of values, and the
// application's version on every event; and the race-end tracking names.

#include "tests/game/services/ServicesFixture.h"
#include "game/core/Util.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/CustomEvent.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using nlohmann::ordered_json;
using services::AnalyticsManager;

// Calls the analytics reporters and compares what the recording sink received with the expected
// name and parameters. The parameters are ordered_json, whose comparison takes the order of keys
// into account, so a moved appVersion fails a test just as a wrong value does. Most tests look at
// the newest event through Last, while the boss race checks the whole sequence. The race-end names
// need no runtime and are tested without the fixture.
class AnalyticsEventsTest : public ServicesFixture {
  protected:
    // Needs at least one recorded event, since back() on an empty list is undefined. Call it only
    // after a reporter has run.
    const engine::AnalyticsEvent& Last() const { return analytics.events().back(); }
};

TEST_F(AnalyticsEventsTest, TheReportersSendTheirEventsWithTheVersionLast) {
    // what labels the row in a failure message, report makes the call, and name and params are
    // what the sink must have received.
    struct Case {
        const char* what;
        std::function<void()> report;
        const char* name;
        ordered_json params;
    };
    using E_TEST = services::TestingManager::E_TEST;
    // The kind of value matters as well: the level is expected as the text "12" but the login
    // duration as the number 1.5, and JSON does not treat text and number as equal. The
    // interstitial row passes a reward id, yet no placement is expected, and its count reads "1"
    // on a fresh store.
    const std::vector<Case> cases = {
        {"plain event",
         [] { AnalyticsManager::CustomEvent("AgreedToTerms"); },
         "AgreedToTerms",
         {{"appVersion", "1.0.0"}}},
        {"terms",
         [] { AnalyticsManager::PromptedTerms(); },
         "af_content_view",
         {{"af_content_type", "terms of service prompt"}, {"appVersion", "1.0.0"}}},
        {"feature test",
         [] { AnalyticsManager::ReportTestState(E_TEST::AGGR_CONTENT, false); },
         "af_content_view",
         {{"af_content_type", "feature test"},
          {"test", "AGGR_CONTENT"},
          {"state", "control"},
          {"appVersion", "1.0.0"}}},
        {"offer",
         [] { AnalyticsManager::AcceptedOffer(true, "ADS", "EARNINGS_5X", "GEMS"); },
         "af_content_view",
         {{"af_content_type", "accepted offer"},
          {"type", "iap"},
          {"purchaseMethod", "ADS"},
          {"reward1", "EARNINGS_5X"},
          {"reward2", "GEMS"},
          {"appVersion", "1.0.0"}}},
        {"offered ad",
         [] { AnalyticsManager::OfferedAd(RewardID::UPGRADE_CAR); },
         "OfferedAd",
         {{"placement", "UPGRADE_CAR"}, {"appVersion", "1.0.0"}}},
        {"level",
         [] { AnalyticsManager::AchievedLevel(12); },
         "af_level_achieved",
         {{"af_level", "12"}, {"appVersion", "1.0.0"}}},
        {"tutorial",
         [] { AnalyticsManager::TutorialStep("1", "Racing Tutorial", true); },
         "af_tutorial_completion",
         {{"af_tutorial_id", "1"},
          {"af_tutorial_content", "Racing Tutorial"},
          {"af_success", "True"},
          {"appVersion", "1.0.0"}}},
        {"interstitial view",
         [] { AnalyticsManager::ViewedAd(false, RewardID::CONTINUE); },
         "af_ad_view",
         {{"af_adrev_ad_type", "interstitial"}, {"numAdWatches_interstitial", "1"}, {"appVersion", "1.0.0"}}},
        {"purchase",
         [] { AnalyticsManager::Purchased("USD", 1.99, 2); },
         "af_purchase",
         {{"af_currency", "USD"}, {"af_revenue", "1.99"}, {"af_quantity", "2"}, {"appVersion", "1.0.0"}}},
        {"login",
         [] { AnalyticsManager::PassedLogin(1.5f); },
         "LoggedIn",
         {{"duration", 1.5}, {"appVersion", "1.0.0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.report();
        // Events pile up in the sink over the rows, so each row looks only at the newest one.
        EXPECT_EQ(Last().name, c.name);
        EXPECT_EQ(Last().params, c.params);
    }
}

TEST_F(AnalyticsEventsTest, ARewardedViewCarriesItsPlacementAndTheStoredCount) {
    // The stored 4 must come out as "4": the report sends the count as it stands and does not add
    // the current view.
    store.SetInt("numAdWatches_rewarded", 4);
    AnalyticsManager::ViewedAd(true, RewardID::SPECIAL_OFFER);
    EXPECT_EQ(Last().params, (ordered_json{{"af_adrev_ad_type", "rewarded"},
                                           {"placement", "SPECIAL_OFFER"},
                                           {"numAdWatches_rewarded", "4"},
                                           {"appVersion", "1.0.0"}}));
}

TEST_F(AnalyticsEventsTest, ABossRaceSendsTwoEventsWithTheSameParameters) {
    // The last argument marks a boss race. The first call leaves it false and sends one event; the
    // second sets it and sends CompletedRace followed by DefeatedBoss.
    AnalyticsManager::CompletedRace(5, 4, 1, true, false);
    AnalyticsManager::CompletedRace(7, 9, 2, false, true);
    ASSERT_EQ(EventNames(), (std::vector<std::string>{"CompletedRace", "CompletedRace", "DefeatedBoss"}));
    // These are the second call's arguments in order: levels 7 and 9, placement 2 and no boost.
    // The boss flag shows only in the event's name, not in the parameters.
    const ordered_json boss{{"playerCarLevel", 7},
                            {"opponentCarLevel", 9},
                            {"placement", 2},
                            {"didUseBoost", false},
                            {"appVersion", "1.0.0"}};
    EXPECT_EQ(analytics.events()[1].params, boss);
    EXPECT_EQ(analytics.events()[2].params, boss);
}

TEST_F(AnalyticsEventsTest, ARefusedScoreCarriesTheLaunchDateOrNow) {
    // No launchDate is stored yet, so the event falls back on the fixture's clock.
    AnalyticsManager::DeniedLeaderboardSubmission(1234567);
    EXPECT_EQ(Last().params.value("launchDate", ""), "01/01/2020 00:00:00")
        << "never stored: the clock's now";
    EXPECT_EQ(Last().params.value("score", 0.0), 1234567.0);
    EXPECT_EQ(Last().params.value("formattedScore", ""), game::Util::FormattedCurrency(1234567, true));
    EXPECT_TRUE(Last().params["leaderboardScore"].is_number_integer());
    // Once a date is stored, it is sent exactly as written and the clock no longer matters.
    store.SetString("launchDate", "03/04/2019 05:06:07");
    AnalyticsManager::DeniedLeaderboardSubmission(10);
    EXPECT_EQ(Last().params.value("launchDate", ""), "03/04/2019 05:06:07");
}

TEST_F(AnalyticsEventsTest, WithoutASinkEventsAreDropped) {
    runtime().SetService<engine::AnalyticsSink>(nullptr);
    // The map is passed as a named variable because CustomEvent adds the version to the caller's
    // own object, and does so even with no sink to send to.
    AnalyticsManager::EventData data{{"x", 1}};
    AnalyticsManager::CustomEvent("Nothing", data);
    EXPECT_EQ(data, (ordered_json{{"x", 1}, {"appVersion", "1.0.0"}}))
        << "the caller's map gains the version";
    EXPECT_TRUE(analytics.events().empty());
}

TEST(RaceEndEventTest, TheRaceKindReviveAndResultPickTheName) {
    using services::CustomEvent;
    // The name is built from the three inputs: kind 2, not revived and lost gives
    // NO2_no_resurrection_fail, while kind 3, revived and won gives NO3_resurrection_success.
    struct Case {
        int kind;
        bool revived, won;
        const char* name;
    };
    for (const Case& c :
         {Case{1, false, true, "NO1_no_resurrection_success"}, Case{1, true, false, "NO1_resurrection_fail"},
          Case{2, false, false, "NO2_no_resurrection_fail"}, Case{3, true, true, "NO3_resurrection_success"},
          Case{4, false, true, "NO4_no_resurrection_success"}, Case{4, true, false, "NO4_resurrection_fail"}})
        EXPECT_STREQ(CustomEvent::RaceEnd(c.kind, c.revived, c.won), c.name) << c.kind << c.revived << c.won;
    // Kinds 1 to 4 have names. The values just outside, 0 here and 5 below, give null, so a caller
    // must check before using the result as text.
    EXPECT_EQ(CustomEvent::RaceEnd(0, false, true), nullptr);
    EXPECT_STREQ(CustomEvent::TextOf("MATCH_REVIVE"), "Match_revive");
    EXPECT_STREQ(CustomEvent::TextOf("NO3_RESURRECTION_FAIL"), "NO3_resurrection_fail");
    // The lookup goes from the constant's name to its text and is case-sensitive, so passing the
    // text itself finds nothing.
    EXPECT_EQ(CustomEvent::TextOf("Match_revive"), nullptr);
    EXPECT_EQ(CustomEvent::RaceEnd(5, false, true), nullptr);
}

} // namespace
} // namespace pitlane::game::test
