/*
 * Runs tween sequences frame by frame and compares what they do with a log of callbacks, each
 * stamped with its frame. A sequence is built first, then the runtime drives it together with the
 * children placed on its timeline. At 60 frames per second a child of 0.25 s takes 15 frames, so
 * the expected frames follow from the timeline by addition. The tests cover order, start values,
 * loops, killing and nesting.
 */
#include "engine/anim/Tweens.h"
#include "engine/core/Runtime.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

class SequenceTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetProcessState(); }

    Transform* MakeBox(const char* name = "Box", Vector3 at = Vector3(0, 0, 0)) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetLocalPosition(at);
        return go->transform();
    }
    // Brings the angle into the range around 0, so that 354 degrees reads as -6 and can be
    // compared with a negative target.
    static float SignedZ(Transform* t) { return DeltaAngle(0, t->localEulerAngles().z); }
    // Records "what@frame".
    std::function<void()> Note(const std::string& what) {
        return [this, what] { log.push_back(what + "@" + std::to_string(Time::frameCount())); };
    }

    // Declared before the runtime and therefore destroyed after it.
    std::vector<std::string> log;
    Runtime rt;
};

} // namespace

// Join places the spin beside the scale, the last tween appended, so both begin at 0.25 s. The
// spin is longer and ends at 0.75 s; the interval follows it and brings the total to 1 s. The
// callback inserted at 0.1 s was added last but runs first, in frame 6.
TEST_F(SequenceTest, RunsChildrenAndCallbacksInTimelineOrder) {
    Transform* box = MakeBox();
    SequencePtr seq = Tweens::NewSequence();
    seq->Append(
        Tweens::LocalMove(box, Vector3(1, 0, 0), 0.25f)->SetEase(Ease::LINEAR)->OnComplete(Note("move")));
    seq->AppendCallback(Note("after move"));
    seq->Append(Tweens::Scale(box, 2.0f, 0.25f)->OnComplete(Note("scale")));
    seq->Join(Tweens::LocalRotateZ(box, 90, 0.5f)->OnComplete(Note("spin")));
    seq->AppendInterval(0.25f);
    seq->AppendCallback(Note("end"));
    seq->OnComplete(Note("done"));
    seq->InsertCallback(0.1f, Note("inserted"));
    EXPECT_FLOAT_EQ(seq->duration(), 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 1); // the children run inside the sequence

    rt.RunFrames(20);
    EXPECT_FLOAT_EQ(box->localPosition().x, 1.0f);
    // The scale started from 1 when the timeline reached it, 5 frames ago.
    EXPECT_GT(box->localScale().x, 1.0f);
    EXPECT_LT(box->localScale().x, 2.0f);
    // Frame 70 in all, ten past the end, so a callback that ran twice would show up in the log.
    rt.RunFrames(50);
    const std::vector<std::string> expected{"inserted@6", "move@15", "after move@15", "scale@30",
                                            "spin@45",    "end@60",  "done@60"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(seq->IsActive());
    EXPECT_FLOAT_EQ(box->localScale().x, 2.0f);
    EXPECT_NEAR(SignedZ(box), 90.0f, 1e-3f);
}

// If a child took its start when it was created, the second leg would run from 0 and not from -6.
TEST_F(SequenceTest, ChildrenTakeTheirStartWhenTheTimelineReachesThem) {
    Transform* box = MakeBox();
    const float step = 1.0f / 12.0f; // five frames
    SequencePtr seq = Tweens::NewSequence();
    seq->Append(Tweens::LocalRotateZ(box, -6, step)->SetEase(Ease::LINEAR));
    seq->Append(Tweens::LocalRotateZ(box, 6, step)->SetEase(Ease::LINEAR));
    seq->Append(Tweens::LocalRotateZ(box, 0, step)->SetEase(Ease::LINEAR));
    rt.RunFrames(5);
    EXPECT_NEAR(SignedZ(box), -6.0f, 1e-3f);
    rt.RunFrames(2);
    // The second leg runs from -6, where the first one left off.
    EXPECT_NEAR(SignedZ(box), -6 + 12 * 0.4f, 1e-3f);
    rt.RunFrames(3);
    EXPECT_NEAR(SignedZ(box), 6.0f, 1e-3f);
    rt.RunFrames(5);
    EXPECT_NEAR(SignedZ(box), 0.0f, 1e-3f);
    EXPECT_FALSE(seq->IsActive());
}

// Each pass rewinds the box to where the first pass found it. Frame 16 is one frame into the
// second pass, so x is 3/15; without the rewind it would already be at 3.
TEST_F(SequenceTest, RestartLoopsRewindAndRunTheCallbacksAgain) {
    Transform* box = MakeBox();
    SequencePtr seq = Tweens::NewSequence();
    seq->AppendCallback(Note("start"));
    seq->Append(
        Tweens::LocalMove(box, Vector3(3, 0, 0), 0.25f)->SetEase(Ease::LINEAR)->OnComplete(Note("moved")));
    seq->AppendCallback(Note("end"));
    seq->SetLoops(2);
    seq->OnStepComplete(Note("loop"));
    rt.RunFrames(16);
    // The second pass begins from the start position again.
    EXPECT_NEAR(box->localPosition().x, 3.0f / 15.0f, 1e-4f);
    rt.RunFrames(20);
    // The second pass starts in the frame after the first one ended.
    const std::vector<std::string> expected{"start@1",  "moved@15", "end@15", "loop@15",
                                            "start@16", "moved@30", "end@30", "loop@30"};
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(box->localPosition().x, 3.0f);
}

// The way out takes frames 1 to 30. On the way back the second leg is undone in frames 31 to 45
// and the first in 46 to 60. Frame 50 is therefore 5 frames into undoing x, with y back at 0.
TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    Transform* box = MakeBox();
    SequencePtr seq = Tweens::NewSequence();
    seq->Append(Tweens::LocalMove(box, Vector3(1, 0, 0), 0.25f)->SetEase(Ease::LINEAR));
    seq->AppendCallback(Note("middle"));
    seq->Append(Tweens::LocalMove(box, Vector3(1, 1, 0), 0.25f)->SetEase(Ease::LINEAR));
    seq->SetLoops(2, LoopType::YOYO);
    rt.RunFrames(30);
    EXPECT_FLOAT_EQ(box->localPosition().y, 1.0f);
    rt.RunFrames(20); // 5 frames into the first leg played backwards
    EXPECT_NEAR(box->localPosition().x, 1 - 5.0f / 15.0f, 1e-4f);
    EXPECT_NEAR(box->localPosition().y, 0.0f, 1e-5f);
    rt.RunFrames(20);
    EXPECT_NEAR(box->localPosition().x, 0.0f, 1e-5f);
    // The callback in the middle is passed once each way.
    EXPECT_EQ(log, (std::vector<std::string>{"middle@15", "middle@45"}));
    EXPECT_FALSE(seq->IsActive());
}

