/*
 * Models one car of a race as a position along the road (arcLength) plus a lane, and turns level,
 * bends, collisions, draft boost and a timed schedule into a single speed. SetUp has to run first,
 * because the cached lengths and factors are built from the car and track it stores. Nothing here
 * advances arcLength: ProgressSchedule hands a scheduled position back to its caller and also
 * flips startedRace, without which Update does little more than follow the camera. Each later
 * frame decays the boosts and penalties, glides the car to its lane, reads the coming bend, and
 * then poses camera, tyres and sound from those results.
 */
#include "game/race/Racer.h"

#include "engine/core/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Random.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Renderer.h"
#include "game/core/MusicManager.h"
#include "game/core/Util.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/race/Drafting.h"
#include "game/race/RaceData.h"
#include "game/race/RaceController.h"
#include "game/race/RacePresentation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::race {

using engine::InverseLerp;
using engine::Lerp;

namespace {

// Empty until the player's Start routine has run and again after that racer is destroyed, so users
// of myRacer() must check for null.
engine::ProcessStatic<engine::Ref<Racer>> g_myRacer;

// Half a lane (0.1375) is where a gliding car counts as having entered its new lane; a quarter
// (0.06875) is how far off centre it may be and still collect a boost.
constexpr float HALF_LANE = Racer::laneWidth * 0.5f;
constexpr float QUARTER_LANE = Racer::laneWidth * 0.25f;
constexpr float LOD_TRANSITION_HEIGHT = 0.004f;

} // namespace

Racer* Racer::myRacer() {
    return g_myRacer->Get();
}

// Lanes run from 0 to 3 and map to x = -0.4125, -0.1375, 0.1375 and 0.4125. The spacing equals
// laneWidth, so OUTER_LANE_X has to change together with it.
float Racer::LaneX(int laneIndex) {
    return Lerp(-OUTER_LANE_X, OUTER_LANE_X, static_cast<float>(laneIndex) / 3.0f);
}

void Racer::Describe(nlohmann::ordered_json& out) const {
    // Indexed by the enum's numeric value, so the order must match E_TYPE.
    static const char* const TYPES[] = {"PLAYER", "OPPONENT", "NPC"};
    out["type"] = TYPES[static_cast<int>(type)];
    out["level"] = level();
    out["arcLength"] = arcLength;
    out["lane"] = lane;
    out["startingRow"] = startingRow;
    out["started"] = startedRace;
    out["finished"] = finishedRace;
    out["draftBoost"] = draftBoost;
    out["queuedDraftBoost"] = queuedDraftBoost;
    out["collisionMultiplier"] = collisionMultiplier;
}

// ---- set-up ----

void Racer::SetUp(int carLevel, E_TYPE racerType, garage::RaceTrack* raceTrack, int startLane) {
    // Stored before anything else because collisionLength(), called further down, caches a value
    // that includes the track's correction.
    track = raceTrack;
    type = racerType;
    if (auto* factory = garage::MergeableObjectFactory::Instance()) {
        // If the factory is absent or returns something that is not a Car, the racer stays without
        // one: level() is then 0 and the later steps skip the car.
        auto* made = dynamic_cast<garage::Car*>(factory->Create(carLevel, false, false, true));
        if (made) {
            car = made;
            engine::Transform* t = made->transform();
            t->SetParent(carAnimParent ? carAnimParent.Get() : transform(), false);
            t->SetLocalPosition(engine::Vector3(0, 0, 0));
            t->SetLocalRotation(engine::IdentityQuaternion());
            t->SetLocalScale(engine::Vector3(1, 1, 1));
            made->gameObject()->SetActive(true);
            made->SetVisual(true, false);
        }
    }
    SetLane(startLane);
    // Only the player's car is heard driving; the others keep just their crash sound.
    if (type != E_TYPE::PLAYER)
        for (engine::Ref<engine::AudioSource>* source : {&tireSource, &idleSource, &revSource}) {
            // The source's whole game object goes, so these three sources must not share an object
            // with the crash source or with anything the racer still needs.
            if (*source) engine::Destroy((*source)->gameObject());
            source->Reset();
        }
    // Only the player gets a chaseCam reference, which is what keeps UpdateCamera idle for other
    // racers.
    if (type == E_TYPE::PLAYER)
        if (RaceController* controller = RaceController::Instance()) chaseCam = controller->chaseCamera;
    if (car && track) car->RecomputeTires(track->arcLengthCorrectiveMultiplier);
    if (car) {
        // A car smaller than 0.4 % of the screen's height is not drawn.
        auto* lod = gameObject()->AddComponent<engine::LODGroup>();
        engine::LOD one;
        one.screenRelativeTransitionHeight = LOD_TRANSITION_HEIGHT;
        for (engine::MeshRenderer* mesh : car->GetComponentsInChildren<engine::MeshRenderer>(true))
            one.renderers.emplace_back(mesh);
        // The car is already parented here, so its capsule collider can be found and the length is
        // measured and cached now.
        lod->size = collisionLength();
        lod->SetLODs({one});
    }
}

