/*
 * Rigs a car model by the names of its parts and then animates it while something else moves it.
 * Awake finds the tires first and goes on to the steering pivots, effects and body only when there
 * are exactly four. Update eases the braking factor towards its target and shakes the body about
 * its recorded rest position. Rolling acts on the tires and steering on the pivots above the front
 * ones, so the two do not disturb each other. RecomputeTires has to run before RotateTires has any
 * effect.
 */
#include "game/track/Car.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/JsonValues.h"
#include "engine/render/LayerMask.h"
#include "engine/render/Renderer.h"
#include "game/core/Util.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/race/RaceController.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

namespace {

constexpr float RUMBLE_NOISE_SPEED = 12.0f;
constexpr float RUMBLE_MIN_HEIGHT = 0.01f;
constexpr float RUMBLE_MAX_HEIGHT = 0.05f;
constexpr float RUMBLE_PHASE_RANGE = 1000.0f;
// Where a tire is measured: upright and well away from anything else.
const engine::Vector3 TIRE_MEASURE_POSITION{0, -100, 0};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string Lower(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The prefix must be given in lower case, as only the object's name is lowered. A null transform
// simply does not match, so a mesh without a parent can be passed on unchecked.
bool NameStartsWith(const engine::Transform* t, std::string_view prefix) {
    return t && Lower(t->gameObject()->name()).rfind(prefix, 0) == 0;
}

bool NameContains(const engine::Transform* t, std::string_view part) {
    return t && Lower(t->gameObject()->name()).find(part) != std::string::npos;
}

// The body's phase is cosmetic: it must not shift the draws of a race set-up.
engine::RandomStream& CosmeticStream() {
    return engine::StreamFor("cosmetic");
}

} // namespace

void Car::Describe(nlohmann::ordered_json& out) const {
    // The base fields go first because ordered_json keeps the order of insertion.
    MergeableObject::Describe(out);
    out["arcLength"] = engine::json::Rounded(arcLengthPosition);
    out["speedModifier"] = engine::json::Rounded(speedModifier);
    out["targetSpeedModifier"] = engine::json::Rounded(targetSpeedModifier);
    out["visible"] = IsVisible();
}

// ---- rigging ----

void Car::Awake() {
    _speedMultiplier = 0;
    // The shift comes before the rigging, so that a tire or body directly under the full visual is
    // recorded with it. Turning the offset by the child's own rotation makes it run along that
    // child's z axis, not the parent's.
    if (visual_full) {
        for (engine::Transform* child : visual_full->transform()->children())
            child->SetLocalPosition(child->localPosition() +
                                    child->localRotation() * engine::Vector3(0, 0, visualZOffsetZ));
    }
    // Without its four tires the car still drives and pays; it just is not rigged.
    if (!RigTires()) return;
    RigFrontTires();
    RigEffects();
    // Runs last, so pivots and a trail that ended up beside the body are sorted along with its
    // other siblings.
    RigBody();
    _rigged = true;
}

// Collects each tire once, by its own name or its parent's: a mesh "rim" under "Tire_FL" yields
// "Tire_FL". The mesh's own name is tried first, so a mesh that itself starts with "tire" counts
// as the tire even below another such object.
bool Car::RigTires() {
    tires.clear();
    for (engine::MeshRenderer* mesh : GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::Transform* t = mesh->transform();
        engine::Transform* tire = nullptr;
        if (NameStartsWith(t, "tire"))
            tire = t;
        else if (NameStartsWith(t->parent(), "tire"))
            tire = t->parent();
        if (!tire) continue;
        // A tire made of several meshes is still one tire.
        const bool known = std::any_of(tires.begin(), tires.end(),
                                       [tire](const engine::Ref<engine::Transform>& r) { return r == tire; });
        if (!known) tires.emplace_back(tire);
    }
    // Any count but four empties the list again, so the later tire methods find nothing to turn
    // rather than a partial set.
    if (tires.size() == 4) return true;
    engine::LogSink::Error(game::Util::Format("{0} does not have 4 tires!", gameObject()->name()));
    tires.clear();
    return false;
}

// Puts a pivot in the place of each front tire, with the same parent and local pose, and hangs the
// tire below it. The tires list keeps pointing at the tire, which rolls, while frontTires holds
// the pivot, which steers.
void Car::RigFrontTires() {
    frontTires.clear();
    for (const engine::Ref<engine::Transform>& ref : tires) {
        engine::Transform* tire = ref.Get();
        if (!NameContains(tire, "front")) continue;
        engine::GameObject* pivot = engine::GameObject::Create(FRONT_TIRE_PIVOT_NAME, tire->parent());
        engine::Transform* p = pivot->transform();
        pivot->SetLayer(tire->gameObject()->layer());
        p->SetLocalScale(tire->localScale());
        p->SetLocalPosition(tire->localPosition());
        p->SetLocalRotation(tire->localRotation());
        // The pivot must already have the tire's pose here; otherwise the tire would hang below a
        // pivot whose centre lies elsewhere and swing around it when steered.
        tire->SetParent(p, true);
        frontTires.emplace_back(p);
    }
}

// Both prefabs are optional. Without one, its effect stays unset, and the methods that switch
// effects check for that.
void Car::RigEffects() {
    if (speedBoostTrailPrefab) {
        engine::GameObject* trail = engine::Instantiate(speedBoostTrailPrefab, transform());
        if (trail) {
            // The template's own pose becomes the pose behind this car.
            trail->transform()->SetLocalScale(engine::Vector3(1, 1, 1));
            speedBoostEffect = engine::Ref<TrailEffect>(trail->GetComponentInChildren<TrailEffect>(true));
            if (auto* renderer = trail->GetComponentInChildren<engine::TrailRenderer>(true)) {
                renderer->colorGradient = trailColor;
                renderer->time = trailDuration;
            }
        }
    }
    dustEffects.clear();
    if (!dustPrefab) return;
    for (const engine::Ref<engine::Transform>& exhaust : exhaustTransforms) {
        // Empty exhaust slots are skipped, so dustEffects can be shorter than exhaustTransforms
        // and their indices need not match.
        if (!exhaust) continue;
        engine::GameObject* dust = engine::Instantiate(dustPrefab, exhaust.Get());
        if (!dust) continue;
        engine::Transform* t = dust->transform();
        // The dust takes the exhaust's pose exactly, whereas the trail above has only its scale
        // reset and keeps its template's offset.
        t->SetLocalScale(engine::Vector3(1, 1, 1));
        t->SetLocalPosition(engine::Vector3(0, 0, 0));
        t->SetLocalRotation(engine::IdentityQuaternion());
        if (auto* effect = dust->GetComponentInChildren<TrailEffect>(true)) dustEffects.emplace_back(effect);
    }
}

// Takes the first mesh renderer found as the body, so the order of the model's children matters.
void Car::RigBody() {
    auto* firstMesh = GetComponentInChildren<engine::MeshRenderer>(true);
    if (!firstMesh) return;
    engine::Transform* b = firstMesh->transform();
    body = engine::Ref<engine::Transform>(b);
    // Update adds the shake to this fixed position, not to the current one, so the offsets do not
    // pile up from frame to frame.
    bodyRumblePos = b->localPosition();
    engine::Transform* parent = b->parent();
    // A body on the car's own object has no siblings of its own: moving the car's siblings would take
    // apart whatever the car stands in.
    if (b == transform() || !parent) return;

    // The siblings are copied out first because moving them changes the parent's child list during
    // the walk. The copy is also made before the contents object exists, so that object is not
    // moved into itself.
    std::vector<engine::Transform*> others;
    for (engine::Transform* child : parent->children())
        if (child != b) others.push_back(child);
    // Only the body and its spoilers rumble; everything else beside it stays put.
    engine::GameObject* contents = engine::GameObject::Create(BODY_CONTENTS_NAME, parent);
    contents->SetLayer(b->gameObject()->layer());
    engine::Transform* c = contents->transform();
    c->SetLocalPosition(b->localPosition());
    c->SetLocalScale(b->localScale());
    c->SetLocalRotation(b->localRotation());
    for (engine::Transform* other : others)
        other->SetParent(NameContains(other, "spoiler") ? b : c, true);
}

void Car::Start() {
    // The board and the reveal draw cars on layers of their own.
    SetVisual(true, gameObject()->layer() != engine::LayerMask::DEFAULT);
}

// ---- speed ----

float Car::LevelSpeedMultiplier(int carLevel, int topLevel) {
    // With a top level of 49, level 7 gives 1 + 7 x 7/49 = 2. The -1 passed when there is no
    // factory falls back to EventualMaxLevel, which also keeps the divisor above zero.
    const int top = std::max(EventualMaxLevel, topLevel);
    return engine::Lerp(MIN_LEVEL_SPEED, MAX_LEVEL_SPEED,
                        static_cast<float>(carLevel) / static_cast<float>(top));
}

float Car::speedMultiplier() const {
    // The cached value depends on the level and the factory's top level, so ClearSpeedMultiplier
    // must be called when either changes. Zero can serve as the empty mark because computed
    // factors start at 1.
    if (_speedMultiplier <= 0) {
        const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
        _speedMultiplier = LevelSpeedMultiplier(level, factory ? factory->MaxLevel() : -1);
        game::Util::LogFormat("Speed multiplier for {0} is {1}", gameObject()->name(), _speedMultiplier);
    }
    return _speedMultiplier;
}

// Without instant only the target changes, and Update closes the gap over the following frames.
void Car::SetBraking(float braking, bool instant) {
    targetSpeedModifier = engine::Clamp01(braking);
    if (instant) speedModifier = targetSpeedModifier;
}

float Car::CurvedBrakingTarget(float straightness) {
    return engine::Lerp(brakeSpeedModifier, 1.0f, straightness * straightness);
}

void Car::SetBrakingCurved(float straightness) {
    targetSpeedModifier = CurvedBrakingTarget(straightness);
}

void Car::Update() {
    const float dt = engine::Time::deltaTime();
    // The boost is applied to a copy each frame and leaves targetSpeedModifier alone, so the car
    // eases back by itself when boost time ends. A target of 1 becomes 1.5 meanwhile.
    targetSpeedModifier_speedBoost =
        targetSpeedModifier * (menus::SpeedBoostMenu::InBoostTime() ? SPEED_BOOST_FACTOR : 1.0f);
    const float target = targetSpeedModifier_speedBoost;
    if (speedModifier != target) {
        // Braking bites twice as fast as recovery. In a frame of 0.02 s, going from 1 towards 0.5
        // covers 8% of the gap and reaches 0.96; going from 0.5 towards 1 covers 4% and reaches
        // 0.52.
        const float rate = target < speedModifier ? SLOW_DOWN_RATE : SPEED_UP_RATE;
        speedModifier = engine::Lerp(speedModifier, target, rate * dt);
    }

    if (didSetBodyRumble && body) {
        const float t = (engine::Time::time() + bodyRumbleTimeOffset) * RUMBLE_NOISE_SPEED;
        // A rumble of 0 still scales the noise by 0.01, so a shake once started does not stop
        // entirely; 0.5 scales it by 0.03 and 1 by 0.05.
        bodyRumbleOffset.y =
            engine::PerlinNoise(t, 0) * engine::Lerp(RUMBLE_MIN_HEIGHT, RUMBLE_MAX_HEIGHT, bodyRumble);
        body->SetLocalPosition(bodyRumblePos + bodyRumbleOffset);
    }
}

void Car::SetBodyRumble(float rumble) {
    // The phase is drawn once per car. Drawing it on each call would make the body jump whenever
    // the strength changes, and without it all cars would shake in step.
    if (!didSetBodyRumble) {
        didSetBodyRumble = true;
        bodyRumbleTimeOffset = CosmeticStream().Range(0.0f, RUMBLE_PHASE_RANGE);
    }
    bodyRumble = rumble;
}

// ---- visuals ----

bool Car::IsVisible() const {
    return visual_full && visual_full->activeSelf();
}

void Car::SetVisual(bool full, bool forMerge) {
    if (visual_full) visual_full->SetActive(full);
    if (speedBoostEffect) {
        speedBoostEffect->gameObject()->SetActive(!forMerge);
        // Boost time is read only at this moment and Update does not touch the trail, so a boost
        // that starts or ends later needs another call here or to RefreshEffects.
        speedBoostEffect->SetVisible(full && menus::SpeedBoostMenu::InBoostTime() &&
                                     !race::RaceController::InRaceMode);
    }
    for (const engine::Ref<TrailEffect>& dust : dustEffects)
        if (dust) dust->gameObject()->SetActive(!forMerge);
}

void Car::RefreshEffects() {
    if (speedBoostEffect) speedBoostEffect->SetVisible(IsVisible() && menus::SpeedBoostMenu::InBoostTime());
}

std::string Car::DisplayName() const {
    return displayName.empty() ? gameObject()->name() : displayName;
}

// ---- tires ----

void Car::MeasureTireCircumference() {
    if (tires.empty() || !tires.front()) return;
    engine::Transform* tire = tires.front().Get();
    auto* mesh = tire->GetComponentInChildren<engine::MeshRenderer>(true);
    // All checks come before the tire is moved, so no early return can leave it at the measuring
    // place.
    if (!mesh) return;
    const engine::Quaternion restRotation = tire->localRotation();
    const engine::Vector3 restPosition = tire->localPosition();
    // The height is read from the mesh's bounds, which a tilted tire would enlarge, so the world
    // rotation is cleared first. The saved local pose puts the tire back below its parent
    // afterwards.
    tire->SetRotation(engine::IdentityQuaternion());
    tire->SetPosition(TIRE_MEASURE_POSITION);
    const float halfHeight = mesh->bounds().extents().y;
    // Twice the geometric circumference: the tires turn at half the rolling rate, which reads better.
    _tireCircumference = halfHeight * 2.0f * 2.0f * engine::PI;
    tire->SetLocalRotation(restRotation);
    tire->SetLocalPosition(restPosition);
}

void Car::RecomputeTires() {
    MeasureTireCircumference();
}

// Takes the mean position of the front pivots as the axle. An axle 1.5 units from the car's origin
// with a multiplier of 1.2 gives an arc length of 1.8.
void Car::RecomputeTires(float arcLengthCorrectiveMultiplier) {
    MeasureTireCircumference();
    engine::Vector3 sum(0);
    int count = 0;
    for (const engine::Ref<engine::Transform>& pivot : frontTires) {
        if (!pivot) continue;
        sum += pivot->position();
        ++count;
    }
    // Without pivots the earlier distance stays, and the division by zero below is avoided.
    if (count == 0) return;
    const engine::Vector3 axle = sum / static_cast<float>(count);
    arcLengthToFrontAxle = glm::distance(transform()->position(), axle) * arcLengthCorrectiveMultiplier;
}

void Car::RotateTires(float forDistance) {
    if (!IsVisible()) return;
    // Unmeasured (or flat) tires would turn by an infinite angle.
    if (_tireCircumference <= 0) return;
    // This is the turn for this call alone, not a running total. A tire of half height 0.5 has a
    // stored circumference of about 6.28, so driving 1.57 units rolls it 90 degrees, and a
    // negative distance rolls it back.
    _tireRot = forDistance / _tireCircumference * 360.0f;
    for (const engine::Ref<engine::Transform>& tire : tires)
        if (tire) tire->Rotate(engine::Vector3(_tireRot, 0, 0), false);
}

void Car::FaceTires(const engine::Quaternion& rot) {
    if (!IsVisible()) return;
    const float yaw = engine::EulerAngles(rot).y;
    for (const engine::Ref<engine::Transform>& pivot : frontTires) {
        if (!pivot) continue;
        const engine::Vector3 e = pivot->eulerAngles();
        pivot->SetEulerAngles(engine::Vector3(e.x, yaw, e.z));
    }
}

void Car::SetSteeringAngle(float angle) {
    // The angle is applied on top of the car's current rotation, not the pivots', so repeated
    // calls with the same angle do not add up. On level ground, a car at yaw 90 steered by 20 has
    // its front tires at yaw 110.
    FaceTires(engine::AngleAxis(angle, transform()->up()) * transform()->rotation());
}

} // namespace pitlane::garage
