#pragma once
// Analytics events: each goes to the platform's analytics sink with its parameters and the application's
// version ("appVersion"). The typed reporters build their parameters and end in CustomEvent; a runtime
// without a sink drops the events silently.

#include "game/services/AdController.h"
#include "game/services/TestingManager.h"

#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::services {

class AnalyticsManager {
  public:
    using EventData = nlohmann::ordered_json;

    static constexpr const char* DEFAULT_APP_VERSION = "1.0.0";

    // The parameters every event carries: "appVersion".
    static EventData baseData();
    // The version the events carry (the front end may set the build's own).
    static void SetApplicationVersion(std::string version);

    // An event without parameters of its own.
    static void CustomEvent(const std::string& customEventName);
    // An event with parameters; the caller's map gains "appVersion".
    static void CustomEvent(const std::string& customEventName, EventData& eventData);

    static void DeniedLeaderboardSubmission(double score);
    static void PromptedTerms();
    static void AcceptedTerms();
    static void ReportTestState(TestingManager::E_TEST test, bool active);
    // A special offer: big offers are paid in the store ("iap"), the rest in game currency ("ingame").
    static void PresentedOffer(bool bigOffer);
    static void AcceptedOffer(bool bigOffer, const std::string& purchaseMethod, const std::string& reward1,
                              const std::string& reward2);
    static void OfferedAd(AdController::RewardID placement);
    static void AchievedLevel(int level);
    static void ReachedTutorialStep(const std::string& stepName);
    static void TutorialStep(const std::string& id, const std::string& content, bool success);
    static void CompletedRace(int playerLevel, int opponentLevel, int place, bool usedBoost,
                              bool wasBossRace);
    static void ViewedAd(bool rewarded, AdController::RewardID placement);
    static void Subscribed(const std::string& currencyCode, double revenue);
    static void Purchased(const std::string& currencyCode, double revenue, int quanity);
    static void PassedConnect(float connectionTime);
    static void PassedLogin(float loginTime);
    static void RetrievedGameState(float loginTime);
};

// The tracking calls of platforms that are neither the phone nor the editor: nothing.
struct IOSCustomEvent {
    static void UserCustomEvent(const std::string&) {}
    static void SetCarMaxLevel(const std::string&) {}
};

} // namespace pitlane::services