void Racer::FakeLevel(int lvl) {
    if (car) car->level = std::max(0, lvl);
    // Zero marks both speeds as not yet computed, so the next read derives them from the new
    // level.
    _speedMultiplier = 0;
    _maxSpeed = 0;
}

int Racer::level() const {
    return car ? car->level : 0;
}

std::string Racer::GetSprite() const {
    return car ? car->icon_full : std::string();
}

// ---- speed ----

float Racer::LevelFraction() const {
    return InverseLerp(0, static_cast<float>(TopLevel()), static_cast<float>(level()));
}

int Racer::TopLevel() {
    const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    return factory ? std::max(0, factory->MaxLevel()) : 0;
}

// Scales against at least EventualMaxLevel, so a catalogue that stops earlier does not give its
// top car the full speed of 7. LevelFraction, in contrast, measures against the current catalogue
// alone.
float Racer::LevelSpeedFactor(int carLevel) {
    const float top = static_cast<float>(std::max(garage::MergeableObject::EventualMaxLevel, TopLevel()));
    return Lerp(minRacerSpeed, maxRacerSpeed, InverseLerp(0, top, static_cast<float>(carLevel)));
}

float Racer::speedMultiplier() const {
    if (_speedMultiplier <= 0) _speedMultiplier = LevelSpeedFactor(level());
    return _speedMultiplier;
}

float Racer::maxSpeed() const {
    // The ceiling is the level's speed with a draft boost of 1: a factor of 5 gives 6.
    if (_maxSpeed <= 0) _maxSpeed = speedMultiplier() * draftBoostMultiplier;
    return _maxSpeed;
}

// The penalties and the boost multiply. With a level factor of 4, a turn multiplier of 0.8, no
// collision and a draft boost of 0.5 the own speed is 4 * 0.8 * 1.1 = 3.52. scheduleMix then
// blends towards the schedule's speed, and at 1 the own speed has no influence.
float Racer::ModifiedSpeed() const {
    const float own =
        speedMultiplier() * turnMultiplier * collisionMultiplier * Lerp(1, draftBoostMultiplier, draftBoost);
    return Lerp(own, scheduleSpeed, scheduleMix);
}

float Racer::collisionLength() const {
    // A length of 0 means not measured, so without a collider the search is repeated on each call
    // and 0 is returned. Once found, the length is kept even if the scale changes later. The
    // track's correction puts it in the same units as arcLength.
    if (_collisionLength <= 0) {
        const auto* collider = GetComponentInChildren<engine::CapsuleCollider>(true);
        const float correction = track ? track->arcLengthCorrectiveMultiplier : 1.0f;
        if (collider)
            _collisionLength = collider->height * collider->transform()->lossyScale().z * correction;
    }
    return _collisionLength;
}

float Racer::carAngleMultiplier() const {
    // The visible turn of the body shrinks from the full angle at level 0 to a tenth at the top
    // level, offsetting the larger bend angles UpdateBends gives higher levels.
    if (_carAngleMultiplier < 0) _carAngleMultiplier = Lerp(1, 0.1f, LevelFraction());
    return _carAngleMultiplier;
}

float Racer::draftBoostDecay() const {
    // Boost lost per second: 0.2 at level 0 up to 0.6 at the top level, times the track's factor.
    // Negative means not computed yet.
    if (_draftBoostDecay < 0)
        _draftBoostDecay =
            Lerp(0.2f, 0.6f, LevelFraction()) * (track ? track->DraftBoostDecayMultiplier() : 1.0f);
    return _draftBoostDecay;
}

float Racer::CalaSpeed(int carLevel) {
    return Lerp(_minSpeedoSpeed, _maxSpeedoSpeed,
                InverseLerp(0, static_cast<float>(TopLevel()), static_cast<float>(carLevel))) +
           5;
}

float Racer::_laneChangeSpeed() const {
    if (_laneChangeSpeedCache < 0)
        _laneChangeSpeedCache = engine::LerpUnclamped(4, 10, InverseLerp(0, 29, static_cast<float>(level())));
    return _laneChangeSpeedCache;
}

// ---- schedule ----

