#pragma once
// The speed-boost menu and the three timed boosts of the game. Each boost runs while its stored end time
// ("boostTime", "multiplierTime", "5xTime", on the cheat-resistant clock) lies ahead, so boosts survive
// restarts and run on while the game is closed. The menu refreshes the class-wide flags once per second
// (the earning track, the cars, the garage music and the HUD badge read them) and sells speed-boost
// time for gems or a rewarded video. The other boosts are started by the offers.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "engine/platform/DateTime.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/MenuShells.h"

namespace pitlane::menus {

// Which boosts run now.
struct BoostStates {
    bool inBoostTime = false;
    bool inMultiplierTime = false;
    bool in5xTime = false;
};

class SpeedBoostMenu : public SubmenuShell {
  public:
    static constexpr float speedBoostSpeedFactor = 1.5f;
    static constexpr double speedBoostEarningsFactor = 2.0;
    static constexpr double multiplierEarningsFactor = 5.0;
    static constexpr float CHECK_PERIOD = 1.0f; // seconds of game time between flag refreshes
    static constexpr const char* RESET_TRIGGER = "Reset";
    static constexpr const char* ADD_TRIGGER = "Add";
    static constexpr const char* BOOST_BOOL = "Boost";
    static constexpr const char* UNLOCK_TRIGGER = "Unlock";
    static constexpr const char* SPEED_EVENT = "Double_speed";

    const char* TypeName() const override { return "SpeedBoostMenu"; }
    // "inBoostTime", "inMultiplierTime", "in5xTime", "time", "newBoost" and the stored end times.
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- the class-wide flags, as last refreshed ----
    // A speed boost runs: the track's cars drive 1.5 times as fast and earn twice.
    static bool InBoostTime() { return _states->inBoostTime; }
    // An earnings multiplier runs: earnings count five times.
    static bool InMultiplierTime() { return _states->inMultiplierTime; }
    // A 5x period runs: earnings count five times.
    static bool In5xTime() { return _states->in5xTime; }
    // Seconds of speed boost left (never negative), as the menu last drew it.
    static double time() { return *_time; }
    // A speed boost was added since the menu was last dismissed: dismissing it plays the HUD badge.
    static inline engine::ProcessStatic<bool> newBoost{false};

    // What the once-per-second refresh writes from the stored end times.
    static void SetBoostStates(bool inBoostTime, bool inMultiplierTime, bool in5xTime) {
        _states = BoostStates{inBoostTime, inMultiplierTime, in5xTime};
    }

    // All off, as at process start.
    static void Reset() { _states = BoostStates{}; }

    // The scene's menu, or null.
    static SpeedBoostMenu* Instance() { return _instance->Get(); }

    // ---- scene data (the panel and its opening animation are the shell's ui and menuAnim) ----
    engine::Ref<engine::Text> timeLeft;
    engine::Ref<engine::Image> meter;
    engine::Ref<engine::Animator> SpeedAnim;
    engine::Ref<engine::GameObject> adButton;
    engine::Ref<engine::GameObject> buyButton;
    engine::Ref<engine::Animator> x5Animator;
    engine::Ref<engine::ParticleSystem> x5Particles;

    // ---- boosts ----
    // Starts or extends the speed boost (150 s), from the later of now and its stored end.
    void AddTime();
    // Starts or extends the 5x boost (60 s).
    void Add5xTime();
    // Starts or extends the earnings-multiplier boost.
    void AddMultiplierTime(double seconds);
    // The stored end times; now when missing.
    static engine::DateTime GetBoostTime();
    static engine::DateTime GetMultiplierTime();
    static engine::DateTime Get5xTime();
    // The end a boost of this length bought now gets: the later of now and the stored end, plus the
    // length (a boost that ran out a moment ago starts afresh, never from its past end).
    static engine::DateTime ExtendedEnd(engine::DateTime storedEnd, engine::DateTime now, double seconds);

    // ---- the menu ----
    void PressedBuyWithGems();
    void PressedWatchAd();
    void UpdateUI();

    void Awake() override;
    void Update() override;

  protected:
    // Opening: the advert button wiggles, the gauge starts over and the menu is drawn.
    void OnOpened() override;

  private:
    void RefreshFlags();

    float nextTimeCheck = 0;
    float nextUpdateTime = -1;
    engine::DateTime checkNow;
    bool wasIn5xTime = false;

    static inline engine::ProcessStatic<BoostStates> _states{};
    static inline engine::ProcessStatic<double> _time{0.0};
    static inline engine::ProcessStatic<engine::Ref<SpeedBoostMenu>> _instance{};
};

} // namespace pitlane::menus
