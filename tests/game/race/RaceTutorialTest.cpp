// The scripted first race on the real runtime: the timeline waits at each step for the right input, a
// guard ignores input within 0.2 s of a step change, a swipe the wrong way does nothing, and the end opens
// the first real race with the tutorial's parameters.

#include "engine/anim/Animator.h"
#include "tests/game/race/RaceFixture.h"
#include "game/race/RaceTutorialController.h"

namespace pitlane::game::test {
namespace {

using InputStep = race::RaceTutorialController::E_INPUT_STEP;

class RaceTutorialTest : public RaceFixture {
  protected:
    race::RaceTutorialController* Open() {
        RaceController::SetTutorialParameters();
        runtime().LoadFirstScene(SCENE_RACE_TUTORIAL);
        Step();
        tutorial = engine::GameObject::FindObjectOfType<race::RaceTutorialController>();
        EXPECT_NE(tutorial, nullptr);
        return tutorial;
    }
    bool WaitFor(InputStep step) {
        return RunUntil([&] { return tutorial->currentInputStep() == step; }, 10);
    }
    void Settle() { RunSeconds(0.3); }
    std::string State() { return tutorial->animator->GetCurrentState(); }
    race::RaceTutorialController* tutorial = nullptr;
};

TEST_F(RaceTutorialTest, TheTimelineWaitsForEachStepInTurnAndEndsInTheFirstRace) {
    Open();
    ASSERT_TRUE(tutorial->playerCar);
    EXPECT_EQ(tutorial->otherCars.size(), 3u);
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::PRESS_START);
    EXPECT_TRUE(tutorial->stepPanels[1]->activeSelf());
    Settle();
    RunSeconds(2);
    EXPECT_EQ(State(), "Intro"); // nothing moves until the start is tapped
    const engine::Vector3 before = tutorial->playerCar->transform()->position();
    Click(engine::GameObject::Find("RaceTutorial/Canvas/StartPanel/StartButton")
              ->GetComponent<engine::Button>());
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::NONE);
    ASSERT_TRUE(WaitFor(InputStep::DODGE_CAR_1));
    EXPECT_GT(glm::distance(tutorial->playerCar->transform()->position(), before), 100);
    // The timeline holds while it waits.
    RunSeconds(3);
    EXPECT_EQ(State(), "Wait1");
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::DODGE_CAR_1);
    Swipe(300);
    ASSERT_TRUE(WaitFor(InputStep::DRAFT_BOOST_INFO));
    Settle();
    Click(engine::GameObject::Find("RaceTutorial/Canvas/DraftInfoPanel/ContinueButton")
              ->GetComponent<engine::Button>());
    ASSERT_TRUE(WaitFor(InputStep::DRAFT_BOOST));
    Settle();
    Swipe(-300);
    ASSERT_TRUE(WaitFor(InputStep::DODGE_CAR_2));
    Settle();
    Swipe(300);
    ASSERT_TRUE(RunUntil([&] { return tutorial->engineLocked(); }, 10));
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::GetActiveScene().buildIndex == SCENE_RACE; }, 10));
    // The first race runs with the tutorial's parameters.
    Step(2);
    ASSERT_NE(RaceController::Instance(), nullptr);
    EXPECT_EQ(RaceController::parameters->raceEventIndx, -999);
    EXPECT_EQ(player().level(), 4);
    EXPECT_EQ(opponent().level(), 1);
}

TEST_F(RaceTutorialTest, InputWithinTheGuardOrTheWrongWayIsIgnored) {
    Open();
    Settle();
    // A double tap on the start advances once.
    tutorial->TapToContinue();
    tutorial->TapToContinue();
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::NONE);
    ASSERT_TRUE(WaitFor(InputStep::DODGE_CAR_1));
    // Straight after the step change the guard holds.
    Swipe(300, 1);
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::DODGE_CAR_1);
    Settle();
    // A left swipe while a right one is asked for does nothing.
    Swipe(-300);
    RunSeconds(1);
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::DODGE_CAR_1);
    EXPECT_EQ(State(), "Wait1");
    // Taps do not dodge either.
    tutorial->TapToContinue();
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::DODGE_CAR_1);
    Swipe(300);
    EXPECT_EQ(tutorial->currentInputStep(), InputStep::NONE);
}

TEST_F(RaceTutorialTest, AfterTheEngineLocksTheTyresKeepTurning) {
    Open();
    tutorial->UnmuteEngine();
    tutorial->LockEngine();
    tutorial->engineAudio->volume = 1;
    Settle();
    tutorial->TapToContinue();
    Step(30);
    EXPECT_LT(tutorial->engineAudio->volume, 1);
    EXPECT_NE(tutorial->playerCar->tireRot(), 0);
}

} // namespace
} // namespace pitlane::game::test
