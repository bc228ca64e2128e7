/*
 * Builds the garage's money screens in code and wires their buttons: the head-up canvas with the
 * offline-earnings popup, the currency exchange panel, and the speed-boost and time-warp submenus.
 * BuildEconomyMenus is the entry that ties them together: it makes the submenus first, then the
 * head-up canvas, then the exchange panel on top of that canvas. The builders store widgets in the
 * fields of menu components, and button presses go back to those components through Refs that are
 * checked on each call. The components sit on objects that stay active while the panels they
 * control are hidden, so they can be called when nothing is open.
 */
#include "game/scenes/EconomyWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/garage/MainMenu.h"
#include "game/garage/RaceArea.h"
#include "game/menus/BoostsData.h"
#include "game/menus/BoostsMenu.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/Submenus.h"
#include "game/menus/UltraCurrencyMenu.h"
#include "game/ui/UiKit.h"

#include <string>

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Placed;
using ui::Stretched;

namespace {

// Over the garage, under the full-screen menus and their toasts (a refusal's toast shows over the
// exchange panel) and under the currency bar (the coins fly to it).
constexpr int HUD_SORTING_ORDER = 3;
constexpr const char* OFFLINE_CONTROLLER = "OfflineEarningsPopup";
// Used for the speed-boost button on the head-up canvas and for the gauge inside the speed menu,
// so a new picture changes both.
constexpr const char* BADGE_SPRITE = "speed_badge";
constexpr const char* GLOW_SPRITE = "speed_glow";
// Drives both the speed-boost button and the 5x badge, so a change to this controller shows on
// both.
constexpr const char* BADGE_CONTROLLER = "BoostBadge";
constexpr const char* VIDEO_SPRITE = "icon_video";
constexpr const char* EXCHANGE_SPRITE = "button_exchange";
constexpr const char* CLOSE_SPRITE = "button_close";
constexpr const char* SHADE_SPRITE = "menu_backdrop";

// Captions.
constexpr const char* WELCOME_BACK = "qz_7301";
constexpr const char* EARNED_AWAY = "qz_7302";
constexpr const char* COLLECT = "qz_7303";
constexpr const char* DOUBLE = "qz_7304";
constexpr const char* TRIPLE = "qz_7305";
constexpr const char* EXCHANGE_TITLE = "qz_7310";
constexpr const char* PER_UNIT = "qz_7311";
constexpr const char* AMOUNT = "qz_7312";
constexpr const char* COST = "qz_7313";
constexpr const char* MIN = "qz_7314";
constexpr const char* MAX = "qz_7315";
constexpr const char* EXCHANGE_BUTTON = "qz_7316";
constexpr const char* SPEED_TITLE = "qz_7320";
constexpr const char* SPEED_TEXT = "qz_7321";
constexpr const char* SPEED_ADDS = "qz_7322";
constexpr const char* FREE = "qz_7323";
constexpr const char* WARP_TITLE = "qz_7330";
constexpr const char* WARP_HOURS = "qz_7331";
constexpr const char* SPEED_CONTROLLER = "SpeedBoostMenu";
constexpr const char* GAUGE_CONTROLLER = "SpeedGauge";
constexpr const char* WARP_CONTROLLER = "TimeWarpMenu";
// Shared by both submenu panels. Widgets placed from the centre have 480 to each side and 650 up
// and down.
constexpr Vector2 MENU_SIZE{960, 1300};

// Adds a text whose offset is measured from the parent's centre, positive y being up, and returns
// it so the caller can fill or keep it.
Text* Line(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, int font,
           const Color& color = palette::TEXT) {
    return AddLabel(Placed(name, parent, Vector2(0.5f, 0.5f), offset, size), font, color);
}

// A coloured button with a caption and, when given, a picture left of it.
Button* Pressable(const std::string& name, Transform* parent, Vector2 offset, Vector2 size,
                  const Color& color, const std::string& caption, const char* icon = nullptr) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0.5f), offset, size);
    AddImage(rect, color, true);
    // The icon takes a square of 0.8 of the height and the label gets the rest. For a 380 by 130
    // button the icon is 104 wide and centred 65 from the left, and the label is 276 wide, shifted
    // 52 to the right. Without an icon the label spans the whole button.
    const float iconSpace = icon ? size.y * 0.8f : 0;
    if (icon)
        AddSprite(
            Placed("Icon", rect, Vector2(0, 0.5f), Vector2(size.y * 0.5f, 0), Vector2(iconSpace, iconSpace)),
            icon);
    // Named Label because the time-warp menu finds its price texts by that name.
    RectTransform* text = Placed("Label", rect, Vector2(0.5f, 0.5f), Vector2(iconSpace / 2, 0),
                                 Vector2(size.x - iconSpace, size.y));
    AddLabel(text, ui::type::LABEL)->SetText(caption);
    return rect->gameObject()->AddComponent<Button>();
}

