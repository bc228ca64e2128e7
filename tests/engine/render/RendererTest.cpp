/*
 * Checks what renderers share: materials, visibility, world bounds, line points and the dump of
 * their state. Materials are copied on write: renderers point at one shared material until a
 * setter on one of them gives that renderer its own copy. Bounds and line points are worked out
 * from the object's transform at the time of the call, so the tests change transforms and fields
 * and simply ask again, without stepping the runtime.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Dump.h"
#include "engine/core/Runtime.h"
#include "engine/render/Light.h"

#include <gtest/gtest.h>
#include <memory>

using namespace pitlane::engine;

namespace {
// Rotations and scales leave rounding errors, so vectors that went through a transform are
// compared axis by axis with a tolerance instead of with ==.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(RendererTest, SharedMaterialChangesReachEveryUserUntilOneTakesItsOwn) {
    Runtime rt;
    auto road = std::make_shared<Material>();
    road->name = "Road";
    auto* a = GameObject::Create("SegmentA")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("SegmentB")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(road);
    b->SetSharedMaterial(road);

    // Scrolling the shared road moves both segments.
    road->mainTextureOffset = {0, 0.25f};
    EXPECT_EQ(a->textureOffset(), Vector2(0, 0.25f));
    EXPECT_EQ(b->textureOffset(), Vector2(0, 0.25f));
    // Reading never copies the shared material.
    EXPECT_EQ(a->GetVector("_Tint"), Vector4(0));
    EXPECT_EQ(a->sharedMaterial(), road);

    // Setting through one renderer gives it its own copy; the other keeps the shared one.
    a->SetColor(Color::Red());
    // SetColor has already made the copy, so this has to write into that same copy. A second copy
    // taken from the road would lose the red checked below.
    a->SetVector("_Tint", {1, 2, 3, 4});
    EXPECT_NE(a->sharedMaterial(), road);
    EXPECT_EQ(a->sharedMaterial()->name, "Road");
    EXPECT_EQ(a->color(), Color::Red());
    EXPECT_EQ(a->GetVector("_Tint"), Vector4(1, 2, 3, 4));
    EXPECT_EQ(b->color(), Color::White());
    EXPECT_EQ(b->GetVector("_Tint"), Vector4(0));
    road->mainTextureOffset = {0, 0.5f};
    // The copy was taken while the offset was 0.25 and no longer follows the road, while b still
    // reads the road's new 0.5.
    EXPECT_EQ(a->textureOffset(), Vector2(0, 0.25f));
    EXPECT_EQ(b->textureOffset(), Vector2(0, 0.5f));

    // A renderer's own material stays its own.
    Material& own = a->material();
    a->SetFloat("_Glow", 0.5f);
    // The address must not change when a property is set, or a reference held by a caller would
    // point at a material the renderer no longer uses.
    EXPECT_EQ(&own, &a->material());
    EXPECT_FLOAT_EQ(a->GetFloat("_Glow"), 0.5f);
    EXPECT_TRUE(own.HasProperty("_Glow"));
    EXPECT_FALSE(own.HasProperty("_Nope"));
    // Clearing the shared material gives a fresh default rather than a null one.
    b->SetSharedMaterial(nullptr);
    ASSERT_NE(b->sharedMaterial(), nullptr);
    EXPECT_EQ(b->color(), Color::White());
}

TEST(RendererTest, VisibleWhenActiveEnabledAndNotHiddenByLevelOfDetail) {
    Runtime rt;
    auto* go = GameObject::Create("Car");
    auto* r = go->AddComponent<SpriteRenderer>();
    EXPECT_TRUE(r->isVisible());
    r->SetLodVisible(false);
    EXPECT_FALSE(r->isVisible());
    r->SetLodVisible(true);
    // Level of detail is switched back on first, and enabled likewise below, so each check shows
    // that one condition alone is enough to hide the renderer.
    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
    r->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(r->isVisible());
}

TEST(RendererTest, BoundsFollowTheWorldTransform) {
    Runtime rt;
    auto* parent = GameObject::Create("Board");
    parent->transform()->SetLocalScale({2, 2, 2});
    parent->transform()->SetPosition({10, 0, 0});
    auto* go = GameObject::Create("Car", parent->transform());
    go->transform()->SetLocalPosition({1, 0, 0}); // 2 world units right of the board
    go->transform()->SetLocalRotation(Euler(0, 90, 0));
    auto* mesh = go->AddComponent<MeshRenderer>();
    mesh->size = {1, 2, 3};
    // A quarter turn swaps the x and z extents; the board's scale doubles everything.
    const Bounds b = mesh->bounds();
    // The local offset of 1 is doubled by the board and added to its position: 10 + 2 * 1 = 12.
    ExpectNear(b.center, {12, 0, 0});
    // Size 1, 2, 3 becomes 3, 2, 1 after the quarter turn about y, and twice that is 6, 4, 2.
    ExpectNear(b.size, {6, 4, 2});

    // 45 degrees: a unit square spans its diagonal.
    go->transform()->SetLocalRotation(Euler(0, 45, 0));
    // Half scale cancels the board's 2, so the unit cube keeps world size 1 and the turn alone
    // widens x and z to about 1.414.
    go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    mesh->size = {1, 1, 1};
    ExpectNear(mesh->bounds().size, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});

    auto* sprite = GameObject::Create("Icon")->AddComponent<SpriteRenderer>();
    sprite->size = {2, 1};
    ExpectNear(sprite->bounds().size, {2, 1, 0});
}

TEST(RendererTest, LinePositionsInLocalOrWorldSpace) {
    Runtime rt;
    auto* go = GameObject::Create("Guide");
    go->transform()->SetPosition({0, 1, 0});
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {4, 0, 0});
    line->SetPosition(5, {9, 9, 9}); // out of range: ignored
    line->SetPositionCount(3);       // grows with the last point
    EXPECT_EQ(line->GetPosition(2), Vector3(4, 0, 0));
    // Reading out of range gives a zero vector, just as writing out of range does nothing.
    EXPECT_EQ(line->GetPosition(-1), Vector3(0));
    // Points count as world positions until useWorldSpace is cleared, so the object's height of 1
    // is left out here and added below.
    ExpectNear(line->WorldPosition(1), {4, 0, 0});
    line->useWorldSpace = false;
    ExpectNear(line->WorldPosition(1), {4, 1, 0});
    line->SetPositionCount(-4);
    // A negative count is taken as zero and empties the line.
    EXPECT_EQ(line->positionCount(), 0);
}

TEST(RendererTest, DumpsDescribeTheVisibleState) {
    Runtime rt;
    auto* go = GameObject::Create("Car");
    auto* mesh = go->AddComponent<MeshRenderer>();
    mesh->shape = "box";
    mesh->size = {1, 0.5f, 2};
    mesh->label = "7";
    mesh->SetColor({1, 0.5f, 0, 1});
    mesh->SetTextureOffset({0, 0.1f});
    mesh->sortingOrder = 3;
    auto* light = go->AddComponent<Light>();
    light->type = Light::Type::POINT;
    light->range = 4;

    const auto tree = DumpObjectTree();
    ASSERT_EQ(tree.size(), 1u);
    const auto& components = tree[0]["components"];
    // Entry 0 is there without being added by this test, so the mesh comes at 1 and the light at
    // 2, in the order they were added.
    ASSERT_EQ(components.size(), 3u);
    const auto& m = components[1];
    EXPECT_EQ(m["type"], "MeshRenderer");
    EXPECT_EQ(m["shape"], "box");
    EXPECT_EQ(m["label"], "7");
    EXPECT_EQ(m["size"], nlohmann::ordered_json({1.0, 0.5, 2.0}));
    EXPECT_EQ(m["color"], nlohmann::ordered_json({1.0, 0.5, 0.0, 1.0}));
    // 0.1f widened to double is not equal to 0.1, so this passes only if the dump writes a rounded
    // number.
    EXPECT_EQ(m["textureOffset"], nlohmann::ordered_json({0.0, 0.1}));
    EXPECT_EQ(m["sortingOrder"], 3);
    EXPECT_EQ(m["visible"], true);
    EXPECT_EQ(components[2]["type"], "Light");
    EXPECT_EQ(components[2]["lightType"], "point");
    EXPECT_EQ(components[2]["range"], 4.0);
}
