/*
 * Checks rectangle layout against coordinates worked out by hand, on a 1080 x 1920 screen with the
 * origin at the bottom left, y upwards and the centre at (540, 960). World units equal screen
 * units here, so world corners and screen rectangles can be compared with the same numbers. Tests
 * set anchors, pivot, size and anchored position, then read back the resulting shape; others
 * change the parent, scale or rotation and check what follows. The final tests cover path lookup,
 * the JSON dump and layout during a scene build.
 */
#include "engine/core/Dump.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pitlane::engine;
using namespace pitlane::engine::testing_ui;

namespace {

// Compares x and y only. The tolerance absorbs rounding from rotations, which is far smaller than
// 0.001 at these coordinates.
void ExpectNear(const Vector3& actual, const Vector2& expected, const char* label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << label;
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

} // namespace

TEST(RectTransformTest, RootCanvasCoversTheReferenceScreen) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    // No size was set on the canvas: a root canvas takes the full screen by itself, and the
    // positions expected elsewhere rest on that.
    ExpectRect(canvas->rectTransform()->ScreenRect(), Rect{0, 0, 1080, 1920});
    EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(1080, 1920));
}

struct PlacementCase {
    // Becomes part of the test name, so it must be unique within its suite and use only letters,
    // digits and underscores.
    const char* name;
    // With equal anchors sizeDelta is the size itself. With anchors apart it is added to the span
    // between them, so a negative value leaves margins. The anchored position is the pivot's
    // offset from the anchor reference point.
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect expected; // screen rectangle; the parent panel spans x 340..740, y 860..1060
};

// Holds no state. GoogleTest needs the type to tie the parameter struct, the test body and the
// list of cases together.
class AnchorPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(AnchorPlacementTest, PlacesTheRectangleInItsParent) {
    const PlacementCase& c = GetParam();
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {400, 200});
    auto* child =
        static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>("Child", panel)->transform());
    child->SetAnchors(c.anchorMin, c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.sizeDelta);
    child->SetAnchoredPosition(c.anchored);
    ExpectRect(child->ScreenRect(), c.expected);
    // Reading the position back must give what was set, whatever anchors and pivot the case uses.
    EXPECT_NEAR(child->anchoredPosition().x, c.anchored.x, 1e-4f);
    EXPECT_NEAR(child->anchoredPosition().y, c.anchored.y, 1e-4f);
    EXPECT_NEAR(child->rect().width, c.expected.width, 1e-4f);
    EXPECT_NEAR(child->rect().height, c.expected.height, 1e-4f);
}

