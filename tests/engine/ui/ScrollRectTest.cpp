/*
 * The tests drive a horizontal scroll view frame by frame, through queued pointer events or by
 * setting its velocity and position, and check where the content comes to rest. BuildCarousel
 * supplies a layout in which the content can travel 2000 - 400 = 1600 units, so an anchored x from
 * 0 to -1600 matches a normalised position from 0 to 1. Pointer input and gliding take effect when
 * the runtime steps a frame.
 */
#include "tests/engine/ui/UiTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;
using namespace pitlane::engine::testing_ui;

namespace {

// A listener that fills changes must be added after BuildCarousel has returned, because it refers
// to the struct at its final address.
struct Carousel {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Vector2> changes;
};

// A 400x400 view at the centre of the screen over a 2000-wide strip of content, left edges aligned.
Carousel BuildCarousel() {
    Carousel c;
    Canvas* canvas = Canvas::Create("Canvas");
    Image* view = MakeImage("View", canvas->transform(), {0, 0}, {400, 400});
    view->gameObject()->AddComponent<RectMask>();
    c.scroll = view->gameObject()->AddComponent<ScrollRect>();
    c.scroll->SetVertical(false);
    c.content = MakeImage("Content", view->transform(), {0, 0}, {2000, 400})->rectTransform();
    // With anchor and pivot both on the left edge, the anchored x is the offset between the two
    // left edges: 0 shows the start of the strip and -1600 its end.
    c.content->SetAnchors({0, 0.5f}, {0, 0.5f});
    c.content->SetPivot({0, 0.5f});
    c.content->SetAnchoredPosition({0, 0});
    c.scroll->SetContent(c.content);
    return c;
}

} // namespace

TEST(ScrollRectTest, AFlingGlidesSlowsDownAndComesToRest) {
    Runtime rt;
    Carousel c = BuildCarousel();
    c.scroll->onValueChanged.AddListener([&](Vector2 v) { c.changes.push_back(v); });
    rt.Step();

    // The press lands inside the view, which spans x 340 to 740; five moves of 40 then take the
    // pointer from 700 to 500.
    Vector2 p(700, 960);
    Press(rt, p);
    for (int i = 0; i < 5; ++i) {
        p.x -= 40;
        MoveTo(rt, p);
    }
    Release(rt, p);
    EXPECT_FALSE(c.scroll->dragging());
    float released = c.scroll->velocity().x;
    EXPECT_LT(released, -100) << "the finger's speed carries over";

    // Each frame of the glide keeps decelerationRate ^ dt of the speed.
    const float keep = std::pow(c.scroll->decelerationRate(), static_cast<float>(Time::FRAME_SECONDS));
    float before = c.scroll->velocity().x;
    float x0 = c.content->anchoredPosition().x;
    rt.Step();
    EXPECT_NEAR(c.scroll->velocity().x, before * keep, std::fabs(before) * 1e-5f);
    // The position is checked against the speed read after the step, so slowing down comes before
    // moving within a frame.
    EXPECT_NEAR(c.content->anchoredPosition().x, x0 + c.scroll->velocity().x * Time::FRAME_SECONDS, 1e-2f);

    // The cap keeps a glide that never reaches exactly zero from hanging the test; the assertion
    // after the loop reports it instead.
    int frames = 0;
    while (c.scroll->velocity().x != 0 && frames < 2000) {
        rt.Step();
        ++frames;
    }
    ASSERT_EQ(c.scroll->velocity().x, 0) << "the glide ends";
    EXPECT_GT(frames, 30);
    float rest = c.content->anchoredPosition().x;
    EXPECT_LT(rest, -160) << "it went on beyond the drag itself";
    EXPECT_GT(rest, -1600) << "without reaching the end";

    // Reported as it went: rising, and the last report is where it rests.
    ASSERT_GT(c.changes.size(), 30u);
    for (size_t i = 1; i < c.changes.size(); ++i)
        EXPECT_GE(c.changes[i].x, c.changes[i - 1].x);
    EXPECT_FLOAT_EQ(c.changes.back().x, c.scroll->horizontalNormalizedPosition());
    EXPECT_NEAR(c.scroll->horizontalNormalizedPosition(), -rest / 1600.0f, 1e-5f);

    size_t reports = c.changes.size();
    rt.RunFrames(10);
    EXPECT_EQ(c.content->anchoredPosition().x, rest);
    EXPECT_EQ(c.changes.size(), reports) << "nothing reported while resting";
}

TEST(ScrollRectTest, NormalisedPositionReadsBackAndClampedContentStopsAtTheEnd) {
    Runtime rt;
    Carousel c = BuildCarousel();
    c.scroll->onValueChanged.AddListener([&](Vector2 v) { c.changes.push_back(v); });
    rt.Step();

    c.scroll->SetHorizontalNormalizedPosition(0.375f);
    EXPECT_FLOAT_EQ(c.content->anchoredPosition().x, -600);
    EXPECT_EQ(c.scroll->horizontalNormalizedPosition(), 0.375f) << "exactly what was set";
    rt.Step();
    ASSERT_EQ(c.changes.size(), 1u);
    EXPECT_EQ(c.changes[0].x, 0.375f);

    // From -600 there are 1000 units left, a fifth of a second at the starting speed, so the
    // content meets the edge well within the 120 frames.
    c.scroll->SetVelocity({-5000, 0});
    rt.RunFrames(120);
    EXPECT_FLOAT_EQ(c.scroll->horizontalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(c.content->anchoredPosition().x, -1600);
    EXPECT_EQ(c.scroll->velocity().x, 0) << "the edge stops the glide";

    // Unrestricted content may go past the edge.
    c.scroll->SetMovementType(MovementType::UNRESTRICTED);
    c.scroll->SetVelocity({-600, 0});
    rt.Step();
    EXPECT_LT(c.content->anchoredPosition().x, -1600);

    // A press stops a glide at once.
    c.scroll->SetMovementType(MovementType::CLAMPED);
    // Back to the middle, far from both ends, so that the press and not the edge brings the speed
    // to zero.
    c.scroll->SetHorizontalNormalizedPosition(0.5f);
    c.scroll->SetVelocity({-800, 0});
    rt.Step();
    Press(rt, CENTRE);
    EXPECT_EQ(c.scroll->velocity().x, 0);
    Release(rt, CENTRE);
}

TEST(ScrollRectTest, ContentSmallerThanTheViewSitsAtItsPivotEdge) {
    Runtime rt;
    Carousel c = BuildCarousel();
    // A width of 300 in a view of 400 leaves no travel to divide by; the content is pulled from 50
    // back to 0 and the position reads as 0.
    c.content->SetSizeDelta({300, 400});
    c.content->SetAnchoredPosition({50, 0});
    rt.Step();
    EXPECT_FLOAT_EQ(c.content->anchoredPosition().x, 0);
    EXPECT_EQ(c.scroll->horizontalNormalizedPosition(), 0.0f);
}
