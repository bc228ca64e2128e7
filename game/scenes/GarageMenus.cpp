/*
 * Builds the garage's menu canvas under the scene root and ties its panels to one navigator, the
 * Submenus component. BuildGarageMenus adds that navigator first; the helpers then make panels
 * with their components and return pointers, which it stores in the navigator's fields. Menus go
 * into a container that is switched off once it is filled, while the race popups and the toast
 * hang beside it on the canvas, so they can show while it is off. Presses come back through the
 * navigator or a race slot, in listeners that test their target each time before using it.
 */
#include "game/scenes/GarageMenus.h"

#include "engine/anim/OneClipPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/core/QuitButtons.h"
#include "game/garage/MergeCarScene.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/LevelUpMenu.h"
#include "game/menus/MenuShells.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/ProfileMenu.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/StoreMenu.h"
#include "game/menus/Submenus.h"
#include "game/race/AdRacePopup.h"
#include "game/race/BossRacePopup.h"
#include "game/race/RaceEvent.h"
#include "game/race/RaceMenu.h"
#include "game/race/RaceRewardPopup.h"
#include "game/scenes/EconomyWidgets.h"
#include "game/scenes/ExperienceWidgets.h"
#include "game/scenes/NewCarWidgets.h"
#include "game/scenes/OfferWidgets.h"
#include "game/ui/UiKit.h"

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Placed;
using ui::Stretched;

namespace {

constexpr int MENUS_SORTING_ORDER = 4; // under the currency bar, over the garage
// Shared by the menus' X button and the boss popup's close button, so a new name here changes
// both.
constexpr const char* CLOSE_SPRITE = "button_close";
// Used both behind the menus' container and behind the race rewards popup.
constexpr const char* BACKDROP_SPRITE = "menu_backdrop";

// Captions.
constexpr const char* RACES_TITLE = "qz_901";
// Shared by the race button of each slot and the start button of the boss popup; a different
// wording for one of them needs a key of its own.
constexpr const char* RACE_BUTTON_TEXT = "qz_902";
constexpr const char* ACCEPT_TEXT = "qz_903";
constexpr const char* AD_RACE_TITLE = "qz_904";
constexpr const char* AD_RACE_START = "qz_905";
constexpr const char* NORMAL_RACE_TEXT = "qz_906";
constexpr const char* BOSS_RACE_TITLE = "qz_907";
constexpr const char* EXIT_PROMPT = "qz_908";
constexpr const char* QUIT_TEXT = "qz_909";
constexpr const char* STAY_TEXT = "qz_910";
constexpr const char* COMING_SOON = "qz_915";
constexpr const char* REWARDS_TITLE = "qz_916";
constexpr const char* BONUS_TEXT = "qz_917";
constexpr const char* YOUR_CAR_TEXT = "qz_918";

// The panel is centred on its parent and left active. Callers that want it hidden switch it off
// themselves, after adding their component and children.
RectTransform* Panel(const std::string& name, Transform* parent, Vector2 size,
                     const Color& color = palette::PANEL) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0.5f), Vector2(0, 0), size);
    AddImage(rect, color, true);
    return rect;
}

Text* Label(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Vector2 size,
            int font, const Color& color = palette::TEXT) {
    return AddLabel(Placed(name, parent, anchor, offset, size), font, color);
}

// The caption is a localizer key, not display text, and is looked up once, while the button is
// built. The image and the Button share one object, with the text on a stretched child. No
// listener is added here, so the caller must add one or hand the button to a component.
Button* TextButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Vector2 size,
                   const Color& color, const char* caption) {
    RectTransform* rect = Placed(name, parent, anchor, offset, size);
    AddImage(rect, color, true);
    AddLabel(Stretched("Label", rect), ui::type::LABEL)->SetText(Localizer::String(caption));
    return rect->gameObject()->AddComponent<Button>();
}