// A full-screen shade that takes every touch under a modal window.
RectTransform* Shade(const std::string& name, Transform* parent) {
    RectTransform* shade = Stretched(name, parent);
    AddSprite(shade, SHADE_SPRITE, true);
    return shade;
}

// A submenu's panel in the navigator's container, hidden, with its title.
RectTransform* MenuPanel(const std::string& name, Transform* container, const char* title) {
    RectTransform* panel = Placed(name, container, Vector2(0.5f, 0.5f), Vector2(0, 0), MENU_SIZE);
    AddImage(panel, palette::PANEL, true);
    AddLabel(Placed("Title", panel, Vector2(0.5f, 1), Vector2(0, -70), Vector2(900, 100)), ui::type::TITLE)
        ->SetText(Localizer::String(title));
    // The panel is returned still active; both submenu builders switch it off as their last step,
    // once it is filled.
    return panel;
}

// Writes a number without needless decimals. std::to_string gives six places, so 2.5 comes as
// "2.500000" and leaves as "2.5"; 10 comes as "10.000000", loses its zeros down to "10." and then
// the point. The point stops the trimming, which is why the zero of 10 survives. Values are
// rounded to six places: a third gives "0.333333".
std::string Trimmed(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

// Builds the speed menu in two places: the widgets on a panel under container, the component on
// holder. Switching the panel off therefore leaves the component running. The component receives
// the meter, time text, animators and buttons it has to change.
menus::SpeedBoostMenu* BuildSpeedBoostMenu(Transform* container, GameObject* holder) {
    const menus::BoostsData& data = menus::BoostsData::Assets();
    RectTransform* panel = MenuPanel("SpeedBoost", container, SPEED_TITLE);
    auto* menu = holder->AddComponent<menus::SpeedBoostMenu>();
    menu->ui = panel->gameObject();
    auto* anim = panel->gameObject()->AddComponent<Animator>();
    anim->controller = SPEED_CONTROLLER;
    menu->menuAnim = anim;
    Line("Text", panel, Vector2(0, 470), Vector2(860, 70), ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(SPEED_TEXT));

    RectTransform* gauge = Placed("Gauge", panel, Vector2(0.5f, 0.5f), Vector2(0, 200), Vector2(340, 340));
    AddSprite(gauge, BADGE_SPRITE);
    // A second Animator, apart from the panel's own, so the gauge can move while the menu opens or
    // closes.
    auto* gaugeAnim = gauge->gameObject()->AddComponent<Animator>();
    gaugeAnim->controller = GAUGE_CONTROLLER;
    menu->SpeedAnim = gaugeAnim;

    RectTransform* bar = Placed("Meter", panel, Vector2(0.5f, 0.5f), Vector2(0, -40), Vector2(760, 56));
    AddImage(bar, palette::BAR_BACK);
    Image* fill = AddImage(Stretched("Fill", bar, 6), palette::SPEED);
    // Starts empty; the menu changes the fill through meter.
    fill->MakeHorizontalFill(0);
    menu->meter = fill;
    menu->timeLeft = Line("TimeLeft", panel, Vector2(0, -120), Vector2(600, 90), ui::type::HEADING);

    // Dividing by 60.0 keeps part minutes: 90 seconds reads as 1.5 and 1800 as 30.
    const std::string adds = Localizer::String(SPEED_ADDS, false, {Trimmed(data.speedBoostSeconds / 60.0)});
    Line("Adds", panel, Vector2(0, -220), Vector2(800, 60), ui::type::BODY, palette::SPEED)->SetText(adds);
    Ref<menus::SpeedBoostMenu> ref(menu);
    // The price is turned into text once, when the menu is built, and is not refreshed from here.
    Button* buy = Pressable("BuyButton", panel, Vector2(-220, -370), Vector2(380, 130), palette::ACTION,
                            std::to_string(data.speedBoostGems), ui::sprite::GEM);
    buy->onClick.AddListener([ref] {
        if (menus::SpeedBoostMenu* m = ref.Get()) m->PressedBuyWithGems();
    });
    // Both buttons are kept as objects, not as Button components, so the menu can show or hide
    // them whole.
    menu->buyButton = buy->gameObject();
    Button* ad = Pressable("AdButton", panel, Vector2(220, -370), Vector2(380, 130), palette::ACCENT,
                           Localizer::String(FREE), VIDEO_SPRITE);
    ad->onClick.AddListener([ref] {
        if (menus::SpeedBoostMenu* m = ref.Get()) m->PressedWatchAd();
    });
    menu->adButton = ad->gameObject();

    // The 5x badge is the earning track's read-out: it pops when a 5x period is added and sparkles while
    // it runs.
    if (auto* area = GameObject::FindObjectOfType<garage::RaceArea>())
        if (GameObject* x5 = area->x5MultiplierObj.Get()) {
            // Reached only if a race area with its badge is already in the scene when the menus
            // are built; otherwise both x5 fields keep their initial values.
            auto* x5Anim = x5->AddComponent<Animator>();
            x5Anim->controller = BADGE_CONTROLLER;
            menu->x5Animator = x5Anim;
            menu->x5Particles =
                ui::Widget("X5Particles", x5->transform())->gameObject()->AddComponent<ParticleSystem>();
        }
    // Comes after all the widgets are in place. Only the panel is switched off, not the menu on
    // holder.
    panel->gameObject()->SetActive(false);
    return menu;
}

// Builds the time-warp menu, split like the speed menu: widgets on the panel, component on holder.
// It adds a relay on the panel that points back to the menu, and one row for each warp on offer.
menus::BoostsMenu* BuildTimeWarpMenu(Transform* container, GameObject* holder) {
    const menus::BoostsData& data = menus::BoostsData::Assets();
    RectTransform* panel = MenuPanel("Boosts", container, WARP_TITLE);
    auto* menu = holder->AddComponent<menus::BoostsMenu>();
    menu->ui = panel->gameObject();
    auto* anim = panel->gameObject()->AddComponent<Animator>();
    anim->controller = WARP_CONTROLLER;
    // One Animator serves both fields, so opening the menu and playing a boost run on the same
    // controller and cannot be treated as independent.
    menu->menuAnim = anim;
    menu->boostAnim = anim;
    // Sits on the panel beside the Animator, whereas the menu it points to lives on another
    // object.
    auto* relay = panel->gameObject()->AddComponent<menus::BoostMenuCoins>();
    relay->boostmenu = Ref<menus::BoostsMenu>(menu);

    RectTransform* gems = Placed("Gems", panel, Vector2(1, 1), Vector2(-150, -160), Vector2(240, 70));
    AddSprite(Placed("Icon", gems, Vector2(0, 0.5f), Vector2(32, 0), Vector2(56, 56)), ui::sprite::GEM);
    menu->GemText = AddLabel(Placed("Amount", gems, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(180, 70)),
                             ui::type::BODY, palette::GEM);
    // The count-down show: the warp's clock running down and its coins counting down beside it.
    menu->timeWarp =
        Line("Clock", panel, Vector2(0, 400), Vector2(500, 110), ui::type::DISPLAY, palette::SPEED);
    menu->awardAmount =
        Line("Award", panel, Vector2(0, 300), Vector2(700, 80), ui::type::HEADING, palette::COIN);

    Ref<menus::BoostMenuCoins> relayRef(relay);
    // Stops at whichever is smaller, the menu's fixed number of warps or the offers in the data.
    // Fewer offers give fewer rows, and extra ones are left out instead of running past the menu's
    // slots.
    for (int i = 0; i < menus::BoostsMenu::WARP_COUNT && static_cast<size_t>(i) < data.timeWarps.size();
         ++i) {
        const menus::TimeWarpOffer& offer = data.timeWarps[static_cast<size_t>(i)];
        // Rows step down by 210 from 140, so they sit at 140, -70, -280 and so on. At 180 high,
        // they leave a gap of 30.
        RectTransform* row = Placed("Warp" + std::to_string(i), panel, Vector2(0.5f, 0.5f),
                                    Vector2(0, 140 - 210.0f * static_cast<float>(i)), Vector2(900, 180));
        AddImage(row, palette::SPACE);
        AddLabel(Placed("Caption", row, Vector2(0, 1), Vector2(220, -45), Vector2(400, 60)), ui::type::BODY)
            ->SetText(Localizer::String(WARP_HOURS, false, {Trimmed(offer.hours)}));
        AddSprite(Placed("Icon", row, Vector2(0, 0), Vector2(60, 60), Vector2(64, 64)), ui::sprite::COIN);
        menu->coins[static_cast<size_t>(i)] =
            AddLabel(Placed("Payout", row, Vector2(0, 0), Vector2(250, 60), Vector2(330, 70)),
                     ui::type::HEADING, palette::COIN);
        // A video offer gets the accent colour, the free caption and the video picture, and its
        // gem price is not shown; any other offer shows its price in gems.
        Button* button = Pressable("Button", row, Vector2(250, 0), Vector2(300, 130),
                                   offer.video ? palette::ACCENT : palette::ACTION,
                                   offer.video ? Localizer::String(FREE) : std::to_string(offer.gems),
                                   offer.video ? VIDEO_SPRITE : ui::sprite::GEM);
        // A video row records its button and leaves its price slot untouched; a gem row records
        // its price label under its own row number. If row 1 were the video, slots 0 and 2 would
        // be filled and slot 1 left as it was. The size check covers a price list shorter than the
        // rows.
        if (offer.video)
            menu->adButton = button->gameObject();
        else if (static_cast<size_t>(i) < menu->prices.size())
            menu->prices[static_cast<size_t>(i)] =
                button->transform()->Find("Label")->gameObject()->GetComponent<Text>();
        // Each warp button names its warp to the relay and then asks for it.
        button->onClick.AddListener([relayRef, i] {
            // The row number is captured by value, so each button keeps its own after the loop has
            // moved on. The relay is checked first because the menu is reached through it.
            menus::BoostMenuCoins* r = relayRef.Get();
            if (!r) return;
            r->SetAwardType(i);
            if (menus::BoostsMenu* m = r->boostmenu.Get()) m->PressedBoostButton(i);
        });
    }
    panel->gameObject()->SetActive(false);
    return menu;
}

// Builds everything and connects what spans several parts. The main menu must come before the
// exchange panel, which is built on it, and before the lookup of the speed button, which is its
// child.
void BuildEconomyMenus(Transform* root, Transform* container, Transform* hud, menus::Submenus* submenus) {
    // The menus live on the navigator's object: they run (boost flags, the warp's show) while shut.
    submenus->speedBoostMenu = BuildSpeedBoostMenu(container, submenus->gameObject());
    submenus->boostsMenu = BuildTimeWarpMenu(container, submenus->gameObject());
    garage::MainMenu* main = BuildMainMenu(root);
    BuildExchangePanel(main);

    Ref<menus::Submenus> ref(submenus);
    // The button is found by the name BuildMainMenu gives it; renaming it there without changing
    // this leaves it without a listener and the navigator without its animator.
    if (Transform* speed = main->transform()->Find("SpeedBoostButton")) {
        submenus->newSpeedBoostAnim = speed->gameObject()->GetComponent<Animator>();
        speed->gameObject()->GetComponent<Button>()->onClick.AddListener([ref] {
            if (menus::Submenus* s = ref.Get()) s->OpenSpeedBoostMenu();
        });
    }
    // The time warps' button beside the race button on the garage's own screen.
    if (const ui::ButtonArt* art = ui::FindGarageButton("Boosts")) {
        // Made only if the garage's button table has an entry for it; without one the menu exists
        // but has no button here.
        RectTransform* button =
            Placed("BoostsButton", hud, Vector2(0, 0), Vector2(280, 100), Vector2(150, 150));
        AddSprite(button, art->sprite, true);
        ui::AddCaption(button, art->caption, ui::type::LABEL);
        button->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
            if (menus::Submenus* s = ref.Get()) s->OpenBoostsMenu();
        });
    }
}

