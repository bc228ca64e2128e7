/*
 * Runs the tutorial race as a chain of waiting points. A timeline event such as WaitForDodgeCar1
 * sets the current step and shows its panel; the matching tap or swipe goes through
 * ProcessInputStep, which fires the animator trigger that moves the timeline on and sets the step
 * back to NONE. Input that does not match the current step has no effect on the timeline. Update
 * polls the swipes first and then handles engine volume, pitch and tyres from the distance the
 * player's car moved since the last frame. Finish opens the race scene.
 */
#include "game/race/RaceTutorialController.h"

#include "engine/core/Input.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/startup/LoadingScreen.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::race {

using engine::InverseLerp;
using engine::Lerp;
using Step = RaceTutorialController::E_INPUT_STEP;

void RaceTutorialController::Describe(nlohmann::ordered_json& out) const {
    out["inputStep"] = static_cast<int>(_currentInputStep);
    out["finished"] = _finished;
}

void RaceTutorialController::SetCurrentInputStep(E_INPUT_STEP step) {
    _currentInputStep = step;
    // The time stamp starts the input guard in ProcessInputStep, so steps must be changed through
    // this method and not by writing the field.
    lastStepChangeTime = engine::Time::time();
    ShowPanelFor(step);
}

void RaceTutorialController::ShowPanelFor(E_INPUT_STEP step) {
    // Panels are matched by step number, so the list needs an entry for NONE at index 0, which may
    // be empty. Showing one panel hides the others.
    for (size_t i = 0; i < stepPanels.size(); ++i)
        if (stepPanels[i]) stepPanels[i]->SetActive(static_cast<int>(i) == static_cast<int>(step));
}

void RaceTutorialController::Awake() {
    // An animator set in the scene is kept; the object's own one is the fallback. With neither, no
    // timeline events are registered.
    if (!animator) animator = GetComponent<engine::Animator>();
    engine::Animator* anim = animator.Get();
    if (!anim) return;
    // Wraps handlers that take no argument; the two events that carry an integer are registered
    // separately below.
    auto on = [this, anim](const char* name, std::function<void()> act) {
        anim->RegisterEvent(
            name, [act = std::move(act)](const engine::AnimationEventArgs&) { act(); }, this);
    };
    on("WaitForDodgeCar1", [this] { WaitForDodgeCar1(); });
    on("WaitForDodgeCar2", [this] { WaitForDodgeCar2(); });
    on("ExplainDraftBoost", [this] { ExplainDraftBoost(); });
    on("WaitForDraftBoost", [this] { WaitForDraftBoost(); });
    on("LockEngine", [this] { LockEngine(); });
    on("MuteEngine", [this] { MuteEngine(); });
    on("UnmuteEngine", [this] { UnmuteEngine(); });
    on("EndAudio", [this] { EndAudio(); });
    on("Finish", [this] { Finish(); });
    on("PlayButtonPop", [this] { PlayButtonPop(); });
    anim->RegisterEvent(
        "PlayPopUpSound", [this](const engine::AnimationEventArgs& e) { PlayPopUpSound(e.intParameter); },
        this);
    anim->RegisterEvent(
        "PlayBoostSound", [this](const engine::AnimationEventArgs& e) { PlayBoostSound(e.intParameter); },
        this);
}

void RaceTutorialController::Start() {
    garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    for (size_t i = 0; i < carHolders.size() && factory; ++i) {
        engine::Transform* holder = carHolders[i].Get();
        // The level depends on the holder's place in the list: the first gets playerCarLevel and
        // the rest otherCarLevel. An empty holder, or a product that is not a Car, is skipped.
        auto* car = holder ? dynamic_cast<garage::Car*>(
                                 factory->Create(i == 0 ? playerCarLevel : otherCarLevel, false, false, true))
                           : nullptr;
        if (!car) continue;
        car->transform()->SetParent(holder, false);
        car->transform()->SetLocalPosition(engine::Vector3(0));
        car->transform()->SetLocalRotation(engine::IdentityQuaternion());
        car->gameObject()->SetActive(true);
        car->SetVisual(true, false);
        if (i == 0)
            playerCar = car;
        else
            otherCars.emplace_back(car);
    }
    if (playerCar) {
        // Taken after the car sits in its holder. Otherwise the first measured distance would run
        // from the origin to the car and count as one huge step.
        _lastEnginePos = playerCar->transform()->position();
        playerCar->RecomputeTires();
    }
    for (const auto& car : otherCars)
        if (car) car->RecomputeTires();
    // Shows the opening panel without going through SetCurrentInputStep, so the time stamp is left
    // alone.
    ShowPanelFor(_currentInputStep);
}

void RaceTutorialController::ProcessInputStep(E_INPUT_STEP step) {
    if (step != _currentInputStep || step == Step::NONE) return;
    // Input within 0.2 s of a step change is dropped, so a gesture still under way when the panel
    // appears does not answer it.
    if (engine::Time::time() - lastStepChangeTime < INPUT_GUARD_SECONDS) return;
    engine::Animator* anim = animator.Get();
    switch (step) {
    case Step::PRESS_START:
        if (anim) anim->SetTrigger("step1");
        for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true))
            ps->Stop(true);
        break;
    case Step::DODGE_CAR_1:
    case Step::DRAFT_BOOST_INFO:
    case Step::DRAFT_BOOST:
    case Step::DODGE_CAR_2: {
        static const char* const TRIGGERS[] = {"step2", "step2.5", "step3", "step4"};
        // The enum values run from 2 to 5 in the order of the table, so step - 2 is the index:
        // DRAFT_BOOST_INFO is 3 and gives "step2.5". Renumbering the enum or reordering the table
        // breaks this.
        if (anim) anim->SetTrigger(TRIGGERS[static_cast<int>(step) - 2]);
        if (fingerAnim) fingerAnim->SetTrigger("Idle");
        break;
    }
    default:
        return;
    }
    // Back to NONE, so a second gesture cannot fire the same trigger again. The timeline sets the
    // next step when it reaches its next waiting point.
    SetCurrentInputStep(Step::NONE);
}

