/*
 * Drives animators through a small set of JSON controllers and checks which state they are in, and
 * on which frame each event reaches its handler. The fixture parses the controllers into the
 * default library before a test creates objects, so naming a controller is enough to bind an
 * animator. A frame lasts 1/60 s, which turns clip times into exact frame numbers: 0.5 s is 30
 * frames. State changes come from parameters, exit times or a direct Play, and events go to
 * handlers that may have an owner. The process state is reset after each test.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/OneClipPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

// Toast is a bare clip for the one-clip player; the others are controllers. Looper names neither
// parameters nor a default state, and its only state is the one that plays. In CrateSpace the way
// out of Opening is its exit time, while Pulse is left when its bool goes false.
const char* CONTROLLERS = R"({
  "clips": { "Toast": { "duration": 0.5, "events": [ { "time": 0.25, "function": "Half" }, { "time": 0.5, "function": "Gone" } ] } },
  "controllers": {
    "CrateSpace": {
      "parameters": { "Open": "trigger", "Compatable": { "type": "bool", "default": false },
                      "impactType": "int", "Offset": { "type": "float", "default": 0.5 } },
      "defaultState": "Idle",
      "states": {
        "Idle": { "duration": 1, "loop": true },
        "Opening": { "duration": 0.5, "events": [ { "time": 0, "function": "BeginCrateOpen" },
                                                 { "time": 0.5, "function": "FinishCrateOpen" } ] },
        "Pulse": { "duration": 0.4, "loop": true,
                   "events": [ { "time": 0.1, "function": "Beat", "int": 7, "float": 0.25, "string": "x" } ] },
        "Impact": { "duration": 0.2 },
        "Slow": { "duration": 0.3 }
      },
      "transitions": [
        { "from": "any", "to": "Opening", "when": [ { "param": "Open" } ] },
        { "from": "Opening", "to": "Idle", "exitTime": 1 },
        { "from": "Idle", "to": "Pulse", "when": [ { "param": "Compatable" } ] },
        { "from": "Pulse", "to": "Idle", "when": [ { "param": "Compatable", "equals": false } ] },
        { "from": "Idle", "to": "Impact", "when": [ { "param": "impactType", "greater": 0 } ] },
        { "from": "Idle", "to": "Slow", "when": [ { "param": "Offset", "less": 0.1 } ] }
      ]
    },
    "Looper": {
      "states": { "Spin": { "duration": 0.5, "loop": true,
                            "events": [ { "time": 0, "function": "Start" }, { "time": 0.5, "function": "End" } ] } }
    }
  }
})";

// The game-side component: busy from the crate's opening until the animation says it is done.
class CrateSpace : public Component {
  public:
    Animator* animator = nullptr;
    bool opening = false;
    int finished = 0;
    // Stays -1 until FinishCrateOpen has been handled once.
    long long finishedFrame = -1;
    // Copies of the arguments, so they can be inspected after the dispatch is over.
    std::vector<AnimationEventArgs> beats;

    // Needs the Animator to be on the object already. Each handler is registered with this
    // component as its owner, which ties the handler to the component's lifetime.
    void Awake() override {
        animator = GetComponent<Animator>();
        animator->RegisterEvent(
            "BeginCrateOpen", [this](const AnimationEventArgs&) { opening = true; }, this);
        animator->RegisterEvent(
            "FinishCrateOpen",
            [this](const AnimationEventArgs&) {
                opening = false;
                ++finished;
                finishedFrame = Time::frameCount();
            },
            this);
        animator->RegisterEvent(
            "Beat", [this](const AnimationEventArgs& e) { beats.push_back(e); }, this);
    }
};

// The runtime is a member, so it exists before SetUp runs and is still there when TearDown resets
// the process state.
class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto result = AnimationLibrary::Parse(CONTROLLERS);
        ASSERT_TRUE(result.ok()) << result.errors.front();
        AnimationLibrary::SetDefault(result.library);
    }
    void TearDown() override { ResetProcessState(); }

    // The order matters: the animator is added first because CrateSpace looks it up in Awake, and
    // the tests use that pointer straight after this call.
    CrateSpace* MakeCrate() {
        GameObject* go = GameObject::Create("Space");
        auto* animator = go->AddComponent<Animator>();
        animator->controller = "CrateSpace";
        return go->AddComponent<CrateSpace>();
    }

    Runtime rt;
};

} // namespace

// The frame that enters a state also advances it. After frame 29 the state time is 29/60 s, or
// 29/30 of the clip, and frame 30 reaches the event at 0.5 s.
TEST_F(AnimatorTest, EventFiresOnTheFrameItsTimeIsReachedAndEndsTheBusyState) {
    CrateSpace* crate = MakeCrate();
    EXPECT_EQ(crate->animator->GetCurrentState(), "Idle");
    crate->animator->SetTrigger("Open");
    rt.Step();
    // The event at 0 s of the state marks the crate busy in the first frame.
    EXPECT_TRUE(crate->animator->IsInState("Opening"));
    EXPECT_TRUE(crate->opening);
    // Frames 2 to 29 must all leave the crate busy; finishing even one frame early fails here.
    for (int frame = 2; frame < 30; ++frame) {
        rt.Step();
        ASSERT_TRUE(crate->opening) << "frame " << frame;
    }
    EXPECT_EQ(crate->finished, 0);
    EXPECT_NEAR(crate->animator->normalizedTime(), 29.0f / 30.0f, 1e-4f);
    rt.Step(); // frame 30: 0.5 s into the clip
    EXPECT_FALSE(crate->opening);
    EXPECT_EQ(crate->finished, 1);
    EXPECT_EQ(crate->finishedFrame, 30);
    // The exit-time transition takes the crate back to Idle in the next frame; nothing fires again.
    rt.Step();
    EXPECT_EQ(crate->animator->GetCurrentState(), "Idle");
    rt.RunFrames(120);
    EXPECT_EQ(crate->finished, 1);
}

// Play needs no transition and also restarts the state that is already current, as the second call
// does.
TEST_F(AnimatorTest, PlayStartsAStateAtOnceAndSpeedScalesItsTime) {
    CrateSpace* crate = MakeCrate();
    ASSERT_TRUE(crate->animator->Play("Opening"));
    rt.RunFrames(29);
    EXPECT_EQ(crate->finished, 0);
    rt.Step();
    EXPECT_EQ(crate->finishedFrame, 30);

    ASSERT_TRUE(crate->animator->Play("Opening"));
    crate->animator->speed = 2;
    long long start = Time::frameCount();
    // At double speed 15 frames cover 15 * 2 / 60 = 0.5 s, the whole clip.
    rt.RunFrames(15);
    EXPECT_EQ(crate->finished, 2);
    EXPECT_EQ(crate->finishedFrame, start + 15);

    // Starting half-way skips the events before that point.
    crate->animator->speed = 1;
    crate->opening = false;
    // The start point is a fraction of the clip: 0.5 begins at 0.25 s, past BeginCrateOpen at 0 s,
    // so the busy flag must stay false.
    ASSERT_TRUE(crate->animator->Play("Opening", 0.5f));
    rt.Step();
    EXPECT_FALSE(crate->opening);

    LogCapture log;
    EXPECT_FALSE(crate->animator->Play("NoSuchState"));
    EXPECT_TRUE(log.Contains("has no state 'NoSuchState'"));
    // A failed Play leaves the current state as it was.
    EXPECT_TRUE(crate->animator->IsInState("Opening"));
}

// A trigger stays set until a transition takes it or it is reset; setting it is no guarantee that
// it is used in the next frame.
TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    CrateSpace* crate = MakeCrate();
    Animator* a = crate->animator;
    a->SetTrigger("Open");
    EXPECT_TRUE(a->IsTriggerSet("Open"));
    rt.Step();
    EXPECT_TRUE(a->IsInState("Opening"));
    EXPECT_FALSE(a->IsTriggerSet("Open"));

    // Set again while already there: the any-state transition does not restart the state, and the
    // trigger waits until it can be used (after the crate is back in Idle).
    rt.RunFrames(10);
    a->SetTrigger("Open");
    rt.RunFrames(5);
    EXPECT_TRUE(a->IsTriggerSet("Open"));
    // One frame to enter, then 10 and 5 more: 16 frames without a restart. A restart would show a
    // smaller time.
    EXPECT_NEAR(a->stateTime(), 16.0f / 60.0f, 1e-4f);
    // This runs up to frame 32. The clip ends in frame 30 and the exit transition follows in frame
    // 31, after which the waiting trigger opens the crate again. The second opening is still under
    // way, so finished is 1.
    rt.RunFrames(16); // the clip ends and the crate returns to Idle
    EXPECT_FALSE(a->IsTriggerSet("Open"));
    EXPECT_TRUE(a->IsInState("Opening"));
    EXPECT_EQ(crate->finished, 1);

    // A reset trigger is never used.
    rt.RunFrames(40);
    ASSERT_TRUE(a->IsInState("Idle"));
    a->SetTrigger("Open");
    a->ResetTrigger("Open");
    rt.RunFrames(5);
    EXPECT_TRUE(a->IsInState("Idle"));
}

// Each case gets a fresh crate, so a value set in one case cannot reach the next.
TEST_F(AnimatorTest, TransitionsOnBoolIntAndFloatConditions) {
    struct Case {
        const char* name;
        std::function<void(Animator*)> set;
        std::function<void(Animator*)> undo;
        const char* state;
    };
    const Case cases[] = {
        {"bool true", [](Animator* a) { a->SetBool("Compatable", true); },
         [](Animator* a) { a->SetBool("Compatable", false); }, "Pulse"},
        {"int greater", [](Animator* a) { a->SetInteger("impactType", 1); },
         [](Animator* a) { a->SetInteger("impactType", 0); }, "Impact"},
        {"float less", [](Animator* a) { a->SetFloat("Offset", 0.05f); },
         [](Animator* a) { a->SetFloat("Offset", 0.5f); }, "Slow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CrateSpace* crate = MakeCrate();
        // Idle must hold on the defaults first: the unset int is not above 0, and Offset at 0.5 is
        // not below 0.1.
        rt.RunFrames(3);
        EXPECT_TRUE(crate->animator->IsInState("Idle"));
        c.set(crate->animator);
        rt.Step();
        EXPECT_TRUE(crate->animator->IsInState(c.state));
        c.undo(crate->animator);
        Destroy(crate->gameObject());
        // The frame after Destroy lets the removal take effect before the next crate is made.
        rt.Step();
    }
    // The bool going false leads back out of the pulse.
    CrateSpace* crate = MakeCrate();
    crate->animator->SetBool("Compatable", true);
    rt.Step();
    ASSERT_TRUE(crate->animator->IsInState("Pulse"));
    crate->animator->SetBool("Compatable", false);
    rt.Step();
    EXPECT_TRUE(crate->animator->IsInState("Idle"));
    EXPECT_FALSE(crate->animator->GetBool("Compatable"));
    // This crate never set Offset, so the declared default is read back.
    EXPECT_FLOAT_EQ(crate->animator->GetFloat("Offset"), 0.5f);
}

// Start at 0 s and End at 0.5 s fall on the same moment once the clip loops, yet both must fire
// there, and neither twice.
TEST_F(AnimatorTest, LoopingClipFiresEachEventOncePerPassIncludingTheOneAtItsEnd) {
    GameObject* go = GameObject::Create("Looper");
    auto* a = go->AddComponent<Animator>();
    a->controller = "Looper";
    std::vector<long long> starts;
    std::vector<long long> ends;
    a->RegisterEvent("Start", [&](const AnimationEventArgs&) { starts.push_back(Time::frameCount()); });
    a->RegisterEvent("End", [&](const AnimationEventArgs& e) {
        EXPECT_EQ(e.stateName, "Spin");
        EXPECT_FLOAT_EQ(e.time, 0.5f);
        ends.push_back(Time::frameCount());
    });
    rt.RunFrames(100);
    EXPECT_EQ(ends, (std::vector<long long>{30, 60, 90}));
    // The start of each pass is the same moment as the end of the one before.
    EXPECT_EQ(starts, (std::vector<long long>{1, 30, 60, 90}));
    // The normalized time of a looping state keeps counting passes instead of wrapping: 100 frames
    // of a 30-frame clip give 3.33.
    EXPECT_NEAR(a->normalizedTime(), 100.0f / 30.0f, 1e-3f);
}

// Firing by hand calls the handlers directly, whatever the current state. The crate is in Pulse,
// whose clip has no FinishCrateOpen, and the handler still runs. The result tells whether a
// handler was called.
TEST_F(AnimatorTest, EventsCarryTheirArgumentsAndCanBeFiredByHand) {
    CrateSpace* crate = MakeCrate();
    crate->animator->SetBool("Compatable", true);
    rt.RunFrames(30); // 0.5 s in the 0.4 s loop: the beats at 0.1 s of the first and second pass
    ASSERT_EQ(crate->beats.size(), 2u);
    EXPECT_EQ(crate->beats[0].intParameter, 7);
    EXPECT_FLOAT_EQ(crate->beats[0].floatParameter, 0.25f);
    EXPECT_EQ(crate->beats[0].stringParameter, "x");
    EXPECT_EQ(crate->beats[0].stateName, "Pulse");

    crate->opening = true;
    EXPECT_TRUE(crate->animator->FireEvent("FinishCrateOpen"));
    EXPECT_FALSE(crate->opening);
    EXPECT_EQ(crate->finished, 1);

    LogCapture log;
    EXPECT_FALSE(crate->animator->FireEvent("NobodyListens"));
    EXPECT_TRUE(log.Contains("event 'NobodyListens' has no handler"));
}

// The listener is another object than the animator's own, so it can be destroyed while the
// animator lives on. The handler is then passed over, and with none left the event counts as
// unhandled.
TEST_F(AnimatorTest, HandlersOfADestroyedOwnerAreSkipped) {
    GameObject* go = GameObject::Create("Space");
    auto* a = go->AddComponent<Animator>();
    a->controller = "CrateSpace";
    GameObject* other = GameObject::Create("Listener");
    int calls = 0;
    a->RegisterEvent(
        "FinishCrateOpen", [&calls](const AnimationEventArgs&) { ++calls; }, other);
    EXPECT_TRUE(a->FireEvent("FinishCrateOpen"));
    Destroy(other);
    rt.Step();
    LogCapture log;
    EXPECT_FALSE(a->FireEvent("FinishCrateOpen"));
    EXPECT_EQ(calls, 1);
}

// From 1/60 s, a step of 2 s would pass the ends at 0.5, 1, 1.5 and 2 s and call the handler four
// times. Because the handler plays a state, the walk stops at the first end and the rest of the
// step is dropped, which leaves the state time at 0.
TEST_F(AnimatorTest, AHandlerThatSwitchesStateEndsTheWalkOverTheOldClip) {
    GameObject* go = GameObject::Create("Looper");
    auto* a = go->AddComponent<Animator>();
    a->controller = "Looper";
    int ends = 0;
    a->RegisterEvent("Start", [](const AnimationEventArgs&) {});
    a->RegisterEvent("End", [&](const AnimationEventArgs&) {
        ++ends;
        a->Play("Spin");
    });
    rt.Step();
    // One large step passes several ends; the handler restarts the state at the first one.
    a->Advance(2.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.0f);
}

// By default, disabling loses both the state and the parameter values: the bool reads false again
// and Idle is current before any frame has run. With keepStateOnDisable set, Pulse survives.
TEST_F(AnimatorTest, ReenablingStartsOverFromTheDefaultState) {
    CrateSpace* crate = MakeCrate();
    crate->animator->SetBool("Compatable", true);
    rt.Step();
    ASSERT_TRUE(crate->animator->IsInState("Pulse"));
    crate->gameObject()->SetActive(false);
    rt.RunFrames(5);
    crate->gameObject()->SetActive(true);
    EXPECT_TRUE(crate->animator->IsInState("Idle"));
    EXPECT_FALSE(crate->animator->GetBool("Compatable"));

    crate->animator->keepStateOnDisable = true;
    crate->animator->SetBool("Compatable", true);
    rt.Step();
    crate->animator->SetEnabled(false);
    crate->animator->SetEnabled(true);
    EXPECT_TRUE(crate->animator->IsInState("Pulse"));
}

// Wrong names and wrong types change nothing and are reported. The second use of the same missing
// name adds no line, so a call made in every frame does not flood the log.
TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndIgnored) {
    CrateSpace* crate = MakeCrate();
    LogCapture log;
    crate->animator->SetBool("Missing", true);
    crate->animator->SetBool("Missing", true);
    EXPECT_FALSE(crate->animator->GetBool("Missing"));
    EXPECT_EQ(log.Count("has no parameter 'Missing'"), 1u);
    crate->animator->SetInteger("Compatable", 3);
    EXPECT_TRUE(log.Contains("parameter 'Compatable' has type bool, not int"));
    EXPECT_FALSE(crate->animator->GetBool("Compatable"));

    GameObject* go = GameObject::Create("Orphan");
    auto* a = go->AddComponent<Animator>();
    a->controller = "NoSuchController";
    a->SetTrigger("Open");
    // With an unknown controller the animator idles through its frames: empty state name, null
    // definition.
    rt.RunFrames(3);
    EXPECT_TRUE(log.Contains("unknown controller 'NoSuchController'"));
    EXPECT_EQ(a->GetCurrentState(), "");
    EXPECT_EQ(a->controllerDef(), nullptr);
    // Naming a known controller later brings it to life.
    a->controller = "CrateSpace";
    // The new name takes effect on this query, without a frame in between.
    EXPECT_EQ(a->GetCurrentState(), "Idle");
}

// Both animators start the same state and only the clock differs. With the time scale at 0 the
// scaled one stays at 0 s, while the other covers 30 frames, or 0.5 s.
TEST_F(AnimatorTest, UnscaledAnimatorKeepsGoingWhileTimeStands) {
    CrateSpace* crate = MakeCrate();
    GameObject* go = GameObject::Create("UiSpace");
    auto* ui = go->AddComponent<Animator>();
    ui->controller = "CrateSpace";
    ui->useUnscaledTime = true;
    crate->animator->Play("Opening");
    ui->Play("Opening");
    Time::SetTimeScale(0);
    // One more frame would take the exit transition, and the normalized time would no longer be
    // that of Opening.
    rt.RunFrames(30);
    EXPECT_FLOAT_EQ(crate->animator->stateTime(), 0.0f);
    EXPECT_NEAR(ui->normalizedTime(), 1.0f, 1e-4f);
    Time::SetTimeScale(1);
}

// The player does nothing until Play is called, even with its clip named.
TEST_F(AnimatorTest, OneClipPlayerPlaysItsClipAndStopsAtTheEnd) {
    GameObject* go = GameObject::Create("Toast");
    auto* player = go->AddComponent<OneClipPlayer>();
    player->clip = "Toast";
    std::vector<std::string> seen;
    std::vector<long long> frames;
    player->RegisterEvent("Half", [&](const AnimationEventArgs& e) {
        seen.push_back(e.functionName);
        frames.push_back(Time::frameCount());
    });
    player->RegisterEvent("Gone", [&](const AnimationEventArgs& e) {
        seen.push_back(e.functionName);
        frames.push_back(Time::frameCount());
    });
    rt.RunFrames(5);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->Play());
    long long start = Time::frameCount();
    // Still playing after 29 of 30 frames; the last frame fires Gone and stops the player.
    rt.RunFrames(29);
    EXPECT_TRUE(player->isPlaying());
    rt.Step();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(seen, (std::vector<std::string>{"Half", "Gone"}));
    EXPECT_EQ(frames, (std::vector<long long>{start + 15, start + 30}));
    rt.RunFrames(30);
    EXPECT_EQ(seen.size(), 2u);

    // Playing again mid-way starts from the beginning.
    player->Play();
    rt.RunFrames(10);
    player->Play();
    rt.RunFrames(10);
    // Without the restart the two runs of 10 frames would add up to 20 and pass Half at frame 15.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NEAR(player->time(), 10.0f / 60.0f, 1e-4f);

    LogCapture log;
    EXPECT_FALSE(player->Play("Unknown"));
    EXPECT_TRUE(log.Contains("no clip 'Unknown'"));
}

// Removal works at once, so the second handler is not called even though it was registered when
// the event fired. An addition waits for the next event; otherwise a handler that adds itself to
// its own event could keep the dispatch going.
TEST_F(AnimatorTest, AHandlerMayRemoveOrAddHandlersWhileAnEventIsDispatched) {
    GameObject* go = GameObject::Create("Space");
    auto* a = go->AddComponent<Animator>();
    GameObject* second = GameObject::Create("Second");
    int first = 0;
    int removed = 0;
    int added = 0;
    a->RegisterEvent(
        "E",
        [&](const AnimationEventArgs&) {
            ++first;
            a->UnregisterEvents(second);
            a->RegisterEvent("E", [&](const AnimationEventArgs&) { ++added; });
        },
        go);
    a->RegisterEvent(
        "E", [&](const AnimationEventArgs&) { ++removed; }, second);
    EXPECT_TRUE(a->FireEvent("E"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(added, 0); // registered during the call: from the next event on
    EXPECT_TRUE(a->FireEvent("E"));
    EXPECT_EQ(first, 2);
    // The second event calls the handler added during the first. The one added during the second
    // waits in turn.
    EXPECT_EQ(added, 1);
}
