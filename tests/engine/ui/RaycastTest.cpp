/*
 * Builds small widget trees and checks which graphics a screen point hits, and in what order. Most
 * checks turn the result of EventSystem::RaycastAll into a list of object names, topmost first, so
 * one comparison covers both membership and order. The trees vary sorting order, render mode,
 * canvas groups, flags, rotation and masks, often changing one setting between two raycasts at the
 * same point. The last test leaves raycasts aside and follows group alpha and interactability
 * through to the draw list.
 */
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;
using namespace pitlane::engine::testing_ui;

namespace {

// Keeps the order RaycastAll returns, so comparing with a name list also checks which graphic is
// on top.
std::vector<std::string> HitNames(const Vector2& p) {
    std::vector<std::string> names;
    for (const auto& hit : EventSystem::RaycastAll(p))
        names.push_back(hit.gameObject->name());
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(RaycastTest, HitsComeTopmostFirstAcrossCanvasesAndWithinOne) {
    Runtime rt;
    // Created first but sorted above: sorting order decides, not creation.
    Canvas* popup = Canvas::Create("Popup", 5);
    // The panel holds only a rectangle and a group, no graphic, so its name is absent from the hit
    // lists below.
    GameObject* popupPanel = MakeRect("PopupPanel", popup->transform(), {0, 0}, {300, 300})->gameObject();
    auto* group = popupPanel->AddComponent<CanvasGroup>();
    MakeImage("Window", popupPanel->transform(), {0, 0}, {300, 300});
    MakeImage("Close", popupPanel->transform(), {0, 0}, {50, 50});

    Canvas* hud = Canvas::Create("Hud", 0);
    MakeImage("Background", hud->transform(), {0, 0}, {1080, 1920});
    Image* shop = MakeImage("Shop", hud->transform(), {0, 0}, {100, 100});
    MakeImage("ShopIcon", shop->transform(), {0, 0}, {60, 60}); // a child draws over its parent
    // Spans 350 to 450 to the right of the centre, so it misses the centre point and shows up only
    // in the check at offset 400.
    MakeImage("Elsewhere", hud->transform(), {400, 0}, {100, 100});

    // Canvas order 5 comes before 0. Inside a canvas the list runs against drawing order: the
    // later sibling Close precedes Window, and the child ShopIcon precedes its parent Shop.
    EXPECT_EQ(HitNames(CENTRE), (Names{"Close", "Window", "ShopIcon", "Shop", "Background"}));
    auto hits = EventSystem::RaycastAll(CENTRE);
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].canvas.Get(), popup);
    EXPECT_EQ(hits[0].sortingOrder, 5);
    // Depth grows in drawing order within a canvas, so the topmost hit has the larger value.
    EXPECT_GT(hits[0].depth, hits[1].depth);
    EXPECT_EQ(hits[2].canvas.Get(), hud);
    EXPECT_EQ(hits[0].graphic->gameObject(), hits[0].gameObject.Get());

    // A group that does not block raycasts lets touches through to the canvas below.
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(HitNames(CENTRE), (Names{"ShopIcon", "Shop", "Background"}));
    // Nested groups combine with AND: an inner group cannot switch blocking back on.
    auto* inner = group->gameObject()->transform()->GetChild(1)->gameObject()->AddComponent<CanvasGroup>();
    inner->SetBlocksRaycasts(true);
    EXPECT_EQ(HitNames(CENTRE), (Names{"ShopIcon", "Shop", "Background"}));
    // ... unless it ignores the groups above it.
    inner->SetIgnoreParentGroups(true);
    // Only Close returns. Window has no group of its own and still follows the outer one.
    EXPECT_EQ(HitNames(CENTRE), (Names{"Close", "ShopIcon", "Shop", "Background"}));
    // Turns the outer group back on, so that Window appears again in the check after the HUD is
    // raised.
    group->SetBlocksRaycasts(true);

    // Raising the HUD above the popup turns the order round.
    hud->SetSortingOrder(10);
    EXPECT_EQ(HitNames(CENTRE), (Names{"ShopIcon", "Shop", "Background", "Close", "Window"}));
    EXPECT_EQ(HitNames(CENTRE + Vector2(400, 0)), (Names{"Elsewhere", "Background"}));
}

