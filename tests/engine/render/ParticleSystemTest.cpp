#include "engine/render/ParticleSystem.h"

#include "engine/core/Runtime.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {
ParticleSystem* MakeSystem(const char* name = "Sparks", Transform* parent = nullptr,
                           bool playOnAwake = false) {
    Runtime::Current().BeginBuild(); // so that playOnAwake is read after the fields are set
    auto* go = GameObject::Create(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->emissionRate = 30;
    ps->startLifetime = 0.5f;
    Runtime::Current().EndBuild();
    return ps;
}

struct State {
    bool playing, emitting, stopped;
};

void ExpectState(const ParticleSystem& ps, State s) {
    EXPECT_EQ(ps.isPlaying(), s.playing);
    EXPECT_EQ(ps.isEmitting(), s.emitting);
    EXPECT_EQ(ps.isStopped(), s.stopped);
}
} // namespace

TEST(ParticleSystemTest, CountRisesWithEmissionAndDecaysWithLifetime) {
    Runtime rt;
    ParticleSystem* ps = MakeSystem();
    ps->Play();
    rt.RunFrames(6); // 0.1 s at 30 a second
    EXPECT_EQ(ps->particleCount(), 3);
    rt.RunFrames(54); // a full second: births and deaths balance at rate x lifetime
    EXPECT_NEAR(ps->particleCount(), 15, 1);
    ps->Stop();
    ExpectState(*ps, {false, false, true});
    EXPECT_TRUE(ps->AnyAlive()); // what was emitted lives on
    rt.RunFrames(15);            // 0.25 s: about half have died
    EXPECT_NEAR(ps->particleCount(), 7, 1);
    rt.RunFrames(16);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->AnyAlive());
}

TEST(ParticleSystemTest, PlayStopClearAndPauseStates) {
    Runtime rt;
    ParticleSystem* ps = MakeSystem();
    ExpectState(*ps, {false, false, true});
    ps->Play();
    ExpectState(*ps, {true, true, false});
    rt.RunFrames(10);
    const int count = ps->particleCount();
    ASSERT_GT(count, 0);

    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    ExpectState(*ps, {false, false, false});
    rt.RunFrames(60); // frozen: nothing born, nothing dies
    EXPECT_EQ(ps->particleCount(), count);
    ps->Play(); // resumes
    ExpectState(*ps, {true, true, false});
    const float cycle = ps->cycleTime();
    ps->Play(); // playing again changes nothing
    EXPECT_EQ(ps->cycleTime(), cycle);

    ps->Clear(); // particles gone, still playing
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isEmitting());
    rt.RunFrames(10);
    EXPECT_GT(ps->particleCount(), 0);

    ps->Stop(true, ParticleSystem::StopBehavior::STOP_EMITTING_AND_CLEAR);
    ExpectState(*ps, {false, false, true});
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->AnyAlive());
}

TEST(ParticleSystemTest, ACycleThatDoesNotLoopEndsAndThenStops) {
    Runtime rt;
    ParticleSystem* ps = MakeSystem();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->emissionRate = 0;
    ps->bursts = {{0, 12}, {0.25f, 4}};
    ps->Play();
    rt.Step();
    EXPECT_EQ(ps->particleCount(), 12); // the burst at 0 fires in the first frame
    rt.RunFrames(15);
    EXPECT_EQ(ps->particleCount(), 16);
    rt.RunFrames(15);                       // past 0.5 s: the cycle is over
    ExpectState(*ps, {true, false, false}); // playing until the last particle is gone
    EXPECT_GT(ps->particleCount(), 0);
    rt.RunFrames(16); // the later burst lives to 0.75 s
    EXPECT_EQ(ps->particleCount(), 0);
    ExpectState(*ps, {false, false, true});
    // Playing again starts a new cycle with its bursts.
    ps->Play();
    rt.Step();
    EXPECT_EQ(ps->particleCount(), 12);
}