// Hangs from the panel's top edge, 70 units down, so it keeps its place whatever the panel's
// height. The caption is a localizer key, as in TextButton.
Text* Title(Transform* panel, const char* caption) {
    Text* t = Label("Title", panel, Vector2(0.5f, 1), Vector2(0, -70), Vector2(900, 100), ui::type::TITLE);
    t->SetText(Localizer::String(caption));
    return t;
}

// A shell: a panel with its title and a line saying it comes later.
template <class T> T* Shell(const std::string& name, Transform* container, const char* caption) {
    // T must be a component with a ui field that accepts a GameObject. Here the component sits on
    // the same panel that ui names, so switching ui off also switches off the object the menu
    // lives on.
    RectTransform* panel = Panel(name, container, Vector2(960, 1300));
    Title(panel, caption);
    Label("Soon", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(800, 80), ui::type::BODY,
          palette::TEXT_DIM)
        ->SetText(Localizer::String(COMING_SOON));
    auto* menu = panel->gameObject()->AddComponent<T>();
    menu->ui = panel->gameObject();
    panel->gameObject()->SetActive(false);
    return menu;
}

// A reward: its picture and its amount beside it.
void Reward(const std::string& name, Transform* parent, Vector2 offset, Ref<Image>& image, Ref<Text>& text) {
    // The results go out through the two references, so a caller can pass its component's own
    // fields and have them filled directly. The icon column takes 70 of the box's 300 units, which
    // leaves 230 for the amount; shifting that label right by half the column, 35, puts its right
    // edge on the box's edge (35 + 115 = 150).
    RectTransform* box = Placed(name, parent, Vector2(0.5f, 0.5f), offset, Vector2(300, 70));
    image = Ref<Image>(
        AddImage(Placed("Icon", box, Vector2(0, 0.5f), Vector2(35, 0), Vector2(64, 64)), Color::White()));
    text = Ref<Text>(
        Label("Amount", box, Vector2(0.5f, 0.5f), Vector2(35, 0), Vector2(230, 70), ui::type::BODY));
}

