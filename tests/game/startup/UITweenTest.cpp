/*
 * Runs the UITween helpers on plain objects and samples scale, angle, position and alpha after
 * each frame or after a set time. Peak steps the frames and keeps the largest values seen, which
 * catches a pulse that is back at rest by the end. Several checks depend on the wiggle's cycle of
 * 1.75 s, a quarter second of motion and 1.5 s of rest. A single wiggle runs at a time: starting
 * another stops the first, while other tweens and delayed actions must go on.
 */
#include "game/core/UITween.h"

#include "engine/anim/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/DelayTimer.h"
#include "tests/game/GameFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

class UITweenTest : public GameFixture {
  protected:
    GameObject* Make(const std::string& name) { return GameObject::Create(name); }
    static float Scale(GameObject* go) { return go->transform()->localScale().x; }
    // The local z angle in -180..180.
    static float Angle(GameObject* go) {
        float z = go->transform()->localEulerAngles().z;
        // Turns a small negative turn back into one: 354 becomes -6, so its size can be compared
        // with a limit.
        return z > 180 ? z - 360 : z;
    }
    // The largest scale and angle seen over the seconds.
    std::pair<float, float> Peak(GameObject* go, double seconds) {
        float scale = 0, angle = 0;
        // Adding 0.5 rounds to the nearest frame count, since a product such as 1.45 * 60 may come
        // out just below 87.
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            Step();
            scale = std::max(scale, Scale(go));
            angle = std::max(angle, std::abs(Angle(go)));
        }
        return {scale, angle};
    }
};

TEST_F(UITweenTest, TheWigglePulsesRocksAndRepeatsUntilTheObjectIsGone) {
    GameObject* button = Make("Button");
    // Starting at half size shows that Snake sets the scale to 1 itself at once.
    button->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    UITween::Snake(button);
    EXPECT_EQ(Scale(button), 1) << "the pulse starts from scale 1";

    auto [scale, angle] = Peak(button, 0.25);
    EXPECT_NEAR(scale, 1.2f, 0.02f);
    EXPECT_NEAR(angle, 6.0f, 0.3f);
    Step();
    EXPECT_NEAR(Scale(button), 1, 1e-4f) << "back to rest after a quarter second";
    EXPECT_NEAR(Angle(button), 0, 1e-3f);

    // It rests for 1.5 s, then wiggles again.
    auto rest = Peak(button, 1.45);
    // By now 15 + 1 + 87 = 103 frames or 1.72 s have run, just short of the next cycle at 1.75 s.
    // The 0.3 s that follow take in its peak.
    EXPECT_NEAR(rest.first, 1, 1e-4f);
    auto again = Peak(button, 0.3);
    EXPECT_NEAR(again.first, 1.2f, 0.02f) << "the second cycle";
    EXPECT_GT(UITween::RunningWiggles(), 0);

    Destroy(button);
    // Leaves frames for the object to be destroyed and for the wiggle to find it gone.
    Step(2);
    EXPECT_EQ(UITween::RunningWiggles(), 0) << "the wiggle ends with its object";
    // Longer than a whole cycle, so a repetition that was still waiting would have started by now.
    RunSeconds(2); // and nothing restarts it
    EXPECT_EQ(UITween::RunningWiggles(), 0);
}

TEST_F(UITweenTest, ASecondWiggleStopsTheFirstWhereItStands) {
    GameObject* first = Make("First");
    GameObject* second = Make("Second");
    UITween::Snake(first);
    // Three frames are 0.05 s, part of the way through the quarter-second pulse, so scale and
    // angle are both away from rest.
    Step(3); // mid-pulse
    const float scale = Scale(first);
    const float angle = Angle(first);
    ASSERT_GT(scale, 1.01f);
    ASSERT_NE(angle, 0);

    UITween::Snake(second);
    auto peak = Peak(second, 0.25);
    EXPECT_NEAR(peak.first, 1.2f, 0.02f) << "the new wiggle runs";
    // Runs past the time at which the first wiggle would have repeated; its stop must cancel the
    // repetition as well.
    RunSeconds(2);
    EXPECT_EQ(Scale(first), scale) << "the first button keeps the scale it had reached";
    EXPECT_EQ(Angle(first), angle);
    EXPECT_GT(UITween::RunningWiggles(), 0) << "the second wiggle goes on";
}

