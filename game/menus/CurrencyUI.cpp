/*
 * Pays out coin, gem and ultra-currency grants as bursts of flying icons and redraws the three
 * counters. A grant becomes a FlyIn, shared by the bar's list, the routine that launches its icons
 * and each icon's landing action. A launched icon stays listed in its FlyIn until its landing or
 * the LateUpdate check takes it off and pays its share, so the share is paid once. From the phase
 * and counters of a FlyIn, Outstanding works out what is still unpaid, and CreditPendingShares
 * pays that when the bar or the app stops. The launch rule is written twice, in CountLaunches and
 * in GiveCurrency's loop, and the two must change together.
 */
#include "game/menus/CurrencyUI.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/CoreHooks.h"
#include "game/core/GameController.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CoinDinger.h"
#include "game/menus/ProfileMenu.h"
#include "game/menus/Submenus.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::menus {

using game::CurrencyType;
using game::GameController;

namespace {

// Source of the landing tokens, shared by all fly-ins. It is raised before use, so the first token
// is 1 and the default 0 of a Flight never matches a launched icon.
std::uint64_t g_launchCount = 0;

// Icons of a burst: the amount, at most maxShown, at least minShown.
double IconsToShow(double amount, int maxShown, int minShown) {
    // The minimum is applied last and wins over the maximum: an amount of 3 with limits 50 and 5
    // gives 5, and 120 gives 50. Between the limits a fraction is kept, so 7.5 stays 7.5. A
    // positive minimum also keeps the callers' division by this number away from zero.
    double shown = amount;
    if (amount > maxShown) shown = maxShown;
    if (shown < minShown) shown = minShown;
    return shown;
}

// The launch loop's bookkeeping from where it stands, without icons: each launch adds one share,
// until the icons are all out or the shares cover the amount (or the minimum icon count).
void CountLaunches(double amount, double shown, double share, int minShown, int& launched, double& given) {
    // launched and given are both input and output. Starting from 10 launches and 20 given, with a
    // share of 2, an amount of 100 and 50 icons, the loop ends at 50 and 100.
    const double cover = std::max(amount, static_cast<double>(minShown));
    while (launched < shown && given < cover) {
        given += share;
        ++launched;
    }
}

void Reparent(engine::Transform* child, engine::Transform* parent) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(child))
        rect->SetParent(parent, true);
    else
        child->SetParent(parent, true);
}

} // namespace

// State of one grant. The bar's list, the routine and the landing actions each hold it by
// shared_ptr, so an icon can still land after the list has let go of it.
struct CurrencyUI::FlyIn {
    // Outstanding reads the debt from the phase: WAITING owes the whole plan, LAUNCHING owes the
    // icons in the air plus what is not launched yet, LAUNCHED owes only the icons in the air.
    enum class Phase { WAITING, LAUNCHING, LAUNCHED };
    struct Flight {
        engine::Ref<CoinDinger> icon;
        std::uint64_t token = 0;  // the landing action's tag
        std::uint64_t flight = 0; // the icon's launch it belongs to
    };

    double amount = 0;
    CurrencyType type = CurrencyType::COMMON;
    FlyInStyle style;
    bool noEffects = false;
    bool credited = false; // the amount was credited before the flight: the icons only show it
    // Copied from the bar at the start, so a later change of minCurrencyShown cannot make the
    // launch loop and Outstanding disagree about a running fly-in.
    int minShown = 5;

    Phase phase = Phase::WAITING;
    double currencyShown = 0;
    double giveAmnt = 0;
    int launched = 0;
    // Sum of the shares launched, not of those landed; the shares in flying are part of it but not
    // paid yet.
    double currencyGiven = 0;
    std::vector<Flight> flying; // icons launched that have not landed yet
    engine::Ref<engine::Transform> origin;
    engine::RoutineHandle routine;
};

engine::Hook<void(double, const FlyInStyle&)> CurrencyUI::coinDisplay{&CurrencyUI::CoinsThroughBar};
// Exists only for the registration its initialiser performs: a process reset starts the tokens
// over.
const bool CurrencyUI::_resetRegistered = engine::RegisterProcessReset([] { g_launchCount = 0; });

// ---- grants ----