void RaceTutorialController::WaitForDodgeCar1() {
    if (fingerAnim) fingerAnim->SetTrigger("Right");
    SetCurrentInputStep(Step::DODGE_CAR_1);
}

void RaceTutorialController::WaitForDodgeCar2() {
    if (fingerAnim) fingerAnim->SetTrigger("Right");
    SetCurrentInputStep(Step::DODGE_CAR_2);
}

void RaceTutorialController::ExplainDraftBoost() {
    SetCurrentInputStep(Step::DRAFT_BOOST_INFO);
}

void RaceTutorialController::WaitForDraftBoost() {
    if (fingerAnim) fingerAnim->SetTrigger("Left");
    SetCurrentInputStep(Step::DRAFT_BOOST);
}

void RaceTutorialController::EndAudio() {
    _endAudio = true;
    game::SoundManager::PlaySound2D(game::GameSound::RaceWin, 1);
}

void RaceTutorialController::Finish() {
    // A repeated Finish event would otherwise load the scene twice.
    if (_finished) return;
    _finished = true;
    game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
    if (game::LoadingScreen* loading = game::LoadingScreen::Instance())
        loading->LoadScene(RACE_SCENE);
    else
        engine::SceneManager::LoadSceneAsync(RACE_SCENE);
}

void RaceTutorialController::PlayPopUpSound(int on) {
    game::SoundManager::PlaySound2D(on == 0 ? game::GameSound::CharacterOut : game::GameSound::CharacterIn,
                                    1);
}

void RaceTutorialController::PlayBoostSound(int boost) {
    static const game::GameSound SOUNDS[] = {
        game::GameSound::DraftBoostArrow1, game::GameSound::DraftBoostArrow2,
        game::GameSound::DraftBoostArrow3, game::GameSound::DraftBoostStart};
    // The event's integer indexes the table, so values outside 0 to 3 play nothing.
    if (boost >= 0 && boost <= 3) game::SoundManager::PlaySound2D(SOUNDS[boost], 1);
}

void RaceTutorialController::PlayButtonPop() {
    game::SoundManager::PlaySound2D(game::GameSound::DraftBoostArrow1, 1);
}

void RaceTutorialController::TapToContinue() {
    // An accepted tap leaves the step at NONE, so the second test fails and one tap cannot answer
    // both panels.
    if (_currentInputStep == Step::PRESS_START) {
        ProcessInputStep(Step::PRESS_START);
        game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
    }
    if (_currentInputStep == Step::DRAFT_BOOST_INFO) {
        ProcessInputStep(Step::DRAFT_BOOST_INFO);
        game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
    }
}

float RaceTutorialController::swipeThreshold() {
    return _swipes.swipeThreshold();
}

void RaceTutorialController::ProcessInput() {
    const int side = _swipes.ProcessInput();
    if (side > 0) {
        // Both dodges use the same swipe. At most one of these calls takes effect: the step that
        // is not current is refused, and once the first is accepted the step is NONE.
        ProcessInputStep(Step::DODGE_CAR_1);
        ProcessInputStep(Step::DODGE_CAR_2);
    } else if (side < 0) {
        ProcessInputStep(Step::DRAFT_BOOST);
    }
}

void RaceTutorialController::Update() {
    ProcessInput();
    const float dt = engine::Time::deltaTime();
    engine::AudioSource* audio = engineAudio.Get();
    // Without a player car the position stays at the origin, so the measured distance is 0.
    const engine::Vector3 position = playerCar ? playerCar->transform()->position() : engine::Vector3(0);
    // The order sets the priority: once EndAudio has run, the fade to silence wins over both
    // muting and unmuting.
    if (_endAudio) {
        if (audio) audio->volume = Lerp(audio->volume, 0, 2 * dt);
    } else if (_muted) {
        // Muting lowers the engine to 0.3 and does not silence it. Pitch and tyres are left alone
        // in this state.
        if (audio) audio->volume = Lerp(audio->volume, 0.3f, 5 * dt);
    } else {
        if (audio) audio->volume = Lerp(audio->volume, 1, 5 * dt);
        _stepDistance = glm::distance(position, _lastEnginePos);
        if (playerCar) playerCar->RotateTires(_stepDistance);
        // The other cars' tyres turn by the player's distance, not by their own.
        for (const auto& car : otherCars)
            if (car) car->RotateTires(_stepDistance);
        if (_noMorePitch) {
            if (audio) audio->volume = engine::MoveTowards(audio->volume, 0, 0.5f * dt);
        } else if (dt > 0) {
            const float speed = _stepDistance / dt / (speedUnit > 0 ? speedUnit : 1);
            // Smooths out uneven frames by taking 40% of the new speed each time: from 0, a
            // measured speed of 10 gives 4, and so a pitch of 0.5 + 0.3 * 0.4 = 0.62.
            _smoothCarSpeed = Lerp(_smoothCarSpeed, speed, 0.4f);
            const float pitch = Lerp(_enginePitchMin, _enginePitchMax,
                                     InverseLerp(_carSpeedMin, _carSpeedMax, _smoothCarSpeed));
            // Pitch can rise but not fall, so the engine note holds when the car slows.
            if (audio && pitch > audio->pitch) audio->pitch = pitch;
        }
    }
    // Updated in the muted and ending states too; otherwise the first frame after unmuting would
    // count the whole distance driven meanwhile as one step.
    _lastEnginePos = position;
}

} // namespace pitlane::race
