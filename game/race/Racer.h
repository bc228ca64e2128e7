#pragma once
// One car of a race (the player's, the opponent or a filler car): its arc length along the race road,
// its lane, its speed model (level speed factor, bends, collisions, draft boost, pacing schedule) and
// its own per-frame work (recovery, bends, lane glide, boost decay, camera follow, tyres, sounds). The
// race controller moves it; the racer never moves itself along the road.

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Audio.h"
#include "game/track/Car.h"
#include "game/track/RaceTrack.h"

#include <array>
#include <vector>

namespace pitlane::race {

class DraftingUI;
class DraftBoostEffect;

class Racer : public engine::Component {
  public:
    enum class E_TYPE { PLAYER = 0, OPPONENT = 1, NPC = 2 };

    static constexpr float laneWidth = 0.275f;
    static constexpr float draftBoostMultiplier = 1.2f;
    static constexpr float minRacerSpeed = 1.5f;
    static constexpr float maxRacerSpeed = 7.0f;
    static constexpr float minAngle_in = 0;
    static constexpr float maxAngle_in = 3;
    static constexpr float minAngle_out = 0;
    static constexpr float maxAngle_out = 25;
    static constexpr float _minSpeedoSpeed = 50;
    static constexpr float _maxSpeedoSpeed = 250;
    static constexpr int LANE_COUNT = 4;
    // The lane centres sit this far either side of the road's middle.
    static constexpr float OUTER_LANE_X = 0.4125f;
    static constexpr int LANE_CHECK_RESULTS = 10;