namespace {
// A NaN passes both limits in IconsToShow, as its comparisons are false, and would end up in the
// share; an infinite amount has no finite share either. Such grants are dropped with a warning
// before they reach a fly-in or the player's totals.
bool FiniteGrant(double amount, const char* what) {
    if (std::isfinite(amount)) return true;
    engine::LogSink::Warning(fmt::format("CurrencyUI: {} grant of {} ignored", what, amount));
    return false;
}
} // namespace

// Goes through the hook rather than straight to the bar. Without a replacement the hook runs
// CoinsThroughBar; gems and ultra currency have no such detour.
void CurrencyUI::GiveRewardedCoins(double amount, const FlyInStyle& style) {
    if (FiniteGrant(amount, "coin")) coinDisplay(amount, style);
}

void CurrencyUI::CoinsThroughBar(double amount, const FlyInStyle& style) {
    GrantThroughBar(CurrencyType::COMMON, amount, style);
}

void CurrencyUI::GiveRewardedGems(double amount, const FlyInStyle& style) {
    if (FiniteGrant(amount, "gem")) GrantThroughBar(CurrencyType::PREMIUM, amount, style);
}

void CurrencyUI::GiveRewardedUltraCurrency(double amount, const FlyInStyle& style) {
    if (FiniteGrant(amount, "ultra-currency")) GrantThroughBar(CurrencyType::ULTRA, amount, style);
}

void CurrencyUI::GrantThroughBar(CurrencyType type, double amount, const FlyInStyle& style) {
    CurrencyUI* ui = Instance();
    if (!ui || !ui->Usable()) {
        // No bar to fly through: the grant still reaches the player.
        Credit(type, amount);
        return;
    }
    switch (type) {
    case CurrencyType::COMMON:
        ui->StartCoins(amount, style);
        break;
    case CurrencyType::PREMIUM:
        ui->StartGems(amount, style);
        break;
    case CurrencyType::ULTRA:
        ui->StartUltra(amount, style);
        break;
    }
}

void CurrencyUI::GiveRewardedCoins(double amount, int originIndx, float delay, int maxCurrencyShown,
                                   float steeringSpeedMultiplier, float angleMin, float angleMax,
                                   float velocityMultiplier, bool earnedParticles, bool allowNoEffects) {
    // The style is filled by position, so these arguments must follow the field order of
    // FlyInStyle. Swapping two neighbouring floats would still compile.
    GiveRewardedCoins(amount,
                      FlyInStyle{originIndx, delay, maxCurrencyShown, steeringSpeedMultiplier, angleMin,
                                 angleMax, velocityMultiplier, earnedParticles, allowNoEffects});
}

void CurrencyUI::GiveRewardedGems(double amount, int originIndx, float delay, int maxCurrencyShown,
                                  float steeringSpeedMultiplier, float angleMin, float angleMax,
                                  float velocityMultiplier, bool earnedParticles) {
    // The closing false is allowNoEffects, which only StartCoins reads.
    GiveRewardedGems(amount, FlyInStyle{originIndx, delay, maxCurrencyShown, steeringSpeedMultiplier,
                                        angleMin, angleMax, velocityMultiplier, earnedParticles, false});
}

void CurrencyUI::GiveRewardedUltraCurrency(double amount, int originIndx, float delay, int maxCurrencyShown,
                                           float steeringSpeedMultiplier, float angleMin, float angleMax,
                                           float velocityMultiplier, bool earnedParticles) {
    GiveRewardedUltraCurrency(amount,
                              FlyInStyle{originIndx, delay, maxCurrencyShown, steeringSpeedMultiplier,
                                         angleMin, angleMax, velocityMultiplier, earnedParticles, false});
}

// Bypasses both coinDisplay and the lap-coin switch, since nothing is paid here. The credited flag
// passed at the end makes Pay do nothing and Outstanding return 0 for this fly-in.
void CurrencyUI::ShowCreditedCoins(double amount, const FlyInStyle& style) {
    if (!FiniteGrant(amount, "coin")) return;
    CurrencyUI* ui = Instance();
    if (!ui || !ui->Usable()) return;
    if (style.earnedParticles)
        if (engine::ParticleSystem* particles = ui->earnedCoinParticles.Get()) particles->Play();
    game::SoundManager::PlaySound2D(game::GameSound::RewardCoins, 1);
    ui->StartFlyIn(amount, CurrencyType::COMMON, style, false, true);
}

