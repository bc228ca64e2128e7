/*
 * Checks the Car component: its speed factors, the rig it builds from its model, its tires, boost
 * trail, dust and body rumble, and the catalogue fields behind them. Most cars come from MakeCar,
 * which goes through the factory and runs one frame, so the rig and the first effect state are in
 * place when a test starts. Others are instantiated from a prefab directly, to look at a car
 * before its rigging or with parts missing. Boost and race mode are set through statics that the
 * car reads, so they must be set before the call that applies them.
 */
#include "engine/platform/Log.h"
#include "engine/render/LayerMask.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/core/ObjectPoolManager.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/race/RaceController.h"
#include "game/track/Car.h"
#include "tests/game/GameFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::garage::test {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using menus::SpeedBoostMenu;

// The easing checks assume this frame length; it has to match what one Step advances.
constexpr float FRAME = 1.0f / 60.0f;

// Every transform of a subtree with this name.
std::vector<Transform*> Named(Transform* root, const std::string& name) {
    // Inactive objects are included, since parts of a hidden car or switched-off effects must be
    // counted too.
    std::vector<Transform*> found;
    for (Transform* t : root->gameObject()->GetComponentsInChildren<Transform>(true))
        if (t->gameObject()->name() == name) found.push_back(t);
    return found;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

float Yaw(const Transform* t) {
    // Reads the world rotation, so for a steered tire it includes the heading of the car. Compare
    // the result through DeltaAngle, because angles a full turn apart mean the same.
    return engine::EulerAngles(t->rotation()).y;
}

// A catalogue of levels 0..top: the shipped records, and copies of the last one above them.
CarCatalogue CatalogueUpTo(int top) {
    CarCatalogue catalogue;
    const CarCatalogue& shipped = CarTemplates::Catalogue();
    for (int level = 0; level <= top; ++level) {
        CarTemplateData data = shipped.cars[static_cast<size_t>(std::min(level, shipped.TopLevel()))];
        // The copied records all carry the level of the record they came from, so each needs its
        // own level written in.
        data.level = level;
        catalogue.cars.push_back(data);
    }
    return catalogue;
}

class CarRigTest : public game::test::GameFixture {
  protected:
    void TearDown() override {
        // The flag is static and would otherwise stay set for the next test.
        race::RaceController::InRaceMode = false;
        GameFixture::TearDown();
    }

    MergeableObjectFactory* SpawnFactory(std::vector<MergeablePrefab> prefabs = CarTemplates::Prefabs()) {
        return Spawn<MergeableObjectFactory>(
            "Factory", [&](MergeableObjectFactory& f) { f.mergeablePrefabs = std::move(prefabs); });
    }

    // A car of the shipped catalogue, started (its first frame has run).
    Car* MakeCar(int level, bool forMergeScene = false) {
        // Uses the factory that is there, so a test with its own catalogue must call SpawnFactory
        // before this. The result is null when the factory makes no car for the level.
        if (!MergeableObjectFactory::Instance()) SpawnFactory();
        MergeableObject* made = MergeableObjectFactory::Instance()->Create(level, false, forMergeScene, true);
        Car* car = made ? made->GetComponent<Car>() : nullptr;
        Step();
        return car;
    }

    const CarTemplateData& Data(int level) {
        // Takes the level as an index without a range check, so the level must exist in the
        // shipped catalogue.
        return CarTemplates::Catalogue().cars[static_cast<size_t>(level)];
    }

    // Runs frames and checks the factor against the easing rule: each frame closes rate/60 of the gap.
    void ExpectEasing(Car* car, float target, float rate, int frames) {
        // Starts from the car's present factor, so several calls can follow one another without a
        // reset.
        float expected = car->speedModifier;
        for (int i = 0; i < frames; ++i) {
            Step();
            // At rate 4 a frame closes 4/60 of the remaining gap. The gap shrinks but never quite
            // closes, so after 30 frames about 0.126 of it is left.
            expected += (target - expected) * rate * FRAME;
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_NEAR(car->speedModifier, expected, 1e-4f) << "frame " << i + 1 << " towards " << target;
        }
    }
};

// ---- speed ----

TEST_F(CarRigTest, LevelSpeedFactorScalesToTheTopLevelButNeverBelowFortyNine) {
    struct Case {
        std::optional<int> top; // the factory's top level; none without a factory
        int level;
        float factor;
    };
    // The factor is 1 + 7 * level / max(49, top level). With top 60, level 30 gives 1 + 210 / 60 =
    // 4.5; with top 20 the divisor stays 49, so level 10 gives about 2.43. Without a factory the
    // divisor is 49 as well.
    const std::vector<Case> cases = {
        {20, 10, 1 + 7 * 10 / 49.0f}, // a small catalogue still scales to 49
        {49, 0, 1},
        {49, 7, 2},
        {49, 49, 8},
        {60, 30, 4.5f},
        {60, 15, 2.75f},
        {60, 60, 8},
        {std::nullopt, 30, 1 + 7 * 30 / 49.0f},
    };
    for (const Case& c : cases) {
        const std::string row =
            "top " + (c.top ? std::to_string(*c.top) : "none") + " level " + std::to_string(c.level);
        Car* car = nullptr;
        MergeableObjectFactory* factory = nullptr;
        if (c.top) {
            factory = SpawnFactory(CarTemplates::BuildPrefabs(CatalogueUpTo(*c.top)));
            ASSERT_EQ(MergeableObjectFactory::Instance(), factory) << row;
            ASSERT_EQ(factory->MaxLevel(), *c.top) << row;
            car = factory->Create(c.level, false, false, true)->GetComponent<Car>();
        } else {
            ASSERT_EQ(MergeableObjectFactory::Instance(), nullptr);
            // With no factory in the scene the car is made straight from its prefab, which leaves
            // it no top level to scale by.
            car = engine::Instantiate(CarTemplates::MakePrefab(Data(c.level)))->GetComponent<Car>();
        }
        ASSERT_NE(car, nullptr) << row;
        EXPECT_NEAR(car->speedMultiplier(), c.factor, 1e-5f) << row;
        // One factory at a time: the next row's registers once this one is gone.
        if (factory) engine::Destroy(factory->gameObject());
        Step();
    }
}

TEST_F(CarRigTest, TheSpeedFactorIsKeptUntilClearedAndScalesTheBrakingFactor) {
    // Must come before MakeCar, which would otherwise spawn a factory with the shipped catalogue.
    SpawnFactory(CarTemplates::BuildPrefabs(CatalogueUpTo(60)));
    Car* car = MakeCar(30);
    ASSERT_NE(car, nullptr);
    EXPECT_FLOAT_EQ(car->speedMultiplier(), 4.5f);
    // The factor was worked out on first use and is kept, so a new level changes nothing until
    // ClearSpeedMultiplier. Then level 45 gives 1 + 7 * 45 / 60 = 6.25.
    car->level = 45;
    EXPECT_FLOAT_EQ(car->speedMultiplier(), 4.5f);
    car->ClearSpeedMultiplier();
    EXPECT_FLOAT_EQ(car->speedMultiplier(), 1 + 7 * 45 / 60.0f);

    car->level = 30;
    car->ClearSpeedMultiplier();
    car->SetBraking(0.5f, true);
    // The two factors multiply: 4.5 for level 30 times a braking factor of 0.5 gives 2.25.
    EXPECT_FLOAT_EQ(car->ModifiedSpeed(), 2.25f);
}

TEST_F(CarRigTest, CurveBrakingTargetsFollowTheStraightnessSquared) {
    Car* car = MakeCar(0);
    ASSERT_NE(car, nullptr);
    // The track turns the bend angle ahead into a straightness: 1 on a straight, 0 in a hairpin.
    const std::vector<std::pair<float, float>> byAngle = {
        {0, 1}, {45, 0.78125f}, {90, 0.625f}, {135, 0.53125f}, {180, 0.5f}};
    for (const auto& [angle, target] : byAngle) {
        // Maps 0 degrees to 1 and 180 to 0. The target is then 0.5 + 0.5 * s * s: at 45 degrees s
        // is 0.75, which gives 0.5 + 0.28125 = 0.78125.
        const float straightness = engine::Lerp(0, 1, engine::InverseLerp(180, 0, angle));
        EXPECT_FLOAT_EQ(Car::CurvedBrakingTarget(straightness), target) << angle << " degrees";
        // Puts target and factor back to 1 for each angle, so the last check can tell that
        // SetBrakingCurved left the factor alone.
        car->SetBraking(1, true);
        car->SetBrakingCurved(straightness);
        EXPECT_FLOAT_EQ(car->targetSpeedModifier, target) << angle << " degrees";
        EXPECT_FLOAT_EQ(car->speedModifier, 1) << "a curve only sets the target";
    }
    // The square is clamped before the blend.
    EXPECT_FLOAT_EQ(Car::CurvedBrakingTarget(1.4f), 1);
}

TEST_F(CarRigTest, SetBrakingClampsItsTargetAndSetsTheFactorOnlyWhenInstant) {
    Car* car = MakeCar(0);
    ASSERT_NE(car, nullptr);
    car->SetBraking(1.7f, true);
    EXPECT_FLOAT_EQ(car->targetSpeedModifier, 1);
    EXPECT_FLOAT_EQ(car->speedModifier, 1);
    car->SetBraking(-0.5f, true);
    EXPECT_FLOAT_EQ(car->targetSpeedModifier, 0);
    EXPECT_FLOAT_EQ(car->speedModifier, 0);
    car->SetBraking(0.3f, false);
    EXPECT_FLOAT_EQ(car->targetSpeedModifier, 0.3f);
    // No frame has run, so the factor still has the 0 of the instant call before; only the target
    // moved to 0.3.
    EXPECT_FLOAT_EQ(car->speedModifier, 0);
}

TEST_F(CarRigTest, TheBrakingFactorEasesDownFastAndUpSlowly) {
    Car* car = MakeCar(10);
    ASSERT_NE(car, nullptr);

    car->SetBraking(0, false); // a car close behind another
    ExpectEasing(car, 0, 4, 30);
    // 30 frames at rate 4 leave (14/15)^30 of the gap, about 0.126, just under the limit.
    EXPECT_LT(car->speedModifier, 0.13f);
    EXPECT_GT(car->speedModifier, 0);

    car->SetBraking(0.625f, false); // the gap opened in a bend
    // Rising uses rate 2, half the falling rate, so a frame closes 1/30 of the gap. After 60
    // frames about 0.13 of it is left.
    ExpectEasing(car, 0.625f, 2, 60);
    EXPECT_LT(car->speedModifier, 0.625f);

    // A newly lent car stands and pulls away.
    car->SetBraking(0, true);
    // The instant call sets the factor to 0; this one moves only the target, so the car pulls away
    // from a standstill.
    car->SetBraking(1, false);
    ExpectEasing(car, 1, 2, 120);
    EXPECT_GT(car->speedModifier, 0.98f);
    EXPECT_LE(car->speedModifier, 1);
}

TEST_F(CarRigTest, SpeedBoostRaisesTheFactorTowardsOneAndAHalfAndItFallsBackAfter) {
    Car* car = MakeCar(5);
    ASSERT_NE(car, nullptr);
    ASSERT_FLOAT_EQ(car->speedModifier, 1);

    SpeedBoostMenu::SetBoostStates(true, false, false);
    // The boost target of 1.5 is above the present factor, so the slower rising rate applies.
    // After 120 frames about 0.017 of the gap of 0.5 is left, a factor near 1.491.
    ExpectEasing(car, 1.5f, 2, 120);
    EXPECT_FLOAT_EQ(car->targetSpeedModifier_speedBoost, 1.5f);
    EXPECT_FLOAT_EQ(car->targetSpeedModifier, 1) << "the boost does not touch the braking target";
    EXPECT_GT(car->speedModifier, 1.45f);
    EXPECT_LT(car->speedModifier, 1.5f);

    SpeedBoostMenu::SetBoostStates(false, false, false);
    // Now the target is below the factor, so the faster rate 4 brings it down to about 1.008 in
    // one second.
    ExpectEasing(car, 1, 4, 60);
    EXPECT_FLOAT_EQ(car->targetSpeedModifier_speedBoost, 1);
    EXPECT_LT(car->speedModifier, 1.01f);

    // Braking to a stop stays a stop in boost time.
    SpeedBoostMenu::SetBoostStates(true, false, false);
    car->SetBraking(0, true);
    // The boost must not lift a braking target of 0: adding its extra half to the target would set
    // the car rolling again.
    Step(30);
    EXPECT_FLOAT_EQ(car->speedModifier, 0);
}

// ---- rigging ----

TEST_F(CarRigTest, RiggingPivotsTheFrontTiresAndMovesTheVisualBackKeepingTheTiresInPlace) {
    const CarTemplateData& data = Data(20); // carries a spoiler
    ASSERT_TRUE(data.spoiler);
    // Built under an inactive holder the car is not rigged yet: its creation step waits for activation.
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    holder->SetActive(false);
    engine::GameObject* root = engine::Instantiate(CarTemplates::MakePrefab(data), holder->transform());
    auto* car = root->GetComponent<Car>();
    ASSERT_NE(car, nullptr);
    ASSERT_FALSE(car->rigged());
    // Keyed by name, so parts that share a name would overwrite each other; the parts looked up
    // below are found by their own names.
    std::map<std::string, Vector3> before;
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
        before[t->gameObject()->name()] = t->position();

    // Activating the holder runs the car's creation step, and the rig is complete when the call
    // returns, without a frame in between.
    holder->SetActive(true);
    ASSERT_TRUE(car->rigged());
    const Vector3 back(0, 0, Car::visualZOffsetZ);
    // Rigging gives some parts new parents, yet each listed part must end at its old world
    // position plus the one common offset.
    for (const char* part :
         {"TireFrontLeft", "TireFrontRight", "TireRearLeft", "TireRearRight", "Body", "Spoiler", "Exhaust"})
        ExpectNear(Named(root->transform(), part).at(0)->position(), before[part] + back, part);

    ASSERT_EQ(car->tires.size(), 4u);
    EXPECT_EQ(car->tires[0]->gameObject()->name(), "TireFrontLeft");
    ASSERT_EQ(car->frontTires.size(), 2u);
    // frontTires holds the pivots, not the tires. Their order matches the first two entries of
    // tires, so index i names the same wheel in both lists.
    for (size_t i = 0; i < 2; ++i) {
        Transform* pivot = car->frontTires[i].Get();
        EXPECT_EQ(pivot->gameObject()->name(), Car::FRONT_TIRE_PIVOT_NAME);
        ASSERT_EQ(pivot->childCount(), 1u);
        EXPECT_EQ(pivot->GetChild(0), car->tires[i].Get());
        EXPECT_EQ(pivot->parent(), car->visual_full->transform());
    }
    EXPECT_EQ(car->tires[2]->parent(), car->visual_full->transform()) << "rear tires are not pivoted";

    // Only the body and its spoiler rumble; the chassis keeps an empty contents object at its pose.
    ASSERT_TRUE(car->body);
    EXPECT_EQ(car->body->gameObject()->name(), "Body");
    EXPECT_EQ(Named(root->transform(), "Spoiler").at(0)->parent(), car->GetBody());
    const std::vector<Transform*> contents = Named(root->transform(), Car::BODY_CONTENTS_NAME);
    // The contents object sits beside the body at the same pose. What must not shake can hang
    // there while the body itself is moved by the rumble.
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0]->parent(), car->body->parent());
    EXPECT_EQ(contents[0]->localPosition(), car->body->localPosition());
    // The rumble is measured from this rest position, so it must be the body's local position
    // after rigging.
    EXPECT_EQ(car->bodyRumblePos, car->body->localPosition());
}

