/*
 * Builds the parameters of each analytics event and hands them, with the event's name, to the sink
 * of the current runtime. The typed reporters fill an object of their own and pass it to the
 * two-argument CustomEvent, which merges in the base parameters and sends; content-view reports
 * take one more step, through ContentView. The only state kept here is the version text. It is
 * read afresh for each event, so a new version shows only in events sent after it was set.
 */
#include "game/services/AnalyticsManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/platform/Analytics.h"
#include "game/core/GameClock.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/services/CustomEvent.h"

#include <fmt/format.h>

namespace pitlane::services {

namespace {
engine::ProcessStatic<std::string> appVersion{AnalyticsManager::DEFAULT_APP_VERSION};

const char* Kind(bool bigOffer) {
    return bigOffer ? "iap" : "ingame";
}
// Gives capitalised text, not a JSON boolean: TutorialStep sends "True", while didUseBoost in
// CompletedRace stays a JSON true or false.
std::string BoolText(bool value) {
    return value ? "True" : "False";
}
// The plain format gives the shortest decimal text that reads back as the same double, so 4.99 is
// sent as "4.99" and not with its binary rounding tail.
std::string DecimalText(double value) {
    return fmt::format("{}", value);
}

// The content-view report with its type and the further text parameters in order.
void ContentView(const char* contentType,
                 std::initializer_list<std::pair<const char*, std::string>> more = {}) {
    AnalyticsManager::EventData data = AnalyticsManager::EventData::object();
    // The ordered object keeps insertion order, so the type comes first and the further parameters
    // follow as listed. A key given twice keeps its first place and takes the last value.
    data["af_content_type"] = contentType;
    for (const auto& [key, value] : more)
        data[key] = value;
    AnalyticsManager::CustomEvent("af_content_view", data);
}
} // namespace

AnalyticsManager::EventData AnalyticsManager::baseData() {
    return EventData{{"appVersion", *appVersion}};
}

void AnalyticsManager::SetApplicationVersion(std::string version) {
    appVersion = std::move(version);
}

void AnalyticsManager::CustomEvent(const std::string& customEventName) {
    EventData data = baseData();
    // Current() is asked for only once HasCurrent() has confirmed a runtime, so an event raised
    // outside one ends here.
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* sink = engine::Runtime::Current().GetService<engine::AnalyticsSink>())
        sink->Send(customEventName, data);
}

void AnalyticsManager::CustomEvent(const std::string& customEventName, EventData& eventData) {
    // A default-made EventData is JSON null, not an object, and becomes an empty object here. Any
    // other non-object, such as an array, loses its contents.
    if (!eventData.is_object()) eventData = EventData::object();
    const EventData base = baseData();
    // The base parameters are written last, so they win over a caller's own "appVersion"; a key
    // not yet present goes to the end. The caller's object is changed even when no runtime takes
    // the event.
    for (auto it = base.begin(); it != base.end(); ++it)
        eventData[it.key()] = it.value();
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* sink = engine::Runtime::Current().GetService<engine::AnalyticsSink>())
        sink->Send(customEventName, eventData);
}

// Reports one score in three forms: the raw number, the text made by FormattedCurrency, and the
// number read back from that text. The launch date falls back to the current unbiased time when
// none is stored.
void AnalyticsManager::DeniedLeaderboardSubmission(double score) {
    const engine::DateTime launch =
        game::ZeltPlayerPrefs::GetTime(game::keys::LAUNCH_DATE, game::GameClock::UnbiasedNow());
    const std::string formatted = game::Util::FormattedCurrency(score, true);
    EventData data;
    data["launchDate"] = launch.ToGeneralText();
    data["score"] = score;
    data["formattedScore"] = formatted;
    // Derived from the formatted text and not from the raw score, so any precision lost in
    // formatting is lost here too. The cast makes it a 64-bit JSON integer.
    data["leaderboardScore"] =
        static_cast<std::int64_t>(game::Util::LeaderboardRepresentationFromFormattedScore(formatted));
    CustomEvent("DeniedLeaderboardSubmission", data);
}

void AnalyticsManager::PromptedTerms() {
    ContentView("terms of service prompt");
}

void AnalyticsManager::AcceptedTerms() {
    ContentView("accepted terms of service");
}

// The inactive side of a test is reported too, as "control", so both groups appear under the same
// event.
void AnalyticsManager::ReportTestState(TestingManager::E_TEST test, bool active) {
    ContentView("feature test",
                {{"test", TestingManager::TestName(test)}, {"state", active ? "active" : "control"}});
}