void CurrencyUI::ShowCreditedUltraCurrency(double amount, const FlyInStyle& style) {
    if (!FiniteGrant(amount, "ultra-currency")) return;
    CurrencyUI* ui = Instance();
    if (!ui || !ui->Usable()) return;
    game::SoundManager::PlaySound2D(game::GameSound::RewardUltra, 1);
    if (style.earnedParticles)
        if (engine::ParticleSystem* particles = ui->earnedUltraParticles.Get()) particles->Play();
    ui->StartFlyIn(amount, CurrencyType::ULTRA, style, false, true);
}

// Predicts what GiveCurrency will pay, without launching. For 120 with at most 50 icons the
// division gives 2.4: if RoundMoney makes that 2, 50 icons give 100 and the remainder is 20; if it
// makes it 3, the loop stops at 40 icons with 120 given and no remainder. Outstanding relies on
// this total for fly-ins that have not started.
CurrencyUI::FlyInPlan CurrencyUI::Plan(double amount, int maxCurrencyShown, int minShown) {
    FlyInPlan plan;
    const double shown = IconsToShow(amount, maxCurrencyShown, minShown);
    plan.share = engine::RoundMoney(amount / shown);
    double given = 0;
    CountLaunches(amount, shown, plan.share, minShown, plan.icons, given);
    plan.remainder = amount > given ? amount - given : 0;
    plan.total = given + plan.remainder;
    return plan;
}

bool CurrencyUI::Exists() {
    return coinDisplay.IsSet() || Instance() != nullptr;
}

// With the effects off, the amount still goes through a FlyIn, so a style's delay applies and a
// pause during that delay still pays it.
void CurrencyUI::StartCoins(double amount, const FlyInStyle& style) {
    // Lap coins may go without effects: the profile's switch decides.
    const bool effects = !style.allowNoEffects || *ProfileMenu::lapCoinsOn;
    if (effects) {
        if (style.earnedParticles)
            if (engine::ParticleSystem* particles = earnedCoinParticles.Get()) particles->Play();
        game::SoundManager::PlaySound2D(game::GameSound::RewardCoins, 1);
    }
    StartFlyIn(amount, CurrencyType::COMMON, style, !effects);
}

void CurrencyUI::StartGems(double amount, const FlyInStyle& style) {
    game::SoundManager::PlaySound2D(game::GameSound::RewardGems, 1);
    if (style.earnedParticles)
        if (engine::ParticleSystem* particles = earnedGemParticles.Get()) particles->Play();
    StartFlyIn(amount, CurrencyType::PREMIUM, style, false);
}

void CurrencyUI::StartUltra(double amount, const FlyInStyle& style) {
    game::SoundManager::PlaySound2D(game::GameSound::RewardUltra, 1);
    if (style.earnedParticles)
        if (engine::ParticleSystem* particles = earnedUltraParticles.Get()) particles->Play();
    StartFlyIn(amount, CurrencyType::ULTRA, style, false);
}

void CurrencyUI::StartFlyIn(double amount, CurrencyType type, const FlyInStyle& style, bool noEffects,
                            bool credited) {
    auto flyIn = std::make_shared<FlyIn>();
    flyIn->credited = credited;
    flyIn->amount = amount;
    flyIn->type = type;
    flyIn->style = style;
    flyIn->noEffects = noEffects;
    flyIn->minShown = minCurrencyShown;
    // Listed before the routine starts, because the routine may launch and pay within
    // StartRoutine. A finished fly-in stays listed until SettleFinished removes it.
    _flyIns.push_back(flyIn);
    // Runs at once up to its first wait: a grant without delay and without effects is credited here.
    flyIn->routine = StartRoutine(GiveCurrency(flyIn));
}