// Builds the head-up canvas under root with MainMenu on the canvas object itself. The speed-boost
// button and the offline-earnings popup are its children, and their changing parts are stored in
// the menu's fields.
garage::MainMenu* BuildMainMenu(Transform* root) {
    Canvas* canvas = Canvas::Create("Hud", HUD_SORTING_ORDER, RenderMode::SCREEN_SPACE_OVERLAY);
    canvas->rectTransform()->SetParent(root, true);
    Transform* hud = canvas->transform();
    auto* menu = hud->gameObject()->AddComponent<garage::MainMenu>();

    // The speed-boost button, with its glow and countdown shown while the boost runs.
    RectTransform* speed =
        Placed("SpeedBoostButton", hud, Vector2(0, 1), Vector2(90, -430), Vector2(120, 120));
    AddSprite(speed, BADGE_SPRITE, true);
    // Left without a listener, because opening the speed menu takes the navigator, which is not
    // known here; BuildEconomyMenus adds it.
    speed->gameObject()->AddComponent<Button>();
    speed->gameObject()->AddComponent<Animator>()->controller = BADGE_CONTROLLER;
    RectTransform* glow = Stretched("Glow", speed, -10);
    AddSprite(glow, GLOW_SPRITE);
    menu->boostImage = glow->gameObject();
    Text* countdown =
        AddLabel(Placed("BoostTime", speed, Vector2(0.5f, 0), Vector2(0, -30), Vector2(170, 48)),
                 ui::type::CAPTION, palette::SPEED);
    menu->boostTime = countdown;
    // The button itself stays visible; just its glow and countdown are switched off.
    glow->gameObject()->SetActive(false);
    countdown->gameObject()->SetActive(false);

    // The offline-earnings popup.
    RectTransform* popup = Shade("OfflineEarnings", hud);
    // The popup object carries three components: the popup's own, its Animator and a relay that
    // points back to MainMenu. MainMenu keeps the object and the Animator, so it can reach the
    // popup while it is hidden.
    popup->gameObject()->AddComponent<garage::OfflineEarningsPopup>();
    auto* anim = popup->gameObject()->AddComponent<Animator>();
    anim->controller = OFFLINE_CONTROLLER;
    auto* relay = popup->gameObject()->AddComponent<garage::OfflineEarnings>();
    relay->mainmenu = Ref<garage::MainMenu>(menu);
    menu->offlineEarningsPopup = popup->gameObject();
    menu->offlineEarnigsAnim = anim;

    RectTransform* window = Placed("Window", popup, Vector2(0.5f, 0.5f), Vector2(0, 60), Vector2(900, 900));
    // Stands above the shade, which covers the whole screen and takes the touches that miss the
    // window.
    AddImage(window, palette::PANEL, true);
    menu->offlineEarnings_normal = window->gameObject();
    Line("Title", window, Vector2(0, 360), Vector2(820, 100), ui::type::TITLE)
        ->SetText(Localizer::String(WELCOME_BACK));
    Line("Caption", window, Vector2(0, 260), Vector2(820, 60), ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(EARNED_AWAY));
    RectTransform* amount = Placed("Amount", window, Vector2(0.5f, 0.5f), Vector2(0, 130), Vector2(700, 120));
    AddSprite(Placed("Icon", amount, Vector2(0, 0.5f), Vector2(60, 0), Vector2(96, 96)), ui::sprite::COIN);
    // MainMenu keeps a list of amount texts, and this window adds its one label to it.
    menu->offlineEarningsAmountTexts.emplace_back(
        AddLabel(Placed("Label", amount, Vector2(0.5f, 0.5f), Vector2(50, 0), Vector2(580, 120)),
                 ui::type::DISPLAY, palette::COIN));

    Ref<garage::MainMenu> ref(menu);
    Button* video = Pressable("VideoButton", window, Vector2(0, -60), Vector2(640, 120), palette::ACCENT,
                              Localizer::String(TRIPLE), VIDEO_SPRITE);
    video->onClick.AddListener([ref] {
        if (garage::MainMenu* m = ref.Get()) m->PressedAdForDouble();
    });
    // The 10 is a literal put into the caption. The press passes no amount, so the caption and the
    // sum MainMenu works with are set separately.
    Button* gems = Pressable("GemsButton", window, Vector2(0, -200), Vector2(640, 120), palette::ACTION,
                             Localizer::String(DOUBLE, false, {"10"}), ui::sprite::GEM);
    gems->onClick.AddListener([ref] {
        if (garage::MainMenu* m = ref.Get()) m->PressedGemsForTriple();
    });
    Button* collect = Pressable("CollectButton", window, Vector2(0, -340), Vector2(400, 110),
                                palette::CONFIRM, Localizer::String(COLLECT));
    collect->onClick.AddListener([ref] {
        if (garage::MainMenu* m = ref.Get()) m->AcceptOfflineEarnings(1);
    });
    // The daily bonus gems' button exists but nothing raises the bonus: it stays hidden.
    RectTransform* daily = Placed("DailyGems", window, Vector2(1, 1), Vector2(-70, -70), Vector2(96, 96));
    AddSprite(daily, ui::sprite::GEM, true);
    menu->dailyGemsButton = daily->gameObject();
    daily->gameObject()->SetActive(false);
    // Switched off last, with all its widgets and listeners in place, so showing it needs no
    // further setup.
    popup->gameObject()->SetActive(false);
    return menu;
}