// Worked example, partial_stretch_left_pivot: anchors at 0.25 and 0.75 of the 400 wide panel give
// x 440 to 640, a span of 200, and sizeDelta 10 makes the width 210. The pivot is on the left
// edge, so x is 440 + 5 = 445. Vertically both anchors sit at 960, and a height of 20 about its
// middle starts at 950.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorPlacementTest,
    ::testing::Values(
        PlacementCase{"bottom_left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}, {350, 880, 50, 30}},
        PlacementCase{"top_right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {50, 30}, {680, 1010, 50, 30}},
        PlacementCase{
            "stretch_with_margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {350, 880, 380, 160}},
        PlacementCase{
            "bottom_centre", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 5}, {100, 40}, {490, 865, 100, 40}},
        PlacementCase{"top_strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30}, {340, 1020, 400, 30}},
        PlacementCase{"partial_stretch_left_pivot",
                      {0.25f, 0.5f},
                      {0.75f, 0.5f},
                      {0, 0.5f},
                      {5, 0},
                      {10, 20},
                      {445, 950, 210, 20}}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct CornerCase {
    const char* name;
    float rotationZ;
    Vector3 scale;
    Vector2 pivot;
    // Corners are named by the rectangle's own axes, not by where they end up on screen, so a
    // turned rectangle's "bottom-left" may lie at the lower right.
    Vector2 expected[4]; // bottom-left, top-left, top-right, bottom-right
};

class WorldCornerTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(WorldCornerTest, CornersFollowRotationScaleAndPivot) {
    const CornerCase& c = GetParam();
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* r = MakeRect("R", canvas->transform(), {0, 0}, {200, 100});
    r->SetPivot(c.pivot);
    // Places the pivot, rather than the middle of the rectangle, on the screen centre, so the
    // cases turn and scale about (540, 960).
    r->SetAnchoredPosition({0, 0});
    r->SetLocalScale(c.scale);
    r->SetLocalEulerAngles(Vector3(0, 0, c.rotationZ));
    Vector3 corners[4];
    r->GetWorldCorners(corners);
    const char* labels[4] = {"bottom-left", "top-left", "top-right", "bottom-right"};
    for (int i = 0; i < 4; ++i)
        ExpectNear(corners[i], c.expected[i], labels[i]);
}

// Scale is applied before rotation, and turned_and_mirrored shows it. The bottom-left corner
// starts at (-100, -50) from the pivot, mirroring gives (100, -50), and a quarter turn maps (x, y)
// to (-y, x), giving (50, 100) and so (590, 1060). Turning first and mirroring afterwards would
// put it at (490, 860).
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldCornerTest,
    ::testing::Values(
        CornerCase{"plain", 0, {1, 1, 1}, {0.5f, 0.5f}, {{440, 910}, {440, 1010}, {640, 1010}, {640, 910}}},
        // A quarter turn counter-clockwise: the bottom-left corner ends up bottom-right of the centre.
        CornerCase{
            "quarter_turn", 90, {1, 1, 1}, {0.5f, 0.5f}, {{590, 860}, {490, 860}, {490, 1060}, {590, 1060}}},
        CornerCase{"scaled_about_corner_pivot",
                   0,
                   {2, 0.5f, 1},
                   {0, 0},
                   {{540, 960}, {540, 1010}, {940, 1010}, {940, 960}}},
        CornerCase{"eighth_turn",
                   45,
                   {1, 1, 1},
                   {0.5f, 0.5f},
                   {{504.6447f, 853.9340f},
                    {433.9340f, 924.6447f},
                    {575.3553f, 1066.0660f},
                    {646.0660f, 995.3553f}}},
        CornerCase{"turned_and_mirrored",
                   90,
                   {-1, 1, 1},
                   {0.5f, 0.5f},
                   {{590, 1060}, {490, 1060}, {490, 860}, {590, 860}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(RectTransformTest, ChildOfARotatedParentTurnsWithIt) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {400, 400});
    panel->SetLocalEulerAngles(Vector3(0, 0, 90));
    RectTransform* child = MakeRect("Child", panel, {0, 0}, {100, 50});
    child->SetAnchors({1, 1}, {1, 1});
    child->SetPivot({1, 1});
    child->SetAnchoredPosition({0, 0});
    // The child's pivot is its top-right corner, pinned to the panel's corner at local (200, 200).
    // The panel's turn takes that to (-200, 200), which is (340, 1160) on screen. The child's
    // bottom-left, at local (100, 150), goes to (-150, 100), or (390, 1060).
    auto c = child->WorldCorners();
    ExpectNear(c[0], {390, 1060}, "bottom-left");
    ExpectNear(c[1], {340, 1060}, "top-left");
    ExpectNear(c[2], {340, 1160}, "top-right");
    ExpectNear(c[3], {390, 1160}, "bottom-right");
}

TEST(RectTransformTest, RotatedRectangleIsHitOnlyInsideItsTurnedShape) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* r = MakeRect("R", canvas->transform(), {0, 0}, {200, 100});
    r->SetLocalEulerAngles(Vector3(0, 0, 45));
    // Both points lie inside the bounding box of the turned rectangle.
    EXPECT_TRUE(r->ContainsScreenPoint(CENTRE + Vector2(60, 0)));
    // Turning each point back by 45 degrees shows why. (-100, -100) becomes about (-141, 0),
    // beyond the half width of 100, and (80, 0) becomes about (57, -57), beyond the half height of
    // 50. The accepted (60, 0) becomes about (42, -42) and fits.
    EXPECT_FALSE(r->ContainsScreenPoint(CENTRE + Vector2(-100, -100)));
    EXPECT_FALSE(r->ContainsScreenPoint(CENTRE + Vector2(80, 0)));
    // Zero scale on x cannot be undone to map a screen point back, so even the pivot itself counts
    // as a miss.
    r->SetLocalScale(Vector3(0, 1, 1));
    EXPECT_FALSE(r->ContainsScreenPoint(CENTRE)) << "a collapsed rectangle covers nothing";
}

TEST(RectTransformTest, ResizingTheParentKeepsChildrenAtTheirAnchors) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {400, 200});
    RectTransform* corner = MakeRect("Corner", panel, {0, 0}, {50, 30});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    // Keeps the pivot corner 10 left of and 20 below the panel's top-right corner. After the
    // resize that is (840 - 10, 1110 - 20), so the 50 x 30 rectangle starts at (780, 1060).
    corner->SetAnchoredPosition({-10, -20});
    RectTransform* fill = MakeRect("Fill", panel, {0, 0}, {0, 0});
    // Full stretch with a zero sizeDelta makes this child match the panel exactly, so it serves as
    // a probe for the panel's own rectangle.
    fill->SetAnchors({0, 0}, {1, 1});

    panel->SetSizeDelta({600, 300});
    // The panel now spans x 240..840, y 810..1110.
    ExpectRect(corner->ScreenRect(), Rect{780, 1060, 50, 30});
    ExpectRect(fill->ScreenRect(), Rect{240, 810, 600, 300});
    EXPECT_EQ(corner->anchoredPosition(), Vector2(-10, -20));

    // Changing the pivot leaves the anchored position at zero, so the new pivot corner lands on
    // the screen centre and the panel extends up and right from (540, 960).
    panel->SetPivot({0, 0}); // the panel moves, its children with it
    ExpectRect(fill->ScreenRect(), Rect{540, 960, 600, 300});
}

TEST(RectTransformTest, SizeWithCurrentAnchorsAndOffsets) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {400, 200});
    RectTransform* bar = MakeRect("Bar", panel, {0, 0}, {0, 20});
    bar->SetAnchors({0, 0.5f}, {1, 0.5f});
    // The anchors already span the panel's width of 400, so a final width of 300 has to be stored
    // as a sizeDelta of 300 - 400 = -100.
    bar->SetSizeWithCurrentAnchors(RectAxis::HORIZONTAL, 300);
    EXPECT_FLOAT_EQ(bar->rect().width, 300);
    EXPECT_FLOAT_EQ(bar->sizeDelta().x, -100);
    // Vertically the anchors coincide and add no span, so here sizeDelta equals the requested
    // height.
    bar->SetSizeWithCurrentAnchors(RectAxis::VERTICAL, 40);
    EXPECT_FLOAT_EQ(bar->rect().height, 40);

    RectTransform* inset = MakeRect("Inset", panel, {0, 0}, {0, 0});
    inset->SetAnchors({0, 0}, {1, 1});
    // Offsets measure the rectangle's corners from their anchors: bottom-left from the minimum,
    // top-right from the maximum, where inward is negative. The result starts at (340 + 10, 860 +
    // 20) and measures 400 - 40 by 200 - 60.
    inset->SetOffsetMin({10, 20});
    inset->SetOffsetMax({-30, -40});
    ExpectRect(inset->ScreenRect(), Rect{350, 880, 360, 140});
    EXPECT_EQ(inset->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(inset->offsetMax(), Vector2(-30, -40));
}

TEST(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {400, 200});
    RectTransform* icon = MakeRect("Icon", panel, {0, 0}, {50, 50});
    icon->SetAnchors({0, 0}, {0, 0});
    // The anchor is the panel's bottom-left corner at (340, 860), so this world position reads
    // back as (60, 40).
    icon->SetPosition(Vector3(400, 900, 0)); // world = screen
    EXPECT_NEAR(icon->anchoredPosition().x, 60, 1e-4f);
    EXPECT_NEAR(icon->anchoredPosition().y, 40, 1e-4f);
    // A move made through the base type must still reach the anchored position: 60 + 5 = 65.
    Transform* plain = icon; // as game code holding a plain transform would
    plain->Translate(Vector3(5, 5, 0), true);
    EXPECT_NEAR(icon->anchoredPosition().x, 65, 1e-4f);
}

