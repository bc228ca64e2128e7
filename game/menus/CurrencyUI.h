#pragma once
// The currency bar: the coin, gem and ultra-currency counters, and the reward fly-in through which
// every visible grant reaches the player. A fly-in launches a burst of icons from an origin; each icon
// credits its share of the reward to the game controller as it lands, and what the shares leave over is
// credited as soon as the last icon is launched. The bar is kept across scene loads and its fly-ins run
// on through a load. Whatever a fly-in still owes is credited at once when the app is paused, loses
// focus or quits (the source of a reward is spent before it flies in), and when the bar goes away.
//
// Grants go through the class-wide GiveRewarded* calls with a fly-in style (one of the named presets
// below, or the long argument lists, which are thin overloads over it): they reach the bar (or,
// for coins, a display that answers in its place), and with no bar at all the amount is credited at once.

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/core/CurrencyType.h"
#include "game/core/Singleton.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pitlane::menus {

class CoinDinger;

// How one fly-in looks: where the icons start (origin index 0, 1 or 2), after what delay, how many
// icons at most, how they steer (steering and velocity factors, launch angles in degrees), whether the
// earned particles play, and for coins whether the profile's lap-coin switch may skip the effects.
struct FlyInStyle {
    int originIndx = 2;
    float delay = 0.4f;
    int maxCurrencyShown = 50;
    float steeringSpeedMultiplier = 1.5f;
    float angleMin = 0;
    float angleMax = 360;
    float velocityMultiplier = 1;
    bool earnedParticles = true;
    bool allowNoEffects = false; // coins only

    bool operator==(const FlyInStyle&) const = default;
};

// The named fly-ins of the game's grants.
namespace flyins {
// Coin grants of the garage: the board's time warps, the shop, the prize wheel, missions, boosts.
inline constexpr FlyInStyle COINS{};
// Gem grants: the shop, the wheel, the daily check-in, missions, level-up prizes, offers, the VIP gems.
inline constexpr FlyInStyle GEMS{.originIndx = 1, .delay = 0.65f};
// Ultra currency bought in the store.
inline constexpr FlyInStyle ULTRA{.originIndx = 1, .delay = 0};

inline constexpr FlyInStyle SHOP_COINS = COINS;
inline constexpr FlyInStyle SHOP_GEMS = GEMS;
inline constexpr FlyInStyle SHOP_ULTRA = ULTRA;
inline constexpr FlyInStyle WHEEL_COINS = COINS;
inline constexpr FlyInStyle WHEEL_GEMS = GEMS;
inline constexpr FlyInStyle CHECK_IN_GEMS = GEMS;
inline constexpr FlyInStyle MISSION_COINS = COINS;
inline constexpr FlyInStyle MISSION_GEMS = GEMS;
inline constexpr FlyInStyle TIME_WARP_COINS = COINS;
inline constexpr FlyInStyle VIP_GEMS = GEMS;
// The offer wall's credits: fewer icons.
inline constexpr FlyInStyle OFFER_WALL_GEMS{.originIndx = 1, .delay = 0.65f, .maxCurrencyShown = 35};
// Race prizes steer at the plain speed.
inline constexpr FlyInStyle RACE_REWARD_COINS{.steeringSpeedMultiplier = 1};
inline constexpr FlyInStyle RACE_REWARD_GEMS{.originIndx = 1, .delay = 0.65f, .steeringSpeedMultiplier = 1};
inline constexpr FlyInStyle RACE_REWARD_ULTRA{.originIndx = 1, .delay = 0, .steeringSpeedMultiplier = 1};
// Ultra currency from the exchange.
inline constexpr FlyInStyle EXCHANGE_ULTRA{.originIndx = 1, .delay = 0, .steeringSpeedMultiplier = 1};
// Offline earnings: a bigger, faster burst.
inline constexpr FlyInStyle OFFLINE_COINS{
    .maxCurrencyShown = 75, .steeringSpeedMultiplier = 2, .velocityMultiplier = 1.3f};
// Lap coins rise from the finish line (origin 0) in a small arc; the lap-coin switch may skip them.
inline constexpr FlyInStyle LAP_COINS{.originIndx = 0,
                                      .delay = 0,
                                      .maxCurrencyShown = 20,
                                      .steeringSpeedMultiplier = 1.3f,
                                      .angleMin = -10,
                                      .angleMax = 190,
                                      .velocityMultiplier = 0.4f,
                                      .earnedParticles = false,
                                      .allowNoEffects = true};
} // namespace flyins