// Builds one row of the race board from its definition. Boss and ordinary rows fill different
// fields: bossImage, bossName, bossText and the cost fields are set for a boss, while timer and
// reward2Image are set for the others. Code that reads these fields has to allow for the kind of
// row.
race::RaceEvent* Slot(int index, const race::RaceSlotDef& def, Transform* menu, race::RaceMenu* raceMenu,
                      race::RaceRewardsPopup* popup) {
    const bool boss = def.bossEvent;
    // The boss row has a fixed height on the panel, whatever its index. Ordinary rows count from
    // index 1: row 1 sits at 130, row 2 at -150, row 3 at -430. The step of 280 is the row height
    // of 250 plus a gap of 30, so change the two together.
    const float y = boss ? 470 : 130 - 280.0f * static_cast<float>(index - 1);
    RectTransform* rect = Placed("Slot" + std::to_string(index), menu, Vector2(0.5f, 0.5f), Vector2(0, y),
                                 Vector2(920, boss ? 330 : 250));
    AddImage(rect, boss ? Color{0.3f, 0.16f, 0.18f, 1} : palette::SPACE, false);
    auto* slot = rect->gameObject()->AddComponent<race::RaceEvent>();
    slot->raceMenu = Ref<race::RaceMenu>(raceMenu);
    slot->rewardsPopup = Ref<race::RaceRewardsPopup>(popup);
    slot->raceEventId = def.raceEventId;
    slot->bossEvent = boss;
    slot->info = def.record;
    // In a boss row the car drops by 40, as the boss portrait takes the top left corner.
    slot->carImage =
        AddImage(Placed("Car", rect, Vector2(0, 0.5f), Vector2(150, boss ? -40 : 0), Vector2(200, 140)),
                 Color::White());
    Reward("Reward1", rect, Vector2(60, boss ? -20 : 40), slot->reward1Image, slot->reward1Text);
    if (boss) {
        slot->bossImage = AddImage(Placed("Boss", rect, Vector2(0, 1), Vector2(90, -80), Vector2(120, 120)),
                                   Color::White());
        slot->bossName = Label("BossName", rect, Vector2(0.5f, 1), Vector2(20, -50), Vector2(560, 60),
                               ui::type::BODY, palette::ACCENT);
        slot->bossText = Label("BossText", rect, Vector2(0.5f, 1), Vector2(20, -105), Vector2(560, 50),
                               ui::type::CAPTION, palette::TEXT_DIM);
        // A boss's second reward is a line of text without a picture.
        slot->reward2Text =
            Label("BossReward", rect, Vector2(0.5f, 0), Vector2(60, 80), Vector2(480, 50), ui::type::CAPTION);
        RectTransform* cost = Placed("Cost", rect, Vector2(1, 0), Vector2(-150, 120), Vector2(200, 56));
        slot->costImage =
            AddImage(Placed("Icon", cost, Vector2(0, 0.5f), Vector2(28, 0), Vector2(48, 48)), Color::White());
        slot->costText = Label("Amount", cost, Vector2(0.5f, 0.5f), Vector2(24, 0), Vector2(150, 56),
                               ui::type::BODY, palette::ULTRA);
    } else {
        Ref<Image> image;
        Ref<Text> text;
        Reward("Reward2", rect, Vector2(60, -40), image, text);
        slot->reward2Image = image;
        slot->reward2Text = text;
        slot->timer = Label("Timer", rect, Vector2(1, 1), Vector2(-150, -36), Vector2(240, 50),
                            ui::type::CAPTION, palette::TEXT_DIM);
    }
    // The colour follows the race type in the slot's record: accent for an advert race, confirm
    // for the rest. The press action below is chosen by the boss flag first and by the type after
    // that.
    Button* button = TextButton(
        "RaceButton", rect, Vector2(1, 0), Vector2(-150, 60), Vector2(220, 84),
        def.record.raceType == race::RaceType::AD ? palette::ACCENT : palette::CONFIRM, RACE_BUTTON_TEXT);
    slot->raceButton = Ref<Button>(button);
    Ref<race::RaceEvent> ref(slot);
    if (boss) {
        // The boss slot asks through the boss-race popup's route (entry price, then the race).
        button->onClick.AddListener([ref] {
            // The navigator is looked up at press time because Slot is not given it; with no
            // instance the press does nothing.
            if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->StartRaceHandle(0);
        });
    } else if (def.record.raceType == race::RaceType::FREE) {
        // A free race goes through the navigator, which may offer the advert race instead.
        button->onClick.AddListener([ref] {
            menus::Submenus* submenus = menus::Submenus::Instance();
            // The detour needs all three: a navigator, a set isTrigger, and this slot being the
            // one the navigator holds as normalRace. BuildRaceMenu stores just the first free slot
            // there, so with free races in slots 1 and 3, slot 3 starts its own race even while
            // the trigger is set. The trigger is read at each press, not when the slot is built.
            if (submenus && *race::AdRacePopup::isTrigger && submenus->normalRace == ref) {
                submenus->StartRace(2);
            } else if (race::RaceEvent* s = ref.Get()) {
                s->PressedRace();
            }
        });
    } else {
        // The remaining types, adverts among them, go straight to the slot. Capturing a Ref
        // instead of the raw pointer lets the listener check that the slot is still there.
        button->onClick.AddListener([ref] {
            if (race::RaceEvent* s = ref.Get()) s->PressedRace();
        });
    }
    return slot;
}