// The callback kills the very sequence that is running it, then starts a new one. The update must
// survive that and must not go on to the remaining callbacks of the dead sequence.
TEST_F(SequenceTest, KillingEverythingFromACallbackIsSafe) {
    // The attention wiggle: each cycle first kills every tween in the game, then starts the next one.
    Transform* box = MakeBox();
    Transform* bystander = MakeBox("Bystander");
    TweenPtr other = Tweens::LocalMove(bystander, Vector3(5, 0, 0), 10.0f);
    int cycles = 0;
    std::function<void()> wiggle = [&] {
        Tweens::KillAll();
        ++cycles;
        SequencePtr s = Tweens::NewSequence();
        s->Append(Tweens::Scale(box, 1.2f, 1.0f / 12.0f));
        s->AppendInterval(0.1f);
        // Calls the function again by reference, so the local must stay alive as long as a
        // sequence can reach it.
        s->AppendCallback([&] { wiggle(); });
        s->AppendCallback(Note("never"));
        s->SetTarget(box);
    };
    wiggle();
    EXPECT_FALSE(other->IsActive());
    rt.RunFrames(120);
    // A cycle takes 5 frames of scaling and 6 of waiting, so 120 frames hold about ten.
    EXPECT_GE(cycles, 10);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // The callback after the one that killed its own sequence never ran.
    EXPECT_TRUE(log.empty());
    // Gone with its target.
    Destroy(box->gameObject());
    rt.RunFrames(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Completion plays the rest in order within the current frame: the callback at 0.5 s still runs,
// stamped with frame 3, and both moves reach their ends.
TEST_F(SequenceTest, CompletingASequenceRunsTheRestOfItsTimeline) {
    Transform* box = MakeBox();
    SequencePtr seq = Tweens::NewSequence();
    seq->Append(Tweens::LocalMove(box, Vector3(1, 0, 0), 0.5f));
    seq->AppendCallback(Note("half"));
    seq->Append(Tweens::LocalMove(box, Vector3(1, 2, 0), 0.5f));
    seq->OnComplete(Note("done"));
    rt.RunFrames(3);
    seq->Kill(true);
    EXPECT_EQ(log, (std::vector<std::string>{"half@3", "done@3"}));
    EXPECT_FLOAT_EQ(box->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(box->localPosition().y, 2.0f);
}

// Before the first frame the timeline may still grow; afterwards additions are ignored and the
// duration stays at 0.25 s.
TEST_F(SequenceTest, ATimelineIsFixedOnceItRuns) {
    Transform* box = MakeBox();
    SequencePtr seq = Tweens::NewSequence();
    TweenPtr move = Tweens::LocalMove(box, Vector3(1, 0, 0), 0.25f);
    seq->Append(move);
    // A tween belongs to one sequence; nested tweens are killed only with their sequence.
    SequencePtr second = Tweens::NewSequence();
    second->Append(move);
    EXPECT_EQ(second->childCount(), 0u);
    // Has no effect, because the tween now belongs to its sequence.
    move->Kill();
    EXPECT_TRUE(move->IsActive());
    rt.Step();
    seq->AppendInterval(5);
    EXPECT_FLOAT_EQ(seq->duration(), 0.25f);
    seq->PrependInterval(1);
    EXPECT_FLOAT_EQ(seq->duration(), 0.25f);
    rt.RunFrames(14);
    EXPECT_FALSE(seq->IsActive());
    EXPECT_FLOAT_EQ(box->localPosition().x, 1.0f);
}

// The inner sequence counts with both its loops, 2 * 0.25 s, and the prepended interval shifts
// everything by 0.25 s. Its passes thus end in frames 30 and 45, and the outer callback follows
// the inner one in frame 45.
TEST_F(SequenceTest, NestedSequencesAndPrependedIntervals) {
    Transform* box = MakeBox();
    SequencePtr inner = Tweens::NewSequence();
    inner->Append(Tweens::LocalMove(box, Vector3(1, 0, 0), 0.25f)->SetEase(Ease::LINEAR));
    inner->AppendCallback(Note("inner end"));
    inner->SetLoops(2);
    SequencePtr outer = Tweens::NewSequence();
    outer->Append(inner);
    outer->AppendCallback(Note("outer end"));
    outer->PrependInterval(0.25f);
    EXPECT_FLOAT_EQ(outer->duration(), 0.75f);
    rt.RunFrames(15);
    EXPECT_NEAR(box->localPosition().x, 0.0f, 1e-6f);
    rt.RunFrames(14);
    EXPECT_NEAR(box->localPosition().x, 14.0f / 15.0f, 1e-5f);
    rt.RunFrames(17);
    EXPECT_EQ(log, (std::vector<std::string>{"inner end@30", "inner end@45", "outer end@45"}));
}
