/*
 * Plays tweens on a runtime that is stepped by hand, so that times turn into exact frame counts: a
 * step lasts 1/60 s, and 0.5 s is 30 frames. A typical test makes boxes or widgets, starts tweens
 * on them, steps the runtime and compares positions, colours and callback counts with the values
 * due on that frame. A tween made before the first step moves from frame 1 on. A Runtime has to
 * exist when a tween is made: the fixture owns one, and the test without the fixture covers the
 * refusal.
 */
#include "engine/anim/Tweens.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

class TweenTest : public ::testing::Test {
  protected:
    // Runs while rt still exists, since the fixture's members are destroyed after TearDown.
    void TearDown() override { ResetProcessState(); }

    Transform* MakeBox(const char* name = "Box", Vector3 at = Vector3(0, 0, 0)) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetLocalPosition(at);
        return go->transform();
    }
    static float X(Transform* t) { return t->localPosition().x; }
    // The local z angle as a signed turn from 0, in (-180, 180].
    static float SignedZ(Transform* t) { return DeltaAngle(0, t->localEulerAngles().z); }

    // Up before the test body starts, so the body can make objects and tweens at once. A test that
    // needs no runtime at all can't use this fixture.
    Runtime rt;
};

// Makes a tween from inside its Update on one chosen frame.
class LateStarter : public Component {
  public:
    long long onFrame = 3;
    TweenPtr made;
    void Update() override {
        // Equality makes the tween once, as the frame counter passes onFrame a single time. A >=
        // here would start a new tween in each later frame.
        if (Time::frameCount() == onFrame)
            made = Tweens::LocalMove(transform(), Vector3(60, 0, 0), 1.0f)->SetEase(Ease::LINEAR);
    }
};

} // namespace