// Needs the rewards popup and the navigator to exist already, since the slots keep the popup and
// the menu component is added to the navigator's object. The challenge object may be null; the
// menu's bossBtn is then left unset.
race::RaceMenu* BuildRaceMenu(Transform* container, race::RaceRewardsPopup* popup, menus::Submenus* submenus,
                              GameObject* challenge) {
    RectTransform* panel = Panel("RaceMenu", container, Vector2(1000, 1720));
    Title(panel, RACES_TITLE);
    // The menu itself lives on the navigator's object: it runs (timer, payout) while its panel is shut.
    auto* menu = submenus->gameObject()->AddComponent<race::RaceMenu>();
    const race::RaceBoardData& data = race::RaceBoardData::Assets();
    menu->Configure(data);
    menu->canvas = panel->gameObject();
    menu->rewardsPopup = Ref<race::RaceRewardsPopup>(popup);
    // Must stay after Configure, so that the popup receives the sprite set as Configure leaves it.
    popup->rewardSprites = menu->rewardSprites;
    // The slots are appended in the order of the data, so raceEvents[i] belongs to data.slots[i].
    // The wiring at the end of this function depends on that.
    for (size_t i = 0; i < data.slots.size(); ++i)
        menu->raceEvents.emplace_back(Slot(static_cast<int>(i), data.slots[i], panel, menu, popup));
    // The boss lock line over the boss slot, and the player's car with its speed at the bottom.
    RectTransform* lock = Placed("BossLock", panel, Vector2(0.5f, 0.5f), Vector2(0, 700), Vector2(500, 60));
    AddImage(lock, palette::DANGER);
    // The menu is given the text, not the coloured box around it. Hiding the whole line means
    // going up to the label's parent.
    menu->bossComingSoonText = AddLabel(Stretched("Label", lock), ui::type::BODY);
    RectTransform* mine = Placed("MyCar", panel, Vector2(0.5f, 0), Vector2(0, 110), Vector2(920, 170));
    Label("Caption", mine, Vector2(0, 0.5f), Vector2(120, 0), Vector2(220, 60), ui::type::BODY)
        ->SetText(Localizer::String(YOUR_CAR_TEXT));
    menu->playerCar = AddImage(Placed("Car", mine, Vector2(0.5f, 0.5f), Vector2(-40, 0), Vector2(220, 150)),
                               Color::White());
    RectTransform* speed = Placed("Speed", mine, Vector2(1, 0.5f), Vector2(-150, 0), Vector2(240, 70));
    menu->myCarSpeed = AddImage(speed, Color::White());
    // No field receives this label. From myCarSpeed, which is the image behind it, it can be
    // reached as the child named Label.
    AddLabel(Stretched("Label", speed), ui::type::BODY, palette::TEXT_DARK);
    if (challenge) menu->bossBtn = Ref<ImageChangeComponent>(challenge->GetComponent<ImageChangeComponent>());
    // This hides the panel alone. The menu component is on another object and stays active.
    panel->gameObject()->SetActive(false);

    // Gives the navigator the first advert slot and the first free slot; later ones of the same
    // type are passed over by the empty-field tests. With types FREE, AD, FREE in slots 1 to 3,
    // normalRace is slot 1 and adRace is slot 2. The count starts at 1 because slot 0 is taken as
    // the boss below.
    for (size_t i = 1; i < menu->raceEvents.size(); ++i) {
        race::RaceEvent* slot = menu->raceEvents[i].Get();
        if (slot->info.raceType == race::RaceType::AD && !submenus->adRace)
            submenus->adRace = Ref<race::RaceEvent>(slot);
        if (slot->info.raceType == race::RaceType::FREE && !submenus->normalRace)
            submenus->normalRace = Ref<race::RaceEvent>(slot);
    }
    // The boss is picked by position here, while Slot picks the boss layout by the bossEvent flag,
    // so the board data must keep its boss event first for the two to agree. An empty board leaves
    // bossRace as it was.
    if (!menu->raceEvents.empty()) submenus->bossRace = menu->raceEvents[0];
    return menu;
}