void Racer::Schedule(float targetArcLength, float startTime, float targetTime) {
    game::Util::LogFormat("Scheduling {0} for  start={1} end={2}", gameObject()->name(), startTime,
                          targetTime);
    schedStartTime = startTime;
    schedTargetTime = targetTime;
    // Both the line's start and the rev sound's start are taken from the current position, so
    // arcLength must already be set when this is called.
    _startArcLength = arcLength;
    _scheduleFrom = arcLength;
    _scheduleTo = targetArcLength;
    // The first scheduled frame measures its speed from here, not from wherever the last race left it.
    lastScheduleArcLength = arcLength;
}

bool Racer::InSchedule() const {
    // Also true while the start time still lies ahead; a negative start time means that no
    // schedule was given.
    return schedStartTime >= 0 && !(engine::Time::time() > schedTargetTime);
}

// Returns true while the schedule dictates the position, and false when the caller has to drive
// the racer by its own speed. The output is valid either way, since it begins as the current arc
// length.
bool Racer::ProgressSchedule(float& scheduledArcLength) {
    const float now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    scheduledArcLength = arcLength;
    // The start actions run once, on the first call without a schedule or after its start time.
    // This comes before the early returns so that unscheduled racers start too.
    if (!startedRace && (schedStartTime < 0 || now > schedStartTime)) {
        startedRace = true;
        DoStartActions();
    }
    if (schedStartTime < 0 || now > schedTargetTime) return false;
    // Before its start the racer is held in place: the result is true, with the arc length
    // unchanged.
    if (now < schedStartTime) return true;
    const float duration = schedTargetTime - schedStartTime;
    // A schedule without length (the player's) is free driving, never a division by zero.
    if (!(duration > 0)) return false;
    // Straight-line progress: from 10 to 110 between times 2 and 12, time 7 gives 60.
    scheduledArcLength = engine::LerpUnclamped(_scheduleFrom, _scheduleTo, (now - schedStartTime) / duration);
    scheduleMix = 1;
    // Converts the distance covered into the units of ModifiedSpeed: 0.5 in 0.05 s on a track with
    // multiplier 5 is a speed of 2. A frame without duration keeps the previous speed instead of
    // dividing by zero.
    if (dt > 0 && track && track->speedMultiplier > 0)
        scheduleSpeed = (scheduledArcLength - lastScheduleArcLength) / track->speedMultiplier / dt;
    lastScheduleArcLength = scheduledArcLength;
    return true;
}

void Racer::DoStartActions() {
    _startArcLength = arcLength;
    // Together with the start, this spans the stretch over which UpdateSounds evaluates the rev
    // attenuation curve.
    _endArcLength = track ? track->dioramaExitArcLength : 0;
    if (engine::Animator* anim = animator()) anim->SetTrigger("start");
    for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true))
        ps->Stop(true);
    if (type == E_TYPE::PLAYER) {
        if (startSound.valid() && idleSource) idleSource->PlayOneShot(startSound, 1);
        if (game::MusicManager* music = game::MusicManager::Instance()) music->PlayRaceMusic(1);
    }
}

// ---- race events ----

bool Racer::FinishRace() {
    if (finishedRace) return false;
    game::Util::LogFormat("{0} finished race!", gameObject()->name());
    finishedRace = true;
    if (type == E_TYPE::PLAYER) {
        if (ChaseCam* cam = ChaseCam::Instance()) {
            // Update stops writing these strengths once finishedRace is set, so the last values
            // would otherwise stay on.
            cam->SetHighFreqStrength(0);
            cam->SetLowFreqStrength(0);
        }
        return true;
    }
    return false;
}

void Racer::Collide(float factor, bool noEffect) {
    // The slowdown and the loss of all draft boost apply on each call. Only the effects below are
    // limited to one set per half second, or left out with noEffect.
    collisionMultiplier = factor;
    queuedDraftBoost = 0;
    draftBoost = 0;
    targetDraftBoost = 0;
    draftRacer.Reset();
    const float now = engine::Time::time();
    if (now - _lastCollide < 0.5f || noEffect) return;
    PlayCollisionSound();
    if (engine::Animator* anim = animator()) {
        anim->SetInteger("impactType", _impactType);
        anim->SetTrigger("impact");
    }
    // Alternates between 0 and 1, so successive impacts pass different values to the animator.
    _impactType = 1 - _impactType;
    bodyRumble = 1;
    if (collisionEffect) collisionEffect->Play(true);
    _lastCollide = now;
}

void Racer::PlayCollisionSound() {
    const float now = engine::Time::time();
    // The sound has its own, longer interval: hits at 10.0 and 10.6 both show effects, but only
    // the first is heard.
    if (now - _lastCollisionSound < 1.0f) return;
    _lastCollisionSound = now;
    if (!crashSource || crashSounds.empty()) return;
    const auto pick = RaceStream("race.cosmetic").Range(0, static_cast<int>(crashSounds.size()));
    crashSource->PlayOneShot(crashSounds[static_cast<size_t>(pick)], 1);
}