TEST_F(TweenTest, CompletesAtItsDurationAndCallsOnCompleteOnce) {
    Transform* box = MakeBox();
    int completes = 0;
    long long completedFrame = -1;
    TweenPtr t = Tweens::LocalMove(box, Vector3(10, 0, 0), 0.5f)->SetEase(Ease::LINEAR)->OnComplete([&] {
        ++completes;
        completedFrame = Time::frameCount();
    });
    // Halfway: 15 of 30 frames on a linear ease give 10 * 0.5 = 5.
    rt.RunFrames(15);
    EXPECT_NEAR(X(box), 5.0f, 1e-4f);
    // Frame 29, the last one before the end: the box is at about 9.67 and the callback must still
    // be waiting.
    rt.RunFrames(14);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(t->IsActive());
    EXPECT_LT(X(box), 10.0f);
    rt.Step();
    EXPECT_FLOAT_EQ(X(box), 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(completedFrame, 30);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    // As many frames again as the tween lasted show that a finished tween neither calls back a
    // second time nor stays in the manager's count.
    rt.RunFrames(30);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseAndCustomCurveShapeTheProgress) {
    float plain = 0;
    float curved = 0;
    // Starts off zero, so that a relative end value (3 + 10 = 13) can be told from an absolute one
    // (10).
    float relative = 3;
    auto a = Tweens::To<float>([&] { return plain; }, [&](const float& v) { plain = v; }, 100.0f, 1.0f);
    auto b = Tweens::To<float>([&] { return curved; }, [&](const float& v) { curved = v; }, 100.0f, 1.0f);
    b->SetEase(AnimationCurve::Linear(0, 0, 1, 1));
    auto c = Tweens::To<float>([&] { return relative; }, [&](const float& v) { relative = v; }, 10.0f, 1.0f);
    c->SetRelative();
    // A quadratic ease-in is at 0.5 * 0.5 = 0.25 halfway, so the value there is 3 + 10 * 0.25 =
    // 5.5.
    c->SetEase(Ease::IN_QUAD);
    EXPECT_EQ(a->ease(), DEFAULT_EASE);
    rt.RunFrames(30);
    // The expected value goes through EaseValue, so the check follows DEFAULT_EASE if that
    // constant changes.
    EXPECT_NEAR(plain, 100 * EaseValue(DEFAULT_EASE, 0.5f), 1e-3f);
    EXPECT_NEAR(curved, 50.0f, 1e-3f);
    EXPECT_NEAR(relative, 3 + 10 * 0.25f, 1e-3f);
    rt.RunFrames(30);
    EXPECT_FLOAT_EQ(relative, 13.0f);
}

TEST_F(TweenTest, DoesNotMoveInTheFrameItWasMade) {
    Transform* box = MakeBox();
    auto* starter = box->gameObject()->AddComponent<LateStarter>();
    // Frame 3 is the one in which LateStarter makes its tween, so the box must still be at 0 when
    // that frame is over.
    rt.RunFrames(3);
    ASSERT_TRUE(starter->made);
    EXPECT_FLOAT_EQ(X(box), 0.0f);
    // 60 units in 1 s are one unit a frame, so a single frame of progress reads as 1. A tween that
    // had also used frame 3 would read 2.
    rt.Step();
    EXPECT_NEAR(X(box), 1.0f, 1e-4f);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValue) {
    Transform* box = MakeBox();
    // The delay and the move take 15 frames each, so the move ends on frame 30.
    TweenPtr t = Tweens::LocalMove(box, Vector3(10, 0, 0), 0.25f)->SetEase(Ease::LINEAR)->SetDelay(0.25f);
    rt.RunFrames(10);
    EXPECT_FLOAT_EQ(X(box), 0.0f);
    EXPECT_FALSE(t->IsStarted());
    box->SetLocalPosition(Vector3(4, 0, 0)); // moved by someone else during the delay
    rt.RunFrames(10);                        // frame 20: 5 frames into the move from 4
    // The start value is read when the delay ends, not when the tween is made: from 4 there are 6
    // units left, and a third of them gives 6. With 0 as the start it would be 3.33.
    EXPECT_NEAR(X(box), 4 + 6 * (5.0f / 15.0f), 1e-4f);
    rt.RunFrames(9);
    EXPECT_TRUE(t->IsActive());
    rt.Step();
    EXPECT_FLOAT_EQ(X(box), 10.0f);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, KillByTargetLeavesOtherTweensRunning) {
    Transform* a = MakeBox("A");
    Transform* b = MakeBox("B");
    TweenPtr aMove = Tweens::LocalMove(a, Vector3(10, 0, 0), 1.0f);
    TweenPtr aScale = Tweens::Scale(a, 2.0f, 1.0f);
    // Half as long as the tweens on A, so it can finish within the 5 + 25 frames run here.
    TweenPtr bMove = Tweens::LocalMove(b, Vector3(10, 0, 0), 0.5f);
    rt.RunFrames(5);
    EXPECT_TRUE(Tweens::IsTweening(a));
    // The returned count covers both the move and the scale, as they share the transform as their
    // target.
    EXPECT_EQ(Tweens::KillTarget(a), 2);
    EXPECT_FALSE(aMove->IsActive());
    EXPECT_FALSE(aScale->IsActive());
    EXPECT_FALSE(Tweens::IsTweening(a));
    // Kept from after the kill, so that the later check shows A stays where it was stopped instead
    // of going back or on to 10.
    float frozen = X(a);
    rt.RunFrames(25);
    EXPECT_FLOAT_EQ(X(a), frozen);
    EXPECT_FLOAT_EQ(X(b), 10.0f);
    EXPECT_FALSE(bMove->IsActive());

    // By object: every tween on any of its components.
    GameObject* panel = GameObject::CreateWith<RectTransform>("Panel");
    auto* image = panel->AddComponent<Image>();
    Tweens::Fade(image, 0, 1);
    Tweens::LocalMove(panel->transform(), Vector3(1, 1, 0), 1);
    TweenPtr other = Tweens::LocalMove(b, Vector3(0, 0, 0), 1);
    // One tween targets the Image and the other the transform, yet both go by their common object.
    // B's new tween is on another object and is the one left in the count.
    EXPECT_EQ(Tweens::KillTarget(panel), 2);
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndPlainKillDoesNot) {
    Transform* box = MakeBox();
    int completes = 0;
    TweenPtr t = Tweens::LocalMove(box, Vector3(10, 0, 0), 1.0f)->OnComplete([&] { ++completes; });
    rt.RunFrames(5);
    // Completing on kill writes the end value and runs OnComplete at once, with no step in
    // between.
    t->Kill(true);
    EXPECT_FLOAT_EQ(X(box), 10.0f);
    EXPECT_EQ(completes, 1);
    // The tween has already ended, so a second kill must not call back again.
    t->Kill(true);
    EXPECT_EQ(completes, 1);

    Transform* other = MakeBox("Other");
    // Shares the counter with the first tween: it has to stay at 1, as a plain kill doesn't count
    // as completion.
    TweenPtr u = Tweens::LocalMove(other, Vector3(10, 0, 0), 1.0f)->OnComplete([&] { ++completes; });
    rt.RunFrames(5);
    float at = X(other);
    u->Kill();
    rt.RunFrames(60);
    EXPECT_FLOAT_EQ(X(other), at);
    EXPECT_EQ(completes, 1);

    // Completing all: even one still waiting out its delay lands on its end value.
    Transform* late = MakeBox("Late");
    Tweens::LocalMove(late, Vector3(0, 5, 0), 1.0f)->SetDelay(3);
    // The two earlier tweens are over, so the count of 1 is the delayed one. Its 3 s delay hasn't
    // had a single frame.
    EXPECT_EQ(Tweens::KillAll(true), 1);
    EXPECT_FLOAT_EQ(late->localPosition().y, 5.0f);
}

TEST_F(TweenTest, TweenOfADestroyedTargetEndsQuietly) {
    Transform* box = MakeBox();
    int completes = 0;
    int updates = 0;
    TweenPtr t =
        Tweens::LocalMove(box, Vector3(10, 0, 0), 1.0f)->OnComplete([&] { ++completes; })->OnUpdate([&] {
            ++updates;
        });
    rt.RunFrames(5);
    // OnUpdate runs once for each frame the tween plays.
    EXPECT_EQ(updates, 5);
    // Destruction waits for the end of the frame, so the number of updates is read after two more
    // frames instead of being taken as 5.
    Destroy(box->gameObject());
    rt.RunFrames(2);
    EXPECT_FALSE(t->IsActive());
    int updatesAtDeath = updates;
    rt.RunFrames(60);
    EXPECT_EQ(updates, updatesAtDeath);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t->IsComplete());
    // Kill and complete on it are harmless.
    t->Kill(true);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, LoopsRestartYoyoAndEndless) {
    Transform* r = MakeBox("Restart");
    Transform* y = MakeBox("Yoyo");
    Transform* e = MakeBox("Endless");
    int steps = 0;
    int completes = 0;
    int endlessSteps = 0;
    // Three plays of 15 frames, ending on frames 15, 30 and 45. OnStepComplete runs at the end of
    // each play, the last one included, and OnComplete only after the third.
    Tweens::LocalMove(r, Vector3(1, 0, 0), 0.25f)
        ->SetEase(Ease::LINEAR)
        ->SetLoops(3)
        ->OnStepComplete([&] { ++steps; })
        ->OnComplete([&] { ++completes; });
    Tweens::LocalMove(y, Vector3(1, 0, 0), 0.25f)->SetEase(Ease::LINEAR)->SetLoops(2, LoopType::YOYO);
    // A loop count of -1 plays until killed.
    TweenPtr endless =
        Tweens::LocalMove(e, Vector3(1, 0, 0), 0.25f)->SetLoops(-1)->OnStepComplete([&] { ++endlessSteps; });

    // Both are at the far end on the last frame of a play; the jump back or the turn shows in the
    // next frame.
    rt.RunFrames(15);
    EXPECT_FLOAT_EQ(X(r), 1.0f);
    EXPECT_FLOAT_EQ(X(y), 1.0f);
    EXPECT_EQ(steps, 1);
    rt.Step();
    EXPECT_NEAR(X(r), 1.0f / 15.0f, 1e-4f);  // back to the start for the second play
    EXPECT_NEAR(X(y), 14.0f / 15.0f, 1e-4f); // on its way back
    rt.RunFrames(14);                        // frame 30
    EXPECT_NEAR(X(y), 0.0f, 1e-5f);
    EXPECT_EQ(steps, 2);
    rt.RunFrames(15); // frame 45
    EXPECT_FLOAT_EQ(X(r), 1.0f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);

    rt.RunSeconds(10);
    EXPECT_TRUE(endless->IsActive());
    // Frame 45 plus 600 more makes 645 frames, which is 43 plays of 15 frames: 4 a second for 10
    // s, and the 3 from before.
    EXPECT_EQ(endlessSteps, 4 * 10 + 3);
    EXPECT_EQ(endless->completedLoops(), endlessSteps);
    endless->Kill();
    EXPECT_FALSE(endless->IsActive());
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands) {
    Transform* scaled = MakeBox("Scaled");
    Transform* unscaled = MakeBox("Unscaled");
    Tweens::LocalMove(scaled, Vector3(1, 0, 0), 0.5f);
    Tweens::LocalMove(unscaled, Vector3(1, 0, 0), 0.5f)->SetUnscaledTime();
    // Set before the first step, so the scaled tween gets no time at all while the unscaled one
    // finishes its 30 frames.
    Time::SetTimeScale(0);
    rt.RunFrames(30);
    EXPECT_FLOAT_EQ(X(scaled), 0.0f);
    EXPECT_FLOAT_EQ(X(unscaled), 1.0f);
    Time::SetTimeScale(2);
    // At double speed, 15 frames bring 15 * 2/60 = 0.5 s of scaled time, the whole length of the
    // tween.
    rt.RunFrames(15);
    EXPECT_FLOAT_EQ(X(scaled), 1.0f);
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, RotationShortWayAndBeyond360) {
    Transform* fast = MakeBox("Fast");
    Transform* beyond = MakeBox("Beyond");
    Transform* small = MakeBox("Small");
    // -810 is two full turns and -90 more. The default mode drops the full turns, while
    // FAST_BEYOND_360 makes them.
    Tweens::LocalRotateZ(fast, -810, 1.0f)->SetEase(Ease::LINEAR);
    Tweens::LocalRotateZ(beyond, -810, 1.0f, RotateMode::FAST_BEYOND_360)->SetEase(Ease::LINEAR);
    small->SetLocalEulerAngles(Vector3(0, 0, 354)); // -6
    // From 354 to 6 the short way is 12 degrees up through 0, not 348 down, so halfway it stands
    // at 0.
    Tweens::LocalRotate(small, Vector3(0, 0, 6), 0.5f)->SetEase(Ease::LINEAR);
    float turned = 0;
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        rt.Step();
        float z = beyond->localEulerAngles().z;
        // Adds up the turn frame by frame, because the angle alone can't show full turns. A frame
        // turns 13.5 degrees, far below the 180 at which DeltaAngle would take the other way
        // round.
        turned += DeltaAngle(last, z);
        last = z;
        // The 15th step, as i counts from 0.
        if (i == 14) {
            // A quarter of the way: -810 the short way is -90, so -22.5; straight it is -202.5.
            EXPECT_NEAR(SignedZ(fast), -22.5f, 1e-2f);
            EXPECT_NEAR(SignedZ(beyond), DeltaAngle(0, -202.5f), 1e-2f);
            EXPECT_NEAR(SignedZ(small), -6 + 12 * 0.5f, 1e-2f);
        }
    }
    EXPECT_NEAR(turned, -810.0f, 0.5f);
    EXPECT_NEAR(SignedZ(fast), -90.0f, 1e-2f);
    EXPECT_NEAR(SignedZ(beyond), -90.0f, 1e-2f);
    EXPECT_NEAR(SignedZ(small), 6.0f, 1e-2f);
}

