/*
 * Builds the currency bar's widget tree in code and wires its labels, icons, effects and windows
 * into a CurrencyUI component. BuildCurrencyBar returns an existing bar if there is one; otherwise
 * it makes sure the animation controllers are loaded and runs Build between BeginBuild and
 * EndBuild. The icon templates made here carry the CoinDinger component that does the flying, and
 * their targets are the counter icons. The sheen runs on its own as an endless routine that waits
 * a random time and fires a trigger.
 */
#include "game/menus/CurrencyBar.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/platform/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/GamePaths.h"
#include "game/menus/CoinDinger.h"
#include "game/menus/CurrencyUI.h"
#include "game/ui/UiKit.h"

#include <iterator>
#include <string>

namespace pitlane::menus {

using namespace pitlane::engine;

namespace {

// Above the scenes' own canvases, below anything that must cover the bar.
constexpr int BAR_SORTING_ORDER = 5;
constexpr float BAR_HEIGHT = 140;
constexpr float COUNTER_FONT_SIZE = game::ui::type::HEADING;
constexpr float ICON_SIZE = 64;
constexpr float DINGER_SIZE = 56;
// These names are both looked up in the animation library and given to the animators, so they have
// to match the controllers in the loaded assets.
constexpr const char* BAR_CONTROLLER = "CurrencyBar";
constexpr const char* COUNTER_CONTROLLER = "CoinCounter";
constexpr const char* SHEEN_CONTROLLER = "CurrencyUISheen";

namespace palette = game::ui::palette;
namespace sprites = game::ui::sprite;
const Color BAR_COLOR = palette::STRIP;
const Color PANEL_COLOR = palette::PANEL;
const Color BUTTON_COLOR = palette::CONFIRM;
const Color COIN_COLOR = palette::COIN;
const Color GEM_COLOR = palette::GEM;
const Color ULTRA_COLOR = palette::ULTRA;

// Origins, as offsets from the screen's centre: lap coins rise from the track's drop area (the track
// camera moves this one onto the finish line), gems and most coin grants come from the middle.
const Vector2 ORIGIN_OFFSETS[] = {{0, 570}, {0, 0}, {0, -200}};

using game::ui::AddImage;
using game::ui::Placed;
using game::ui::Stretched;
using game::ui::Widget;

Text* AddLabel(RectTransform* rect, float fontSize, const Color& color) {
    return game::ui::AddLabel(rect, static_cast<int>(fontSize), color);
}

Animator* AddAnimator(GameObject* go, const char* controller) {
    auto* animator = go->AddComponent<Animator>();
    animator->controller = controller;
    return animator;
}

// The effect stays idle until something plays it. With an emission rate of 0 the one burst is all
// it emits, and at speed 250 for 0.6 s a particle travels about 150 units.
ParticleSystem* AddBurst(const std::string& name, Transform* parent, const Color& color) {
    auto* particles = Widget(name, parent)->gameObject()->AddComponent<ParticleSystem>();
    particles->playOnAwake = false;
    particles->loop = false;
    particles->duration = 0.5f;
    particles->emissionRate = 0;
    particles->bursts = {ParticleSystem::Burst{0, 12}};
    particles->startLifetime = 0.6f;
    particles->startSpeed = 250;
    particles->startSize = 14;
    particles->startColor = color;
    particles->shapeAngle = 180;
    return particles;
}

// The pieces of one counter that Build hands on to CurrencyUI: the label for the amount, the icon
// as fly-in target and the burst for earnings.
struct Counter {
    Text* label = nullptr;
    Transform* icon = nullptr;
    ParticleSystem* particles = nullptr;
};

// A counter label across its part of the strip, the currency's icon at its left end.
Counter BuildCounter(const std::string& name, Transform* bar, float from, float to, const Color& color,
                     const char* sprite) {
    RectTransform* rect = Widget(name, bar);
    // The range is a fraction of the strip's width, and zero offsets make the label fill it
    // exactly. On a strip 1000 wide, gems from 0.4 to 0.7 cover 400 to 700.
    rect->SetAnchors(Vector2(from, 0), Vector2(to, 1));
    rect->SetOffsetMin(Vector2(0, 0));
    rect->SetOffsetMax(Vector2(0, 0));
    Counter counter;
    counter.label = AddLabel(rect, COUNTER_FONT_SIZE, color);
    RectTransform* icon =
        Placed("Icon", rect, Vector2(0, 0.5f), Vector2(ICON_SIZE, 0), Vector2(ICON_SIZE, ICON_SIZE));
    game::ui::AddSprite(icon, sprite);
    counter.icon = icon;
    // A child of the icon, so the burst comes from the place where the flying icons land.
    counter.particles = AddBurst("Earned", icon, color);
    return counter;
}

// The optional spin animator is left unset, so CoinDinger skips its random spin offset for these
// icons. Size and curve are set here; the flight values come with each launch.
GameObject* BuildDinger(const std::string& name, Transform* parent, const char* sprite, bool premium) {
    RectTransform* rect = Widget(name, parent);
    rect->SetSizeDelta(Vector2(DINGER_SIZE, DINGER_SIZE));
    game::ui::AddSprite(rect, sprite);
    auto* dinger = rect->gameObject()->AddComponent<CoinDinger>();
    dinger->isPremium = premium;
    dinger->scaleCurve = DingerScaleCurve();
    return rect->gameObject();
}

// One missing controller is enough to load the default assets, while a library that already has
// all three is left as it is.
void EnsureAnimationData() {
    const auto& library = AnimationLibrary::Default();
    if (library->FindController(BAR_CONTROLLER) && library->FindController(COUNTER_CONTROLLER) &&
        library->FindController(SHEEN_CONTROLLER))
        return;
    AnimationLibrary::LoadDefault(game::GamePaths::AssetsDir());
}

// The shine draws from the same named stream as the icons' launch angles, which keeps its waits
// out of the other random streams.
RandomStream& CosmeticStream() {
    return engine::StreamFor("cosmetic");
}

CurrencyUI* Build(Transform* parent) {
    RectTransform* root = nullptr;
    CurrencyUI* ui = nullptr;
    // Only the canvas made here is kept across scene loads. A bar under a parent must not be
    // marked so, since it belongs to that parent.
    if (parent) {
        root = Stretched("CurrencyUI", parent);
        ui = root->gameObject()->AddComponent<CurrencyUI>();
    } else {
        Canvas* canvas = Canvas::Create("CurrencyUI", BAR_SORTING_ORDER, RenderMode::SCREEN_SPACE_OVERLAY);
        root = canvas->rectTransform();
        ui = root->gameObject()->AddComponent<CurrencyUI>();
        ui->dontDestroyOnLoad = true;
    }

    // The strip and its counters.
    RectTransform* bar = Widget("Bar", root);
    // Anchored along the whole top edge with the pivot at the top: a width delta of 0 means full
    // width, and the height reaches down from the edge.
    bar->SetAnchors(Vector2(0, 1), Vector2(1, 1));
    bar->SetPivot(Vector2(0.5f, 1));
    bar->SetSizeDelta(Vector2(0, BAR_HEIGHT));
    bar->SetAnchoredPosition(Vector2(0, 0));
    AddImage(bar, BAR_COLOR, true);
    ui->anim = AddAnimator(bar->gameObject(), BAR_CONTROLLER);
    const Counter coins = BuildCounter("Coins", bar, 0, 0.4f, COIN_COLOR, sprites::COIN);
    const Counter gems = BuildCounter("Gems", bar, 0.4f, 0.7f, GEM_COLOR, sprites::GEM);
    const Counter ultra = BuildCounter("Ultra", bar, 0.7f, 1, ULTRA_COLOR, sprites::ULTRA);
    ui->coinTextAnim = AddAnimator(coins.label->gameObject(), COUNTER_CONTROLLER);
    RectTransform* sheen = Stretched("Sheen", bar);
    auto* shine = sheen->gameObject()->AddComponent<CurrencyUISheen>();
    shine->shineAnim = AddAnimator(sheen->gameObject(), SHEEN_CONTROLLER);

    // The coin counter that submenus show under the strip.
    RectTransform* coinUI = Widget("CoinUI", root);
    coinUI->SetAnchors(Vector2(0, 1), Vector2(0, 1));
    coinUI->SetPivot(Vector2(0, 1));
    coinUI->SetSizeDelta(Vector2(420, 110));
    // Its top lies 140 + 24 = 164 below the screen's top, which leaves a gap of 24 under the
    // strip.
    coinUI->SetAnchoredPosition(Vector2(24, -(BAR_HEIGHT + 24)));
    AddImage(coinUI, BAR_COLOR, false);
    Text* subMenuCoins = AddLabel(Stretched("Coins", coinUI), game::ui::type::HEADING - 8, COIN_COLOR);
    RectTransform* subMenuIcon =
        Placed("Icon", coinUI, Vector2(0, 0.5f), Vector2(ICON_SIZE, 0), Vector2(ICON_SIZE, ICON_SIZE));
    game::ui::AddSprite(subMenuIcon, sprites::COIN);
    // Starts hidden, as do the two windows further down; CurrencyUI gets the objects so that they
    // can be switched on later.
    coinUI->gameObject()->SetActive(false);

    // Both coin labels go into one list, since the strip and the submenu counter show the same
    // currency. Each has its own icon as a separate fly-in target.
    ui->coinsText = {coins.label, subMenuCoins};
    ui->gemsText = {gems.label};
    ui->ultraCurrencyText = {ultra.label};
    ui->coinDingerTarget = coins.icon;
    ui->coinDingerSubMenuTarget = static_cast<Transform*>(subMenuIcon);
    ui->gemDingerTarget = gems.icon;
    ui->ultraDingerTarget = ultra.icon;
    ui->earnedCoinParticles = coins.particles;
    ui->earnedGemParticles = gems.particles;
    ui->earnedUltraParticles = ultra.particles;
    ui->coinUI = coinUI->gameObject();

    // The fly-in origins.
    for (size_t i = 0; i < std::size(ORIGIN_OFFSETS); ++i) {
        RectTransform* origin = Placed("Origin" + std::to_string(i), root, Vector2(0.5f, 0.5f),
                                       ORIGIN_OFFSETS[i], Vector2(10, 10));
        auto* effects = origin->gameObject()->AddComponent<DingerOrigin>();
        // Every origin gets a burst for each currency, so DingerOrigin can play any currency from
        // any place.
        effects->coinParticles = AddBurst("CoinParticles", origin, COIN_COLOR);
        effects->gemParticles = AddBurst("GemParticles", origin, GEM_COLOR);
        effects->ultraParticles = AddBurst("UltraParticles", origin, ULTRA_COLOR);
        ui->dingerOrigin.emplace_back(static_cast<Transform*>(origin));
    }

    // The bar's own menus: the race-rewards popup (filled by the race board) and the offer-wall window.
    RectTransform* raceRewards = Stretched("RaceRewards", root);
    raceRewards->gameObject()->SetActive(false);
    RectTransform* offerWall =
        Placed("OfferWallReward", root, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(800, 520));
    AddImage(offerWall, PANEL_COLOR, true);
    Text* offerGems =
        AddLabel(Placed("Gems", offerWall, Vector2(0.5f, 0.6f), Vector2(0, 0), Vector2(600, 160)),
                 game::ui::type::DISPLAY, GEM_COLOR);
    RectTransform* accept = Placed("Accept", offerWall, Vector2(0.5f, 0), Vector2(0, 110), Vector2(360, 120));
    AddImage(accept, BUTTON_COLOR, true);
    auto* acceptButton = accept->gameObject()->AddComponent<Button>();
    // The bar is looked up through a Ref when the button is pressed, so the listener holds no raw
    // pointer to it.
    acceptButton->onClick.AddListener(ui, [bar = Ref<CurrencyUI>(ui)] {
        if (CurrencyUI* owner = bar.Get()) owner->AcceptOfferWallCredits();
    });
    offerWall->gameObject()->SetActive(false);
    ui->raceRewardsObj = raceRewards->gameObject();
    ui->offerWallRewardGems = offerGems;
    ui->offerwallRewardWindow = offerWall->gameObject();
    ui->childMenus = {raceRewards->gameObject(), offerWall->gameObject()};

    // Icons fly above everything else of the bar.
    ui->dingerParent = static_cast<Transform*>(Stretched("Dingers", root));
    ui->coinDingerObj = CoinDingerPrefab();
    ui->gemDingerObj = GemDingerPrefab();
    ui->ultraDingerObj = UltraDingerPrefab();
    return ui;
}

} // namespace

// When a bar already exists the parent passed in is ignored, and the kept bar stays where it was
// built.
CurrencyUI* BuildCurrencyBar(Transform* canvasOrParent) {
    if (CurrencyUI* kept = CurrencyUI::Instance()) return kept;
    // Loaded before the build so that the controllers can be found by the time the new animators
    // start.
    EnsureAnimationData();
    Runtime& runtime = Runtime::Current();
    // Fields are set before the bar's creation step runs.
    runtime.BeginBuild();
    CurrencyUI* ui = Build(canvasOrParent);
    runtime.EndBuild();
    return ui;
}

// The template is made on the first call and the same object is returned from then on. Pools keyed
// on it would not be shared if each call made a new one.
const Prefab& CoinDingerPrefab() {
    static const Prefab prefab = MakePrefab("CoinDinger", [](Transform* parent) {
        return BuildDinger("CoinDinger", parent, sprites::COIN, false);
    });
    return prefab;
}

const Prefab& GemDingerPrefab() {
    static const Prefab prefab = MakePrefab(
        "GemDinger", [](Transform* parent) { return BuildDinger("GemDinger", parent, sprites::GEM, true); });
    return prefab;
}

// Built as premium like the gem, so ultra icons land with the gem sound too.
const Prefab& UltraDingerPrefab() {
    static const Prefab prefab = MakePrefab("UltraDinger", [](Transform* parent) {
        return BuildDinger("UltraDinger", parent, sprites::ULTRA, true);
    });
    return prefab;
}

AnimationCurve DingerScaleCurve() {
    // The scale rises from 0.4 to full size over the first fifth of the way, holds until 0.85 and
    // then falls towards 0.6. For an icon launched 1000 pixels away, full size lasts from 800 to
    // 150 pixels before the target.
    return AnimationCurve({Keyframe{0, 0.4f, 0, 3}, Keyframe{0.2f, 1, 0, 0}, Keyframe{0.85f, 1, 0, 0},
                           Keyframe{1, 0.6f, -2, 0}});
}

// ---- CurrencyUISheen ----

void CurrencyUISheen::Start() {
    // The first wait may be as short as 0 s, unlike the later ones, which have a lower bound of 8
    // s.
    shineWaitTime = CosmeticStream().Range(0.0f, FIRST_WAIT_MAX);
    StartRoutine(Shine());
}

// The loop has no exit of its own. A missing animator only skips that sweep, and a new wait is
// drawn after each pass so the sweeps keep no fixed rhythm.
Routine CurrencyUISheen::Shine() {
    while (true) {
        co_await Wait::Seconds(shineWaitTime);
        if (Animator* animator = shineAnim.Get()) animator->SetTrigger(SHINE_TRIGGER);
        shineWaitTime = CosmeticStream().Range(WAIT_MIN, WAIT_MAX);
    }
}

} // namespace pitlane::menus
