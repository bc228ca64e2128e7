/*
 * Shows rewarded videos, pays their rewards and keeps the sound and the interstitial timer right
 * around adverts. A request goes through Show, which asks the SDK bridge on the phone, reports
 * success at once in the editor and does nothing on other platforms. ShowRewardedVideoAd adds a
 * reward id, and GiveReward calls whatever target SetRewardTarget registered for that id. The
 * opened and closed events mute and restore the sound, and WatchAdsButtonStrict polls availability
 * to switch a button on.
 */
#include "game/services/AdController.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformMode.h"
#include "engine/ui/Button.h"
#include "game/core/CoreHooks.h"
#include "game/core/GameController.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/MissionsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PellumSDKInterface.h"

#include <array>
#include <fmt/format.h>
#include <memory>

namespace pitlane::services {

using engine::PlatformMode;

// Starting values only: Awake replaces _noAds with the stored setting, and ShowRewardedVideoAd
// sets _rewardID before it asks for a video.
engine::ProcessStatic<bool> AdController::_inAd{false};
engine::ProcessStatic<bool> AdController::_offerwallAvailable{false};
engine::ProcessStatic<bool> AdController::_inInterstitialAd{false};
engine::ProcessStatic<int> AdController::_noAds{0};
engine::ProcessStatic<bool> AdController::_vidOffered{false};
engine::ProcessStatic<AdController::RewardID> AdController::_rewardID{AdController::RewardID::CONTINUE};

namespace {

// Falls back to OTHER when there is no runtime or no registered mode, which makes Available answer
// false.
PlatformMode Platform() {
    if (!engine::Runtime::HasCurrent()) return PlatformMode::OTHER;
    const PlatformMode* mode = engine::Runtime::Current().GetService<PlatformMode>();
    return mode ? *mode : PlatformMode::OTHER;
}

using RewardTarget = engine::Hook<void()>;

// One hook per reward id, created on the first call and kept until the process ends, so targets do
// not depend on a controller. The id is used as an index unchecked and must be below
// REWARD_ID_COUNT.
RewardTarget& TargetOf(AdController::RewardID id) {
    static std::array<std::unique_ptr<RewardTarget>, AdController::REWARD_ID_COUNT> targets = [] {
        std::array<std::unique_ptr<RewardTarget>, AdController::REWARD_ID_COUNT> made;
        // Each hook starts with an empty function, so paying a reward nobody has registered for
        // does nothing.
        for (auto& target : made)
            target = std::make_unique<RewardTarget>([] {});
        return made;
    }();
    return *targets[static_cast<size_t>(id)];
}

// Whether the one who asked for a video is still there to hear its result.
struct Requester {
    engine::Ref<const engine::Object> object;
    // Tells a requester that was given and has since been destroyed from one that was never given;
    // the empty reference alone looks the same in both cases.
    bool byObject = false;
    int sceneHandle = 0;

    // Without an object the request is tied to the active scene instead, and counts as abandoned
    // once another scene is active.
    static Requester Of(const engine::Object* requester) {
        Requester r;
        if (requester) {
            r.object = engine::Ref<const engine::Object>(requester);
            r.byObject = true;
        } else if (engine::Runtime::HasCurrent()) {
            r.sceneHandle = engine::Runtime::Current().activeScene().handle;
        }
        return r;
    }
    bool Present() const {
        if (byObject) return static_cast<bool>(object);
        return engine::Runtime::HasCurrent() &&
               engine::Runtime::Current().activeScene().handle == sceneHandle;
    }
};

} // namespace

// The names must stay in the order of the enum, since the id is the index. A value outside the
// table gives "CONTINUE".
const char* AdController::RewardIDName(RewardID id) {
    static constexpr const char* names[] = {"CONTINUE",       "SPEED_BOOST", "DOUBLE_OFFLINE",
                                            "FREE_STORE_CAR", "DO_RACE",     "DOUBLE_RACE_REWARD",
                                            "UPGRADE_CAR",    "RACE_BOOST",  "SPECIAL_OFFER"};
    const auto i = static_cast<size_t>(id);
    return i < std::size(names) ? names[i] : "CONTINUE";
}

const char* AdController::ShowResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Finished:
        return "Finished";
    case ShowResult::Skipped:
        return "Skipped";
    default:
        return "Failed";
    }
}