TEST_F(TweenTest, WidgetShortcutsMoveFadeAndColour) {
    GameObject* panel = GameObject::CreateWith<RectTransform>("Panel");
    auto* rect = panel->GetComponent<RectTransform>();
    auto* image = panel->AddComponent<Image>();
    auto* group = panel->AddComponent<CanvasGroup>();
    GameObject* icon = GameObject::CreateWith<RectTransform>("Icon");
    auto* tint = icon->AddComponent<Image>();
    rect->SetAnchoredPosition(Vector2(-2000, 40));
    image->SetColor(Color{1, 0, 0, 1});
    tint->SetColor(Color{1, 0, 0, 1});
    tint->SetFillAmount(0);

    Tweens::AnchorMove(rect, Vector2(0, 40), 1.0f)->SetEase(Ease::LINEAR);
    Tweens::Fade(image, 0.0f, 0.5f)->SetEase(Ease::LINEAR);
    Tweens::Fade(group, 0.0f, 0.5f)->SetEase(Ease::LINEAR);
    Tweens::ColorTo(tint, Color{0, 0, 1, 0.5f}, 0.5f)->SetEase(Ease::LINEAR);
    Tweens::FillAmount(tint, 1.0f, 0.5f)->SetEase(Ease::LINEAR);
    // A quarter of the 1 s move and half of the 0.5 s tweens: -2000 has come up to -1500, and the
    // tint's alpha is midway between 1 and 0.5, at 0.75.
    rt.RunFrames(15);
    EXPECT_NEAR(rect->anchoredPosition().x, -1500.0f, 1e-2f);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(image->color().r, 1.0f); // the fade keeps the colour
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(tint->color().r, 0.5f, 1e-4f);
    EXPECT_NEAR(tint->color().b, 0.5f, 1e-4f);
    EXPECT_NEAR(tint->color().a, 0.75f, 1e-4f);
    EXPECT_NEAR(tint->fillAmount(), 0.5f, 1e-4f);
    // Frame 60, when the move ends too. The shorter tweens have been over for 30 frames and must
    // have kept their end values.
    rt.RunFrames(45);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 40.0f);
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(tint->color(), (Color{0, 0, 1, 0.5f}));
}