TEST_F(CarRigTest, TheBoostTrailAndTheDustHangWhereTheRigPutsThem) {
    const CarTemplateData& data = Data(7);
    Car* car = MakeCar(7);
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->speedBoostEffect);
    Transform* trail = car->speedBoostEffect->transform();
    // The trail hangs on the car itself and not on its visual, and at scale 1.
    EXPECT_EQ(trail->parent(), car->transform());
    EXPECT_EQ(trail->localScale(), Vector3(1, 1, 1));
    EXPECT_LE(trail->localPosition().z, -data.boxSize.z * 0.5f) << "behind the rear bumper";

    const auto& trails = car->speedBoostEffect->trails();
    ASSERT_FALSE(trails.empty());
    EXPECT_FLOAT_EQ(trails[0]->time, car->trailDuration);
    // Position 0 of the gradient is the end at the car and 1 the far end of the trail.
    EXPECT_EQ(trails[0]->colorGradient.Evaluate(0), data.trailHead);
    EXPECT_EQ(trails[0]->colorGradient.Evaluate(1), data.trailTail);
    EXPECT_EQ(car->GradientColor().Evaluate(0), data.trailHead);
    EXPECT_FALSE(car->speedBoostEffect->particles().empty());

    ASSERT_EQ(car->exhaustTransforms.size(), 1u);
    ASSERT_EQ(car->dustEffects.size(), 1u);
    Transform* dust = car->dustEffects[0]->transform();
    EXPECT_EQ(dust->parent(), car->exhaustTransforms[0].Get());
    // A zero offset and no turn of its own make the dust sit exactly on the exhaust point and
    // follow it.
    EXPECT_EQ(dust->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(dust->localRotation(), engine::IdentityQuaternion());

    EXPECT_EQ(car->DisplayName(), data.nameKey);
    car->displayName.clear();
    // With no name set, the car falls back to "Car" and its level in two digits, here 7 as 07.
    EXPECT_EQ(car->DisplayName(), "Car07");
}