// Compares lane indexes, not positions, so a car that is still gliding already counts as being in
// its new lane.
bool Racer::CanCollide(const Racer* a, const Racer* b) {
    return a && b && a->lane == b->lane;
}

engine::Vector3 Racer::CarPosition() const {
    return carParent ? carParent->position() : transform()->position();
}

// ---- lanes ----

void Racer::SetLane(int newLane) {
    lane = newLane;
    if (!carParent) return;
    engine::Vector3 p = carParent->localPosition();
    p.x = LaneX(lane);
    carParent->SetLocalPosition(p);
    // Copies the whole position, so the glide target equals the current place and UpdateLaneMotion
    // has nothing to do: the car is placed at once.
    laneOffset = p;
}

void Racer::SwitchLanes(bool right) {
    // CheckLane comes last because it runs a physics query.
    if (!startedRace || finishedRace || !CheckLane(right)) return;
    if (right) {
        if (lane > 2) return;
        ++lane;
    } else {
        if (lane <= 0) return;
        --lane;
    }
    // The lane index changes immediately, but the body only gets a new target; UpdateLaneMotion
    // moves it there over the next frames.
    laneOffset.x = LaneX(lane);
    if (engine::Animator* anim = animator()) anim->SetTrigger(right ? "lane_right" : "lane_left");
}

bool Racer::CheckLane(bool right) {
    const int target = right ? lane + 1 : lane - 1;
    if (target < 0 || target >= LANE_COUNT) return false;
    const auto* collider = GetComponentInChildren<engine::CapsuleCollider>(true);
    // Without a collider there is nothing to measure, so any lane inside the road counts as free.
    if (!collider) return true;
    const float length = collisionLength();
    const float radius = collider->height * collider->transform()->lossyScale().z;
    // The sphere only gathers candidates near the car; lane and arc length decide. At most
    // LANE_CHECK_RESULTS colliders are returned, and several may belong to one racer.
    numLaneCheckResults = engine::Physics::OverlapSphereNonAlloc(collider->bounds().center, radius,
                                                                 laneCheckResults.data(), LANE_CHECK_RESULTS);
    for (int i = 0; i < numLaneCheckResults; ++i) {
        engine::Collider* hit = laneCheckResults[static_cast<size_t>(i)];
        Racer* other = hit ? hit->GetComponentInParent<Racer>() : nullptr;
        if (!other || other == this || other->lane != target) continue;
        // Blocks when the other racer's arcLength lies between this one's and one car length
        // further. At 100 with length 4, positions 100 to 104 block, while 99 does not.
        if (std::abs(other->arcLength - (arcLength + length * 0.5f)) <= length * 0.5f) return false;
    }
    return true;
}

void Racer::SwitchToBestLane() {
    RaceController* controller = RaceController::Instance();
    if (!controller) return;
    controller->GetNextRacers(this, nextRacers);
    const float length = collisionLength();
    Racer* ahead = nextRacers[static_cast<size_t>(lane)].Get();
    // Stay put unless an unscheduled racer is within three car lengths in the same lane.
    if (!ahead || ahead->InSchedule() || ahead->arcLength - arcLength > 3 * length) return;
    // Lane 0 is never a target here. An empty reference can mean a free lane or one that may not
    // be used, so the tests below check the lane number again.
    leftRacer = lane - 1 >= 1 ? nextRacers[static_cast<size_t>(lane - 1)] : engine::Ref<Racer>();
    rightRacer = lane + 1 <= 3 ? nextRacers[static_cast<size_t>(lane + 1)] : engine::Ref<Racer>();
    Racer* player = myRacer();
    const bool playerLeft =
        player && player->lane == lane - 1 && std::abs(player->arcLength - arcLength) <= 2 * length;
    const bool playerRight =
        player && player->lane == lane + 1 && std::abs(player->arcLength - arcLength) <= 2 * length;
    Racer* left = leftRacer.Get();
    Racer* right = rightRacer.Get();
    // A free lane on the left is preferred, unless the player is within two car lengths there.
    // SwitchLanes may still refuse; the next attempt comes with the next timed call from Update.
    if (!playerLeft) {
        if (!left && lane - 1 >= 1) {
            SwitchLanes(false);
            return;
        }
    }
    if (playerLeft || !playerRight) {
        if (!right && lane + 1 <= 3) {
            game::Util::Log("Switching lanes RIGHT because nobody is there");
            SwitchLanes(true);
            return;
        }
    }
    if (!left && !right) return;
    // With no free lane, take the side whose racer is further along, or the only side the player
    // leaves open, provided the gap exceeds two car lengths. At 100 with length 4, left at 109 and
    // right at 115, the left test fails because right is further, and the right test passes with
    // 15 > 8.
    if (!playerLeft && left && (!right || left->arcLength > right->arcLength || playerRight) &&
        left->arcLength - arcLength > 2 * length) {
        game::Util::Log("Switching lanes LEFT because the racer is further");
        SwitchLanes(false);
        return;
    }
    if (!playerRight && right && (!left || right->arcLength > left->arcLength || playerLeft) &&
        right->arcLength - arcLength > 2 * length) {
        game::Util::Log("Switching lanes RIGHT because the racer is further");
        SwitchLanes(true);
    }
}

