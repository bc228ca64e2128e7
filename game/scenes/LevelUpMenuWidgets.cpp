/*
 * Builds the level-up panel in code, hides it, and returns the component that drives it. Local
 * helpers make the repeated rows and buttons, and the main function stores the resulting widgets
 * in the component's fields. After that, control comes back in two ways: a click on either button,
 * or a named event from the panel's animator, calls a method of the component. The fields are
 * filled before any callback is registered, so a callback does not meet a half-built menu.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/garage/RaceArea.h"
#include "game/menus/LevelUpMenu.h"
#include "game/scenes/ExperienceWidgets.h"
#include "game/ui/UiKit.h"

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;

namespace {

constexpr const char* MENU_CONTROLLER = "LevelUpMenu";
// The qz keys go through Localizer::String once, while the panel is built. Nothing in this builder
// looks them up again later.
constexpr const char* TITLE_TEXT = "qz_911";
constexpr const char* PARKING_TEXT = "qz_1452";
constexpr const char* RACING_TEXT = "qz_1453";
constexpr const char* COLLECT_TEXT = "qz_1454";
constexpr const char* VIDEO_TEXT = "qz_1455";
constexpr const char* LEVEL_TEXT = "qz_1462";
constexpr const char* PRIZE_TEXT = "qz_1463";

// Offsets count from the parent's centre. The label is returned without text, so the caller must
// set a caption or hand the label to the menu.
Text* Line(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, int font,
           const Color& color = palette::TEXT) {
    return ui::AddLabel(ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, size), font, color);
}

// An icon and its amount side by side.
GameObject* Amount(const std::string& name, Transform* parent, Vector2 offset, const char* icon,
                   Text*& amount) {
    // The number is handed back through the reference parameter because the return value is
    // already used for the row. The menu needs both: the row to show or hide, and the text to fill
    // in.
    RectTransform* row = ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, Vector2(420, 90));
    ui::AddSprite(ui::Placed("Icon", row, Vector2(0, 0.5f), Vector2(50, 0), Vector2(80, 80)), icon);
    amount = ui::AddLabel(ui::Placed("Amount", row, Vector2(0.5f, 0.5f), Vector2(50, 0), Vector2(300, 90)),
                          ui::type::HEADING);
    return row->gameObject();
}

// A line announcing a new space: its picture and caption.
GameObject* NewSpot(const std::string& name, Transform* parent, Vector2 offset, const char* icon,
                    const char* caption) {
    RectTransform* row = ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, Vector2(560, 80));
    ui::AddImage(row, palette::SPACE);
    ui::AddSprite(ui::Placed("Icon", row, Vector2(0, 0.5f), Vector2(50, 0), Vector2(64, 64)), icon);
    ui::AddLabel(ui::Placed("Label", row, Vector2(0.5f, 0.5f), Vector2(40, 0), Vector2(460, 80)),
                 ui::type::BODY, palette::ACCENT)
        ->SetText(Localizer::String(caption));
    // The row starts hidden and its caption is final, so announcing a space only takes switching
    // the returned object on.
    row->gameObject()->SetActive(false);
    return row->gameObject();
}

Button* CaptionButton(const std::string& name, Transform* parent, Vector2 offset, const Color& color,
                      const char* caption) {
    RectTransform* rect = ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, Vector2(400, 120));
    // The last argument lets the image take taps, which the button relies on. Images that are only
    // decoration leave it out.
    ui::AddImage(rect, color, true);
    ui::AddLabel(ui::Stretched("Label", rect), ui::type::LABEL)->SetText(Localizer::String(caption));
    return rect->gameObject()->AddComponent<Button>();
}

} // namespace

// The returned pointer refers to a component on the panel's own object, so it is good only for as
// long as that panel exists.
menus::LevelUpMenu* BuildLevelUpMenu(Transform* container) {
    RectTransform* panel =
        ui::Placed("LevelUp", container, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(960, 1300));
    ui::AddImage(panel, palette::PANEL, true);
    Line("Title", panel, Vector2(0, 560), Vector2(900, 100), ui::type::TITLE, palette::ACCENT)
        ->SetText(Localizer::String(TITLE_TEXT));

    RectTransform* badge =
        ui::Placed("Badge", panel, Vector2(0.5f, 0.5f), Vector2(0, 320), Vector2(260, 260));
    ui::AddSprite(badge, ui::sprite::LEVEL_BADGE);
    Text* newLevel = ui::AddLabel(ui::Stretched("Number", badge), ui::type::DISPLAY);
    // With no steady emission and no looping, one play gives a single burst of 30 particles at
    // time 0. They live 0.8 seconds, the same as the duration, and at speed 400 travel about 320
    // units if nothing slows them. Nothing is emitted until code starts the effect.
    auto* effect = ui::Widget("LevelUpEffect", badge)->gameObject()->AddComponent<ParticleSystem>();
    effect->playOnAwake = false;
    effect->loop = false;
    effect->duration = 0.8f;
    effect->emissionRate = 0;
    effect->bursts = {ParticleSystem::Burst{0, 30}};
    effect->startLifetime = 0.8f;
    effect->startSpeed = 400;
    effect->startSize = 18;
    effect->shapeAngle = 180;

    RectTransform* levelLine =
        ui::Placed("LevelLine", panel, Vector2(0.5f, 0.5f), Vector2(0, 150), Vector2(600, 70));
    ui::AddLabel(ui::Placed("Caption", levelLine, Vector2(0.5f, 0.5f), Vector2(-60, 0), Vector2(300, 70)),
                 ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(LEVEL_TEXT));
    // The new level is shown twice, here and in the badge. These are separate labels, so the menu
    // receives both and each has to be written.
    Text* newLevelNew =
        ui::AddLabel(ui::Placed("Number", levelLine, Vector2(0.5f, 0.5f), Vector2(120, 0), Vector2(160, 70)),
                     ui::type::HEADING, palette::ACCENT);

    RectTransform* prize =
        ui::Placed("Prize", panel, Vector2(0.5f, 0.5f), Vector2(0, -10), Vector2(700, 200));
    ui::AddImage(prize, palette::SPACE);
    Line("Caption", prize, Vector2(0, 60), Vector2(600, 60), ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(PRIZE_TEXT));
    Text* gemText = nullptr;
    Text* coinsText = nullptr;
    // Gems and coins occupy the same spot, so showing both rows would draw one over the other.
    GameObject* gems = Amount("Gems", prize, Vector2(0, -30), ui::sprite::GEM, gemText);
    GameObject* coins = Amount("Coins", prize, Vector2(0, -30), ui::sprite::COIN, coinsText);
    coins->SetActive(false); // the coin figure is not paid, so it is not shown

    GameObject* parking = NewSpot("NewParkingSpot", panel, Vector2(0, -180), ui::sprite::SPACE, PARKING_TEXT);
    GameObject* racing =
        NewSpot("NewRacingSpot", panel, Vector2(0, -270), ui::sprite::SLOT_FULL, RACING_TEXT);

    // The two buttons share a parent so the menu can switch them together through Buttons, or just
    // the video one through adButton. Each is 400 wide at 215 from the centre, which leaves a gap
    // of 30.
    RectTransform* buttons =
        ui::Placed("Buttons", panel, Vector2(0.5f, 0), Vector2(0, 130), Vector2(900, 140));
    Button* accept = CaptionButton("AcceptButton", buttons, Vector2(-215, 0), palette::CONFIRM, COLLECT_TEXT);
    Button* video = CaptionButton("VideoButton", buttons, Vector2(215, 0), palette::ACCENT, VIDEO_TEXT);

    auto* animator = panel->gameObject()->AddComponent<Animator>();
    animator->controller = MENU_CONTROLLER;
    auto* menu = panel->gameObject()->AddComponent<menus::LevelUpMenu>();
    menu->ui = panel->gameObject();
    menu->menuAnim = Ref<Animator>(animator);
    menu->adButton = video->gameObject();
    menu->Buttons = buttons->gameObject();
    menu->newLevel = Ref<Text>(newLevel);
    menu->newLevel_new = Ref<Text>(newLevelNew);
    menu->newParkingSpot = parking;
    menu->newRacingSpot = racing;
    menu->moreCoins = coins;
    menu->moreGems = gems;
    menu->coinsText = Ref<Text>(coinsText);
    menu->gemText = Ref<Text>(gemText);
    // The race area is searched for once, here, so it has to exist before this function runs for
    // the menu to receive it.
    menu->raceArea = Ref<garage::RaceArea>(GameObject::FindObjectOfType<garage::RaceArea>());
    menu->levelUpEffect = Ref<ParticleSystem>(effect);

    // Callbacks keep a Ref rather than the bare pointer and test it on every call, so one that
    // arrives after the menu is gone does nothing.
    Ref<menus::LevelUpMenu> ref(menu);
    accept->onClick.AddListener([ref] {
        if (menus::LevelUpMenu* m = ref.Get()) m->DoLevelUp();
    });
    video->onClick.AddListener([ref] {
        if (menus::LevelUpMenu* m = ref.Get()) m->WatchDoubleLevelUp();
    });
    // These event names are the only link between the animation and the menu's methods. Renaming
    // one here without changing the animation would leave its step uncalled.
    animator->RegisterEvent(
        "ChangeLevel",
        [ref](const AnimationEventArgs&) {
            if (ref) ref->ChangeLevel();
        },
        menu);
    animator->RegisterEvent(
        "PlayLevelUpEffect",
        [ref](const AnimationEventArgs&) {
            if (ref) ref->PlayLevelUpEffect();
        },
        menu);
    animator->RegisterEvent(
        "PlayMenuSlide",
        [ref](const AnimationEventArgs&) {
            if (ref) ref->PlayMenuSlide();
        },
        menu);
    animator->RegisterEvent(
        "PlayLevelUpSound",
        [ref](const AnimationEventArgs&) {
            if (ref) ref->PlayLevelUpSound();
        },
        menu);

    // Hiding comes last, once the components, fields and callbacks are all in place.
    panel->gameObject()->SetActive(false);
    return menu;
}

} // namespace pitlane::game