void AdController::Awake() {
    Singleton<AdController>::Awake();
    // A duplicate stops here, so it neither reads the setting again nor starts the SDK a second
    // time.
    if (isDuplicate()) return;
    _noAds = game::ZeltPlayerPrefs::GetInt(game::keys::NO_ADS, 0);
    // The only place where the game starts the publisher SDK bridge.
    if (Platform() == PlatformMode::PHONE) {
        if (PellumSDKInterface* sdk = PellumSDKInterface::Instance()) sdk->Init();
    }
}

// Sets the earliest time for an interstitial as a point in game time. It depends on the session
// count, so the game controller must have counted this session first: from the second session on,
// the returning player's delay applies.
void AdController::Start() {
    const float delay =
        game::GameController::numSessions >= 2 ? INTERSTITIAL_RETURNING_DELAY : INTERSTITIAL_FIRST_DELAY;
    _interstitialTime = static_cast<float>(engine::Runtime::Current().time().time) + delay;
    _interstitialCount = 0;
}

// On the phone the answer is the SDK's current flag, so it can change from one call to the next.
bool AdController::Available() const {
    switch (Platform()) {
    case PlatformMode::PHONE: {
        PellumSDKInterface* sdk = PellumSDKInterface::Instance();
        return sdk && sdk->GetVideoFlag();
    }
    case PlatformMode::EDITOR:
        return true;
    default:
        return false;
    }
}

bool AdController::IsRewardedVideoAvailable() {
    AdController* controller = Instance();
    return controller && controller->Available();
}

// With no requester the result is delivered only if the scene active now is still active then.
void AdController::ShowRewardedAds(ResultHandler resultHandler) {
    if (AdController* controller = Instance()) controller->Show(nullptr, std::move(resultHandler));
}

void AdController::ShowRewardedAds(const engine::Object* requester, ResultHandler resultHandler) {
    if (AdController* controller = Instance()) controller->Show(requester, std::move(resultHandler));
}

// If no video is available the handler is never called, so callers must not wait for an answer. In
// the editor the handler runs before this returns; on the phone it runs when the SDK reports back.
// A new request replaces the callback of one still pending.
void AdController::Show(const engine::Object* requester, ResultHandler resultHandler) {
    if (!Available()) return;
    const PlatformMode platform = Platform();
    if (platform == PlatformMode::EDITOR) {
        if (resultHandler) resultHandler(ShowResult::Finished);
    } else if (platform == PlatformMode::PHONE) {
        PellumSDKInterface* sdk = PellumSDKInterface::Instance();
        if (!sdk) return;
        // Installed one-shot: it clears itself before the requester hears the result, so a requester
        // that asks for the next video from its handler keeps its new handler.
        sdk->OnVideoCallBack = [who = Requester::Of(requester),
                                handler = std::move(resultHandler)](CallBackStatus status) {
            // Copied to locals because clearing OnVideoCallBack below can destroy this lambda
            // together with its captures. From there on only the locals may be used.
            const Requester requesterNow = who;
            const ResultHandler handlerNow = handler;
            if (PellumSDKInterface* current = PellumSDKInterface::Instance())
                current->OnVideoCallBack = nullptr;
            // Any status other than SUCCEED counts as Failed; Skipped is not produced on this
            // path.
            ShowResult result = ShowResult::Failed;
            if (status == CallBackStatus::SUCCEED) {
                game::Util::Log("CallBackStatus ShowResult SUCCEED");
                result = ShowResult::Finished;
            }
            // Checked only now, as the requester may have been destroyed while the video was
            // playing.
            if (!requesterNow.Present()) {
                engine::LogSink::Info(
                    fmt::format("Video result {} dropped: its requester is gone", ShowResultName(result)));
                return;
            }
            if (handlerNow) handlerNow(result);
        };
    }
    game::Util::Log("展示视频");
    if (platform == PlatformMode::PHONE) {
        // Comes after the callback is installed, so even an immediate answer finds its handler.
        if (PellumSDKInterface* sdk = PellumSDKInterface::Instance()) sdk->ShowVideo();
    }
}

