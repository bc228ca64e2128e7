#pragma once
// One reward icon of a fly-in: launched from an origin in a random direction, it steers to its
// currency's counter, grows and shrinks along its scale curve on the way, and on landing clinks (at
// most 20 clinks a second however many land), goes back to its pool and runs its landing action.
// DingerOrigin: the particle effects at a fly-in origin.

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CurrencyType.h"
#include "game/core/GameSound.h"

#include <cstdint>
#include <functional>

namespace pitlane::menus {

class CoinDinger : public engine::Component {
  public:
    // Flight distances and speeds are counted in units of this many reference pixels.
    static constexpr float FLIGHT_UNIT = 100;
    static constexpr float LAUNCH_SPEED = 8;   // units per second, times the velocity multiplier
    static constexpr float STEER_SPEED = 5;    // wanted speed towards the target, times the steering
    static constexpr float STEER_RESPONSE = 5; // per second: how fast the velocity turns to the wanted one
    static constexpr float LAUNCH_OFFSET_MIN = 0.01f;
    static constexpr float LAUNCH_OFFSET_MAX = 0.5f;
    static constexpr float LANDING_DISTANCE = 0.5f;
    static constexpr float FLIGHT_SECONDS = 3;  // after this the icon lands wherever it is
    static constexpr double DING_PERIOD = 0.05; // seconds between two clinks
    static constexpr const char* OFFSET_FLOAT = "Offset";

    const char* TypeName() const override { return "CoinDinger"; }

    // Template data.
    bool isPremium = false;                 // clinks with the gem sound
    engine::AnimationCurve scaleCurve;      // flight progress 0..1 to scale 0..1
    engine::Ref<engine::Animator> coinAnim; // optional spin, started at a random offset

    // Flight state.
    float timeToGo = 0;
    engine::Ref<engine::Transform> startTransform;
    engine::Ref<engine::Transform> endTransform;
    std::function<void()> onComplete;
    engine::Vector3 velocity{0, 0, 0};
    engine::Vector3 steering{0, 0, 0};
    float referenceDistance = 0;
    engine::Vector3 defaultScale{1, 1, 1}; // the template's scale, read at creation
    float steeringSpeedMultiplier = 1;
    float angleMin = 0;
    float angleMax = 360;
    float velocityMultiplier = 1;
    bool ding = true;

    // Earliest game time of the next clink, shared by every icon.
    static double nextDing;

    // Launches the icon from start towards end; onComplete runs once, when it lands.
    void Go(engine::Transform* start, engine::Transform* end, std::function<void()> onComplete,
            float steeringSpeedMultiplier, float angleMin, float angleMax, float velocityMultiplier,
            bool ding);

    // Plays the clink unless one played less than DING_PERIOD ago.
    static void Ding(game::GameSound sound);

    // Changes with every launch, so a fly-in can tell its own flight from a later one of a reused icon.
    std::uint64_t flight() const { return _flight; }
    bool inFlight() const { return _inFlight; }

    void Awake() override;
    void Update() override;

  private:
    void Land();

    std::uint64_t _flight = 0;
    bool _inFlight = false;
    static std::uint64_t _flightCount;
    static const bool _resetRegistered;
};

// The particle effects at a fly-in origin, one per currency.
class DingerOrigin : public engine::Component {
  public:
    const char* TypeName() const override { return "DingerOrigin"; }

    engine::Ref<engine::ParticleSystem> coinParticles;
    engine::Ref<engine::ParticleSystem> gemParticles;
    engine::Ref<engine::ParticleSystem> ultraParticles;

    // Each stops and clears all three effects, then plays its own.
    void PlayCoins();
    void PlayGems();
    void PlayUltra();
    void Play(game::CurrencyType type);
    // Stops all three; with clear their live particles go too.
    void StopAll(bool clear);
};

} // namespace pitlane::menus