// Goes on the canvas root, not in the menus' container, so a payout can be shown while no menu is
// open. The popup component sits on the full-screen root, and acceptWindow names the smaller
// window inside it.
race::RaceRewardsPopup* BuildRewardsPopup(Transform* parent) {
    RectTransform* root = Stretched("RaceRewards", parent);
    AddSprite(root, BACKDROP_SPRITE, true);
    auto* popup = root->gameObject()->AddComponent<race::RaceRewardsPopup>();
    RectTransform* window = Panel("AcceptWindow", root, Vector2(860, 760));
    Title(window, REWARDS_TITLE);
    Reward("Reward1", window, Vector2(0, 140), popup->reward1Image, popup->reward1Text);
    Reward("Reward2", window, Vector2(0, 40), popup->reward2Image, popup->reward2Text);
    Reward("Reward3", window, Vector2(0, -60), popup->reward3Image, popup->reward3Text);
    // Reward returns the icon, not its box, so the icon's parent is used to reach the Reward3 box.
    // As a child of that box the bonus caption moves and hides together with the third reward.
    Label("BonusCaption", popup->reward3Image->transform()->parent(), Vector2(0.5f, 1), Vector2(0, 20),
          Vector2(300, 40), ui::type::CAPTION, palette::GEM)
        ->SetText(Localizer::String(BONUS_TEXT));
    popup->acceptButton = TextButton("AcceptButton", window, Vector2(0.5f, 0), Vector2(0, 110),
                                     Vector2(360, 110), palette::CONFIRM, ACCEPT_TEXT);
    popup->acceptWindow = window->gameObject();
    auto* anim = root->gameObject()->AddComponent<Animator>();
    anim->controller = "RaceRewardsPopup";
    popup->raceRewardsAnim = anim;
    return popup;
}

// Its start and normal-race buttons get no listener here; they reach the popup through its fields.
race::AdRacePopup* BuildAdRacePopup(Transform* parent) {
    RectTransform* root = Panel("AdRacePopup", parent, Vector2(900, 760));
    // The popup waits beyond the screen's edge and stays active, unlike the menu panels, which are
    // switched off. The position is set before the component is added, so the component finds its
    // panel already parked.
    root->SetAnchoredPosition(Vector2(race::AdRacePopup::OFF_SCREEN_X, 0));
    auto* popup = root->gameObject()->AddComponent<race::AdRacePopup>();
    Title(root, AD_RACE_TITLE);
    popup->carImg = AddImage(Placed("Car", root, Vector2(0.5f, 0.5f), Vector2(-220, 60), Vector2(260, 180)),
                             Color::White());
    popup->carInfo =
        Label("Opponent", root, Vector2(0.5f, 0.5f), Vector2(-220, 180), Vector2(260, 50), ui::type::CAPTION);
    RectTransform* coins = Placed("Coins", root, Vector2(0.5f, 0.5f), Vector2(180, 100), Vector2(320, 70));
    AddSprite(Placed("Icon", coins, Vector2(0, 0.5f), Vector2(35, 0), Vector2(60, 60)), ui::sprite::COIN);
    popup->coin =
        Label("Amount", coins, Vector2(0.5f, 0.5f), Vector2(35, 0), Vector2(240, 70), ui::type::BODY);
    RectTransform* gems = Placed("Gems", root, Vector2(0.5f, 0.5f), Vector2(180, 10), Vector2(320, 70));
    AddSprite(Placed("Icon", gems, Vector2(0, 0.5f), Vector2(35, 0), Vector2(60, 60)), ui::sprite::GEM);
    popup->gem = Label("Amount", gems, Vector2(0.5f, 0.5f), Vector2(35, 0), Vector2(240, 70), ui::type::BODY);
    popup->startRaceBtn = TextButton("StartButton", root, Vector2(0.5f, 0), Vector2(0, 220),
                                     Vector2(440, 110), palette::ACCENT, AD_RACE_START);
    popup->normalRaceBtn = TextButton("NormalButton", root, Vector2(0.5f, 0), Vector2(0, 80),
                                      Vector2(360, 80), palette::ACTION, NORMAL_RACE_TEXT);
    return popup;
}