// ---- drafting ----

float Racer::GetDraftLength(const Racer& other) {
    const float now = engine::Time::time();
    // The result is held for half a second, whichever racer is passed in during that time.
    if (_haveDraftLength && !(now > _nextDraftLengthCheck)) return _curDraftLength;
    const float length = collisionLength();
    // The faster the other racer is compared with this one, the longer the draft zone: a
    // difference of 0.8 lies halfway between 0.1 and 1.5, giving five car lengths before the
    // track's multiplier.
    _curDraftLength =
        Lerp(3 * length, 7 * length, InverseLerp(0.1f, 1.5f, other.ModifiedSpeed() - ModifiedSpeed())) *
        (track ? track->draftLengthMultiplier : 1.0f);
    _haveDraftLength = true;
    _nextDraftLengthCheck = now + 0.5f;
    return _curDraftLength;
}

bool Racer::QueueDraftBoost(float factor, bool force, Racer* fromRacer) {
    // The source is remembered even when no boost is queued, so that ClearDraftBoost cancels only
    // for the racer that was passed last.
    draftRacer = fromRacer;
    // A lane switch moves laneOffset at once, so a car that has begun to change lanes no longer
    // counts as centred and collects no further boost unless forced.
    const bool centred = !carParent || glm::distance(carParent->localPosition(), laneOffset) <= QUARTER_LANE;
    // A forced call may also write zero, which clears the queue.
    if (force || (factor > 0 && centred)) queuedDraftBoost = factor;
    return true;
}

void Racer::ClearDraftBoost(const Racer* r) {
    if (draftRacer.Get() == r) {
        queuedDraftBoost = 0;
        draftRacer.Reset();
    }
}

// Turns the queued boost into real boost when UpdateLaneMotion sees the car enter its new lane. It
// adds to what is left of an earlier boost, capped at 1.2: 0.5 + 0.9 becomes 1.2.
void Racer::ApplyDraftBoost() {
    const float sum = queuedDraftBoost + draftBoost;
    if (sum > draftBoost) {
        draftBoost = std::min(sum, draftBoostMultiplier);
        if (draftBoost > 1) game::Util::LogFormat("draftBoost {0}", draftBoost);
        if (draftBoost > 0.5f) {
            for (const engine::Ref<DraftBoostEffect>& effect : draftBoostEffects)
                if (effect) effect->DoBoostEffect();
            DraftingUI::BoostActiveDraftingUI();
        }
    }
    // With a target of 0, Update drains the boost at draftBoostDecay(): at 0.4 per second, 1.2
    // lasts three seconds.
    targetDraftBoost = 0;
    queuedDraftBoost = 0;
}

void Racer::ShowDraftBoost(float strength) {
    if (draftingUI && draftingUI->IsActive()) draftingUI->UpdateVisual(strength);
}

void Racer::ActivateDraftingUI() {
    if (draftingUI) draftingUI->Activate();
}

// ---- presentation ----

float Racer::TachVal() const {
    if (!startedRace) return 0;
    // The needle is full at 90 % of maxSpeed. Without boost or penalty it stands at 1 / (1.2 *
    // 0.9), about 0.93.
    return InverseLerp(0, maxSpeed() * 0.9f, ModifiedSpeed());
}

float Racer::myMaxSpeedoSpeed() const {
    if (_myMaxSpeedoSpeed <= 0) {
        _myMaxSpeedoSpeed = Lerp(_minSpeedoSpeed, _maxSpeedoSpeed, LevelFraction());
        // Becomes part of the cached value, so startBoost has to be set before the first read. The
        // offsets per type are added afterwards and never cached: a base of 150 reads 170 for the
        // player and 145 for the opponent.
        if (startBoost) _myMaxSpeedoSpeed *= 1.1f;
    }
    if (type == E_TYPE::PLAYER) return _myMaxSpeedoSpeed + 20;
    if (type == E_TYPE::OPPONENT) return _myMaxSpeedoSpeed - 5;
    return _myMaxSpeedoSpeed;
}

// ---- frames ----