// The controller itself is the requester, so the result still counts after a change of scene as
// long as the controller lives. The handler reads _rewardID when the result arrives, not when the
// video was asked for.
void AdController::ShowRewardedVideoAd(RewardID reward) {
    AdController* controller = Instance();
    if (!controller) return;
    _rewardID = reward;
    controller->Show(controller, [](ShowResult result) {
        if (result == ShowResult::Finished) GiveReward(*_rewardID);
    });
}

// The target is registered before the video is requested, because in the editor the reward is paid
// inside the second call.
void AdController::ShowRewardedAdForRace(const engine::Object* raceSlot, std::function<void()> startRace) {
    SetRewardTarget(RewardID::DO_RACE, raceSlot, std::move(startRace));
    ShowRewardedVideoAd(RewardID::DO_RACE);
}

// Passing an empty function removes the target, after which the reward pays nothing but is still
// counted.
void AdController::SetRewardTarget(RewardID id, const engine::Object* owner, std::function<void()> pay) {
    if (!pay) {
        TargetOf(id).Clear();
        return;
    }
    TargetOf(id).Set(owner, std::move(pay));
}

void AdController::GiveReward(RewardID id) {
    AnalyticsManager::CustomEvent("WatchedRewardedAd");
    // A reward whose target is not in the scene is skipped; the counting below still happens.
    TargetOf(id)();
    _vidOffered = false;
    // Cleared so that a close event arriving afterwards does not pay again.
    if (AdController* controller = Instance()) controller->_shouldGetReward = false;
    menus::MissionsManager::IncrementMission(menus::MissionType::WATCH_ADS, 0);
    game::ZeltPlayerPrefs::SetInt(game::keys::NUM_AD_WATCHES_REWARDED,
                                  game::ZeltPlayerPrefs::GetInt(game::keys::NUM_AD_WATCHES_REWARDED, 0) + 1);
}

// Requests the video and ends one frame later, without waiting for the result. In the editor the
// outcome is already set by then; on the phone it is set whenever the callback arrives.
engine::Routine AdController::ShowRewardedVideo(std::function<void(bool)> result) {
    (void)result; // the caller reads the outcome from adResultSuccess
    // Reset first, so that an earlier success is not taken for this video's.
    _adResultSuccess = false;
    engine::Ref<AdController> self(this);
    ShowRewardedAds(this, [self](ShowResult outcome) {
        if (AdController* controller = self.Get())
            controller->_adResultSuccess = outcome == ShowResult::Finished;
    });
    co_await engine::Wait::NextFrame();
}

// Phone events go to the SDK, the editor only logs them, and all other platforms use the iOS
// bridge. SetCarMaxLevel splits the same way.
void AdController::UserCustomEvent(const std::string& eventName) {
    switch (Platform()) {
    case PlatformMode::PHONE:
        game::Util::Log("打点——自定义事件: " + eventName);
        if (PellumSDKInterface* sdk = PellumSDKInterface::Instance()) sdk->UserCustomEvent(eventName);
        break;
    case PlatformMode::EDITOR:
        game::Util::Log("打点——自定义事件: " + eventName);
        break;
    default:
        IOSCustomEvent::UserCustomEvent(eventName);
        break;
    }
}

void AdController::SetCarMaxLevel(int level) {
    switch (Platform()) {
    case PlatformMode::PHONE:
        if (PellumSDKInterface* sdk = PellumSDKInterface::Instance()) sdk->StartLevel(std::to_string(level));
        break;
    case PlatformMode::EDITOR:
        game::Util::Log(fmt::format("当前汽车最高等级 {}", level));
        break;
    default:
        IOSCustomEvent::SetCarMaxLevel(std::to_string(level));
        break;
    }
}

// Updates the value in memory for this run and the stored one for the next, and saves at once so
// that the purchase does not wait for a later save.
void AdController::NoAdsPurchased() {
    _noAds = 1;
    game::ZeltPlayerPrefs::SetInt(game::keys::NO_ADS, 1);
    game::ZeltPlayerPrefs::Save();
}