// The panel is returned active, and neither the start button nor the close button has a listener
// yet; both are handed to the popup through its fields.
race::BossRacePopup* BuildBossRacePopup(Transform* parent) {
    RectTransform* root = Panel("BossRacePopup", parent, Vector2(900, 700));
    auto* popup = root->gameObject()->AddComponent<race::BossRacePopup>();
    Title(root, BOSS_RACE_TITLE);
    popup->carImg =
        AddImage(Placed("Car", root, Vector2(0.5f, 0.5f), Vector2(0, 60), Vector2(300, 200)), Color::White());
    popup->carInfo =
        Label("Opponent", root, Vector2(0.5f, 0.5f), Vector2(0, 190), Vector2(400, 50), ui::type::CAPTION);
    popup->rewardInfo = Label("Reward", root, Vector2(0.5f, 0.5f), Vector2(0, -90), Vector2(800, 60),
                              ui::type::BODY, palette::ACCENT);
    popup->startRaceBtn = TextButton("StartButton", root, Vector2(0.5f, 0), Vector2(0, 110),
                                     Vector2(400, 110), palette::ACCENT, RACE_BUTTON_TEXT);
    RectTransform* close = Placed("CloseButton", root, Vector2(1, 1), Vector2(-50, -50), Vector2(80, 80));
    AddSprite(close, CLOSE_SPRITE, true);
    popup->closeBtn = close->gameObject()->AddComponent<Button>();
    return popup;
}

// The controller and the clip player sit on a root that stays active, and just the visible panel
// below it is switched off. Switching off the root instead would take the controller and the
// player down with the panel.
menus::InfoAnimController* BuildToast(Transform* parent) {
    RectTransform* root = ui::Widget("Toast", parent);
    // Anchors at opposite corners with zero offsets make the root cover its whole parent, so the
    // panel's offset of 300 is measured from the middle of the canvas.
    root->SetAnchors(Vector2(0, 0), Vector2(1, 1));
    root->SetOffsetMin(Vector2(0, 0));
    root->SetOffsetMax(Vector2(0, 0));
    auto* toast = root->gameObject()->AddComponent<menus::InfoAnimController>();
    RectTransform* panel = Placed("Panel", root, Vector2(0.5f, 0.5f), Vector2(0, 300), Vector2(860, 110));
    AddImage(panel, Color{0.05f, 0.06f, 0.08f, 0.85f});
    toast->text = AddLabel(Stretched("Label", panel, 12), ui::type::BODY);
    auto* player = root->gameObject()->AddComponent<OneClipPlayer>();
    player->clip = menus::InfoAnimController::CLIP;
    toast->anim = player;
    toast->panel = panel->gameObject();
    panel->gameObject()->SetActive(false);
    return toast;
}

// The two buttons mirror each other at -190 and 190. Their centres are 380 apart and each is 320
// wide, which leaves a gap of 60. Quitting is left to the QuitButton component, while staying
// closes the menu through the navigator.
menus::ExitMenu* BuildExitMenu(Transform* container) {
    RectTransform* panel = Panel("Exit", container, Vector2(820, 520));
    Label("Prompt", panel, Vector2(0.5f, 1), Vector2(0, -120), Vector2(760, 100), ui::type::TITLE)
        ->SetText(Localizer::String(EXIT_PROMPT));
    Button* quit = TextButton("QuitButton", panel, Vector2(0.5f, 0), Vector2(-190, 110), Vector2(320, 110),
                              palette::DANGER, QUIT_TEXT);
    quit->gameObject()->AddComponent<QuitButton>();
    Button* stay = TextButton("StayButton", panel, Vector2(0.5f, 0), Vector2(190, 110), Vector2(320, 110),
                              palette::CONFIRM, STAY_TEXT);
    stay->onClick.AddListener([] {
        if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->Dismiss();
    });
    auto* menu = panel->gameObject()->AddComponent<menus::ExitMenu>();
    menu->ui = panel->gameObject();
    panel->gameObject()->SetActive(false);
    return menu;
}

} // namespace