// The shared_ptr is taken by value so that the coroutine's frame owns the fly-in across its waits;
// a reference parameter could dangle after the first one.
engine::Routine CurrencyUI::GiveCurrency(std::shared_ptr<FlyIn> flyIn) {
    // Without a delay there is no wait at all, and the first icon is launched inside StartRoutine.
    if (flyIn->style.delay > 0) co_await engine::Wait::Seconds(flyIn->style.delay);
    FlyIn& f = *flyIn;
    f.phase = FlyIn::Phase::LAUNCHING;
    f.currencyShown = IconsToShow(f.amount, f.style.maxCurrencyShown, f.minShown);
    f.origin = OriginOf(f.style.originIndx);
    // Held as a Ref and looked up again after the loop, because the origin may be destroyed during
    // the waits between icons.
    engine::Ref<DingerOrigin> effects(f.origin ? f.origin->GetComponent<DingerOrigin>() : nullptr);
    if (DingerOrigin* e = effects.Get()) {
        e->StopAll(false);
        if (!f.noEffects) e->Play(f.type);
    }
    f.giveAmnt = engine::RoundMoney(f.amount / f.currencyShown);

    if (f.noEffects) {
        Pay(f, f.amount);
        // Marks everything as given, so the shortfall check at the end adds nothing.
        f.currencyGiven = f.amount;
    } else {
        // For small amounts the minimum icon count is the bound. With an amount of 3, a minimum of
        // 5 and a share of 1, five icons fly and pay 5; bounded by the amount, the loop would stop
        // after three.
        const double cover = std::max(f.amount, static_cast<double>(f.minShown));
        while (f.launched < f.currencyShown && f.currencyGiven < cover) {
            LaunchIcon(flyIn);
            // Both counters move in the same step as the launch, before the next wait. A
            // settlement during that wait then finds the icon in flying and its share in
            // currencyGiven, and counts it once.
            f.currencyGiven += f.giveAmnt;
            ++f.launched;
            co_await game::Util::WaitForSeconds(ICON_LAUNCH_WAIT, 0.1f);
        }
    }

    if (DingerOrigin* e = effects.Get()) e->StopAll(false);
    // From this phase on Outstanding no longer counts a shortfall, so no wait may come between
    // this line and the payment below: a settlement in that gap would stop the routine and lose
    // the remainder.
    f.phase = FlyIn::Phase::LAUNCHED;
    // An overshoot of the shares is kept; a shortfall is made up now, before the icons land.
    if (f.amount > f.currencyGiven) Pay(f, f.amount - f.currencyGiven);
}

void CurrencyUI::LaunchIcon(const std::shared_ptr<FlyIn>& flyIn) {
    FlyIn& f = *flyIn;
    // Looked up for each icon: if the origin is gone in mid-burst, the remaining icons start at
    // the bar itself.
    engine::Transform* origin = f.origin.Get();
    if (!origin) origin = transform();
    const engine::Vector3 at = origin->position();
    const engine::Prefab& prefab = TemplateOf(f.type);
    engine::GameObject* copy =
        prefab ? game::ObjectPoolManager::CreatePooled(prefab, at, engine::IdentityQuaternion()) : nullptr;
    CoinDinger* icon = copy ? copy->GetComponent<CoinDinger>() : nullptr;
    if (!icon) {
        // Nothing to fly: the share is paid as if the icon had landed.
        if (copy) game::ObjectPoolManager::DestroyPooled(copy);
        // The caller counts this launch like the others, so the share has to be paid here; with
        // nothing in flying, no landing would pay it.
        Pay(f, f.giveAmnt);
        return;
    }
    if (engine::Transform* parent = dingerParent.Get()) Reparent(copy->transform(), parent);
    // Scale and position are set after the reparenting, so the icon's start does not depend on
    // what the change of parent left behind.
    copy->transform()->SetLocalScale(icon->defaultScale);
    copy->transform()->SetPosition(at);
    copy->SetActive(true);

    const std::uint64_t token = ++g_launchCount;
    // The action captures the shared_ptr and calls a static method, so a landing needs neither the
    // bar nor its list to exist still.
    icon->Go(
        origin, TargetOf(f.type), [flyIn, token] { Landed(flyIn, token); }, f.style.steeringSpeedMultiplier,
        f.style.angleMin, f.style.angleMax, f.style.velocityMultiplier, true);
    // The flight number is read after Go, so that it belongs to this launch. SettleFinished
    // compares it to notice a pooled icon that has been launched again for something else.
    f.flying.push_back(FlyIn::Flight{engine::Ref<CoinDinger>(icon), token, icon->flight()});
}

void CurrencyUI::Landed(const std::shared_ptr<FlyIn>& flyIn, std::uint64_t token) {
    auto& flying = flyIn->flying;
    auto it =
        std::find_if(flying.begin(), flying.end(), [&](const FlyIn::Flight& f) { return f.token == token; });
    // Not listed: its share was credited already (the fly-in was settled at a pause).
    if (it == flying.end()) return;
    // Taken off the list before paying, so a settlement set off by the payment cannot count this
    // share a second time.
    flying.erase(it);
    Pay(*flyIn, flyIn->giveAmnt);
}