// A hand-made car: the body beside its spoiler, lights and tires (one tire of two meshes under a named
// parent), and some exhaust points.
engine::Prefab HandMadeCar(int tireCount, int exhausts) {
    // The builder runs on each Instantiate, after this function has returned, so it has to capture
    // both counts by value.
    return engine::MakePrefab("HandMade", [tireCount, exhausts](Transform* parent) {
        engine::GameObject* root = engine::GameObject::Create("HandMade", parent);
        auto* car = root->AddComponent<Car>();
        car->level = 3;
        // A car built by hand has to be given its effect prefabs here, before the rigging attaches
        // them.
        car->speedBoostTrailPrefab =
            CarTemplates::MakeSpeedBoostTrailPrefab(CarTemplates::Catalogue().cars[3]);
        car->dustPrefab = CarTemplates::DustPrefab();
        engine::GameObject* visual = engine::GameObject::Create("Visual", root->transform());
        car->visual_full = engine::Ref<engine::GameObject>(visual);
        // Positions are local to the given parent. Without a mesh the part is a bare transform, as
        // for exhaust points and the parent of the split tire.
        auto part = [&](const std::string& name, Transform* under, Vector3 at, bool mesh) {
            engine::GameObject* go = engine::GameObject::Create(name, under);
            go->transform()->SetLocalPosition(at);
            if (mesh) go->AddComponent<engine::MeshRenderer>()->size = Vector3(0.3f, 0.7f, 0.7f);
            return go->transform();
        };
        part("Body", visual->transform(), {0, 0.6f, 0}, true);
        part("RearSpoiler", visual->transform(), {0, 1.1f, -1.6f}, true);
        part("Lights", visual->transform(), {0, 0.6f, 2.0f}, true);
        // The names differ in case and separators on purpose: both "TireFrontL" and "tire_FRONT_r"
        // have to count as front tires.
        const struct {
            const char* name;
            Vector3 at;
        } tires[] = {{"TireFrontL", {-0.8f, 0.35f, 1.3f}},
                     {"tire_FRONT_r", {0.8f, 0.35f, 1.3f}},
                     {"TireBackL", {-0.8f, 0.35f, -1.3f}},
                     {"TireBackR", {0.8f, 0.35f, -1.3f}}};
        // tireCount must not exceed 4, the length of the table above. With 3 the rear right tire
        // is left out.
        for (int i = 0; i < tireCount; ++i) {
            if (i == 1) { // a tire drawn as a rim and a hub: found through its parent's name
                Transform* tire = part(tires[i].name, visual->transform(), tires[i].at, false);
                part("Rim", tire, {0, 0, 0}, true);
                part("Hub", tire, {0, 0, 0}, true);
            } else {
                part(tires[i].name, visual->transform(), tires[i].at, true);
            }
        }
        for (int i = 0; i < exhausts; ++i)
            car->exhaustTransforms.emplace_back(
                part("Exhaust" + std::to_string(i), visual->transform(), {i * 0.4f, 0.3f, -2}, false));
        return root;
    });
}