TEST(RaycastTest, EqualSortingOrderLaterCanvasOnTopAndOverlayAboveCamera) {
    Runtime rt;
    // Sorting order 100 would win if order alone counted. Board still comes last below, because
    // overlay canvases rank above camera canvases before sorting orders are compared.
    Canvas* world = Canvas::Create("World", 100, RenderMode::SCREEN_SPACE_CAMERA);
    MakeImage("Board", world->transform(), {0, 0}, {200, 200});
    Canvas* first = Canvas::Create("First", 0);
    MakeImage("A", first->transform(), {0, 0}, {200, 200});
    Canvas* second = Canvas::Create("Second", 0);
    MakeImage("B", second->transform(), {0, 0}, {200, 200});
    EXPECT_EQ(HitNames(CENTRE), (Names{"B", "A", "Board"}));
    EXPECT_EQ(world->renderMode(), RenderMode::SCREEN_SPACE_CAMERA);
    // No camera was assigned, yet Board was hit above, so a camera canvas can be raycast without
    // one.
    EXPECT_EQ(world->worldCamera(), nullptr);
}

TEST(RaycastTest, RaycastTargetOffInactiveAndDisabledGraphicsAreLeftOut) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    // The bottom graphic covers the same area as the rest, so seeing it in the list shows that
    // hits pass through whatever was left out above it.
    MakeImage("Under", canvas->transform(), {0, 0}, {200, 200});
    Image* glass = MakeImage("Glass", canvas->transform(), {0, 0}, {200, 200});
    Image* hidden = MakeImage("Hidden", canvas->transform(), {0, 0}, {200, 200});
    Image* off = MakeImage("Off", canvas->transform(), {0, 0}, {200, 200});
    auto* label =
        MakeRect("Label", canvas->transform(), {0, 0}, {200, 200})->gameObject()->AddComponent<Text>();

    glass->SetRaycastTarget(false);
    hidden->gameObject()->SetActive(false);
    off->SetEnabled(false);
    // Three separate switches are at work: Glass has its target flag off, Hidden has an inactive
    // object and Off has a disabled component. Label is hit with its flag untouched, so text is a
    // target by default.
    EXPECT_EQ(HitNames(CENTRE), (Names{"Label", "Under"}));
    label->SetRaycastTarget(false);
    EXPECT_EQ(HitNames(CENTRE), (Names{"Under"}));
    // A transparent graphic still takes touches: only the flag lets them through.
    glass->SetRaycastTarget(true);
    glass->SetColor(Color::Clear());
    EXPECT_EQ(HitNames(CENTRE), (Names{"Glass", "Under"}));
    // A disabled canvas takes nothing.
    canvas->SetEnabled(false);
    EXPECT_TRUE(HitNames(CENTRE).empty());
    EXPECT_FALSE(EventSystem::IsPointerOverUI(CENTRE));
}

TEST(RaycastTest, RotatedAndScaledWidgetsAreHitByTheirShape) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    Image* bar = MakeImage("Bar", canvas->transform(), {0, 0}, {400, 40});
    bar->rectTransform()->SetLocalEulerAngles(Vector3(0, 0, 90)); // now tall and thin
    // The quarter turn leaves the bar 40 wide and 400 tall, reaching 20 sideways and 200 up. An
    // offset of 150 is therefore inside vertically and outside horizontally, the reverse of the
    // unturned bar.
    EXPECT_EQ(HitNames(CENTRE + Vector2(0, 150)), (Names{"Bar"}));
    EXPECT_TRUE(HitNames(CENTRE + Vector2(150, 0)).empty());
    // Scale applies along the bar's own axes before the turn. Its local height grows from 40 to
    // 400, and that side now lies along screen x, reaching 200 from the centre.
    bar->rectTransform()->SetLocalScale(Vector3(1, 10, 1)); // 400 tall, 400 wide after the turn
    EXPECT_EQ(HitNames(CENTRE + Vector2(150, 0)), (Names{"Bar"}));
}