engine::Animator* Racer::animator() const {
    return GetComponent<engine::Animator>();
}

void Racer::Start() {
    engine::Component::StartRoutine(StartRoutine_());
}

engine::Routine Racer::StartRoutine_() {
    if (type == E_TYPE::PLAYER) {
        g_myRacer = engine::Ref<Racer>(this);
        if (_idlePitch < 0) _idlePitch = Lerp(0.6f, 1, LevelFraction());
        if (tireSource) {
            // The loops start silent and keep playing; UpdateSounds raises their volume once the
            // race runs.
            tireSource->volume = 0;
            tireSource->Play();
        }
        if (idleSource) {
            idleSource->pitch = _idlePitch;
            idleSource->Play();
        }
        if (revSource) {
            revSource->volume = 0;
            revSource->Play();
        }
    }
    idleRandom = RaceStream("race.cosmetic").Value();
    if (engine::Animator* anim = animator()) anim->SetFloat("idleRandom", idleRandom);
    // Until this wait is over, the effects and the drafting marker do not exist, which is why
    // their users check for them.
    co_await engine::Wait::Seconds(3.0);
    BuildEffectsRig();
}

void Racer::BuildEffectsRig() {
    if (!carParent) return;
    engine::Transform* body = car ? car->GetBody() : nullptr;
    if (!body) body = carParent.Get();
    const engine::Quaternion rest = carParent->rotation();
    // World bounds follow the world axes, so a turned car would give a depth that is not its
    // length. The rotation is put back after both rays.
    carParent->SetRotation(engine::IdentityQuaternion());
    // A temporary box over the body's model: rays from behind and from in front find its ends.
    auto* mesh = body->GetComponentInChildren<engine::MeshRenderer>(true);
    auto* box = body->gameObject()->AddComponent<engine::BoxCollider>();
    if (mesh) {
        box->size = mesh->size;
        box->center = body->InverseTransformPoint(mesh->transform()->position());
    }
    // Each ray starts one depth away from the body and is two depths long, so it crosses the whole
    // box from outside.
    const float depth = box->bounds().size.z;
    const engine::Vector3 forward = body->forward();
    engine::RaycastHit hit;
    if (type == E_TYPE::PLAYER) {
        const bool rear =
            box->Raycast(engine::Ray(body->position() - forward * depth, forward), hit, 2 * depth);
        game::Util::LogFormat(rear ? "<color=red>Rig effects raycast HIT car {0}</color>"
                                   : "<color=red>Rig effects raycast MISSED car {0}</color>",
                              gameObject()->name());
        if (rear && draftBoostEffectPrefab) {
            engine::GameObject* jet = engine::Instantiate(draftBoostEffectPrefab, carParent.Get());
            jet->transform()->SetPosition(hit.point);
            jet->transform()->SetLocalRotation(engine::IdentityQuaternion());
            jet->transform()->SetParent(body, true);
            if (auto* effect = jet->GetComponent<DraftBoostEffect>()) draftBoostEffects.emplace_back(effect);
        }
    }
    if (box->Raycast(engine::Ray(body->position() + forward * depth, -forward), hit, 2 * depth) &&
        collisionEffectPrefab) {
        engine::GameObject* fx = engine::Instantiate(collisionEffectPrefab, carParent.Get());
        fx->transform()->SetPosition(hit.point);
        fx->transform()->SetParent(body, true);
        collisionEffect = fx->GetComponentInChildren<engine::ParticleSystem>(true);
    }
    // The box serves only the two rays and must not remain as an extra collider on the car.
    engine::Destroy(box);
    carParent->SetRotation(rest);
    if (draftingUIPrefab) {
        engine::GameObject* marker = engine::Instantiate(draftingUIPrefab, carParent.Get());
        marker->transform()->SetLocalPosition(engine::Vector3(0, 0.025f, -2));
        marker->transform()->SetLocalRotation(engine::IdentityQuaternion());
        marker->transform()->SetLocalScale(engine::Vector3(1, 1, 1));
        marker->SetActive(false);
        draftingUI = marker->GetComponent<DraftingUI>();
    }
}