// Expects root to be the scene's root and hud the garage's own screen. The challenge object is
// optional, and so is a Button on it. The order of the calls matters: the navigator comes before
// the builders that take it, and the rewards popup before the race menu that keeps it.
void BuildGarageMenus(Transform* root, Transform* hud, GameObject* challenge) {
    Canvas* canvas = Canvas::Create("Menus", MENUS_SORTING_ORDER, RenderMode::SCREEN_SPACE_OVERLAY);
    canvas->rectTransform()->SetParent(root, true);
    Transform* menusRoot = canvas->transform();
    auto* submenus = menusRoot->gameObject()->AddComponent<menus::Submenus>();
    menusRoot->gameObject()->AddComponent<Animator>()->controller = "Submenus";

    // Stays active while the builders below fill it, and is switched off after the X button is in
    // place.
    RectTransform* container = Stretched("Submenu", menusRoot);
    submenus->container = container->gameObject();
    // Made first in the container, ahead of the panels, so that it comes before them among the
    // children.
    submenus->backdrop = AddSprite(Stretched("Backdrop", container), BACKDROP_SPRITE, true);

    race::RaceRewardsPopup* popup = BuildRewardsPopup(menusRoot);
    submenus->raceMenu = BuildRaceMenu(container, popup, submenus, challenge);
    submenus->leaderboardMenu = Shell<menus::LeaderboardMenu>("Leaderboard", container, "qz_883");
    submenus->vipMenu = Shell<menus::PrizeWheelMenu>("PrizeWheel", container, "qz_880");
    // The special offers are built first because the store menu takes them as an argument. The
    // store gets the garage's screen as its parent argument, not the container.
    submenus->storeMenu = BuildStoreMenu(BuildSpecialOffers(root), hud);
    submenus->missionsMenu = Shell<menus::MissionsManager>("Missions", container, "qz_878");
    submenus->profileMenu = BuildProfileMenu(container);
    submenus->levelUpMenu = BuildLevelUpMenu(container);
    submenus->newCarMenu = BuildNewCarReveal(root, container, submenus);
    submenus->checkin = Shell<menus::CheckinPanel>("CheckIn", container, "qz_881");
    submenus->watchads = Shell<menus::FreeGemsPanel>("FreeGems", container, "qz_914");
    submenus->exitMenu = BuildExitMenu(container);
    // Nothing is assigned here because this builder receives the navigator and hands it the
    // speed-boost and time-warp menus itself.
    BuildEconomyMenus(root, container, hud, submenus);

    // One X button serves the whole container. It is made after the panels and asks the navigator
    // to dismiss, so a panel placed here needs no close button of its own.
    RectTransform* x = Placed("XButton", container, Vector2(1, 1), Vector2(-80, -220), Vector2(110, 110));
    AddSprite(x, CLOSE_SPRITE, true);
    x->gameObject()->AddComponent<Button>()->onClick.AddListener([] {
        if (menus::Submenus* s = menus::Submenus::Instance()) s->Dismiss();
    });
    submenus->xButton = x->gameObject();
    container->gameObject()->SetActive(false);

    // These popups hang from the canvas root, so the container being off does not hide them.
    submenus->adRacePopup = BuildAdRacePopup(menusRoot);
    submenus->bossRacePopup = BuildBossRacePopup(menusRoot);
    BuildToast(menusRoot);

    // The garage's race button opens the race menu; the track's boss button opens the boss popup.
    const ui::ButtonArt* art = ui::FindGarageButton("Race");
    // The place and size are fixed here, while the picture and caption come from the garage button
    // table under the name Race.
    RectTransform* raceButton =
        Placed("RaceButton", hud, Vector2(0, 0), Vector2(100, 100), Vector2(150, 150));
    AddSprite(raceButton, art->sprite, true);
    ui::AddCaption(raceButton, art->caption, ui::type::LABEL);
    Ref<menus::Submenus> ref(submenus);
    raceButton->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (menus::Submenus* s = ref.Get()) s->OpenRaceMenu();
    });
    // The button is made pressable in the same step that gives it its action. Without a challenge
    // object, or without a Button on it, the boss popup simply has no opener on the track.
    if (challenge)
        if (Button* button = challenge->GetComponent<Button>()) {
            button->SetInteractable(true);
            button->onClick.AddListener([ref] {
                if (menus::Submenus* s = ref.Get()) s->OpenPopup(1);
            });
        }
}

} // namespace pitlane::game
