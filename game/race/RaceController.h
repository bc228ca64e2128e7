#pragma once
// The race scene's controller (scene 2 and scenes 4 to 9). The garage hands a race over through the
// class-wide race parameters (SetParameters / SetTutorialParameters, then the scene load); the
// controller lines the twelve cars up, paces them, runs the race frame (swipes, schedules, movement,
// overtakes, contact, drafting, the finish), ends the race, opens the end dialog and writes the result
// the garage pays from. The flags InRaceMode and SkipOfflineEarnings are read by the garage side.

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/race/RaceTypes.h"
#include "game/race/Racer.h"
#include "game/race/SwipeInput.h"
#include "game/track/RaceTrack.h"

#include <string>
#include <vector>

namespace pitlane::race {

class RaceHud;
class OpponentMarker;

// The race parameters, as the garage last set them; they outlive scene loads.
struct RaceParameters {
    int playerLevel = 34;
    int opponentLevel = 34;
    float difficulty = 0.5f; // stored and logged; the race does not use it
    bool boost = false;      // the revive boost: the player drives one level higher
    int raceEventIndx = 0;   // the garage's race slot; -999 for the scripted first race
    double reward1Amnt = 0;
    double reward2Amnt = 0;
    std::string reward1Spr; // sprite ids; empty = none
    std::string reward2Spr;
    std::string opponentSpr;
    std::string opponentNm;
    bool reverseTrack = false;
    engine::Ref<engine::Component> raceEvent; // the garage's slot object; kept, never read here
    RaceType raceType = RaceType::BOSS;
    int eventID = 0;
};

// What a finished race reports to analytics.
struct CompletedRaceInfo {
    int playerLevel = 0;
    int opponentLevel = 0;
    int place = 0;
    bool usedBoost = false;
    bool wasBossRace = false;
};

class RaceController : public engine::Component {
  public:
    static constexpr float raceStartDelay = 5.0f;
    static constexpr float raceDeadTime = 1.5f;
    static constexpr float opponentPace = 0.94f;
    static constexpr int FILLER_CARS = 10;
    static constexpr int OPPONENT_INDEX = 7;
    static constexpr float SORT_SECONDS = 5.0f;
    static constexpr int SCRIPTED_RACE_INDEX = -999;
    static constexpr int GARAGE_SCENE = 1;