void Racer::Update() {
    const float dt = engine::Time::deltaTime();
    const float now = engine::Time::time();
    // ProgressSchedule sets this flag; until then nothing decays and no lane input is read.
    if (!startedRace) {
        if (type == E_TYPE::PLAYER) UpdateCamera();
        return;
    }
    const bool player = type == E_TYPE::PLAYER;
    ChaseCam* cam = player ? ChaseCam::Instance() : nullptr;
    if (bodyRumble != 0) {
        bodyRumble = Lerp(bodyRumble, 0, 8 * dt);
        if (car) car->SetBodyRumble(bodyRumble);
    }
    // After the schedule ends, control fades back to the racer's own speed at 0.3 per second, so a
    // full mix takes about 3.3 seconds to disappear.
    if (scheduleMix != 0 && now > schedTargetTime)
        scheduleMix = engine::MoveTowards(scheduleMix, 0, 0.3f * dt);
    if (draftBoost != targetDraftBoost)
        draftBoost = engine::MoveTowards(draftBoost, targetDraftBoost, draftBoostDecay() * dt);
    // Effects are touched only when the boost has changed. The initial -1 forces a first update,
    // which gives a start boost its minimum strength of 0.25 even while the boost is 0.
    if (draftBoost != draftBoostForEffect) {
        const float shown = startBoost ? std::max(0.25f, draftBoost) : draftBoost;
        for (const engine::Ref<DraftBoostEffect>& effect : draftBoostEffects)
            if (effect) effect->SetStrength(shown);
        draftBoostForEffect = draftBoost;
    }
    if (cam && !finishedRace) {
        cam->SetHighFreqStrength(draftBoost);
        cam->SetFov(draftBoost);
    }
    if (collisionMultiplier != 1)
        collisionMultiplier = engine::MoveTowards(collisionMultiplier, 1, 0.1f * dt);
    if (cam && !finishedRace) cam->SetLowFreqStrength(1 - collisionMultiplier);
    turnMultiplier = Lerp(turnMultiplier, targetTurnMultiplier, 0.3f * dt);

    UpdateLaneMotion();
    if (type == E_TYPE::OPPONENT && now >= nextLaneSwitch) {
        SwitchToBestLane();
        nextLaneSwitch = now + 0.5f;
    }
    if (player) {
        if (engine::Input::GetKeyDown(engine::KeyCode::RIGHT))
            SwitchLanes(true);
        else if (engine::Input::GetKeyDown(engine::KeyCode::LEFT))
            SwitchLanes(false);
    }
    // Runs before the camera, steering and sounds because they all read the smoothAngleDiff it
    // updates.
    UpdateBends(dt);
    if (player) UpdateCamera();
    if (car) {
        const engine::Vector3 p = transform()->position();
        // The first frame has no earlier position to measure from; without this check the tyres
        // would turn by the distance from the origin.
        if (_havePosition) car->RotateTires(glm::distance(p, _lastPosition));
        _lastPosition = p;
        _havePosition = true;
        // Steering is costly to pose; a change too small to see is left out.
        if (std::abs(smoothAngleDiff - _shownSteering) > 0.05f) {
            car->SetSteeringAngle(smoothAngleDiff);
            _shownSteering = smoothAngleDiff;
        }
    }
    if (player) UpdateSounds(dt);
}

void Racer::UpdateLaneMotion() {
    if (!carParent) return;
    const engine::Vector3 p = carParent->localPosition();
    if (p == laneOffset) return;
    const float d = glm::distance(p, laneOffset);
    // Measured before the step and compared with the distance after it, so the boost is applied
    // only in the frame that crosses half a lane. With a step fraction of 0.2, the distance goes
    // 0.275, 0.22, 0.176, 0.141, 0.113, and the fourth step triggers it.
    canBoost = d >= HALF_LANE;
    const engine::Vector3 next = Lerp(p, laneOffset, _laneChangeSpeed() * engine::Time::deltaTime());
    carParent->SetLocalPosition(next);
    if (canBoost && glm::distance(next, laneOffset) < HALF_LANE) ApplyDraftBoost();
}

void Racer::UpdateBends(float dt) {
    if (!track) return;
    // Looks half a second ahead at the current speed, so steering and slowdown begin before the
    // bend is reached.
    const float lookAhead = arcLength + ModifiedSpeed() * track->speedMultiplier * 0.5f;
    angleDiff = track->GetAngleDiffByArcLength(lookAhead);
    // Bend differences of 0 to 3 are spread over 0 to 25 and then scaled by level. At level 0 the
    // result is 0, so such a car neither leans into bends nor slows for them.
    const float shaped =
        engine::Sign(angleDiff) *
        Lerp(minAngle_out, maxAngle_out,
             angleCurve.Evaluate(InverseLerp(minAngle_in, maxAngle_in, std::abs(angleDiff)))) *
        LevelFraction();
    smoothAngleDiff = Lerp(smoothAngleDiff, shaped, 1.5f * dt);
    const float laneF = static_cast<float>(lane);
    // The lane sets how much speed a bend leaves: for negative angles lane 0 keeps 0.8 and lane 3
    // only 0.6, and for positive angles the reverse.
    if (smoothAngleDiff < -5)
        minSpeed = Lerp(0.6f, 0.8f, InverseLerp(3, 0, laneF));
    else if (smoothAngleDiff > 5)
        minSpeed = Lerp(0.6f, 0.8f, InverseLerp(0, 3, laneF));
    else
        minSpeed = 0.6f;
    // No slowdown up to 2 degrees and the full one from 12. At +7 degrees the target is 0.9 in
    // lane 3 and 0.8 in lane 0; Update eases turnMultiplier towards it.
    targetTurnMultiplier = Lerp(minSpeed, 1, InverseLerp(12, 2, std::abs(smoothAngleDiff)));
    if (carParent)
        carParent->SetLocalRotation(
            engine::AngleAxis(smoothAngleDiff * carAngleMultiplier(), engine::Vector3(0, 1, 0)));
}

