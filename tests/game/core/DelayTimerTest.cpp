/*
 * A timer component is run through simulated frames to check when its delayed actions fire, how
 * they are cancelled and whether they survive a scene load. Time moves only when a test steps the
 * runtime, and the actions write to locals of the test by reference, so those must outlive the
 * stepping.
 */
#include "game/core/DelayTimer.h"

#include "engine/core/Scene.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

class DelayTimerTest : public GameFixture {};

TEST_F(DelayTimerTest, RunsTheActionOnceAfterTheDelay) {
    DelayTimer* timer = Spawn<DelayTimer>("Timer");
    int runs = 0;
    timer->DelayAction(0.5f, [&] { ++runs; });
    Step(29); // 0.483 s
    EXPECT_EQ(runs, 0);
    Step(1); // 0.5 s
    EXPECT_EQ(runs, 1);
    RunSeconds(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayTimerTest, StoppingAllRoutinesCancelsEveryPendingAction) {
    DelayTimer* timer = Spawn<DelayTimer>("Timer");
    int runs = 0;
    timer->DelayAction(0.5f, [&] { ++runs; });
    timer->DelayAction(1.0f, [&] { ++runs; });
    RunSeconds(0.25);
    timer->StopAllRoutines();
    RunSeconds(2);
    EXPECT_EQ(runs, 0);
}

TEST_F(DelayTimerTest, SeveralActionsRunIndependently) {
    DelayTimer* timer = Spawn<DelayTimer>("Timer");
    std::vector<int> order;
    // The longer delay is started first, so the order 1, 2 can come only from the delays, not from
    // the order of the calls.
    timer->DelayAction(0.4f, [&] { order.push_back(2); });
    timer->DelayAction(0.2f, [&] { order.push_back(1); });
    RunSeconds(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DelayTimerTest, EmptyActionStartsNothing) {
    DelayTimer* timer = Spawn<DelayTimer>("Timer");
    timer->DelayAction(0.5f, nullptr);
    EXPECT_EQ(runtime().routineCount(), 0u);
}

TEST_F(DelayTimerTest, LatestTimerIsTheInstanceAndItOutlivesSceneLoads) {
    DelayTimer* first = Spawn<DelayTimer>("First");
    EXPECT_EQ(DelayTimer::Instance(), first);
    DelayTimer* second = Spawn<DelayTimer>("Second");
    EXPECT_EQ(DelayTimer::Instance(), second);

    // The next scene builds nothing, so a timer found after the load must be the one carried over,
    // with its action still pending.
    engine::SceneManager::Register(911, "delay-next", [](const engine::Scene&) {});
    int runs = 0;
    second->DelayAction(0.5f, [&] { ++runs; });
    auto op = engine::SceneManager::LoadSceneAsync(911);
    RunSeconds(1);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(DelayTimer::Instance(), second);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace pitlane::game::test