void AdController::RestartInterstitialTime() {
    _interstitialTime = static_cast<float>(engine::Runtime::Current().time().time) + INTERSTITIAL_PERIOD;
}

// The timer restarts after the wait, so a full period passes between the end of the wait and the
// next interstitial.
engine::Routine AdController::WaitThenNoInsterstitial(float waitTime) {
    co_await game::Util::WaitForSeconds(waitTime, 0);
    _inInterstitialAd = false;
    RestartInterstitialTime();
}

// Resets the flags left by the previous video before this one can earn anything;
// RewardedVideoAdClosedEvent reads them at the end.
void AdController::RewardedVideoAdOpenedEvent() {
    _shouldGetReward = false;
    _adClosed = false;
    engine::AudioListener::SetVolume(0);
    _inAd = true;
}

void AdController::RewardedVideoAdClosedEvent() {
    // The onboarding's suggestions would be reset here; the onboarding keeps none yet.
    AdDone();
    _adClosed = true;
    // Runs after AdDone, so the sound and the timer are already restored when the reward's target
    // is called.
    if (_shouldGetReward) GiveReward(RewardID::CONTINUE);
}

// Shared by rewarded and interstitial adverts. The volume is worked out from the stored switch
// rather than remembered from before the advert, so a player who turned the sound off stays muted.
void AdController::AdDone() {
    _inAd = false;
    RestartInterstitialTime();
    // The sound switch is stored as "soundOn" (1 on, 0 off); without it sound is on.
    const bool muted = !game::ZeltPlayerPrefs::GetBool(game::keys::SOUND_ON, true);
    engine::AudioListener::SetVolume(muted ? 0.0f : 1.0f);
}

void AdController::InterstitialAdOpenedEvent() {
    engine::AudioListener::SetVolume(0);
}

void AdController::InterstitialAdClosedEvent() {
    game::ZeltPlayerPrefs::SetInt(game::keys::NUM_AD_WATCHES_INTERSTITIAL,
                                  game::ZeltPlayerPrefs::GetInt(game::keys::NUM_AD_WATCHES_INTERSTITIAL, 0) +
                                      1);
    AnalyticsManager::ViewedAd(false, RewardID::CONTINUE);
    AdDone();
}

void AdController::OfferwallAvailableEvent(bool available) {
    _offerwallAvailable = available;
}

void AdController::OfferwallAdCreditedEvent(const std::map<std::string, nlohmann::json>& dict) {
    auto it = dict.find("credits");
    // Only a JSON integer is accepted: 25 pays 25 gems, while "25" and 25.0 are ignored, as are
    // zero and negative amounts below.
    if (it == dict.end() || !it->second.is_number_integer()) return;
    const long long credits = it->second.get<long long>();
    if (credits <= 0) return;
    game::CurrencyDisplayHook::giveRewardedGems(static_cast<double>(credits), 0, 0, 50, 1, 0, 360, 1, true);
}

// Starts switched off on every enable. The first check comes in an Update whose time is past this
// moment, since the comparison there is strict.
void WatchAdsButtonStrict::OnEnable() {
    SetState(false);
    _nextCheck = static_cast<float>(engine::Runtime::Current().time().time);
}

void WatchAdsButtonStrict::Update() {
    const float now = static_cast<float>(engine::Runtime::Current().time().time);
    // Once a video has been found the button stays on and polling stops until the object is
    // enabled again; while it is off, it asks once per checkPeriod.
    if (_state || !(now > _nextCheck)) return;
    SetState(AdController::IsRewardedVideoAvailable());
    _nextCheck = now + checkPeriod;
}

void WatchAdsButtonStrict::SetState(bool s) {
    _state = s;
    // The button is looked up on first use and kept. An object without one still swaps its active
    // and inactive contents.
    if (!_button) _button = engine::Ref<engine::Button>(gameObject()->GetComponent<engine::Button>());
    if (engine::Button* button = _button.Get()) button->SetInteractable(s);
    if (engine::GameObject* active = activeContents.Get()) active->SetActive(s);
    if (engine::GameObject* inactive = inactiveContents.Get()) inactive->SetActive(!s);
}

} // namespace pitlane::services
