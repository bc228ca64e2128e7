/*
 * Runs a particle effect as three flags (playing, paused, emitting), a cycle clock and a list of
 * live particles. The controls change the flags and the list, for this system or through
 * ForSubtree for those below it as well. Update hands the frame time to Simulate, which first ages
 * and removes particles and then emits for the same slice of time through EmitForTime, Emit and
 * Spawn. New particles therefore start at age 0 and are first moved or aged by the next step.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/JsonValues.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
constexpr std::uint64_t DEFAULT_SEED = 0x9A27'1C1E'5EEDULL;
constexpr float GRAVITY = 9.81f;
constexpr float MIN_DURATION = 0.05f;

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Undrawn (the headless runner), particles keep their count and lifetimes, which the game reads through
// AnyAlive and isPlaying, but not their paths.
bool Drawn() {
    return !Runtime::HasCurrent() || Runtime::Current().drawsFrames();
}
} // namespace

ParticleSystem::ParticleSystem() : _random(DEFAULT_SEED) {}

template <class F> void ParticleSystem::ForSubtree(bool withChildren, F&& f) {
    // Without an owning object there is no hierarchy to search, so the call reaches this system
    // alone.
    if (!withChildren || !gameObject()) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (ps->IsAlive()) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForSubtree(withChildren, [](ParticleSystem& ps) {
        ps._paused = false;
        // The pause flag is cleared before this return, which is how a paused system resumes in
        // mid-cycle. A system that has stopped emitting goes on to start a new cycle, and
        // particles still alive from the last one are kept.
        if (ps._playing && ps._emitting) return;
        ps._playing = true;
        ps._emitting = true;
        ps._cycleTime = 0;
        ps._emitCarry = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSubtree(withChildren, [](ParticleSystem& ps) { ps._paused = true; });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForSubtree(withChildren, [behavior](ParticleSystem& ps) {
        // isPlaying turns false at once even while particles live on; AnyAlive is the call that
        // still sees them.
        ps._playing = false;
        ps._paused = false;
        ps._emitting = false;
        if (behavior == StopBehavior::STOP_EMITTING_AND_CLEAR) ps._particles.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSubtree(withChildren, [](ParticleSystem& ps) { ps._particles.clear(); });
}

bool ParticleSystem::AnyAlive(bool withChildren) const {
    // The pause flag is not consulted, so a paused system that was playing counts as alive.
    auto alive = [](const ParticleSystem& ps) { return ps._playing || !ps._particles.empty(); };
    if (!withChildren || !gameObject()) return alive(*this);
    for (const ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (ps->IsAlive() && alive(*ps)) return true;
    return false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        Spawn();
}

void ParticleSystem::Spawn() {
    const float lifetime = Finite(startLifetime, 0);
    // At the limit a particle is dropped, not postponed: EmitForTime has already taken it off the
    // carry.
    if (lifetime <= 0 || particleCount() >= maxParticles) return;
    // Returns before any random number is drawn, so the direction stream does not advance in
    // undrawn runs.
    if (!Drawn()) {
        Particle p;
        p.position = transform() ? transform()->position() : Vector3(0);
        p.velocity = Vector3(0);
        p.lifetime = lifetime;
        _particles.push_back(p);
        return;
    }
    // A direction in the cone around forward, spread evenly over the cap of the unit sphere.
    const float angle = Clamp(Finite(shapeAngle, 0), 0.0f, 180.0f) * DEG2RAD;
    // Equal steps in height cut equal areas from a sphere, so the cosine is drawn and not the
    // angle, which would crowd particles around the axis. At 180 degrees the range is -1..1, the
    // whole sphere.
    const float cosTheta = _random.Range(std::cos(angle), 1.0f);
    // Rounding can push the difference just below zero, where the root would be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = _random.Range(0.0f, 2 * PI);
    const Vector3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    const Transform* t = transform();
    Particle p;
    p.position = t ? t->position() : Vector3(0);
    p.velocity = (t ? t->rotation() * local : local) * Finite(startSpeed, 0);
    p.lifetime = lifetime;
    p.size = Finite(startSize, 0);
    p.color = startColor;
    _particles.push_back(p);
}

void ParticleSystem::EmitForTime(float from, float to) {
    if (to <= from) return;
    const float rate = std::max(0.0f, Finite(emissionRate, 0));
    // Whole particles are born as the carried fraction fills up; the small slack keeps sums of frame
    // times such as 6 x 1/60 from falling a rounding error short of a whole particle.
    _emitCarry += static_cast<double>(rate) * (static_cast<double>(to) - from);
    // A rate of 10 over 0.25 seconds adds 2.5: two particles are born and 0.5 is carried on. The
    // upper limit is applied before the cast so that a huge rate stays within int.
    const int due = static_cast<int>(std::min(std::floor(_emitCarry + 1e-6), 1e6));
    // The slack can make due a hair larger than the carry, so the remainder is held at zero.
    _emitCarry = std::max(0.0, _emitCarry - due);
    Emit(due);
    // The slice includes its start but not its end, so a burst on the border of two slices fires
    // once. A burst needs a time below the cycle length to fire.
    for (const Burst& burst : bursts)
        if (burst.time >= from && burst.time < to) Emit(burst.count);
}

void ParticleSystem::Simulate(float seconds) {
    if (_paused || !std::isfinite(seconds) || seconds <= 0) return;

    if (Drawn()) {
        const Vector3 gravity(0, -GRAVITY * Finite(gravityModifier, 0), 0);
        for (Particle& p : _particles) {
            p.age += seconds;
            p.position += p.velocity * seconds;
            p.velocity += gravity * seconds;
        }
    } else {
        for (Particle& p : _particles)
            p.age += seconds;
    }
    // Removing the dead before emitting frees their places under maxParticles for this same step.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_playing && _emitting) {
        // The lower limit keeps the cycle positive; with a length of zero the wrapping loop below
        // would never end.
        const float cycle = std::max(MIN_DURATION, Finite(duration, MIN_DURATION));
        float from = _cycleTime;
        _cycleTime += seconds;
        // The last slice is cut at the cycle's end: at 4.9 of 5 seconds, a step of 0.2 emits for
        // 0.1 only and then ends emission.
        if (!loop) {
            EmitForTime(from, std::min(_cycleTime, cycle));
            if (_cycleTime >= cycle) {
                _cycleTime = cycle;
                _emitting = false;
            }
        } else {
            // A long step may cross several cycles. With a duration of 1, a clock at 0.9 and a
            // step of 1.3, it emits for 0.9..1, then 0..1, then 0..0.2, so each cycle's bursts
            // fire.
            while (_cycleTime >= cycle) {
                EmitForTime(from, cycle);
                _cycleTime -= cycle;
                from = 0;
            }
            EmitForTime(from, _cycleTime);
        }
    }
    // A finished cycle stops the system once its last particle is gone.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    // Clearing this flag stops Play from returning early, so the clock and the carry restart too.
    _playing = false;
    _paused = false;
    _particles.clear();
    // Systems below are left out, as each has its own playOnAwake to follow.
    Play(false);
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

Bounds ParticleSystem::bounds() const {
    if (_particles.empty()) return Renderer::bounds();
    Bounds box{_particles.front().position, Vector3(0)};
    for (const Particle& p : _particles)
        box.Encapsulate(p.position);
    // The box so far holds only particle centres. The widening uses the current startSize, not the
    // sizes stored in the particles.
    box.Expand(std::fabs(Finite(startSize, 0)));
    return box;
}

void ParticleSystem::Describe(nlohmann::ordered_json& out) const {
    out["playing"] = isPlaying();
    out["emitting"] = isEmitting();
    out["particles"] = particleCount();
    out["emissionRate"] = json::Rounded(emissionRate);
    out["startColor"] = json::Of(startColor);
    Renderer::Describe(out);
}

} // namespace pitlane::engine
