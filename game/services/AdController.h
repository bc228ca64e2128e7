#pragma once
// The advert controller's calls the garage board makes: whether an advert is on screen, and the report
// of a new highest car level to the publisher SDK. The controller and its SDK bridge are built later;
// the bridge registers itself here. Until then no advert ever shows and a report goes nowhere.

#include "game/core/CoreHooks.h"

#include <functional>

namespace pitlane::services {

class AdController {
  public:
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
    // The outcome handed to a requester; only Finished grants anything.
    enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
    using ResultHandler = std::function<void(ShowResult)>;

    // Whether a video can be shown now. Until the publisher SDK bridge is connected no video is ready.
    static bool IsRewardedVideoAvailable();
    // Plays a rewarded video and reports its outcome to the handler; with no video ready the handler is
    // never called. Returns at once.
    static void ShowRewardedAds(ResultHandler resultHandler);

    // What the publisher SDK bridge does with the reports.
    class Bridge {
      public:
        virtual ~Bridge() = default;
        virtual void SetCarMaxLevel(int level) = 0;
    };

    // An advert is on screen; only the advert mediation sets it, and nothing is connected to it.
    static bool InAd() { return _inAd; }
    // A merge made a car of a level never made before.
    static void SetCarMaxLevel(int level);

    static void Register(engine::Component* owner, Bridge* bridge);
    static Bridge* Current();

  private:
    static bool _inAd;
    static game::HookSlot<Bridge> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::services