TEST(RectTransformTest, ReparentingKeepsAnchoredPositionOrWorldPosition) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* left = MakeRect("Left", canvas->transform(), {-300, 0}, {200, 200});
    RectTransform* right = MakeRect("Right", canvas->transform(), {300, 0}, {400, 400});
    RectTransform* item = MakeRect("Item", left, {0, 0}, {20, 20});
    item->SetAnchors({0, 0}, {0, 0});
    item->SetAnchoredPosition({30, 40});

    item->SetParent(right, false); // anchored position kept: lands 30, 40 from the right panel's corner
    // The right panel's corner is (640, 760). The extra 10 taken off each axis is half the item's
    // size, because its pivot is in the middle.
    ExpectRect(item->ScreenRect(), Rect{640 + 30 - 10, 760 + 40 - 10, 20, 20});

    // Through a plain transform pointer (prefab code, pools) the anchored position is kept as well.
    Transform* plain = item;
    plain->SetParent(left, false);
    EXPECT_EQ(item->anchoredPosition(), Vector2(30, 40));
    ExpectRect(item->ScreenRect(), Rect{140 + 30 - 10, 860 + 40 - 10, 20, 20});

    // With worldPositionStays the widget stays where it is on screen.
    Rect before = item->ScreenRect();
    // Here the anchored position has to change instead. The pivot stays at (170, 900) on screen,
    // which is (-470, 140) from the right panel's corner.
    item->SetParent(right, true);
    ExpectRect(item->ScreenRect(), before);
}