void AnalyticsManager::PresentedOffer(bool bigOffer) {
    ContentView("presented offer", {{"type", Kind(bigOffer)}});
}

// The type comes from bigOffer alone; purchaseMethod and both rewards are sent as the caller
// worded them, with no check that they agree with it.
void AnalyticsManager::AcceptedOffer(bool bigOffer, const std::string& purchaseMethod,
                                     const std::string& reward1, const std::string& reward2) {
    ContentView("accepted offer", {{"type", Kind(bigOffer)},
                                   {"purchaseMethod", purchaseMethod},
                                   {"reward1", reward1},
                                   {"reward2", reward2}});
}

void AnalyticsManager::OfferedAd(AdController::RewardID placement) {
    // Starts as JSON null; the first assignment by key turns it into an object. The other
    // reporters that declare a bare EventData rely on the same rule.
    EventData data;
    data["placement"] = AdController::RewardIDName(placement);
    CustomEvent("OfferedAd", data);
}

void AnalyticsManager::AchievedLevel(int level) {
    EventData data;
    // The level goes out as text, so 12 is sent as "12", unlike the car levels in CompletedRace,
    // which stay JSON numbers.
    data["af_level"] = std::to_string(level);
    CustomEvent("af_level_achieved", data);
}

void AnalyticsManager::ReachedTutorialStep(const std::string& stepName) {
    EventData data;
    data["step"] = stepName;
    CustomEvent("ReachedTutorialStep", data);
}

void AnalyticsManager::TutorialStep(const std::string& id, const std::string& content, bool success) {
    EventData data;
    data["af_tutorial_id"] = id;
    data["af_tutorial_content"] = content;
    data["af_success"] = BoolText(success);
    CustomEvent("af_tutorial_completion", data);
}

void AnalyticsManager::CompletedRace(int playerLevel, int opponentLevel, int place, bool usedBoost,
                                     bool wasBossRace) {
    // Each event gets a freshly built object because CustomEvent adds to the one it is given. Both
    // events therefore start from the same four parameters, with numbers and the flag kept as JSON
    // types.
    auto build = [&] {
        EventData data;
        data["playerCarLevel"] = playerLevel;
        data["opponentCarLevel"] = opponentLevel;
        data["placement"] = place;
        data["didUseBoost"] = usedBoost;
        return data;
    };
    EventData race = build();
    CustomEvent("CompletedRace", race);
    // With this flag set two events go out, CompletedRace first, so one call can count under both
    // names.
    if (wasBossRace) {
        EventData boss = build();
        CustomEvent("DefeatedBoss", boss);
    }
}

void AnalyticsManager::ViewedAd(bool rewarded, AdController::RewardID placement) {
    EventData data;
    data["af_adrev_ad_type"] = rewarded ? "rewarded" : "interstitial";
    // An interstitial has no placement parameter; the argument is ignored for it.
    if (rewarded) data["placement"] = AdController::RewardIDName(placement);
    const game::Key<game::StoredType::INT>& counter =
        rewarded ? game::keys::NUM_AD_WATCHES_REWARDED : game::keys::NUM_AD_WATCHES_INTERSTITIAL;
    // The stored key's own name doubles as the parameter name. The count is only read here, with 1
    // as the fallback; whether it includes the present view depends on whether the caller raised
    // it beforehand.
    data[std::string(counter.name)] = std::to_string(game::ZeltPlayerPrefs::GetInt(counter, 1));
    CustomEvent("af_ad_view", data);
}

void AnalyticsManager::Subscribed(const std::string& currencyCode, double revenue) {
    EventData data;
    data["af_currency"] = currencyCode;
    data["af_revenue"] = DecimalText(revenue);
    CustomEvent("af_subscribe", data);
}

void AnalyticsManager::Purchased(const std::string& currencyCode, double revenue, int quanity) {
    EventData data;
    data["af_currency"] = currencyCode;
    data["af_revenue"] = DecimalText(revenue);
    data["af_quantity"] = std::to_string(quanity);
    CustomEvent("af_purchase", data);
}

// The duration is sent as a JSON number exactly as given, with no conversion of its unit; the two
// reporters below do the same.
void AnalyticsManager::PassedConnect(float connectionTime) {
    EventData data;
    data["duration"] = connectionTime;
    CustomEvent("Connected", data);
}

void AnalyticsManager::PassedLogin(float loginTime) {
    EventData data;
    data["duration"] = loginTime;
    CustomEvent("LoggedIn", data);
}

void AnalyticsManager::RetrievedGameState(float loginTime) {
    EventData data;
    data["duration"] = loginTime;
    CustomEvent("RetrievedGameState", data);
}

} // namespace pitlane::services