class CurrencyUI : public game::Singleton<CurrencyUI> {
  public:
    // What one fly-in does with an amount: icons launched, the share each credits on landing, the
    // remainder credited after the launch, and the total credited (the larger of the amount and the
    // sum of the shares).
    struct FlyInPlan {
        int icons = 0;
        double share = 0;
        double remainder = 0;
        double total = 0;
    };

    static constexpr double CURRENCY_UPDATE_PERIOD_LIMIT = 0.1; // seconds between counter redraws
    static constexpr float ICON_LAUNCH_WAIT = 0.01f;            // between two icons of a burst
    static constexpr const char* OPEN_BOOL = "open";
    static constexpr const char* PULSE_TRIGGER = "Pulse";

    const char* TypeName() const override { return "CurrencyUI"; }

    // Scene data.
    std::vector<engine::Ref<engine::Text>> coinsText;
    std::vector<engine::Ref<engine::Text>> gemsText;
    engine::Ref<engine::Animator> coinTextAnim;
    std::vector<engine::Ref<engine::Text>> ultraCurrencyText;
    engine::Prefab coinDingerObj;
    engine::Prefab gemDingerObj;
    engine::Prefab ultraDingerObj;
    // Where the icons fly (the templates' parent).
    engine::Ref<engine::Transform> dingerParent;
    engine::Ref<engine::Transform> coinDingerTarget;
    engine::Ref<engine::Transform> coinDingerSubMenuTarget;
    engine::Ref<engine::Transform> gemDingerTarget;
    engine::Ref<engine::Transform> ultraDingerTarget;
    // Origin 0 is the one RecenterOrigin moves; callers use 0, 1 and 2.
    std::vector<engine::Ref<engine::Transform>> dingerOrigin;
    engine::Ref<engine::ParticleSystem> earnedGemParticles;
    engine::Ref<engine::ParticleSystem> earnedCoinParticles;
    engine::Ref<engine::ParticleSystem> earnedUltraParticles;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> coinUI;
    engine::Ref<engine::GameObject> raceRewardsObj;
    std::vector<engine::Ref<engine::GameObject>> childMenus;
    engine::Ref<engine::Text> offerWallRewardGems;
    engine::Ref<engine::GameObject> offerwallRewardWindow;

    // Run-time state.
    int minCurrencyShown = 5;
    int offerWallCredits = 0;
    double nextCurrencyUpdate = 0;
    bool currencyNeedsUpdate = false;

    // ---- grants ----

    // Coin fly-in. With allowNoEffects the profile's lap-coin switch decides: off, the coins are
    // credited at once without sound, particles or icons.
    static void GiveRewardedCoins(double amount, const FlyInStyle& style);
    static void GiveRewardedGems(double amount, const FlyInStyle& style);
    static void GiveRewardedUltraCurrency(double amount, const FlyInStyle& style);
    // The same with the style spelled out.
    static void GiveRewardedCoins(double amount, int originIndx, float delay, int maxCurrencyShown,
                                  float steeringSpeedMultiplier, float angleMin, float angleMax,
                                  float velocityMultiplier, bool earnedParticles, bool allowNoEffects);
    static void GiveRewardedGems(double amount, int originIndx, float delay, int maxCurrencyShown,
                                 float steeringSpeedMultiplier, float angleMin, float angleMax,
                                 float velocityMultiplier, bool earnedParticles);
    static void GiveRewardedUltraCurrency(double amount, int originIndx, float delay, int maxCurrencyShown,
                                          float steeringSpeedMultiplier, float angleMin, float angleMax,
                                          float velocityMultiplier, bool earnedParticles);