TEST_F(CarRigTest, AHandMadeCarKeepsOnlyBodyAndSpoilerTogetherAndFindsTiresByParentName) {
    engine::GameObject* root = engine::Instantiate(HandMadeCar(4, 2));
    auto* car = root->GetComponent<Car>();
    ASSERT_TRUE(car->rigged());
    // Five meshes make four tires: the rim and the hub belong to the same named parent and count
    // once, as that parent.
    ASSERT_EQ(car->tires.size(), 4u);
    EXPECT_EQ(car->tires[1]->gameObject()->name(), "tire_FRONT_r");
    ASSERT_EQ(car->frontTires.size(), 2u);

    Transform* visual = car->visual_full->transform();
    Transform* contents = Named(root->transform(), Car::BODY_CONTENTS_NAME).at(0);
    EXPECT_EQ(contents->parent(), visual);
    ExpectNear(contents->localPosition(), Vector3(0, 0.6f, Car::visualZOffsetZ), "contents at the body");
    EXPECT_EQ(Named(root->transform(), "RearSpoiler").at(0)->parent(), car->GetBody());
    Transform* lights = Named(root->transform(), "Lights").at(0);
    EXPECT_EQ(lights->parent(), contents);
    ExpectNear(lights->position(), Vector3(0, 0.6f, 2.0f + Car::visualZOffsetZ), "lights stay in place");
    // Here the tires lie beside the body, so their pivots go into the contents object with the
    // lights. In the shipped car above, the pivots are direct children of the visual.
    for (const auto& pivot : car->frontTires)
        EXPECT_EQ(pivot->parent(), contents);
    ExpectNear(car->tires[1]->position(), Vector3(0.8f, 0.35f, 1.3f + Car::visualZOffsetZ), "tire in place");
    // Only the body and its spoiler remain beside the contents.
    EXPECT_EQ(visual->childCount(), 2u);

    ASSERT_EQ(car->dustEffects.size(), 2u);
    EXPECT_EQ(car->dustEffects[1]->transform()->parent(), car->exhaustTransforms[1].Get());

    // Dust is made per exhaust point, so a car with none gets an empty list.
    engine::GameObject* bare = engine::Instantiate(HandMadeCar(4, 0));
    EXPECT_TRUE(bare->GetComponent<Car>()->dustEffects.empty());
}