void CurrencyUI::Pay(const FlyIn& flyIn, double amount) {
    if (!flyIn.credited) Credit(flyIn.type, amount);
}

void CurrencyUI::Credit(CurrencyType type, double amount) {
    switch (type) {
    case CurrencyType::COMMON:
        GameController::GetCoins(amount);
        break;
    case CurrencyType::PREMIUM:
        GameController::GetGems(amount);
        break;
    case CurrencyType::ULTRA:
        GameController::GetUltraCurrency(amount);
        break;
    }
}

// Example for LAUNCHING: of 100 in 50 shares of 2, ten icons are launched and four still fly.
// Those four owe 8, the forty icons to come owe 80 and the remainder is 0, so 88 is owed; the six
// landed icons have paid the other 12.
double CurrencyUI::Outstanding(const FlyIn& f) {
    if (f.credited) return 0;
    const double inFlight = static_cast<double>(f.flying.size()) * f.giveAmnt;
    switch (f.phase) {
    case FlyIn::Phase::WAITING:
        return f.noEffects ? f.amount : Plan(f.amount, f.style.maxCurrencyShown, f.minShown).total;
    case FlyIn::Phase::LAUNCHING: {
        // Works on copies, so asking for the debt leaves the running launch loop untouched.
        int launched = f.launched;
        double given = f.currencyGiven;
        CountLaunches(f.amount, f.currencyShown, f.giveAmnt, f.minShown, launched, given);
        const double remainder = f.amount > given ? f.amount - given : 0;
        return inFlight + (given - f.currencyGiven) + remainder;
    }
    case FlyIn::Phase::LAUNCHED:
        return inFlight;
    }
    return 0;
}

double CurrencyUI::PendingAmount(CurrencyType type) const {
    double pending = 0;
    for (const auto& flyIn : _flyIns)
        if (flyIn->type == type) pending += Outstanding(*flyIn);
    return pending;
}

void CurrencyUI::CreditPendingShares() {
    if (_flyIns.empty()) return;
    std::vector<std::shared_ptr<FlyIn>> flyIns;
    // The list is emptied before anything is credited. A second call, such as OnDestroy after
    // OnDisable or a focus loss along with a pause, finds it empty and pays nothing twice.
    flyIns.swap(_flyIns);
    bool credited = false;
    for (const auto& flyIn : flyIns) {
        // Must be read before the flights are cleared and the phase is changed, since the debt is
        // worked out from both.
        const double owed = Outstanding(*flyIn);
        // Icons still in the air land without crediting: their landing finds nothing listed.
        flyIn->flying.clear();
        flyIn->phase = FlyIn::Phase::LAUNCHED;
        // A routine left running would go on launching icons after the app resumes and pay shares
        // that are settled here.
        if (flyIn->routine.IsRunning()) StopRoutine(flyIn->routine);
        if (owed != 0) {
            Credit(flyIn->type, owed);
            credited = true;
        }
    }
    // A routine stopped in mid-burst never reaches its own StopAll, so the origins' effects are
    // ended here.
    for (const auto& origin : dingerOrigin)
        if (origin)
            if (DingerOrigin* effects = origin->GetComponent<DingerOrigin>()) effects->StopAll(false);
    // The pause's save may have run before this; the credited amounts must reach the store too.
    if (credited) game::ZeltPlayerPrefs::Save();
}

// Runs each LateUpdate as the safety net for icons whose landing action never comes, then drops
// the fly-ins that are done.
void CurrencyUI::SettleFinished() {
    for (const auto& flyIn : _flyIns) {
        auto& flying = flyIn->flying;
        for (auto it = flying.begin(); it != flying.end();) {
            const CoinDinger* icon = it->icon.Get();
            // An icon taken out of the air without landing still pays its share.
            const bool lost = !icon || icon->flight() != it->flight || !icon->inFlight() ||
                              !icon->gameObject()->activeInHierarchy();
            if (lost) {
                // erase returns the next entry, so the iterator advances only in the other branch.
                // As in Landed, the entry goes before the payment.
                it = flying.erase(it);
                Pay(*flyIn, flyIn->giveAmnt);
            } else {
                ++it;
            }
        }
    }
    // An empty flying list alone is not enough: a fly-in still waiting out its delay, or between
    // two launches, has one too.
    std::erase_if(_flyIns, [](const std::shared_ptr<FlyIn>& f) {
        return f->phase == FlyIn::Phase::LAUNCHED && f->flying.empty();
    });
}

