#include "game/scenes/EconomyWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/garage/MainMenu.h"
#include "game/menus/BoostsData.h"
#include "game/menus/CurrencyUI.h"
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

// Over the garage and its menus, under the currency bar (the coins fly to it).
constexpr int HUD_SORTING_ORDER = 4;
constexpr const char* OFFLINE_CONTROLLER = "OfflineEarningsPopup";
constexpr const char* BADGE_SPRITE = "speed_badge";
constexpr const char* GLOW_SPRITE = "speed_glow";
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

Text* Line(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, int font,
           const Color& color = palette::TEXT) {
    return AddLabel(Placed(name, parent, Vector2(0.5f, 0.5f), offset, size), font, color);
}

// A coloured button with a caption and, when given, a picture left of it.
Button* Pressable(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, const Color& color,
                  const std::string& caption, const char* icon = nullptr) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0.5f), offset, size);
    AddImage(rect, color, true);
    const float iconSpace = icon ? size.y * 0.8f : 0;
    if (icon)
        AddSprite(Placed("Icon", rect, Vector2(0, 0.5f), Vector2(size.y * 0.5f, 0), Vector2(iconSpace, iconSpace)),
                  icon);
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

} // namespace

garage::MainMenu* BuildMainMenu(Transform* root) {
    Canvas* canvas = Canvas::Create("Hud", HUD_SORTING_ORDER, RenderMode::SCREEN_SPACE_OVERLAY);
    canvas->rectTransform()->SetParent(root, true);
    Transform* hud = canvas->transform();
    auto* menu = hud->gameObject()->AddComponent<garage::MainMenu>();

    // The speed-boost button, with its glow and countdown shown while the boost runs.
    RectTransform* speed = Placed("SpeedBoostButton", hud, Vector2(0, 1), Vector2(90, -430), Vector2(120, 120));
    AddSprite(speed, BADGE_SPRITE, true);
    speed->gameObject()->AddComponent<Button>();
    speed->gameObject()->AddComponent<Animator>()->controller = BADGE_CONTROLLER;
    RectTransform* glow = Stretched("Glow", speed, -10);
    AddSprite(glow, GLOW_SPRITE);
    menu->boostImage = glow->gameObject();
    Text* countdown = AddLabel(Placed("BoostTime", speed, Vector2(0.5f, 0), Vector2(0, -30), Vector2(170, 48)),
                               ui::type::CAPTION, palette::SPEED);
    menu->boostTime = countdown;
    glow->gameObject()->SetActive(false);
    countdown->gameObject()->SetActive(false);

    // The offline-earnings popup.
    RectTransform* popup = Shade("OfflineEarnings", hud);
    popup->gameObject()->AddComponent<garage::OfflineEarningsPopup>();
    auto* anim = popup->gameObject()->AddComponent<Animator>();
    anim->controller = OFFLINE_CONTROLLER;
    auto* relay = popup->gameObject()->AddComponent<garage::OfflineEarnings>();
    relay->mainmenu = Ref<garage::MainMenu>(menu);
    menu->offlineEarningsPopup = popup->gameObject();
    menu->offlineEarnigsAnim = anim;

    RectTransform* window = Placed("Window", popup, Vector2(0.5f, 0.5f), Vector2(0, 60), Vector2(900, 900));
    AddImage(window, palette::PANEL, true);
    menu->offlineEarnings_normal = window->gameObject();
    Line("Title", window, Vector2(0, 360), Vector2(820, 100), ui::type::TITLE)
        ->SetText(Localizer::String(WELCOME_BACK));
    Line("Caption", window, Vector2(0, 260), Vector2(820, 60), ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(EARNED_AWAY));
    RectTransform* amount = Placed("Amount", window, Vector2(0.5f, 0.5f), Vector2(0, 130), Vector2(700, 120));
    AddSprite(Placed("Icon", amount, Vector2(0, 0.5f), Vector2(60, 0), Vector2(96, 96)), ui::sprite::COIN);
    menu->offlineEarningsAmountTexts.emplace_back(
        AddLabel(Placed("Label", amount, Vector2(0.5f, 0.5f), Vector2(50, 0), Vector2(580, 120)),
                 ui::type::DISPLAY, palette::COIN));

    Ref<garage::MainMenu> ref(menu);
    Button* video = Pressable("VideoButton", window, Vector2(0, -60), Vector2(640, 120), palette::ACCENT,
                              Localizer::String(TRIPLE), VIDEO_SPRITE);
    video->onClick.AddListener([ref] {
        if (garage::MainMenu* m = ref.Get()) m->PressedAdForDouble();
    });
    Button* gems = Pressable("GemsButton", window, Vector2(0, -200), Vector2(640, 120), palette::ACTION,
                             Localizer::String(DOUBLE, false, {"10"}), ui::sprite::GEM);
    gems->onClick.AddListener([ref] {
        if (garage::MainMenu* m = ref.Get()) m->PressedGemsForTriple();
    });
    Button* collect = Pressable("CollectButton", window, Vector2(0, -340), Vector2(400, 110), palette::CONFIRM,
                                Localizer::String(COLLECT));
    collect->onClick.AddListener([ref] {
        if (garage::MainMenu* m = ref.Get()) m->AcceptOfflineEarnings(1);
    });
    // The daily bonus gems' button exists but nothing raises the bonus: it stays hidden.
    RectTransform* daily = Placed("DailyGems", window, Vector2(1, 1), Vector2(-70, -70), Vector2(96, 96));
    AddSprite(daily, ui::sprite::GEM, true);
    menu->dailyGemsButton = daily->gameObject();
    daily->gameObject()->SetActive(false);
    popup->gameObject()->SetActive(false);
    return menu;
}