TEST_F(TweenTest, MakersGivenNoTargetReturnAFinishedTween) {
    TweenPtr t = Tweens::LocalMove(nullptr, Vector3(1, 1, 1), 1);
    // A maker hands back a finished tween and not null, so a chained setter still has an object to
    // act on.
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsActive());
    // The cast picks the overload: Fade also takes a CanvasGroup, and a bare nullptr would fit
    // both.
    EXPECT_FALSE(Tweens::Fade(static_cast<Graphic*>(nullptr), 0, 1)->IsActive());
    rt.RunFrames(3);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensEndWithTheirRuntime) {
    // Declared outside the block, so the handle outlives the inner runtime and can be asked about
    // afterwards.
    TweenPtr t;
    float value = 0;
    {
        Runtime inner;
        t = Tweens::To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f);
        inner.RunFrames(3);
        EXPECT_TRUE(t->IsActive());
    }
    EXPECT_FALSE(t->IsActive());
    // The outer runtime gets its own manager.
    TweenPtr u = Tweens::To<float>([&] { return value; }, [&](const float& v) { value = v; }, 2.0f, 0.1f);
    // 0.1 s is 6 frames. The tween starts from whatever the ended one left in value, so just the
    // end value is checked.
    rt.RunFrames(6);
    EXPECT_FLOAT_EQ(value, 2.0f);
}

// Uses TEST and not the fixture, whose member would bring up a runtime.
TEST(TweenWithoutRuntimeTest, IsRefusedWithAWarning) {
    LogCapture log;
    float value = 0;
    auto t = Tweens::To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(log.Contains("will not play"));
    EXPECT_EQ(Tweens::KillAll(), 0);
}

TEST_F(TweenTest, DelayedCallFiresOnceUnlessKilled) {
    int calls = 0;
    long long frame = -1;
    Tweens::DelayedCall(0.5f, [&] {
        ++calls;
        frame = Time::frameCount();
    });
    // Adds 100, so a call that fires in spite of the kill can't be mistaken for the wanted one. It
    // is due on frame 15 and killed after frame 5.
    TweenPtr killed = Tweens::DelayedCall(0.25f, [&] { calls += 100; });
    rt.RunFrames(5);
    killed->Kill();
    rt.RunFrames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame, 30);
}