// Builds the exchange panel on the head-up canvas. The component joins MainMenu on the canvas
// object, not on the panel, so the open button can call it while the panel is hidden.
menus::UltraCurrencyMenu* BuildExchangePanel(garage::MainMenu* hudMenu) {
    Transform* hud = hudMenu->transform();
    auto* menu = hud->gameObject()->AddComponent<menus::UltraCurrencyMenu>();
    // Taken from the boosts data once, at build time; the menu works from its own field
    // afterwards.
    menu->ultraCost = menus::BoostsData::Assets().ultraCost;
    Ref<menus::UltraCurrencyMenu> ref(menu);

    // Opened by a button under the ultra-currency counter.
    RectTransform* open = Placed("ExchangeButton", hud, Vector2(1, 1), Vector2(-300, -215), Vector2(96, 96));
    AddSprite(open, EXCHANGE_SPRITE, true);
    open->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (menus::UltraCurrencyMenu* m = ref.Get()) m->Open(true);
    });

    RectTransform* panel = Shade("Exchange", hud);
    menu->UltraCurrencyExchangeUI = panel->gameObject();
    RectTransform* window = Placed("Window", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(900, 980));
    AddImage(window, palette::PANEL, true);
    Line("Title", window, Vector2(0, 400), Vector2(820, 100), ui::type::TITLE)
        ->SetText(Localizer::String(EXCHANGE_TITLE));

    // One line of the table below: its caption, height and picture, and the menu field that
    // receives the value text. Pointing at the field lets a single loop build the rows and still
    // fill different members.
    struct Row {
        const char* name;
        const char* caption;
        float y;
        const char* icon;
        Ref<Text>* label;
    };
    const Row rows[] = {{"PerUnit", PER_UNIT, 280, ui::sprite::COIN, &menu->ultraCostText},
                        {"Amount", AMOUNT, 140, ui::sprite::ULTRA, &menu->exchangeAmountText},
                        {"Cost", COST, 0, ui::sprite::COIN, &menu->costText}};
    // The value texts get no content here; the menu writes them through the fields filled at the
    // end of each pass.
    for (const Row& row : rows) {
        RectTransform* line =
            Placed(row.name, window, Vector2(0.5f, 0.5f), Vector2(0, row.y), Vector2(800, 100));
        AddLabel(Placed("Caption", line, Vector2(0, 0.5f), Vector2(150, 0), Vector2(300, 80)), ui::type::BODY,
                 palette::TEXT_DIM)
            ->SetText(Localizer::String(row.caption));
        AddSprite(Placed("Icon", line, Vector2(0.5f, 0.5f), Vector2(20, 0), Vector2(64, 64)), row.icon);
        *row.label = AddLabel(Placed("Value", line, Vector2(1, 0.5f), Vector2(-170, 0), Vector2(320, 80)),
                              ui::type::HEADING);
    }

    // Plus and minus repeat while held: the press starts, the release (or leaving the panel) ends it.
    const auto held = [&](const std::string& name, Vector2 offset, const char* caption, bool increase) {
        // This helper runs only inside this function, so it may capture the window by reference.
        // The listeners outlive the function, so they copy ref and increase instead.
        RectTransform* rect = Placed(name, window, Vector2(0.5f, 0.5f), offset, Vector2(140, 120));
        AddImage(rect, palette::ACTION, true);
        AddLabel(Stretched("Label", rect), ui::type::TITLE)->SetText(caption);
        // An EventTrigger is used rather than a Button because press and release each need their
        // own call, while a click reports just once.
        auto* trigger = rect->gameObject()->AddComponent<EventTrigger>();
        trigger->onPointerDown.AddListener([ref, increase](PointerEventData&) {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->OnChangeExchange(increase);
        });
        trigger->onPointerUp.AddListener([ref](PointerEventData&) {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->OnDoneChangeExchange();
        });
    };
    held("Minus", Vector2(-160, -150), "-", false);
    held("Plus", Vector2(160, -150), "+", true);
    // Unlike plus and minus, this acts once per click, so a normal button is enough.
    Pressable("Min", window, Vector2(-340, -150), Vector2(150, 100), palette::BAR_BACK,
              Localizer::String(MIN))
        ->onClick.AddListener([ref] {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->OnMinPressed();
        });
    Pressable("Max", window, Vector2(340, -150), Vector2(150, 100), palette::BAR_BACK, Localizer::String(MAX))
        ->onClick.AddListener([ref] {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->OnMaxPressed();
        });
    // Has the same name as the button that opens the panel but a different parent, so a lookup by
    // name must start from the right one.
    Pressable("ExchangeButton", window, Vector2(0, -330), Vector2(460, 120), palette::CONFIRM,
              Localizer::String(EXCHANGE_BUTTON), ui::sprite::ULTRA)
        ->onClick.AddListener([ref] {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->ExchangePressed();
        });
    RectTransform* close = Placed("CloseButton", window, Vector2(1, 1), Vector2(-60, -60), Vector2(90, 90));
    AddSprite(close, CLOSE_SPRITE, true);
    // Closing goes through the same Open call as opening, with false, so both directions stay in
    // one method.
    close->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (menus::UltraCurrencyMenu* m = ref.Get()) m->Open(false);
    });
    // Hidden directly rather than through Open(false), so building the panel does not run the
    // menu's closing steps.
    panel->gameObject()->SetActive(false);

    // The panel counts as a menu of the currency bar: the board takes no touch under it and the offline
    // check does not pop up over it.
    if (menus::CurrencyUI* bar = menus::CurrencyUI::Instance()) {
        // Entries that no longer refer to an object are dropped first, so the list does not
        // collect dead ones when the panel is built again. The bar must exist by now: if there is
        // no instance, the panel is not registered.
        std::erase_if(bar->childMenus, [](const Ref<GameObject>& m) { return !m; });
        bar->childMenus.emplace_back(panel->gameObject());
    }
    return menu;
}

} // namespace pitlane::game