menus::UltraCurrencyMenu* BuildExchangePanel(garage::MainMenu* hudMenu) {
    Transform* hud = hudMenu->transform();
    auto* menu = hud->gameObject()->AddComponent<menus::UltraCurrencyMenu>();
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
    for (const Row& row : rows) {
        RectTransform* line = Placed(row.name, window, Vector2(0.5f, 0.5f), Vector2(0, row.y), Vector2(800, 100));
        AddLabel(Placed("Caption", line, Vector2(0, 0.5f), Vector2(150, 0), Vector2(300, 80)), ui::type::BODY,
                 palette::TEXT_DIM)
            ->SetText(Localizer::String(row.caption));
        AddSprite(Placed("Icon", line, Vector2(0.5f, 0.5f), Vector2(20, 0), Vector2(64, 64)), row.icon);
        *row.label = AddLabel(Placed("Value", line, Vector2(1, 0.5f), Vector2(-170, 0), Vector2(320, 80)),
                              ui::type::HEADING);
    }

    // Plus and minus repeat while held: the press starts, the release (or leaving the panel) ends it.
    const auto held = [&](const std::string& name, Vector2 offset, const char* caption, bool increase) {
        RectTransform* rect = Placed(name, window, Vector2(0.5f, 0.5f), offset, Vector2(140, 120));
        AddImage(rect, palette::ACTION, true);
        AddLabel(Stretched("Label", rect), ui::type::TITLE)->SetText(caption);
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
    Pressable("Min", window, Vector2(-340, -150), Vector2(150, 100), palette::BAR_BACK, Localizer::String(MIN))
        ->onClick.AddListener([ref] {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->OnMinPressed();
        });
    Pressable("Max", window, Vector2(340, -150), Vector2(150, 100), palette::BAR_BACK, Localizer::String(MAX))
        ->onClick.AddListener([ref] {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->OnMaxPressed();
        });
    Pressable("ExchangeButton", window, Vector2(0, -330), Vector2(460, 120), palette::CONFIRM,
              Localizer::String(EXCHANGE_BUTTON), ui::sprite::ULTRA)
        ->onClick.AddListener([ref] {
            if (menus::UltraCurrencyMenu* m = ref.Get()) m->ExchangePressed();
        });
    RectTransform* close = Placed("CloseButton", window, Vector2(1, 1), Vector2(-60, -60), Vector2(90, 90));
    AddSprite(close, CLOSE_SPRITE, true);
    close->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (menus::UltraCurrencyMenu* m = ref.Get()) m->Open(false);
    });
    panel->gameObject()->SetActive(false);

    // The panel counts as a menu of the currency bar: the board takes no touch under it and the offline
    // check does not pop up over it.
    if (menus::CurrencyUI* bar = menus::CurrencyUI::Instance()) {
        std::erase_if(bar->childMenus, [](const Ref<GameObject>& m) { return !m; });
        bar->childMenus.emplace_back(panel->gameObject());
    }
    return menu;
}

} // namespace pitlane::game
