#pragma once
// The one place through which the game asks for a rewarded video, learns whether one is ready and hands
// a video's reward out; it also forwards publisher tracking events and the highest car level to the
// publisher SDK. What happens depends on the platform:
//   phone   the publisher SDK answers (availability, the video, its result later as a message);
//   editor  a video is always ready and finishes at once; tracking is only logged;
//   other   no video is ever ready and nothing is sent.
// The controller lives in the start-up scene and is kept across scene loads; the public calls are
// class-wide. Videos go through its instance (with no instance no video is ready); tracking events, level
// reports and reward payments need only the platform.
//
// The handler contract: a handler runs at most once per request, never when no video is ready, later
// on the phone and before ShowRewardedAds returns in the editor; only Finished grants anything. A second
// request before the first result replaces the pending handler. A result that comes back after its
// requester is gone (its object destroyed, or, for a plain handler, the scene it was asked from left)
// is dropped with a log line.

#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "game/core/Singleton.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::engine {
class Button;
}

namespace pitlane::services {

class AdController : public game::Singleton<AdController> {
  public:
    const char* TypeName() const override { return "AdController"; }

    // What a video pays for; the names double as analytics placement texts.
    enum class RewardID {
        CONTINUE = 0,
        SPEED_BOOST = 1,
        DOUBLE_OFFLINE = 2,
        FREE_STORE_CAR = 3,
        DO_RACE = 4,
        DOUBLE_RACE_REWARD = 5,
        UPGRADE_CAR = 6,
        RACE_BOOST = 7,
        SPECIAL_OFFER = 8,
    };
    static constexpr int REWARD_ID_COUNT = 9;
    // The outcome handed to a requester; only Finished grants anything.
    enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
    using ResultHandler = std::function<void(ShowResult)>;

    static const char* RewardIDName(RewardID id);
    static const char* ShowResultName(ShowResult result);

    // Interstitial timing (nothing shows interstitials in this build).
    static constexpr float INTERSTITIAL_FIRST_DELAY = 600;
    static constexpr float INTERSTITIAL_RETURNING_DELAY = 300;
    static constexpr float INTERSTITIAL_PERIOD = 300;
    static constexpr float rewardedCheckPeriod = 1;

    // Setting: the ad-mediation application key; nothing reads it in this build.
    std::string gameId = "7c41e2a9";

    // Whether a video can be shown now.
    static bool IsRewardedVideoAvailable();
    static bool IsVideoFlag() { return IsRewardedVideoAvailable(); }
    // Plays a rewarded video and reports its outcome to the handler (see the contract above). The plain
    // form ties the request to the active scene; the other to the requesting object.
    static void ShowRewardedAds(ResultHandler resultHandler);
    static void ShowRewardedAds(const engine::Object* requester, ResultHandler resultHandler);
    // A video whose reward the controller pays itself (GiveReward) when it was watched to the end.
    static void ShowRewardedVideoAd(RewardID reward);
    // A video that starts this race when watched; the slot owns the start.
    static void ShowRewardedAdForRace(const engine::Object* raceSlot, std::function<void()> startRace);
    // Pays a video's reward: the analytics event, the reward of the id (when its target exists), the
    // watch-ads mission and the stored count "numAdWatches_rewarded".
    static void GiveReward(RewardID id);
    // Where the reward of an id goes while its owner lives: the speed-boost menu, the offline popup, the
    // shop, the race controller, the special-offer popup register themselves here.
    static void SetRewardTarget(RewardID id, const engine::Object* owner, std::function<void()> pay);

    // A routine around ShowRewardedAds: records whether the video finished before it ends.
    engine::Routine ShowRewardedVideo(std::function<void(bool)> result);
    bool adResultSuccess() const { return _adResultSuccess; }

    // One publisher tracking event.
    static void UserCustomEvent(const std::string& eventName);
    // A merge made a car of a level never made before.
    static void SetCarMaxLevel(int level);

    // An advert is on screen; only the (unconnected) mediation hooks set it.
    static bool InAd() { return *_inAd; }
    static bool OfferWallAvailable() { return *_offerwallAvailable; }
    static int noAds() { return *_noAds; }
    static void NoAdsPurchased();

    // Interstitials: not connected in this build.
    static bool UsingInterstitials() { return *_noAds == 0; }
    static bool ShowInterstitialAd() { return false; }
    void RestartInterstitialTime();
    engine::Routine WaitThenNoInsterstitial(float waitTime);
    float interstitialTime() const { return _interstitialTime; }

    // Ad-mediation hooks; no mediation SDK calls them in this build.
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void AdDone();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void OfferwallAvailableEvent(bool available);
    void OfferwallAdCreditedEvent(const std::map<std::string, nlohmann::json>& dict);

    void Awake() override;
    void Start() override;

  private:
    bool Available() const;
    void Show(const engine::Object* requester, ResultHandler resultHandler);

    static engine::ProcessStatic<bool> _inAd;
    static engine::ProcessStatic<bool> _offerwallAvailable;
    static engine::ProcessStatic<bool> _inInterstitialAd;
    static engine::ProcessStatic<int> _noAds;
    static engine::ProcessStatic<bool> _vidOffered;
    static engine::ProcessStatic<RewardID> _rewardID;

    float _interstitialTime = 0;
    float _interstitialCount = 0;
    bool _adResultSuccess = false;
    bool _shouldGetReward = false;
    bool _adClosed = false;
};

// Keeps a video button disabled until a video is ready; polls every 0.5 s while disabled and, once
// live, stays live until it is disabled and enabled again.
class WatchAdsButtonStrict : public engine::Component {
  public:
    const char* TypeName() const override { return "WatchAdsButtonStrict"; }

    static constexpr float checkPeriod = 0.5f;

    engine::Ref<engine::GameObject> activeContents;
    engine::Ref<engine::GameObject> inactiveContents;

    bool state() const { return _state; }

    void OnEnable() override;
    void Update() override;

  private:
    void SetState(bool s);

    engine::Ref<engine::Button> _button;
    float _nextCheck = 0;
    bool _state = false;
};

// Marks a button as a video button; no behaviour.
class RewardedAdButton : public engine::Component {
  public:
    const char* TypeName() const override { return "RewardedAdButton"; }
};

} // namespace pitlane::services