TEST(RaycastTest, MasksClipHitsAndNestedCanvasesSortOnTheirOwn) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* viewport = MakeRect("Viewport", canvas->transform(), {0, 0}, {200, 200});
    viewport->gameObject()->AddComponent<RectMask>();
    // The card spans x offsets 50 to 250 and the viewport ends at 100, leaving 50 to 100 visible.
    // Offset 90 hits; 150 is within the card but clipped.
    MakeImage("Card", viewport, {150, 0}, {200, 200}); // half outside the viewport
    EXPECT_EQ(HitNames(CENTRE + Vector2(90, 0)), (Names{"Card"}));
    EXPECT_TRUE(HitNames(CENTRE + Vector2(150, 0)).empty()) << "clipped by the viewport";

    // A nested canvas with its own sorting lifts its branch above later canvases.
    RectTransform* badgeRoot = MakeRect("BadgeRoot", canvas->transform(), {0, 300}, {100, 100});
    // Until sorting is overridden, the nested canvas ranks with its root at order 0, so Cover at
    // order 3 lies above Badge.
    auto* nested = badgeRoot->gameObject()->AddComponent<Canvas>();
    MakeImage("Badge", badgeRoot, {0, 0}, {100, 100});
    Canvas* top = Canvas::Create("Top", 3);
    MakeImage("Cover", top->transform(), {0, 300}, {100, 100});
    EXPECT_EQ(HitNames(CENTRE + Vector2(0, 300)), (Names{"Cover", "Badge"}));
    nested->SetOverrideSorting(true);
    // Order 7 beats Cover's 3 only because the override was switched on first.
    nested->SetSortingOrder(7);
    EXPECT_EQ(HitNames(CENTRE + Vector2(0, 300)), (Names{"Badge", "Cover"}));
    // The nested canvas's rectangle is laid out by its parent, not stretched to the screen.
    EXPECT_EQ(badgeRoot->rect().size(), Vector2(100, 100));
    GraphicRaycaster* raycaster = canvas->GetComponent<GraphicRaycaster>();
    ASSERT_NE(raycaster, nullptr);
    // A canvas's raycaster reports just the graphics that belong to that canvas. Badge belongs to
    // the nested one, so the outer raycaster finds nothing there even though RaycastAll does.
    EXPECT_TRUE(raycaster->Raycast(CENTRE + Vector2(0, 300)).empty())
        << "the badge answers for its own canvas";
}

TEST(RaycastTest, CanvasGroupsMultiplyAlphaAndGateInteraction) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* outer = MakeRect("Outer", canvas->transform(), {0, 0}, {300, 300});
    auto* outerGroup = outer->gameObject()->AddComponent<CanvasGroup>();
    outerGroup->SetAlpha(0.5f);
    RectTransform* inner = MakeRect("Inner", outer, {0, 0}, {300, 300});
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    innerGroup->SetAlpha(0.5f);
    Button* button = MakeButton("Button", inner, {0, 0}, {100, 100});
    button->GetComponent<Image>()->SetColor(Color{1, 1, 1, 0.8f});

    // The image's own alpha is multiplied by both groups: 0.8 x 0.5 x 0.5 = 0.2.
    EXPECT_FLOAT_EQ(button->GetComponent<Image>()->EffectiveColor().a, 0.2f);
    EXPECT_TRUE(button->IsInteractable());
    outerGroup->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    // Cuts the outer group off for both effects at once: its interactable flag no longer blocks
    // the button, and alpha becomes 0.8 x 0.5 = 0.4.
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_FLOAT_EQ(button->GetComponent<Image>()->EffectiveColor().a, 0.4f);
    // Out-of-range alpha is clamped, so 7 is stored as 1.
    innerGroup->SetAlpha(7.0f);
    EXPECT_FLOAT_EQ(innerGroup->alpha(), 1.0f);

    auto draw = CollectUiDrawList();
    ASSERT_EQ(draw.size(), 1u);
    EXPECT_EQ(draw[0].graphic, button->GetComponent<Image>());
    // The entry's alpha is the group factor alone: inner 1, outer ignored. The image's own 0.8 is
    // not multiplied in here, so a renderer has to combine it with the colour itself.
    EXPECT_FLOAT_EQ(draw[0].alpha, 1.0f);
}