TEST(RectTransformTest, ScreenPointToLocalPointUndoesTheTransform) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* r = MakeRect("R", canvas->transform(), {100, 0}, {200, 100});
    r->SetLocalEulerAngles(Vector3(0, 0, 90));
    r->SetLocalScale(Vector3(2, 2, 1));
    Vector2 local;
    // The point lies (0, 20) from the pivot. Undoing the quarter turn gives (20, 0), and undoing
    // the scale of 2 gives (10, 0).
    ASSERT_TRUE(r->ScreenPointToLocalPoint(Vector2(640, 960 + 20), local));
    EXPECT_NEAR(local.x, 10, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // With both axes at zero scale there is no inverse, so the call reports failure instead of a
    // point.
    r->SetLocalScale(Vector3(0, 0, 1));
    EXPECT_FALSE(r->ScreenPointToLocalPoint(CENTRE, local));
}

TEST(RectTransformTest, WidgetPathsAndTheRunnersTapPoint) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("HUD");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 500}, {400, 200});
    RectTransform* shop = MakeRect("ShopButton", panel, {100, 0}, {80, 80});
    shop->SetLocalEulerAngles(Vector3(0, 0, 30)); // the centre does not move with the turn

    EXPECT_EQ(FindWidget("HUD/Panel/ShopButton"), shop);
    // No object called Garage exists in this test, so the match succeeds on the rest of the path.
    EXPECT_EQ(FindWidget("Garage/HUD/Panel/ShopButton"), shop) << "a leading scene name is accepted";
    EXPECT_EQ(FindWidget("HUD/Panel/Missing"), nullptr);
    EXPECT_EQ(shop->Path(), "HUD/Panel/ShopButton");

    auto point = ScreenPointOf(shop->gameObject());
    ASSERT_TRUE(point.has_value());
    // The panel's centre is (540, 960 + 500) and the button sits 100 to its right, giving (640,
    // 1460).
    EXPECT_NEAR(point->x, 640, 1e-3f);
    EXPECT_NEAR(point->y, 1460, 1e-3f);
    // A rectangle that is on no canvas has no screen point of its own.
    GameObject* loose = GameObject::CreateWith<RectTransform>("Loose");
    EXPECT_FALSE(ScreenPointOf(loose).has_value());
}

