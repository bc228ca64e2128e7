#pragma once
// A particle effect as state: play/stop/emit controls and a light simulation of its particles (born
// by the emission rate and bursts, moving at their start speed, dying after their lifetime), so the
// desktop can draw them as dots and the game can ask whether an effect is still alive. Frames that are
// not drawn (the headless runner) keep the particles' count and lifetimes but not their paths.

#include "engine/platform/Random.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace pitlane::engine {

class ParticleSystem : public Renderer {
  public:
    enum class StopBehavior { STOP_EMITTING, STOP_EMITTING_AND_CLEAR };

    struct Burst {
        float time = 0; // seconds into the cycle
        int count = 0;
    };

    struct Particle {
        Vector3 position; // world space
        Vector3 velocity;
        float age = 0;
        float lifetime = 0;
        float size = 0;
        Color color;
    };

    ParticleSystem();
    const char* TypeName() const override { return "ParticleSystem"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;
    void OnEnable() override;
    void Update() override;

    // Main settings.
    float duration = 5; // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true; // plays from the start each time the object becomes active
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    float gravityModifier = 0; // times 9.81 downwards
    int maxParticles = 1000;
    bool useUnscaledTime = false;
    // Emission: particles per second while emitting, plus bursts in each cycle.
    float emissionRate = 10;
    std::vector<Burst> bursts;
    // Shape: particles leave the object's position within this cone (degrees) around its forward;
    // 180 sends them every way.
    float shapeAngle = 25;
    // Seeds the directions; effects are cosmetic and never draw from the game's random streams.
    void SetRandomSeed(std::uint64_t seed) { _random.Reseed(seed); }

    // Starts a cycle (or resumes a paused one). Playing a playing system changes nothing.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless cleared.
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::STOP_EMITTING);
    // Removes every live particle; the play state is unchanged.
    void Clear(bool withChildren = true);
    // Emits count particles at once, playing or not (up to maxParticles).
    void Emit(int count);

    // Between Play and Stop, or until a cycle that does not loop has ended and its particles are gone.
    bool isPlaying() const { return _playing && !_paused; }
    bool isPaused() const { return _paused; }
    bool isStopped() const { return !_playing && !_paused; }
    // New particles are being born by rate and bursts.
    bool isEmitting() const { return isPlaying() && _emitting; }
    // Playing or with live particles (of this system or, withChildren, of any below it).
    bool AnyAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    // Seconds into the current cycle.
    float cycleTime() const { return _cycleTime; }

    // Advances the simulation by seconds, as a frame does.
    void Simulate(float seconds);

  private:
    template <class F> void ForSubtree(bool withChildren, F&& f);
    void Spawn();
    void EmitForTime(float from, float to);

    std::vector<Particle> _particles;
    RandomStream _random;
    float _cycleTime = 0;
    double _emitCarry = 0;
    bool _playing = false;
    bool _paused = false;
    bool _emitting = false;
};

} // namespace pitlane::engine