// A bar marked for destruction may still be found through Instance, but a fly-in started on it
// would not get to finish.
bool CurrencyUI::Usable() const {
    return isActiveAndEnabled() && !gameObject()->pendingDestroy();
}

// ---- places ----

engine::Transform* CurrencyUI::OriginOf(int originIndx) const {
    if (originIndx >= 0 && static_cast<size_t>(originIndx) < dingerOrigin.size())
        if (engine::Transform* origin = dingerOrigin[static_cast<size_t>(originIndx)].Get()) return origin;
    engine::LogSink::Warning(
        fmt::format("CurrencyUI: no fly-in origin {}; the icons start at the bar", originIndx));
    return transform();
}

// Asked for each icon, so when a submenu opens or closes in mid-burst, the later coins head for
// the other target.
engine::Transform* CurrencyUI::TargetOf(CurrencyType type) const {
    switch (type) {
    case CurrencyType::COMMON: {
        if (Submenus::SubMenuOpen() && coinDingerSubMenuTarget) return coinDingerSubMenuTarget.Get();
        return coinDingerTarget.Get();
    }
    case CurrencyType::PREMIUM:
        return gemDingerTarget.Get();
    case CurrencyType::ULTRA:
        return ultraDingerTarget.Get();
    }
    return nullptr;
}

const engine::Prefab& CurrencyUI::TemplateOf(CurrencyType type) const {
    switch (type) {
    case CurrencyType::PREMIUM:
        return gemDingerObj;
    case CurrencyType::ULTRA:
        return ultraDingerObj;
    case CurrencyType::COMMON:
        break;
    }
    return coinDingerObj;
}

// ---- the bar ----

void CurrencyUI::UpdateUI() {
    const double now = engine::Time::timeAsDouble();
    // A request that comes too early only sets the flag, and LateUpdate redraws once the time has
    // come. After a redraw at 10.0 s, requests at 10.02 and 10.07 end in one redraw in the first
    // frame from 10.1 s on. The totals are read when drawing, so merged requests lose no change.
    if (now < nextCurrencyUpdate) {
        currencyNeedsUpdate = true;
        return;
    }
    const std::string coins = game::Util::FormattedCurrency(GameController::numCoins, true);
    const std::string gems = game::Util::FormattedCurrency(GameController::numGems, true);
    const std::string ultra = game::Util::FormattedCurrency(GameController::numUltraCurrency, true);
    for (const auto& label : coinsText)
        if (label) label->SetText(coins);
    for (const auto& label : gemsText)
        if (label) label->SetText(gems);
    for (const auto& label : ultraCurrencyText)
        if (label) label->SetText(ultra);
    if (engine::Animator* pulse = coinTextAnim.Get()) pulse->SetTrigger(PULSE_TRIGGER);
    nextCurrencyUpdate = now + CURRENCY_UPDATE_PERIOD_LIMIT;
    currencyNeedsUpdate = false;
}

void CurrencyUI::ShowUI(bool show, bool withCoins) {
    if (engine::GameObject* counter = coinUI.Get()) counter->SetActive(withCoins);
    if (engine::Animator* bar = anim.Get()) bar->SetBool(OPEN_BOOL, show);
}

bool CurrencyUI::AnyMenusOpen() const {
    return std::any_of(childMenus.begin(), childMenus.end(), [](const engine::Ref<engine::GameObject>& menu) {
        return menu && menu->activeInHierarchy();
    });
}

bool CurrencyUI::IsRaceRewardsActive() const {
    return raceRewardsObj && raceRewardsObj->activeInHierarchy();
}