TEST(RectTransformTest, DumpDescribesRectTextImageAndButton) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("HUD");
    Button* button = MakeButton("Buy", canvas->transform(), {0, 0}, {200, 100});
    auto* image = button->GetComponent<Image>();
    image->SetSprite("coin");
    image->SetColor(Color{1, 0, 0, 0.5f});
    image->MakeHorizontalFill(0.25f);
    button->SetInteractable(false);
    RectTransform* labelRect = MakeRect("Label", button->transform(), {0, 0}, {200, 100});
    labelRect->gameObject()->AddComponent<Text>()->SetText("<color=green>买</color>");

    nlohmann::ordered_json tree = DumpObjectTree();
    // The dump is an array of root objects, so this is the first child of the HUD canvas.
    const auto& buy = tree.at(0).at("children").at(0);
    ASSERT_EQ(buy.at("name"), "Buy");
    const auto& comps = buy.at("components");
    EXPECT_EQ(comps.at(0).at("type"), "RectTransform");
    // The dumped rectangle is in screen coordinates: 540 - 100 = 440 and 960 - 50 = 910.
    EXPECT_EQ(comps.at(0).at("rect"),
              nlohmann::ordered_json({{"x", 440.0}, {"y", 910.0}, {"w", 200.0}, {"h", 100.0}}));
    EXPECT_EQ(comps.at(1).at("type"), "Image");
    EXPECT_EQ(comps.at(1).at("sprite"), "coin");
    // Written as RGBA hex. Alpha 0.5 is 127.5 of 255 and rounds up to 128, which is 80; cutting it
    // off would give 7F.
    EXPECT_EQ(comps.at(1).at("color"), "#FF000080");
    // 0.25 is exact in binary floating point, so plain equality works here.
    EXPECT_EQ(comps.at(1).at("fillAmount"), 0.25);
    EXPECT_EQ(comps.at(2).at("type"), "Button");
    EXPECT_EQ(comps.at(2).at("interactable"), false);
    // Text is dumped as it was set, markup tags included, so expectations on a dump must contain
    // the tags.
    EXPECT_EQ(buy.at("children").at(0).at("components").at(1).at("text"), "<color=green>买</color>");
}

TEST(RectTransformTest, ACanvasAddedInASceneBuildLaysOutWhatWasBuiltBeforeIt) {
    Runtime rt;
    rt.BeginBuild();
    GameObject* root = GameObject::CreateWith<RectTransform>("Menu");
    RectTransform* bar = MakeRect("TopBar", root->transform(), {0, 0}, {0, 120});
    // Stretches across the parent's top edge. With sizeDelta x at 0 the width is entirely the
    // parent's, so it is right only once the root covers the screen.
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetAnchoredPosition({0, 0});
    root->AddComponent<Canvas>(); // wakes (and covers the screen) when the build closes
    rt.EndBuild();
    // The bar was placed before the canvas existed but is laid out against its final size: full
    // width 1080, with y = 1920 - 120 = 1800.
    ExpectRect(bar->ScreenRect(), Rect{0, 1800, 1080, 120});
    // The parent's change of size must not be written into the child's anchored position.
    EXPECT_EQ(bar->anchoredPosition(), Vector2(0, 0));
}