TEST_F(CarRigTest, ACarWithoutFourTiresIsLoggedAndStillDrives) {
    // Has to exist before the car is instantiated, because the message is logged while the car is
    // being created.
    engine::LogCapture log;
    engine::GameObject* root = engine::Instantiate(HandMadeCar(3, 1));
    auto* car = root->GetComponent<Car>();
    EXPECT_TRUE(log.Contains("HandMade does not have 4 tires!"));
    EXPECT_FALSE(car->rigged());
    EXPECT_TRUE(car->tires.empty());
    EXPECT_TRUE(car->frontTires.empty());
    // The rig is refused as a whole: no pivot may be left behind for the three tires that were
    // found.
    EXPECT_TRUE(Named(root->transform(), Car::FRONT_TIRE_PIVOT_NAME).empty());

    Step();
    car->SetVisual(true, false);
    // From here on the calls run on empty tire lists and without a rig; they must do nothing to
    // the tires and not fail.
    car->RecomputeTires(1.5f);
    car->RotateTires(3);
    car->SetSteeringAngle(20);
    car->SetBodyRumble(1);
    car->SetBraking(0, false);
    Step(10);
    EXPECT_LT(car->speedModifier, 1);
    // Level 3 with no factory gives 1 + 21 / 49, about 1.43.
    EXPECT_FLOAT_EQ(car->speedMultiplier(), 1 + 7 * 3 / 49.0f);
    // Keeps its starting value of 1, although RecomputeTires was called with 1.5.
    EXPECT_FLOAT_EQ(car->arcLengthToFrontAxle, 1);
}

TEST_F(CarRigTest, EveryShippedCarRigsFully) {
    SpawnFactory();
    const CarCatalogue& catalogue = CarTemplates::Catalogue();
    // Opened before the loop, so that a complaint about the tires of any shipped car is caught by
    // the check after it.
    engine::LogCapture log;
    for (const CarTemplateData& data : catalogue.cars) {
        Car* car =
            MergeableObjectFactory::Instance()->Create(data.level, false, false, true)->GetComponent<Car>();
        ASSERT_NE(car, nullptr) << data.level;
        EXPECT_TRUE(car->rigged()) << data.level;
        EXPECT_EQ(car->frontTires.size(), 2u) << data.level;
        EXPECT_EQ(car->dustEffects.size(), 1u) << data.level;
        EXPECT_TRUE(car->speedBoostEffect) << data.level;
        // Expects one spoiler object or none, as the car's record says.
        EXPECT_EQ(Named(car->transform(), "Spoiler").size(), data.spoiler ? 1u : 0u) << data.level;
        EXPECT_GT(data.trailHead.a, 0) << data.level;
    }
    EXPECT_FALSE(log.Contains("tires!"));
}

TEST_F(CarRigTest, APooledCarComesBackWithTheRigItAlreadyHas) {
    Car* car = MakeCar(2);
    ASSERT_NE(car, nullptr);
    game::ObjectPoolManager::DestroyPooled(car->gameObject());
    Step();
    Car* again = MakeCar(2);
    // The pool must hand back the very same object, or the counts below would describe a fresh
    // car.
    ASSERT_EQ(again, car);
    // One pivot for each front tire, and one of each other part. A rig built a second time on
    // reuse would double these.
    EXPECT_EQ(Named(car->transform(), Car::FRONT_TIRE_PIVOT_NAME).size(), 2u);
    EXPECT_EQ(Named(car->transform(), Car::BODY_CONTENTS_NAME).size(), 1u);
    EXPECT_EQ(Named(car->transform(), "SpeedBoostTrail").size(), 1u);
    EXPECT_EQ(Named(car->transform(), "ExhaustDust").size(), 1u);
    EXPECT_EQ(car->tires.size(), 4u);
}

// ---- tires ----

TEST_F(CarRigTest, TiresMeasureTwiceTheirCircumferenceAndRollByTheDistance) {
    Car* car = MakeCar(12);
    ASSERT_NE(car, nullptr);
    const float radius = Data(12).tireRadius;
    Transform* tire0 = car->tires[0].Get();
    const Vector3 restPosition = tire0->localPosition();
    const Quaternion restRotation = tire0->localRotation();

    // Unmeasured tires do not turn (they would turn by an infinite angle).
    car->RotateTires(2);
    EXPECT_EQ(tire0->localRotation(), restRotation);

    car->RecomputeTires();
    // The stored length is twice the real circumference: 2 * 2 * pi * radius.
    EXPECT_NEAR(car->tireCircumference(), 4 * engine::PI * radius, 1e-4f);
    EXPECT_EQ(tire0->localPosition(), restPosition) << "measured away and put back";
    EXPECT_EQ(tire0->localRotation(), restRotation);

    std::vector<Quaternion> before;
    for (const auto& tire : car->tires)
        before.push_back(tire->localRotation());
    // A turn of the tires takes the whole stored length, so a quarter of it gives 360 / 4 = 90
    // degrees.
    car->RotateTires(car->tireCircumference() / 4);
    EXPECT_NEAR(car->tireRot(), 90, 1e-3f);
    for (size_t i = 0; i < car->tires.size(); ++i) {
        // The turn is multiplied on the right, which makes it a turn about the tire's own x axis.
        const Quaternion expected = before[i] * engine::AngleAxis(90, Vector3(1, 0, 0));
        EXPECT_LT(engine::Angle(car->tires[i]->localRotation(), expected), 0.01f) << i;
    }

    // A car scaled up on a track measures bigger tires.
    car->transform()->SetLocalScale(Vector3(2, 2, 2));
    car->RecomputeTires();
    // The tires are measured in world size, so doubling the car's scale doubles the 4 * pi *
    // radius from above.
    EXPECT_NEAR(car->tireCircumference(), 8 * engine::PI * radius, 1e-4f);
}