TEST_F(UITweenTest, AWiggleLeavesOtherTweensAndDelayedActionsAlone) {
    auto* timer = Spawn<DelayTimer>("DelayTimer");
    bool delayed = false;
    timer->DelayAction(3.0f, [&] { delayed = true; });
    GameObject* panel = Make("Panel");
    bool moved = false;
    engine::Tweens::LocalMove(panel->transform(), Vector3(100, 0, 0), 4.0f)->OnComplete([&] {
        moved = true;
    });

    GameObject* a = Make("A");
    GameObject* b = Make("B");
    UITween::Snake(a);
    RunSeconds(1);
    UITween::Snake(b); // a new wiggle
    // The second wiggle began at 1 s and repeats at 2.75 s. This runs to 3.5 s, past the delayed
    // action at 3 s; the next 0.6 s take it past the four-second move.
    RunSeconds(2.5);   // and its repetition at 1.75 s
    EXPECT_TRUE(delayed) << "the pending delayed action ran";
    RunSeconds(0.6);
    EXPECT_TRUE(moved) << "the unrelated tween completed";
    EXPECT_EQ(panel->transform()->localPosition(), Vector3(100, 0, 0));

    UITween::Snake(nullptr);
    EXPECT_EQ(UITween::RunningWiggles(), 0) << "a wiggle of nothing still stops the others";
}

TEST_F(UITweenTest, MoveRotateAndFadeShortcuts) {
    // The cast holds because the object is created with a RectTransform as its transform.
    auto* rect = static_cast<engine::RectTransform*>(
        GameObject::CreateWith<engine::RectTransform>("Panel")->transform());
    rect->SetAnchoredPosition(Vector2(0, 0));
    bool arrived = false;
    UITween::UIMove(rect->gameObject(), Vector2(300, -200), 0.5f, [&] { arrived = true; });
    RunSeconds(0.55);
    EXPECT_TRUE(arrived);
    EXPECT_NEAR(rect->anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, -200, 1e-3f);

    // An object that is not a widget: nothing moves, nothing breaks.
    GameObject* plain = Make("Plain");
    // The caller gets a tween that is not active, not a null pointer, so it can use the result
    // without checking for one.
    engine::TweenPtr none = UITween::UIMove(plain, Vector2(1, 1), 0.1f);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->IsActive());

    // The rotation takes the short way: from 350 to 10 degrees through 0.
    plain->transform()->SetLocalEulerAngles(Vector3(0, 0, 350));
    bool turned = false;
    UITween::UIRotation(plain, Vector3(0, 0, 10), 0.4f, [&] { turned = true; });
    float widest = 0;
    // 30 frames are half a second, a little more than the turn of 0.4 s.
    for (int i = 0; i < 30; ++i) {
        Step();
        widest = std::max(widest, std::abs(Angle(plain)));
    }
    EXPECT_TRUE(turned);
    // 350 degrees reads as -10, so on the short way the angle stays within 10 of zero. The long
    // way round would pass 180.
    EXPECT_LE(widest, 10.01f);
    EXPECT_NEAR(Angle(plain), 10, 1e-3f);

    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->SetColor(engine::Color{0.2f, 0.4f, 0.6f, 1});
    // This form takes the start alpha, the end alpha and the duration. The form used on the image
    // below takes only the end alpha and the duration, and starts from the present alpha.
    UITween::AlphaFade(rect->gameObject(), 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(image->color().a, 0) << "the start alpha is set at once";
    EXPECT_EQ(image->color().g, 0.4f) << "the colour is kept";
    RunSeconds(0.55);
    EXPECT_FLOAT_EQ(image->color().a, 1);
    UITween::AlphaFade(image, 0.25f, 0.2f);
    RunSeconds(0.25);
    EXPECT_FLOAT_EQ(image->color().a, 0.25f);
}

TEST_F(UITweenTest, ShakesRunEndlesslyAroundTheStartingPoint) {
    GameObject* label = Make("Label");
    label->transform()->SetLocalPosition(Vector3(10, 20, 0));
    engine::TweenPtr shake = UITween::DoSnakeX(label, 1.0f);
    float maxY = 0, maxX = 0;
    for (int i = 0; i < 150; ++i) {
        Step();
        const Vector3 p = label->transform()->localPosition();
        maxX = std::max(maxX, std::abs(p.x - 10));
        maxY = std::max(maxY, std::abs(p.y - 20));
    }
    EXPECT_TRUE(shake->IsActive()) << "still shaking after 2.5 cycles";
    EXPECT_GT(maxX, 0.5f);
    // The shake reaches at most 3 units to either side; the rest is room for rounding.
    EXPECT_LE(maxX, 3.001f);
    EXPECT_EQ(maxY, 0) << "sideways only";
}

} // namespace
} // namespace pitlane::game::test