    // Icons for coins (or ultra currency) that were credited to the game controller already: the same
    // burst, crediting nothing. For grants that must be in the books before the icons fly (a kill during
    // the flight then loses nothing) or that must credit exactly their amount (a purchase, where the
    // burst's five-icon minimum would pay more); with no bar nothing is shown.
    static void ShowCreditedCoins(double amount, const FlyInStyle& style);
    static void ShowCreditedUltraCurrency(double amount, const FlyInStyle& style);

    static FlyInPlan Plan(double amount, int maxCurrencyShown, int minCurrencyShown = 5);

    // Coin grants: a display that answers takes them in the bar's place (a stand-in in tests); by
    // default they fly through the bar, or are credited at once with no bar.
    static engine::Hook<void(double amount, const FlyInStyle& style)> coinDisplay;

    // A coin display that answers or a bar is there.
    static bool Exists();

    // ---- the bar ----

    // Redraws the counters, at most every 0.1 s of game time; a request in between is merged into one
    // redraw when the time has come.
    void UpdateUI();
    // Coin counter of the submenus shown iff withCoins; the bar's "open" := show.
    void ShowUI(bool show, bool withCoins);
    // Any of the bar's own menus is up.
    bool AnyMenusOpen() const;
    bool IsRaceRewardsActive() const;
    // Moves origin 0 over the screen point of a world transform (lap coins rise from the finish line).
    void RecenterOrigin(const engine::Transform* target);
    void StopAllDingerOrigins();
    void ShowOfferWallReward(int numGems);
    void AcceptOfferWallCredits();

    // Credits at once everything the running fly-ins still owe (shares of icons in flight, icons not
    // yet launched, remainders) and ends them; icons still in the air land without crediting again.
    // Saves the stored settings when anything was credited.
    void CreditPendingShares();

    // Fly-ins not yet settled (launching, or with icons in flight).
    int FlyInsInProgress() const { return static_cast<int>(_flyIns.size()); }
    // What they still owe in one currency.
    double PendingAmount(game::CurrencyType type) const;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    // "flyIns" and "pending" per currency.
    void Describe(nlohmann::ordered_json& out) const override;

  private:
    struct FlyIn;

    // Coins through the bar, or at once with no bar.
    static void CoinsThroughBar(double amount, const FlyInStyle& style);
    // A grant through the bar, or credited at once with no bar.
    static void GrantThroughBar(game::CurrencyType type, double amount, const FlyInStyle& style);
    void StartCoins(double amount, const FlyInStyle& style);
    void StartGems(double amount, const FlyInStyle& style);
    void StartUltra(double amount, const FlyInStyle& style);
    void StartFlyIn(double amount, game::CurrencyType type, const FlyInStyle& style, bool noEffects,
                    bool credited = false);
    engine::Routine GiveCurrency(std::shared_ptr<FlyIn> flyIn);
    void LaunchIcon(const std::shared_ptr<FlyIn>& flyIn);
    engine::Transform* OriginOf(int originIndx) const;
    engine::Transform* TargetOf(game::CurrencyType type) const;
    const engine::Prefab& TemplateOf(game::CurrencyType type) const;
    void SettleFinished();
    bool Usable() const;

    static void Credit(game::CurrencyType type, double amount);
    // A fly-in's share: credited unless the fly-in only shows an amount credited before.
    static void Pay(const FlyIn& flyIn, double amount);
    static void Landed(const std::shared_ptr<FlyIn>& flyIn, std::uint64_t flight);
    static double Outstanding(const FlyIn& flyIn);

    std::vector<std::shared_ptr<FlyIn>> _flyIns;

    static const bool _resetRegistered;
};

} // namespace pitlane::menus