TEST_F(CarRigTest, TheFrontAxleDistanceScalesWithTheTrackAndTheCar) {
    Car* small = MakeCar(0);
    Car* big = MakeCar(49);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_FLOAT_EQ(small->arcLengthToFrontAxle, 1);
    small->RecomputeTires();
    // Called without a track scale, the method measures the tires but leaves the axle distance at
    // its starting value of 1.
    EXPECT_FLOAT_EQ(small->arcLengthToFrontAxle, 1) << "no track, no axle distance";

    // Away from the origin, a distance wrongly taken from the world's origin would show up in the
    // limits below.
    small->transform()->SetPosition(Vector3(5, 0, -3));
    small->RecomputeTires(1);
    const float plain = small->arcLengthToFrontAxle;
    EXPECT_GT(plain, 0.5f);
    // The front axle lies ahead of the car's middle but inside its front end, so the distance is
    // below half the length.
    EXPECT_LT(plain, Data(0).boxSize.z * 0.5f);
    small->RecomputeTires(2.5f);
    // The distance grows in proportion to the track scale, and further down to the car's own
    // scale, so each is compared as a multiple of the plain value.
    EXPECT_NEAR(small->arcLengthToFrontAxle, 2.5f * plain, 1e-4f);
    small->transform()->SetLocalScale(Vector3(1.5f, 1.5f, 1.5f));
    small->RecomputeTires(1);
    EXPECT_NEAR(small->arcLengthToFrontAxle, 1.5f * plain, 1e-4f);

    big->RecomputeTires(1);
    EXPECT_GT(big->arcLengthToFrontAxle, plain) << "a longer car";
}

TEST_F(CarRigTest, FrontTiresSteerByTheCarsUpAxisAndKeepTheirOwnPitchAndRoll) {
    Car* car = MakeCar(4);
    ASSERT_NE(car, nullptr);
    const Quaternion rear = car->tires[2]->rotation();

    car->SetSteeringAngle(30);
    for (const auto& pivot : car->frontTires)
        EXPECT_NEAR(engine::DeltaAngle(Yaw(pivot.Get()), 30), 0, 1e-3f);
    EXPECT_LT(engine::Angle(car->tires[2]->rotation(), rear), 1e-3f) << "rear tires do not steer";

    car->transform()->SetRotation(engine::Euler(0, 90, 0));
    car->SetSteeringAngle(-40);
    // Steering adds to the car's heading: 90 degrees and a steering angle of -40 make a world yaw
    // of 50.
    for (const auto& pivot : car->frontTires)
        EXPECT_NEAR(engine::DeltaAngle(Yaw(pivot.Get()), 50), 0, 1e-3f);

    // Only the yaw is taken: a pivot keeps its own camber and pitch.
    car->transform()->SetRotation(engine::IdentityQuaternion());
    Transform* pivot = car->frontTires[0].Get();
    pivot->SetEulerAngles(Vector3(5, 0, 3));
    // Takes a world rotation and uses only its yaw of 70. The pitch of 20 and roll of 10 must not
    // replace the pivot's own 5 and 3.
    car->FaceTires(engine::Euler(20, 70, 10));
    const Vector3 e = pivot->eulerAngles();
    EXPECT_NEAR(e.x, 5, 1e-3f);
    EXPECT_NEAR(engine::DeltaAngle(e.y, 70), 0, 1e-3f);
    EXPECT_NEAR(e.z, 3, 1e-3f);
}

TEST_F(CarRigTest, TiresOfAHiddenCarNeitherRollNorSteer) {
    Car* car = MakeCar(4);
    ASSERT_NE(car, nullptr);
    // The tires are measured first, because unmeasured tires would not turn even on a visible car
    // and the check would prove nothing.
    car->RecomputeTires();
    car->SetVisual(false, false);
    EXPECT_FALSE(car->IsVisible());
    std::vector<Quaternion> before;
    // World rotations are compared, so steering a pivot would show on the front tire below it just
    // as rolling would.
    for (const auto& tire : car->tires)
        before.push_back(tire->rotation());
    car->RotateTires(1.3f);
    car->SetSteeringAngle(25);
    car->FaceTires(engine::Euler(0, 60, 0));
    for (size_t i = 0; i < car->tires.size(); ++i)
        EXPECT_EQ(car->tires[i]->rotation(), before[i]) << i;

    car->SetVisual(true, false);
    // The same call takes effect once the car is visible again, so being hidden was what stopped
    // it.
    car->SetSteeringAngle(25);
    EXPECT_NEAR(engine::DeltaAngle(Yaw(car->frontTires[0].Get()), 25), 0, 1e-3f);
}

// ---- effects ----

