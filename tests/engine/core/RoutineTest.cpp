/*
 * Drives coroutine components through a Runtime frame by frame and checks on which frame they
 * resume and when they end. The routines of Host append a label and Time::frameCount() to marks,
 * and FrameOf then looks a label up. A test builds its Runtime before any object, starts routines,
 * and advances with Step, RunFrames or RunSeconds. The last two tests use the same stepping for
 * input latching and for frame and fixed-step counts.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {

class Host : public Component {
  public:
    // Label and frame number, in the order the routines got there. A label may repeat, as "tick"
    // does in Forever.
    std::vector<std::pair<std::string, long long>> marks;
    void Mark(const std::string& what) { marks.emplace_back(what, Time::frameCount()); }

    Routine WaitSeconds(double s) {
        Mark("begin");
        co_await Wait::Seconds(s);
        Mark("end");
    }
    Routine WaitFrames(int n) {
        co_await Wait::Frames(n);
        Mark("frames");
    }
    Routine Child() {
        co_await Wait::Frames(2);
        Mark("child");
    }
    Routine Parent() {
        co_await Child();
        Mark("parent");
    }
    Routine Forever() {
        for (;;) {
            co_await Wait::NextFrame();
            Mark("tick");
        }
    }
    // Captures the pointer, not the value, so a later write is seen at the next check. The bool
    // must stay alive until the wait ends.
    Routine UntilFlag(bool* flag) {
        co_await Wait::Until([flag] { return *flag; });
        Mark("flag");
    }
    Routine EndOfFrame() {
        co_await Wait::EndOfFrame();
        Mark("eof");
    }
};

// Gives the first frame recorded for the label, or -1 if the routine never got that far, which
// lets a test show that it is still waiting.
long long FrameOf(const Host& h, const std::string& what) {
    for (auto& [w, f] : h.marks)
        if (w == what) return f;
    return -1;
}

Host* MakeHost() {
    return GameObject::Create("Host")->AddComponent<Host>();
}

} // namespace

TEST(RoutineTest, RunsAtOnceUpToTheFirstWait) {
    Runtime rt;
    Host* h = MakeHost();
    h->StartRoutine(h->WaitSeconds(0.5));
    // No frame has run yet, so "begin" was marked inside StartRoutine itself.
    ASSERT_EQ(h->marks.size(), 1u);
    EXPECT_EQ(h->marks[0].first, "begin");
}

TEST(RoutineTest, WaitsResumeOnTheRightFrame) {
    struct Case {
        double seconds;
        long long frame;
    };
    // At 60 frames per second: 0.5 s is 30 frames; 0 s still waits one frame.
    for (Case c : {Case{0.5, 30}, Case{0.4, 24}, Case{1.0, 60}, Case{0.0, 1}}) {
        // A new Runtime for each case starts the frame count over, so the expected frames are
        // absolute. The 70 frames run below outlast the longest wait, 60.
        Runtime rt;
        Host* h = MakeHost();
        h->StartRoutine(h->WaitSeconds(c.seconds));
        rt.RunFrames(70);
        EXPECT_EQ(FrameOf(*h, "end"), c.frame) << c.seconds;
    }
    Runtime rt;
    Host* h = MakeHost();
    h->StartRoutine(h->WaitFrames(3));
    rt.RunFrames(5);
    EXPECT_EQ(FrameOf(*h, "frames"), 3);
}

TEST(RoutineTest, NestedRoutineAndConditionsAndEndOfFrame) {
    Runtime rt;
    Host* h = MakeHost();
    bool flag = false;
    h->StartRoutine(h->Parent());
    h->StartRoutine(h->UntilFlag(&flag));
    rt.RunFrames(4);
    EXPECT_EQ(FrameOf(*h, "child"), 2);
    // Leaves open whether the parent resumes in the frame its child ends or later; -1, for never,
    // would still fail.
    EXPECT_GE(FrameOf(*h, "parent"), 2);
    EXPECT_EQ(FrameOf(*h, "flag"), -1);
    flag = true;
    rt.Step();
    // Frames 1 to 4 saw false, so the wait ends in frame 5, the first one run after the write.
    EXPECT_EQ(FrameOf(*h, "flag"), 5);
    h->StartRoutine(h->EndOfFrame());
    rt.Step();
    EXPECT_EQ(FrameOf(*h, "eof"), 6);
}

TEST(RoutineTest, DiesWithItsObjectOrOnStop) {
    Runtime rt;
    Host* a = MakeHost();
    Host* b = MakeHost();
    Host* c = MakeHost();
    a->StartRoutine(a->Forever());
    RoutineHandle hb = b->StartRoutine(b->Forever());
    c->StartRoutine(c->Forever());
    rt.RunFrames(2);
    // Three ways to end a routine: destroy the owner, stop it by handle, deactivate the owner. The
    // handle must report the stop at once, before another frame runs.
    Destroy(a->gameObject());
    b->StopRoutine(hb);
    c->gameObject()->SetActive(false);
    EXPECT_FALSE(hb.IsRunning());
    rt.RunFrames(3);
    EXPECT_EQ(rt.routineCount(), 0u);
    // Two ticks from the two frames before the stop and none from the three after it. The object
    // of b is still alive, so its marks can be read.
    EXPECT_EQ(std::count_if(b->marks.begin(), b->marks.end(), [](auto& m) { return m.first == "tick"; }), 2);
    // Deactivated objects cannot start routines either.
    EXPECT_FALSE(c->StartRoutine(c->Forever()).IsRunning());
}

TEST(RoutineTest, PersistentOwnerKeepsItsRoutinesAcrossLoads) {
    Runtime rt;
    SceneManager::Register(60, "routine-scene", [](const Scene&) { GameObject::Create("Filler"); });
    Host* keeper = MakeHost();
    DontDestroyOnLoad(keeper->gameObject());
    Host* local = MakeHost();
    keeper->StartRoutine(keeper->Forever());
    local->StartRoutine(local->Forever());
    SceneManager::LoadSceneAsync(60);
    rt.RunFrames(SceneManager::LOAD_FRAMES + 3);
    // Only the routine of keeper is left; the one on local ended with the load.
    EXPECT_EQ(rt.routineCount(), 1u);
    // At least one tick for each frame run, so the routine did not pause while the scene was
    // loading.
    EXPECT_GE(keeper->marks.size(), static_cast<size_t>(SceneManager::LOAD_FRAMES + 3));
}

TEST(RoutineTest, StopAllFromInsideTheRoutineEndsItAtItsNextWait) {
    Runtime rt;
    struct SelfStopper : Component {
        int after = 0;
        Routine Run() {
            co_await Wait::NextFrame();
            // The coroutine is executing here, so it runs on to its next co_await: after becomes
            // 1, and the second increment is never reached.
            StopAllRoutines();
            after++;
            co_await Wait::NextFrame();
            after++;
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<SelfStopper>();
    s->StartRoutine(s->Run());
    rt.RunFrames(4);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(rt.routineCount(), 0u);
}

TEST(InputLatchTest, PressAndReleaseInOneFrameAreBothDelivered) {
    Runtime rt;
    rt.input().Queue({InputEvent::Kind::POINTER_DOWN, Vector2(10, 20)});
    rt.input().Queue({InputEvent::Kind::POINTER_UP, Vector2(10, 20)});
    // Both events wait in the queue for this one Step. The release is held back to the next frame,
    // otherwise code that polls once a frame could miss the press.
    rt.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    rt.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 20);
}

TEST(TimeTest, FrameAndFixedStepCounts) {
    Runtime rt;
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { fixed++; }
    };
    auto* c = GameObject::Create("C")->AddComponent<Counter>();
    rt.RunSeconds(1.0);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 60, 1e-6);
    // 50 fixed steps a second, less the first frame's before Start.
    EXPECT_GE(c->fixed, 49);
    EXPECT_LE(c->fixed, 50);
}
