/*
 * Presses and releases a UI button through simulated input and checks that an animator on the same
 * object follows. The test never sets a trigger itself: the button has to set Pressed and Normal,
 * and the any-state transitions turn them into state changes.
 */
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace pitlane::engine;
using namespace pitlane::engine::testing_ui;

TEST(ButtonAnimatorTest, PressAndReleaseDriveTheButtonsAnimator) {
    Runtime rt;
    // Both states loop and have no exit time, so only the two triggers can move the animator.
    auto loaded = AnimationLibrary::Parse(R"({
      "controllers": { "Btn": {
        "parameters": { "Pressed": "trigger", "Normal": "trigger" },
        "defaultState": "Idle",
        "states": { "Idle": { "duration": 1, "loop": true }, "Down": { "duration": 1, "loop": true } },
        "transitions": [ { "from": "any", "to": "Down", "when": [ { "param": "Pressed" } ] },
                         { "from": "any", "to": "Idle", "when": [ { "param": "Normal" } ] } ] } } })");
    ASSERT_TRUE(loaded.ok());
    Canvas* canvas = Canvas::Create("Canvas");
    Button* button = MakeButton("Button", canvas->transform(), Vector2(0, 0), Vector2(300, 200));
    auto* animator = button->gameObject()->AddComponent<Animator>();
    animator->library = loaded.library;
    animator->controller = "Btn";
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    rt.RunFrames(2);
    EXPECT_TRUE(animator->IsInState("Idle"));
    Press(rt, CENTRE);
    // The animator gets a frame to act on the trigger before its state is read.
    rt.Step();
    EXPECT_TRUE(animator->IsInState("Down"));
    Release(rt, CENTRE);
    rt.Step();
    EXPECT_TRUE(animator->IsInState("Idle"));
    // Driving the animator must not cost the button its click.
    EXPECT_EQ(clicks, 1);
}