    const char* TypeName() const override { return "RaceController"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- class-wide ----
    // A race scene is running: saves leave "lastEarnTime" alone, cars show no speed-boost trail.
    static engine::ProcessStatic<bool> InRaceMode;
    // One-shot: true (and cleared) when a race scene has started since the last read.
    static bool SkipOfflineEarnings();
    static engine::ProcessStatic<RaceParameters> parameters;
    // Seam for the advert-race popup: true after a won race, false after a lost one.
    static engine::ProcessStatic<bool> adRaceTrigger;
    // The onboarding listens: whether the next race completes the race tutorial, and a won race.
    static engine::Signal<bool> raceTutorialCompletionIntent;
    static engine::Signal<> raceTutorialForcedDone;
    // Tracking events for the publisher SDK ("NO1_NO_RESURRECTION_SUCCESS", "MATCH_REVIVE", ...).
    static engine::Signal<const std::string&> trackingEvent;
    static engine::Signal<const CompletedRaceInfo&> completedRace;

    static void SetParameters(int eventIndx, int playerLvl, int opponentLvl, float diff,
                              const std::string& reward1Sprite, double reward1Amount,
                              const std::string& reward2Sprite, double reward2Amount,
                              const std::string& opponentSprite, const std::string& opponentName,
                              bool playerBoost, bool reverse, engine::Component* _raceEvent, RaceType _type,
                              int _eventID);
    static void SetTutorialParameters();
    // The scene's controller; null outside a race scene.
    static RaceController* Instance();
    // The tracking event a result sends; empty when the race type selects none.
    static std::string TrackingEventName(RaceType type, int eventID, bool won, bool boost);

    // ---- scene data ----
    engine::Prefab racerTemplate;
    engine::Ref<engine::Animator> uiAnim;
    engine::Ref<engine::ParticleSystem> snowEffect;
    engine::Ref<engine::Image> winnerCar, loserCar;
    engine::Ref<engine::Text> winnerPlace, loserPlace, winnerText, loserText;
    engine::Ref<engine::GameObject> reward1Obj, reward2Obj;
    engine::Ref<engine::Image> reward1Image, reward2Image;
    engine::Ref<engine::Text> reward1Text, reward2Text;
    engine::Ref<engine::GameObject> trackReward;
    std::string defaultRewardSprite = "reward_coins";
    engine::Ref<engine::GameObject> endRaceDialog;
    engine::Ref<engine::Animator> endRaceAnim;
    engine::Ref<engine::GameObject> bonusPrize;
    engine::Ref<engine::Text> bonusPrizeAmount;
    engine::Ref<engine::Text> endRaceMessage;
    engine::Ref<engine::Button> doubleButton;
    engine::Ref<engine::Button> ResurrectionBtn;
    engine::Ref<engine::Button> retryButton;
    engine::Ref<engine::Button> quitButton;
    engine::Ref<RaceHud> hud;
    engine::Ref<OpponentMarker> opponentMarker;
    engine::Ref<engine::Transform> chaseCamera;

    // ---- run-time ----
    engine::Ref<garage::RaceTrack> track;
    std::vector<Racer*> racers; // race order between sorts (the leader last)
    engine::Ref<Racer> myRacer;
    engine::Ref<Racer> opponent;
    float opponentSpeedMultiplier = 1;
    float raceStartTime = 0;
    float draftLength = 0;
    bool activatedDraftingUI = false;
    float smoothTachVal = 0;
    int bonusPrizeAmnt = 0;

    bool RaceEnded() const { return _raceEnded; }
    bool OpponentFinished() const { return _opponentFinished; }
    bool DialogOpen() const { return _dialogOpen; }
    // The result as the race fixed it (place 0 until the player finishes).
    bool won() const { return _won; }
    int place() const { return _place; }

    Racer* CreateRacer(int carLevel, Racer::E_TYPE type, garage::RaceTrack* raceTrack, int lane);
    void GetNextRacers(const Racer* r, std::array<engine::Ref<Racer>, Racer::LANE_COUNT>& nextRacers) const;
    float swipeThreshold();

    // Swipes: one lane change per swipe.
    void ProcessInput();

    // The end.
    engine::Routine EndRace(bool won, int place);
    void ShowEndRaceDialog(bool won, int place);
    void QuitRace();
    void RetryRace();
    void RetryWithBoost();
    void PressedWatchRewardedAd();
    void WatchedRewardedAd();
    void WatchedAdForBoost();
    void DoubleRewardText(int rewardNum);
    void SetSpeedoAndTach(Racer& racer);
    // Whether a video button waits for its video (it takes no second press meanwhile).
    bool doubleVideoPending() const { return _doubleVideoPending; }
    bool boostVideoPending() const { return _boostVideoPending; }

    // Where a racer stands on the grid: the arc length of list index i (L the player's collision length,
    // enter the moved start line), and its row.
    static float GridArcLength(int index, float enter, float collisionLength);
    static int GridRow(int index);
    // A fresh lane pool from two draws (0..1 and 0..2).
    static std::vector<int> FreshLanePool(int draw3, int draw2);
    // The pacing time T: ((X - E) / (v_p s) x 0.9 - 7) x c.
    static float PacingTime(float enter, float exit, float playerSpeed, float speedMultiplier,
                            float correction);

    // The facing along an open road at arc (from the stretch just before it near the road's end).
    // The "race" section of a state dump: the parameters and, in a race scene, every racer in race order.
    static void DumpRace(nlohmann::ordered_json& out);
    static engine::Quaternion RoadRotation(const garage::RaceTrack& road, float arc);
    // The same in the road's own space.
    static engine::Quaternion LocalRoadRotation(const garage::RaceTrack& road, float arc);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void SetUpRace();
    void FillRewardDisplay();
    void BuildGrid();
    void ScheduleRacers();
    void RaceFrame(float now, float dt);
    engine::Routine FadeInHud();
    void LoadScene(int buildIndex);
    void ShowLoading();

    static engine::ProcessStatic<bool> _skipOfflineEarnings;
    static engine::ProcessStatic<engine::Ref<RaceController>> _instance;

    bool _raceEnded = false;
    bool _opponentFinished = false;
    bool _dialogOpen = false;
    bool _won = false;
    int _place = 0;
    float _nextRacersSort = 0;
    float _debugStartTime = 0;
    SwipeInput _swipes;
    std::vector<int> _lanePool;
    bool _doubleVideoPending = false;
    bool _boostVideoPending = false;
    bool _leaving = false;
    bool _doubled = false;
};

} // namespace pitlane::race