// LaunchIcon reads the origin's position for each icon, so moving origin 0 during a burst shifts
// the start of the icons still to come.
void CurrencyUI::RecenterOrigin(const engine::Transform* target) {
    if (!target || dingerOrigin.empty()) return;
    engine::Transform* origin = dingerOrigin.front().Get();
    const engine::Camera* camera = engine::Camera::main();
    if (!origin || !camera) return;
    // z is the depth in front of the camera, not a screen coordinate, which is why the origin
    // keeps its own z below. The depth test is written negated so that a NaN is turned away too.
    const engine::Vector3 screen = camera->WorldToScreenPoint(target->position());
    // Behind the camera there is no screen point to rise from.
    if (!(screen.z > 0)) return;
    // The bar's space is the screen's, so the screen point is the origin's place.
    origin->SetPosition(engine::Vector3(screen.x, screen.y, origin->position().z));
}

// Affects only the effects at the origins; running fly-ins go on launching and paying.
void CurrencyUI::StopAllDingerOrigins() {
    for (const auto& origin : dingerOrigin)
        if (origin)
            if (DingerOrigin* effects = origin->GetComponent<DingerOrigin>()) effects->StopAll(true);
}

// Only stores and shows the number. The gems are paid when AcceptOfferWallCredits runs.
void CurrencyUI::ShowOfferWallReward(int numGems) {
    offerWallCredits = numGems;
    if (engine::Text* label = offerWallRewardGems.Get()) label->SetText(std::to_string(numGems));
    if (engine::GameObject* window = offerwallRewardWindow.Get()) window->SetActive(true);
}

void CurrencyUI::AcceptOfferWallCredits() {
    // With nothing to pay, the window is still closed below.
    if (offerWallCredits > 0) {
        const int credits = offerWallCredits;
        // Taken out first, so a second press cannot pay the same credits again.
        offerWallCredits = 0;
        StartGems(credits, flyins::OFFER_WALL_GEMS);
    }
    if (engine::GameObject* window = offerwallRewardWindow.Get()) window->SetActive(false);
}

// ---- lifecycle ----

void CurrencyUI::Awake() {
    Singleton<CurrencyUI>::Awake();
    // A duplicate bar must leave before the hooks are set, or it would take them over from the
    // real one.
    if (isDuplicate()) return;
    game::CurrencyDisplayHook::updateUI.Set(this, [this] { UpdateUI(); });
    game::CurrencyDisplayHook::giveRewardedGems.Set(
        this, [this](double amount, int originIndx, float delay, int maxCurrencyShown, float steering,
                     float angleMin, float angleMax, float velocity, bool earnedParticles) {
            const FlyInStyle style{originIndx, delay,    maxCurrencyShown, steering, angleMin,
                                   angleMax,   velocity, earnedParticles,  false};
            // The hook is bound to this bar, which may be disabled at the time of the call; the
            // gems are then credited directly, as GrantThroughBar does.
            if (Usable())
                StartGems(amount, style);
            else
                GameController::GetGems(amount);
            return true;
        });
    // The profile menu is not in the garage yet; its lap-coin switch matters to the fly-ins.
    ProfileMenu::ReadStoredSwitches();
    UpdateUI();
}

void CurrencyUI::LateUpdate() {
    // Settled first, so that shares paid for lost icons are in the totals before a redraw due in
    // this frame.
    SettleFinished();
    if (currencyNeedsUpdate && engine::Time::timeAsDouble() >= nextCurrencyUpdate) UpdateUI();
}

void CurrencyUI::OnDisable() {
    // Its routines stop with it: what they still owe is paid now.
    CreditPendingShares();
}

// Usually OnDisable has emptied the list by now, and this call then does nothing.
void CurrencyUI::OnDestroy() {
    CreditPendingShares();
}

// Only the pause itself settles. On resuming there is nothing to restore, as the fly-ins were
// ended and paid.
void CurrencyUI::OnApplicationPause(bool paused) {
    if (paused) CreditPendingShares();
}

void CurrencyUI::OnApplicationFocus(bool focused) {
    if (!focused) CreditPendingShares();
}

void CurrencyUI::OnApplicationQuit() {
    CreditPendingShares();
}

void CurrencyUI::Describe(nlohmann::ordered_json& out) const {
    // Fly-ins that only show an amount credited before are counted here but add 0 to the pending
    // sums.
    out["flyIns"] = _flyIns.size();
    out["pending"] = {{"coins", PendingAmount(CurrencyType::COMMON)},
                      {"gems", PendingAmount(CurrencyType::PREMIUM)},
                      {"ultra", PendingAmount(CurrencyType::ULTRA)}};
}

} // namespace pitlane::menus
