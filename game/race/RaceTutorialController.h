#pragma once
// The scripted first race (scene 3): a timeline moves the player's car and a few others and stops at
// its waiting points until the player does what the panel asks (tap to start, swipe right to dodge, read
// the draft explanation, swipe left to use the boost, swipe right again); at its end the first real race
// opens (scene 2) with the tutorial's race parameters. It also drives the engine sound and the tyres.

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "game/race/SwipeInput.h"
#include "game/track/Car.h"

#include <vector>

namespace pitlane::race {

class RaceTutorialController : public engine::Component {
  public:
    enum class E_INPUT_STEP {
        NONE = 0,
        PRESS_START = 1,
        DODGE_CAR_1 = 2,
        DRAFT_BOOST_INFO = 3,
        DRAFT_BOOST = 4,
        DODGE_CAR_2 = 5
    };

    static constexpr float _carSpeedMin = 0, _carSpeedMax = 10;
    static constexpr float _enginePitchMin = 0.5f, _enginePitchMax = 0.8f;
    static constexpr float INPUT_GUARD_SECONDS = 0.2f;
    static constexpr int RACE_SCENE = 2;

    const char* TypeName() const override { return "RaceTutorialController"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Scene data.
    engine::Ref<engine::Animator> fingerAnim;
    engine::Ref<engine::AudioSource> engineAudio;
    engine::Ref<garage::Car> playerCar;
    std::vector<engine::Ref<garage::Car>> otherCars;
    // Where the cars ride (the timeline moves these); the first holds the player's car. The cars are made
    // from the scene's factory when the controller starts.
    std::vector<engine::Ref<engine::Transform>> carHolders;
    int playerCarLevel = 4;
    int otherCarLevel = 1;
    // The explanation shown while the timeline waits for each step (index = the step's number).
    std::vector<engine::Ref<engine::GameObject>> stepPanels;
    // Car distances are measured in these world units per speed unit of the pitch curve.
    float speedUnit = 1;

    engine::Ref<engine::Animator> animator;

    E_INPUT_STEP currentInputStep() const { return _currentInputStep; }
    void SetCurrentInputStep(E_INPUT_STEP step);
    float lastStepChangeTime = 0;

    void ProcessInputStep(E_INPUT_STEP step);

    // Timeline events.
    void WaitForDodgeCar1();
    void WaitForDodgeCar2();
    void ExplainDraftBoost();
    void WaitForDraftBoost();
    void LockEngine() { _noMorePitch = true; }
    void MuteEngine() { _muted = true; }
    void UnmuteEngine() { _muted = false; }
    void EndAudio();
    void Finish();
    void PlayPopUpSound(int on);
    void PlayBoostSound(int boost);
    void PlayButtonPop();

    // Buttons.
    void TapToContinue();
    void OnStartTutorialPressed() { ProcessInputStep(E_INPUT_STEP::PRESS_START); }
    void OnDismissDraftInfoPressed() { ProcessInputStep(E_INPUT_STEP::DRAFT_BOOST_INFO); }

    // Swipes, read as in the race: right dodges, left uses the boost.
    float swipeThreshold();
    void ProcessInput();

    bool finished() const { return _finished; }
    bool muted() const { return _muted; }
    bool engineLocked() const { return _noMorePitch; }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void ShowPanelFor(E_INPUT_STEP step);

    E_INPUT_STEP _currentInputStep = E_INPUT_STEP::PRESS_START;
    engine::Vector3 _lastEnginePos{0, 0, 0};
    float _smoothCarSpeed = 0;
    float _stepDistance = 0;
    bool _noMorePitch = false;
    bool _muted = true;
    bool _endAudio = false;
    bool _finished = false;
    SwipeInput _swipes;
};

} // namespace pitlane::race