TEST(ParticleSystemTest, LoopingBurstsRepeatEachCycle) {
    Runtime rt;
    ParticleSystem* ps = MakeSystem();
    ps->duration = 0.5f;
    ps->emissionRate = 0;
    ps->startLifetime = 10;
    ps->bursts = {{0.1f, 5}};
    ps->Play();
    rt.RunFrames(60); // two cycles
    EXPECT_EQ(ps->particleCount(), 10);
    ps->maxParticles = 12;
    rt.RunFrames(30); // a third burst, cut at the cap
    EXPECT_EQ(ps->particleCount(), 12);
}

TEST(ParticleSystemTest, EmitWorksWhenStoppedAndParticlesMove) {
    Runtime rt;
    ParticleSystem* ps = MakeSystem();
    ps->transform()->SetPosition({0, 1, 0});
    ps->startSpeed = 2;
    ps->shapeAngle = 0; // straight along forward (+z)
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_FALSE(ps->isPlaying());
    rt.RunFrames(15); // 0.25 s
    ASSERT_EQ(ps->particleCount(), 3);
    for (const auto& p : ps->particles()) {
        EXPECT_NEAR(p.position.x, 0, 1e-4f);
        EXPECT_NEAR(p.position.y, 1, 1e-4f);
        EXPECT_NEAR(p.position.z, 0.5f, 1e-4f);
        EXPECT_NEAR(p.age, 0.25f, 1e-4f);
    }
    rt.RunFrames(16);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystemTest, WithChildrenReachesTheSystemsBelow) {
    Runtime rt;
    ParticleSystem* root = MakeSystem("Burst");
    ParticleSystem* child = MakeSystem("Smoke", root->transform());
    ParticleSystem* grandchild = MakeSystem("Sparks", child->transform());
    grandchild->gameObject()->SetActive(false);

    root->Play(false);
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    root->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying()); // inactive ones too, so they are in step once shown
    rt.RunFrames(10);
    EXPECT_EQ(grandchild->particleCount(), 0); // an inactive object does not simulate
    root->Stop(false);
    EXPECT_FALSE(root->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    root->Clear(false);
    EXPECT_FALSE(root->AnyAlive(false));
    EXPECT_TRUE(root->AnyAlive()); // the child still plays
    root->Stop(true, ParticleSystem::StopBehavior::STOP_EMITTING_AND_CLEAR);
    EXPECT_FALSE(root->AnyAlive());
    EXPECT_TRUE(child->isStopped());
}

TEST(ParticleSystemTest, PlayOnAwakeStartsAfreshEachTimeTheObjectIsShown) {
    Runtime rt;
    ParticleSystem* ps = MakeSystem("Confetti", nullptr, true);
    EXPECT_TRUE(ps->isPlaying());
    rt.RunFrames(20);
    ASSERT_GT(ps->particleCount(), 0);
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(ps->cycleTime(), 0);
}

TEST(ParticleSystemTest, UndrawnFramesKeepTheCountsAndTheEndTheGameWaitsFor) {
    // A one-shot effect with a burst and a stream, as the game plays and then returns to its pool once
    // nothing is alive: the count frame by frame and the frame it ends are the same drawn or not.
    auto run = [](bool drawn) {
        Runtime rt;
        rt.SetDrawsFrames(drawn);
        ParticleSystem* ps = MakeSystem();
        ps->loop = false;
        ps->duration = 0.3f;
        ps->bursts = {ParticleSystem::Burst{0.1f, 7}};
        ps->Play();
        std::vector<int> counts;
        while (ps->AnyAlive() && counts.size() < 600) {
            rt.Step();
            counts.push_back(ps->particleCount());
        }
        return counts;
    };
    const std::vector<int> drawn = run(true);
    const std::vector<int> undrawn = run(false);
    ASSERT_LT(drawn.size(), 600u);
    EXPECT_GT(*std::max_element(drawn.begin(), drawn.end()), 7);
    EXPECT_EQ(undrawn, drawn);
}