TEST_F(CarRigTest, TheBoostTrailAndDustFollowTheVisualTheBoostAndTheRace) {
    Car* car = MakeCar(9);
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->speedBoostEffect);
    ASSERT_EQ(car->dustEffects.size(), 1u);
    engine::TrailRenderer* trail = car->speedBoostEffect->trails().at(0).Get();
    engine::ParticleSystem* sparks = car->speedBoostEffect->particles().at(0).Get();
    engine::ParticleSystem* dust = car->dustEffects[0]->particles().at(0).Get();

    struct Case {
        bool full, forMerge, boost, race;
        bool trailOn;
    };
    // The trail is on exactly when the full visual shows, the boost runs and no race is on.
    // forMerge does not enter into that; it switches the effect objects off as a whole instead.
    const std::vector<Case> cases = {
        {true, false, false, false, false}, {true, false, true, false, true},
        {true, false, true, true, false},   {false, false, true, false, false},
        {true, true, true, false, true},    {true, true, false, false, false},
        {false, true, false, true, false},
    };
    for (const Case& c : cases) {
        const std::string row = std::string("full ") + (c.full ? "1" : "0") + " forMerge " +
                                (c.forMerge ? "1" : "0") + " boost " + (c.boost ? "1" : "0") + " race " +
                                (c.race ? "1" : "0");
        // Boost and race mode are set before SetVisual, which reads them at that moment to choose
        // the effect state.
        SpeedBoostMenu::SetBoostStates(c.boost, false, false);
        race::RaceController::InRaceMode = c.race;
        car->SetVisual(c.full, c.forMerge);
        EXPECT_EQ(car->IsVisible(), c.full) << row;
        EXPECT_EQ(car->visual_full->activeSelf(), c.full) << row;
        EXPECT_EQ(car->speedBoostEffect->gameObject()->activeSelf(), !c.forMerge) << row;
        EXPECT_EQ(car->dustEffects[0]->gameObject()->activeSelf(), !c.forMerge) << row;
        EXPECT_EQ(car->speedBoostEffect->IsVisible(), c.trailOn) << row;
        // Trail, sparks and IsVisible have to agree, even in the row where forMerge has made the
        // effect's object inactive.
        EXPECT_EQ(trail->emitting, c.trailOn) << row;
        EXPECT_EQ(sparks->isPlaying(), c.trailOn) << row;
    }

    // Shown on a road, the dust puffs.
    SpeedBoostMenu::SetBoostStates(false, false, false);
    race::RaceController::InRaceMode = false;
    // The last row left the car hidden and its dust object off, so the car is shown again before
    // looking at the dust.
    car->SetVisual(true, false);
    Step();
    EXPECT_TRUE(dust->isActiveAndEnabled());
    EXPECT_TRUE(dust->isPlaying());
}

TEST_F(CarRigTest, RefreshEffectsFollowsTheBoostAndTheVisualButNotTheRace) {
    Car* car = MakeCar(3);
    ASSERT_NE(car, nullptr);
    race::RaceController::InRaceMode = true;
    SpeedBoostMenu::SetBoostStates(true, false, false);
    car->SetVisual(true, false);
    // SetVisual takes race mode into account, so the trail stays off although the boost is
    // running.
    EXPECT_FALSE(car->speedBoostEffect->IsVisible());
    car->RefreshEffects();
    // The race is still on, but RefreshEffects looks only at the boost and the visual and turns
    // the trail on.
    EXPECT_TRUE(car->speedBoostEffect->IsVisible());
    EXPECT_TRUE(car->speedBoostEffect->trails().at(0)->emitting);

    SpeedBoostMenu::SetBoostStates(false, true, true); // other boosts leave the trail off
    car->RefreshEffects();
    EXPECT_FALSE(car->speedBoostEffect->IsVisible());

    SpeedBoostMenu::SetBoostStates(true, false, false);
    car->SetVisual(false, false);
    car->RefreshEffects();
    EXPECT_FALSE(car->speedBoostEffect->IsVisible());
}

TEST_F(CarRigTest, ACarStartsWithEffectsOnlyOutsideTheRevealLayer) {
    // Set before the cars are made, because a car chooses its first effect state when it starts.
    SpeedBoostMenu::SetBoostStates(true, false, false);
    Car* shown = MakeCar(6, true);
    Car* regular = MakeCar(6);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(regular, nullptr);
    // A car made for the merge scene lies on another layer than the default one, and starts with
    // its effect objects switched off.
    ASSERT_NE(shown->gameObject()->layer(), engine::LayerMask::DEFAULT);

    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(shown->speedBoostEffect->gameObject()->activeSelf());
    EXPECT_FALSE(shown->dustEffects[0]->gameObject()->activeSelf());

    EXPECT_TRUE(regular->IsVisible());
    EXPECT_TRUE(regular->speedBoostEffect->gameObject()->activeSelf());
    EXPECT_TRUE(regular->dustEffects[0]->gameObject()->activeSelf());
    EXPECT_TRUE(regular->speedBoostEffect->IsVisible());
}

TEST_F(CarRigTest, AnEmittingTrailRecordsTheCarsPath) {
    SpeedBoostMenu::SetBoostStates(true, false, false);
    Car* car = MakeCar(1);
    ASSERT_NE(car, nullptr);
    engine::TrailRenderer* trail = car->speedBoostEffect->trails().at(0).Get();
    // Nine moves of 0.5 follow the first position. Asking for five points leaves room for a trail
    // that does not record a point on each frame.
    for (int i = 0; i < 10; ++i) {
        car->transform()->SetPosition(Vector3(0, 0, 0.5f * static_cast<float>(i)));
        Step();
    }
    EXPECT_GE(trail->positionCount(), 5);
    SpeedBoostMenu::SetBoostStates(false, false, false);
    car->RefreshEffects();
    const int recorded = trail->positionCount();
    car->transform()->SetPosition(Vector3(0, 0, 20));
    Step();
    // The jump to 20 would surely add a point if the trail still recorded. The count may fall,
    // since old points run out with time.
    EXPECT_LE(trail->positionCount(), recorded) << "no new points once the boost ends";
}

// ---- body ----