void Racer::UpdateCamera() {
    // After the finish the camera stays where it was last placed.
    if (finishedRace || !chaseCam || !cameraParent) return;
    ChaseCam* cam = ChaseCam::Instance();
    engine::Vector3 local = cameraParent->localPosition();
    local.z = Lerp(lowFovCameraOffset, highFovCameraOffset, cam ? cam->curFov : 0);
    cameraParent->SetLocalPosition(local);
    const float swing = smoothAngleDiff * cameraSwingPerDegree * transform()->lossyScale().x;
    chaseCam->SetPosition(cameraParent->position() + transform()->right() * swing);
    chaseCam->SetRotation(cameraParent->rotation());
}

void Racer::UpdateSounds(float dt) {
    const float f = LevelFraction();
    // The pitch ranges depend only on level and are worked out on the first call.
    if (_minTirePitch < 0) {
        _idlePitch = Lerp(0.6f, 1, f);
        _minTirePitch = Lerp(0.6f, 0.8f, f);
        _maxTirePitch = Lerp(1, 2, f);
        _minRevPitch = Lerp(0.4f, 1.2f, f);
        _maxRevPitch = Lerp(0.8f, 2, f);
    }
    if (tireSource) {
        tireSource->volume = audioEase.Evaluate(InverseLerp(2, 40, std::abs(smoothAngleDiff)));
        tireSource->pitch = Lerp(_minTirePitch, _maxTirePitch, tireSource->volume);
    }
    if (revSource) {
        // Without draft boost the product is 0 and the engine stays at its low range; collisions
        // and bends damp the revs a boost brings.
        const float e =
            audioEase.Evaluate(InverseLerp(0, 1.5f, draftBoost * collisionMultiplier * turnMultiplier));
        const float targetVolume = Lerp(0.3f, 0.4f, e);
        const float targetPitch =
            Lerp(_minRevPitch, _maxRevPitch, e) *
            revAttenuationCurve.Evaluate(InverseLerp(_startArcLength, _endArcLength, arcLength));
        revSource->volume = Lerp(revSource->volume, targetVolume, 3 * dt);
        revSource->pitch = Lerp(revSource->pitch, targetPitch, 3 * dt);
    }
}

void Racer::LateUpdate() {
    PlaceDraftingUI(engine::Time::deltaTime());
}

void Racer::PlaceDraftingUI(float dt) {
    DraftingUI* marker = draftingUI.Get();
    if (!marker || !track) return;
    engine::Transform* t = marker->transform();
    if (!marker->IsActive()) {
        // Resets the size while hidden, so the next activation stretches out from the normal scale
        // again.
        t->SetLocalScale(engine::Vector3(1, 1, 1));
        return;
    }
    const float length = collisionLength();
    engine::Vector3 a, b;
    track->GetPositionByArcLength(arcLength - 0.6f * length, a, false);
    track->GetPositionByArcLength(arcLength - 0.6f * length - _curDraftLength, b, false);
    // The track gives points for the racer's road position; this adds the car's sideways shift in
    // its lane.
    const engine::Vector3 side = CarPosition() - transform()->position();
    t->SetPosition(a + side);
    // Before the first GetDraftLength the zone has no length, both points coincide, and there is
    // no direction to face.
    if (glm::distance(a, b) > 1e-4f) t->SetRotation(engine::LookRotation(a - b));
    const engine::Vector3 scale = t->localScale();
    // The marker's natural length stands for three car lengths, so a zone of seven stretches it to
    // about 2.33.
    const float stretch = length > 0 ? _curDraftLength / (3 * length) : 1.0f;
    t->SetLocalScale(Lerp(scale, engine::Vector3(draftUiScale.x, draftUiScale.y, stretch), 5 * dt));
}

void Racer::OnDestroy() {
    // Clears the reference only if it still points here, so destroying an old racer does not drop
    // a newer player's entry.
    if (g_myRacer->Get() == this) g_myRacer->Reset();
}

} // namespace pitlane::race
