/*
 * Flies pooled reward icons to a target by steering and plays the particle effects at their
 * origins. Go sets up all flight state, Update then moves and scales the icon each frame, and Land
 * ends the flight when the icon is close, out of time or without a target. The earliest time of
 * the next clink and the flight counter are shared by all icons and go back to zero on a process
 * reset. Go has to run before Update does anything.
 */
#include "game/menus/CoinDinger.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/SoundManager.h"

#include <cmath>

namespace pitlane::menus {

namespace {

// Launch angles and offsets are cosmetic: they never draw from the game's other streams.
engine::RandomStream& CosmeticStream() {
    return engine::StreamFor("cosmetic");
}

} // namespace

double CoinDinger::nextDing = 0;
std::uint64_t CoinDinger::_flightCount = 0;

// Initialising this constant is what registers the reset. Without it, a clink time from an earlier
// run could silence icons once game time starts again from zero.
const bool CoinDinger::_resetRegistered = engine::RegisterProcessReset([] {
    nextDing = 0;
    _flightCount = 0;
});

// The scale has to be read before the first Go, which sets it to zero. Update multiplies this
// saved value by the curve.
void CoinDinger::Awake() {
    defaultScale = transform()->localScale();
}

void CoinDinger::Go(engine::Transform* start, engine::Transform* end, std::function<void()> complete,
                    float steeringMultiplier, float minAngle, float maxAngle, float velocityFactor,
                    bool dingOnLanding) {
    ding = dingOnLanding;
    startTransform = start;
    endTransform = end;
    const engine::Vector3 startPosition = start ? start->position() : transform()->position();
    transform()->SetPosition(startPosition);
    steeringSpeedMultiplier = steeringMultiplier;
    angleMin = minAngle;
    angleMax = maxAngle;
    velocityMultiplier = velocityFactor;

    engine::RandomStream& random = CosmeticStream();
    // Counter-clockwise from the screen's right, in the screen plane.
    const float angle = random.Range(angleMin, angleMax) * engine::DEG2RAD;
    const engine::Vector3 direction(std::cos(angle), std::sin(angle), 0);
    // With a velocity factor of 1 this is 8 * 100 = 800 pixels per second.
    velocity = direction * (LAUNCH_SPEED * FLIGHT_UNIT * velocityMultiplier);
    steering = engine::Vector3(0, 0, 0);
    // The icon begins 1 to 50 pixels out along its launch direction, so icons launched together do
    // not sit on one spot.
    transform()->SetPosition(startPosition +
                             direction * (random.Range(LAUNCH_OFFSET_MIN, LAUNCH_OFFSET_MAX) * FLIGHT_UNIT));

    // Invisible until the first Update gives it a scale from the curve.
    transform()->SetLocalScale(engine::Vector3(0, 0, 0));
    onComplete = std::move(complete);
    timeToGo = FLIGHT_SECONDS;
    // Measured from the start point, not from the offset position, so progress can begin slightly
    // off zero; Update clamps it.
    referenceDistance = end ? glm::length(end->position() - startPosition) : 0;
    if (engine::Animator* spin = coinAnim.Get()) spin->SetFloat(OFFSET_FLOAT, random.Value());
    // Counted up before use, so the first launch gets 1 and 0 means never launched.
    _flight = ++_flightCount;
    _inFlight = true;
}

void CoinDinger::Update() {
    if (!_inFlight) return;
    const engine::Transform* end = endTransform.Get();
    engine::Vector3 position = transform()->position();
    // A target that is gone takes the icon at once.
    if (!end || timeToGo <= 0 || glm::length(end->position() - position) <= LANDING_DISTANCE * FLIGHT_UNIT) {
        Land();
        return;
    }
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 target = end->position();
    const engine::Vector3 toTarget = target - position;
    const engine::Vector3 desired =
        glm::normalize(toTarget) * (STEER_SPEED * FLIGHT_UNIT * steeringSpeedMultiplier);
    // The correction grows with the gap between the wanted and the present velocity. An icon
    // moving away at 800 with 500 wanted towards the target has a gap of 1300, so it is pulled at
    // 6500 per second squared; a frame of 0.02 s changes its speed by 130.
    steering = (desired - velocity) * STEER_RESPONSE;
    velocity += steering * dt;
    position += velocity * dt;
    transform()->SetPosition(position);
    timeToGo -= dt;

    // 0 at the launch distance, 1 at the target.
    const float progress = referenceDistance > 0
                               ? engine::Clamp01(1 - glm::length(target - position) / referenceDistance)
                               : 1.0f;
    transform()->SetLocalScale(defaultScale * engine::Clamp01(scaleCurve.Evaluate(progress)));
}

void CoinDinger::Land() {
    _inFlight = false;
    if (ding) Ding(isPremium ? game::GameSound::Menu_GemEarn : game::GameSound::Menu_CoinEarn);
    // The action is taken out before the icon goes back to its pool, and runs last, so it may
    // launch this same icon again without its new flight state being overwritten here.
    std::function<void()> complete = std::move(onComplete);
    onComplete = nullptr;
    game::ObjectPoolManager::DestroyPooled(gameObject());
    if (complete) complete();
}

// After a clink at 10.00 s, an icon landing at 10.03 s is silent and one at 10.05 s or later can
// sound. Silent landings do not push the time back.
void CoinDinger::Ding(game::GameSound sound) {
    const double now = engine::Time::timeAsDouble();
    if (now < nextDing) return;
    game::SoundManager::PlaySound2D(sound, 1);
    nextDing = now + DING_PERIOD;
}

// ---- DingerOrigin ----

namespace {
void StopEffect(engine::ParticleSystem* effect, bool clear) {
    if (!effect) return;
    effect->Stop(true, clear ? engine::ParticleSystem::StopBehavior::STOP_EMITTING_AND_CLEAR
                             : engine::ParticleSystem::StopBehavior::STOP_EMITTING);
}
} // namespace

// An effect that is not set is skipped, so an origin may carry fewer than three.
void DingerOrigin::StopAll(bool clear) {
    StopEffect(coinParticles.Get(), clear);
    StopEffect(gemParticles.Get(), clear);
    StopEffect(ultraParticles.Get(), clear);
}

void DingerOrigin::PlayCoins() {
    StopAll(true);
    if (engine::ParticleSystem* effect = coinParticles.Get()) effect->Play();
}

void DingerOrigin::PlayGems() {
    StopAll(true);
    if (engine::ParticleSystem* effect = gemParticles.Get()) effect->Play();
}

void DingerOrigin::PlayUltra() {
    StopAll(true);
    if (engine::ParticleSystem* effect = ultraParticles.Get()) effect->Play();
}

void DingerOrigin::Play(game::CurrencyType type) {
    switch (type) {
    case game::CurrencyType::COMMON:
        PlayCoins();
        break;
    case game::CurrencyType::PREMIUM:
        PlayGems();
        break;
    case game::CurrencyType::ULTRA:
        PlayUltra();
        break;
    }
}

} // namespace pitlane::menus