TEST_F(CarRigTest, TheBodyRumblesUpAndDownOnlyOnceAskedAndWithinItsStrength) {
    Car* car = MakeCar(25);
    ASSERT_NE(car, nullptr);
    Transform* body = car->GetBody();
    ASSERT_NE(body, nullptr);
    Transform* tire = car->tires[0].Get();
    const Vector3 tireAt = tire->position();
    Step(20);
    // Twenty frames without a call to SetBodyRumble must leave the body exactly at rest, so the
    // comparison has no tolerance.
    EXPECT_EQ(body->localPosition(), car->bodyRumblePos) << "no rumble before it is asked";

    car->SetBodyRumble(1);
    // A random start of the rumble, drawn from 0 to 1000 on the first call and kept for later
    // ones, so a change of strength does not make the body jump to another phase.
    const float phase = car->bodyRumbleTimeOffset;
    EXPECT_GE(phase, 0);
    EXPECT_LE(phase, 1000);
    std::vector<float> heights;
    for (int i = 0; i < 60; ++i) {
        Step();
        const Vector3 offset = body->localPosition() - car->bodyRumblePos;
        EXPECT_FLOAT_EQ(offset.x, 0);
        EXPECT_FLOAT_EQ(offset.z, 0);
        // The body moves up from its rest position and never below it, by at most 0.05 at strength
        // 1.
        EXPECT_GE(offset.y, 0);
        EXPECT_LE(offset.y, 0.05f);
        heights.push_back(offset.y);
    }
    // A body merely lifted by a constant amount would pass the limits above, so the heights must
    // also differ from one another.
    EXPECT_GT(*std::max_element(heights.begin(), heights.end()) -
                  *std::min_element(heights.begin(), heights.end()),
              0.002f)
        << "the body shakes";
    ExpectNear(tire->position(), tireAt, "the tires do not rumble");

    car->SetBodyRumble(0);
    EXPECT_EQ(car->bodyRumbleTimeOffset, phase) << "the phase is drawn once";
    for (int i = 0; i < 30; ++i) {
        Step();
        // Strength 0 still allows a slight movement of up to 0.01, so the body is not expected at
        // its exact rest height.
        EXPECT_LE(body->localPosition().y - car->bodyRumblePos.y, 0.01f);
    }
}

// ---- editor data ----

TEST(CarRigDataTest, TiresTrailsAndSpoilersAreReadOrDerived) {
    // Left open after the icon, so a test can add fields to the car and then close the object, the
    // list and the file with "}]}".
    const std::string head = R"({"cars": [{"level":0,"name":"qz_400","color":"#FF0000","icon":"car_00")";
    CarCatalogue plain = CarCatalogue::Parse(head + "}]}");
    ASSERT_EQ(plain.cars.size(), 1u);
    // The radius used when the record has no "tire" field.
    EXPECT_FLOAT_EQ(plain.cars[0].tireRadius, 0.34f);
    EXPECT_FALSE(plain.cars[0].spoiler);
    // Without a trail the body colour, lightened at the head, fades out at the tail.
    EXPECT_EQ(plain.cars[0].trailHead, (engine::Color{1, 0.35f, 0.35f, 1}));
    // From #FF0000 the head is moved 0.35 of the way to white, which lifts green and blue from 0
    // to 0.35. The tail keeps the red and has alpha 0.
    EXPECT_EQ(plain.cars[0].trailTail, (engine::Color{1, 0, 0, 0}));

    CarCatalogue full =
        CarCatalogue::Parse(head + R"(,"tire":[0.4,0.3],"trail":["#00FF0080","#0000FF"],"spoiler":true}]})");
    ASSERT_EQ(full.cars.size(), 1u);
    EXPECT_TRUE(full.errors.empty());
    EXPECT_FLOAT_EQ(full.cars[0].tireRadius, 0.4f);
    EXPECT_FLOAT_EQ(full.cars[0].tireWidth, 0.3f);
    // The last two digits are the alpha: hexadecimal 80 is 128 of 255. The other colour has no
    // such digits and gets alpha 1.
    EXPECT_EQ(full.cars[0].trailHead, (engine::Color{0, 1, 0, 128.0f / 255.0f}));
    EXPECT_EQ(full.cars[0].trailTail, (engine::Color{0, 0, 1, 1}));
    EXPECT_TRUE(full.cars[0].spoiler);

    // "tire" needs two numbers within limits, so 0 and 3 are refused as a radius. "trail" needs a
    // list of two colours in full notation, and "spoiler" a real boolean.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {R"("tire":[0.4])", "tire"},         {R"("tire":[0,0.3])", "tire"},
        {R"("tire":[0.4,"w"])", "tire"},     {R"("tire":[3,0.3])", "tire"},
        {R"("trail":"#FFFFFF")", "trail"},   {R"("trail":["#FFF","#000000"])", "trail"},
        {R"("trail":["#FFFFFF"])", "trail"}, {R"("spoiler":"yes")", "spoiler"},
    };
    for (const auto& [field, part] : bad) {
        // Made anew for each row, so the message found in it must come from this row's text.
        engine::LogCapture log;
        CarCatalogue catalogue = CarCatalogue::Parse(head + "," + field + "}]}", "cars.json");
        // A bad optional field costs the whole car and gives exactly one error, which names the
        // field and is also logged.
        EXPECT_TRUE(catalogue.cars.empty()) << field;
        ASSERT_EQ(catalogue.errors.size(), 1u) << field;
        EXPECT_NE(catalogue.errors[0].find(part), std::string::npos) << catalogue.errors[0];
        EXPECT_TRUE(log.Contains(catalogue.errors[0]));
    }
}

} // namespace
} // namespace pitlane::garage::test