    const char* TypeName() const override { return "Racer"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- template parts ----
    engine::Ref<engine::Transform> carParent;
    engine::Ref<engine::Transform> carAnimParent;
    engine::Ref<engine::Transform> cameraParent;
    engine::Prefab draftBoostEffectPrefab;
    engine::Prefab collisionEffectPrefab;
    engine::Prefab draftingUIPrefab;
    engine::Ref<engine::AudioSource> tireSource, idleSource, revSource, crashSource;
    engine::AudioClip startSound;
    std::vector<engine::AudioClip> crashSounds;
    engine::AnimationCurve revAttenuationCurve = engine::AnimationCurve::Constant(0, 1, 1);
    engine::AnimationCurve angleCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve audioEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float lowFovCameraOffset = -3;
    float highFovCameraOffset = -1;
    // Sideways swing of the camera per degree of bend.
    float cameraSwingPerDegree = 0.0075f;

    // ---- run-time state ----
    float arcLength = 0;
    engine::Ref<garage::Car> car;
    E_TYPE type = E_TYPE::NPC;
    int lane = 0;
    engine::Vector3 laneOffset{0, 0, 0};
    engine::Ref<engine::Transform> chaseCam;
    engine::Ref<garage::RaceTrack> track;
    std::vector<engine::Ref<DraftBoostEffect>> draftBoostEffects;
    engine::Ref<engine::ParticleSystem> collisionEffect;
    engine::Ref<DraftingUI> draftingUI;
    int startingRow = 0;
    bool startBoost = false;
    float idleRandom = 0;
    float _startArcLength = 0, _endArcLength = 0;
    float queuedDraftBoost = 0, draftBoost = 0, targetDraftBoost = 0;
    engine::Ref<Racer> draftRacer;
    float schedStartTime = -1, schedTargetTime = 0;
    float scheduleSpeed = 0;
    float lastScheduleArcLength = 0;
    float collisionMultiplier = 1;
    float minSpeed = 0.6f;
    float turnMultiplier = 1, targetTurnMultiplier = 1;
    float scheduleMix = 0;
    float nextLaneSwitch = 2;
    float angleDiff = 0, smoothAngleDiff = 0;
    float bodyRumble = 0;
    bool canBoost = false;
    bool startedRace = false;
    float draftBoostForEffect = -1;
    bool finishedRace = false;
    engine::Vector3 draftUiScale{1, 1, 1};
    // Lane choice scratch (one racer per lane).
    std::array<engine::Ref<Racer>, LANE_COUNT> nextRacers;
    engine::Ref<Racer> leftRacer, rightRacer;

    // The player's racer, set when it starts.
    static Racer* myRacer();

    // ---- set-up ----
    void SetUp(int carLevel, E_TYPE racerType, garage::RaceTrack* raceTrack, int startLane);
    // The car drives as a car of this level (not below 0); the cached speed factor is cleared.
    void FakeLevel(int lvl);
    int level() const;
    std::string GetSprite() const;

    // ---- speed ----
    // Lerp(1.5, 7, InverseLerp(0, max(49, top level), level)); cached.
    float speedMultiplier() const;
    float ModifiedSpeed() const;
    float maxSpeed() const;
    float collisionLength() const;
    float carAngleMultiplier() const;
    float draftBoostDecay() const;
    // InverseLerp(0, top level, level).
    float LevelFraction() const;
    static float CalaSpeed(int level);
    // The catalogue's top level (0 without a factory) and a level's speed factor.
    static int TopLevel();
    static float LevelSpeedFactor(int level);
    static float LaneX(int lane);

    // ---- schedule ----
    void Schedule(float targetArcLength, float startTime, float targetTime);
    bool ProgressSchedule(float& scheduledArcLength);
    bool InSchedule() const;
    // Where the schedule's straight line ends.
    float scheduleTargetArcLength() const { return _scheduleTo; }

    // ---- race events ----
    bool FinishRace();
    bool DidFinishRace() const { return finishedRace; }
    void Collide(float factor, bool noEffect);
    void PlayCollisionSound();
    static bool CanCollide(const Racer* a, const Racer* b);
    engine::Vector3 CarPosition() const;

    // ---- lanes ----
    void SetLane(int newLane);
    void SwitchLanes(bool right);
    bool CheckLane(bool right);
    void SwitchToBestLane();

    // ---- drafting ----
    float GetDraftLength(const Racer& other);
    bool QueueDraftBoost(float factor, bool force, Racer* fromRacer);
    void ClearDraftBoost(const Racer* r);
    void ApplyDraftBoost();
    void ShowDraftBoost(float strength);
    void ActivateDraftingUI();
    float curDraftLength() const { return _curDraftLength; }

    // ---- presentation ----
    float TachVal() const;
    float SpeedoSpeed(float norm) const { return engine::Lerp(0.0f, myMaxSpeedoSpeed(), norm); }
    float myMaxSpeedoSpeed() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    engine::Routine StartRoutine_();
    void DoStartActions();
    void BuildEffectsRig();
    void UpdateLaneMotion();
    void UpdateBends(float dt);
    void UpdateCamera();
    void UpdateSounds(float dt);
    void PlaceDraftingUI(float dt);
    engine::Animator* animator() const;

    float _laneChangeSpeed() const;
    mutable float _laneChangeSpeedCache = -1;
    mutable float _collisionLength = 0;
    mutable float _speedMultiplier = 0;
    mutable float _maxSpeed = 0;
    mutable float _draftBoostDecay = -1;
    mutable float _carAngleMultiplier = -1;
    mutable float _myMaxSpeedoSpeed = 0;
    float _curDraftLength = 0;
    bool _haveDraftLength = false;
    float _scheduleFrom = 0, _scheduleTo = 0;
    float _nextDraftLengthCheck = -1;
    float _lastCollisionSound = -100;
    float _lastCollide = -100;
    int _impactType = 0;
    float _idlePitch = -1, _minTirePitch = -1, _maxTirePitch = -1, _minRevPitch = -1, _maxRevPitch = -1;
    engine::Vector3 _lastPosition{0, 0, 0};
    bool _havePosition = false;
    float _shownSteering = 1000; // the steering angle last given to the car
    std::array<engine::Collider*, LANE_CHECK_RESULTS> laneCheckResults{};
    int numLaneCheckResults = 0;
};

} // namespace pitlane::race
