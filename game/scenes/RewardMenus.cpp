/*
 * Creates five panels with their widgets in code and gives each menu component pointers to the
 * texts, images and buttons it works with. BuildRewardMenus runs the builders and stores the
 * results on Submenus; four of the builders also add a garage button whose click asks Submenus to
 * open the panel. Reward, mission and wheel contents come from RewardsData::Assets. Each panel is
 * left inactive once built, so nothing shows until it is opened. Click callbacks hold Ref handles
 * and test them, so a click after the target is gone does nothing.
 */
#include "game/scenes/RewardMenus.h"

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/menus/CheckinPanel.h"
#include "game/menus/FreeGemsPanel.h"
#include "game/menus/LeaderboardMenu.h"
#include "game/menus/Mission.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/PlayerName.h"
#include "game/menus/PrizeWheelMenu.h"
#include "game/menus/RewardsData.h"
#include "game/menus/Submenus.h"
#include "game/ui/UiKit.h"

#include <fmt/format.h>

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Placed;
using ui::Stretched;

namespace {

// The reward menus' buttons sit in a row between the track and the board (with the boosts button at
// its left), clear of the shop tray and the buttons along the bottom.
constexpr float REWARD_BUTTONS_Y = 1225;

// These are Localizer ids, not display text. Each is looked up once while the widgets are built,
// so a caption keeps its wording until something sets it again.
constexpr const char* MISSIONS_TITLE = "qz_878";
constexpr const char* WHEEL_TITLE = "qz_880";
constexpr const char* CHECKIN_TITLE = "qz_1411";
constexpr const char* LEADERBOARD_TITLE = "qz_883";
constexpr const char* DAILY_TEXT = "qz_1400";
constexpr const char* CLAIM_TEXT = "qz_1407";
constexpr const char* SPIN_TEXT = "qz_1408";
constexpr const char* FREE_SPIN_TEXT = "qz_1409";
constexpr const char* YOU_WON_TEXT = "qz_1410";
constexpr const char* DAY_TEXT = "qz_1412";
constexpr const char* DOUBLE_TEXT = "qz_1413";
constexpr const char* FREE_GEMS_TITLE = "qz_1414";
constexpr const char* FREE_GEMS_TEXT = "qz_1415";
constexpr const char* LOAD_FAILED_TEXT = "qz_1416";
constexpr const char* NAME_TEXT = "qz_1417";
constexpr const char* RANK_TEXT = "qz_1418";
constexpr const char* LOADING_TEXT = "qz_887";

// Sprite ids of these menus.
constexpr const char* WHEEL_SPRITE = "prize_wheel";
constexpr const char* WHEEL_POINTER_SPRITE = "prize_wheel_pointer";
constexpr const char* MULTIPLIER_SPRITE = "reward_multiplier";
constexpr const char* CHECK_MARK_SPRITE = "checkin_mark";
constexpr const char* CLOSE_SPRITE = "button_close";

// Centred in its parent, with a background that takes raycasts so taps on empty parts of the panel
// do not reach what lies behind. The prize popup uses it too, for the same reason.
RectTransform* Panel(const std::string& name, Transform* parent, Vector2 size) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0.5f), Vector2(0, 0), size);
    AddImage(rect, palette::PANEL, true);
    return rect;
}

// Leaves the text unset: the caller fills it, or stores the pointer on a component that will.
Text* Label(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Vector2 size,
            int font, const Color& color = palette::TEXT) {
    return AddLabel(Placed(name, parent, anchor, offset, size), font, color);
}

// A Label for fixed wording, filled from the Localizer id at once. Use Label instead where the
// text is already resolved or changes at run time.
Text* Caption(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Vector2 size,
              int font, const char* id) {
    Text* t = Label(name, parent, anchor, offset, size, font);
    t->SetText(Localizer::String(id));
    return t;
}

// The background image both catches the taps and serves as the button's target graphic. No click
// handler is attached, so the caller must add one or pass the button to a component. Pass `label`
// to get the text back when it has to be recoloured or changed later.
Button* TextButton(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, Vector2 size,
                   const Color& color, const std::string& caption, Text** label = nullptr) {
    RectTransform* rect = Placed(name, parent, anchor, offset, size);
    Image* image = AddImage(rect, color, true);
    Text* text = AddLabel(Stretched("Label", rect), ui::type::LABEL);
    text->SetText(caption);
    if (label) *label = text;
    auto* button = rect->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(image);
    return button;
}

// Anchored to the top edge, so the title keeps its distance from it whatever the panel's height.
void Title(Transform* panel, const char* id) {
    Caption("Title", panel, Vector2(0.5f, 1), Vector2(0, -70), Vector2(900, 100), ui::type::TITLE, id);
}

// ---- missions ----

menus::Mission* MissionRow(int index, const menus::MissionRow& data, Transform* panel) {
    // Each row is created at offset 0, so rows overlap until they are laid out; BuildMissions
    // gives the manager rowTop and rowSpacing for that.
    RectTransform* rect =
        Placed(fmt::format("Row{}", index), panel, Vector2(0.5f, 1), Vector2(0, 0), Vector2(900, 140));
    AddImage(rect, palette::SPACE);
    auto* row = rect->gameObject()->AddComponent<menus::Mission>();
    // Runs before the widget pointers below are set, so Configure can take in the data but cannot
    // rely on the row's texts or buttons.
    row->Configure(data);
    row->descriptionText =
        Label("Description", rect, Vector2(0, 1), Vector2(290, -40), Vector2(560, 56), ui::type::BODY);
    RectTransform* bar = Placed("Bar", rect, Vector2(0, 0), Vector2(290, 45), Vector2(540, 36));
    AddImage(bar, palette::BAR_BACK);
    Image* fill = AddImage(Stretched("Fill", bar), palette::BAR_FILL);
    // A filled image is cut off by its fill amount instead of being resized, so the bar can show
    // progress while its rectangle stays stretched over the background.
    fill->SetType(engine::ImageType::FILLED);
    fill->SetFillMethod(FillMethod::HORIZONTAL);
    row->barFill = fill;
    // A faint text in the same rectangle as the amount. It is created first so that the real
    // amount is drawn on top of it.
    row->amountSpaceText = Label("AmountSpace", bar, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(540, 36),
                                 ui::type::CAPTION, Color{1, 1, 1, 0.08f});
    row->amountText =
        Label("Amount", bar, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(540, 36), ui::type::CAPTION);
    RectTransform* prize = Placed("Prize", rect, Vector2(1, 1), Vector2(-150, -40), Vector2(240, 60));
    row->rewardIcon =
        AddImage(Placed("Icon", prize, Vector2(0, 0.5f), Vector2(30, 0), Vector2(52, 52)), Color::White());
    // The same pairing as for the amount: a faint text behind the prize number. Both sit 30 right
    // of centre to clear the icon, which ends 56 units from the left edge while the 170-wide text
    // starts at 65.
    row->rewardSpaceText = Label("PrizeSpace", prize, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(170, 60),
                                 ui::type::BODY, Color{1, 1, 1, 0.15f});
    row->rewardText =
        Label("Amount", prize, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(170, 60), ui::type::BODY);
    Button* claim = TextButton("ClaimButton", rect, Vector2(1, 0), Vector2(-150, 45), Vector2(220, 64),
                               palette::CONFIRM, Localizer::String(CLAIM_TEXT));
    // The callback holds a Ref because the row may be destroyed before the button's listener list
    // is.
    Ref<menus::Mission> ref(row);
    claim->onClick.AddListener([ref] {
        if (menus::Mission* m = ref.Get()) m->ClaimPrize();
    });
    row->claimButton = claim;
    return row;
}

// Builds the panel, fills the manager with one row per mission and adds the garage button with its
// badge. Submenus must not be null, since the manager is attached to its object.
menus::MissionsManager* BuildMissions(Transform* container, Transform* hud, menus::Submenus* submenus) {
    RectTransform* panel = Panel("Missions", container, Vector2(960, 1500));
    Title(panel, MISSIONS_TITLE);
    // The manager counts while its panel is shut: it lives on the navigator's object.
    auto* manager = submenus->gameObject()->AddComponent<menus::MissionsManager>();
    // As the component sits on another object, this pointer is its link to the panel; hiding the
    // panel leaves the manager's own object active.
    manager->ui = panel->gameObject();
    manager->rowTop = -210;
    // Rows are 140 tall, so a spacing of 150 leaves a gap of 10.
    manager->rowSpacing = 150;
    RectTransform* banner =
        Placed("DailyBanner", panel, Vector2(0.5f, 1), Vector2(0, -210), Vector2(900, 70));
    AddImage(banner, palette::ACCENT);
    AddLabel(Stretched("Label", banner), ui::type::BODY, palette::TEXT_DARK)
        ->SetText(Localizer::String(DAILY_TEXT));
    manager->dailyMissionsBanner = banner->gameObject();
    const menus::RewardsData& data = menus::RewardsData::Assets();
    // One counter runs through both lists so that row names stay unique: with three daily missions
    // they are Row0 to Row2, and the first static one is Row3.
    int index = 0;
    for (const menus::MissionRow& row : data.dailyMissions)
        manager->dailyMissions.emplace_back(MissionRow(index++, row, panel));
    for (const menus::MissionRow& row : data.staticMissions)
        manager->staticMissions.emplace_back(MissionRow(index++, row, panel));
    panel->gameObject()->SetActive(false);

    // The menu button with its badge, shown while a prize waits.
    const ui::ButtonArt* art = ui::FindGarageButton("Missions");
    // The four menu buttons stand 160 apart, at x 380, 540, 700 and 860. At 110 wide that leaves
    // 50 between neighbours, so a fifth would go at 1020.
    RectTransform* button =
        Placed("MissionsButton", hud, Vector2(0, 0), Vector2(380, REWARD_BUTTONS_Y), Vector2(110, 110));
    AddSprite(button, art->sprite, true);
    ui::AddCaption(button, art->caption);
    Text* badgeLabel = nullptr;
    // AddBadge hands its text back through the last argument, so the label can be set only after
    // this call.
    GameObject* badge = ui::AddBadge("Badge", button, Vector2(1, 1), Vector2(-10, -10), Vector2(48, 48),
                                     palette::DANGER, badgeLabel);
    badgeLabel->SetText("!");
    manager->alertBadge = badge;
    Ref<menus::Submenus> nav(submenus);
    button->gameObject()->AddComponent<Button>()->onClick.AddListener([nav] {
        if (menus::Submenus* s = nav.Get()) s->OpenMissionsMenu();
    });
    return manager;
}

// ---- prize wheel ----

menus::PrizeWheelMenu* BuildWheel(Transform* container, Transform* hud, menus::Submenus* submenus) {
    RectTransform* panel = Panel("PrizeWheel", container, Vector2(960, 1500));
    Title(panel, WHEEL_TITLE);
    auto* menu = panel->gameObject()->AddComponent<menus::PrizeWheelMenu>();
    menu->ui = panel->gameObject();
    // The slots come from data while the wheel is a single picture, so a change to the slot order
    // or number needs a matching picture.
    menu->slots = menus::RewardsData::Assets().wheel;
    RectTransform* wheel = Placed("Wheel", panel, Vector2(0.5f, 0.5f), Vector2(0, 160), Vector2(760, 760));
    AddSprite(wheel, WHEEL_SPRITE);
    menu->wheel = Ref<Transform>(wheel);
    // The wheel's top edge is at 160 + 380 = 540 and the pointer spans 505 to 615, so its tip
    // overlaps the rim by 35. Move both together.
    AddSprite(Placed("Pointer", panel, Vector2(0.5f, 0.5f), Vector2(0, 560), Vector2(110, 110)),
              WHEEL_POINTER_SPRITE);
    RectTransform* sparkles =
        Placed("Sparkles", panel, Vector2(0.5f, 0.5f), Vector2(0, 160), Vector2(800, 800));
    // Only the object is handed over, so the menu can switch the whole effect on or off.
    menu->vipParticles = sparkles->gameObject();

    // The free-draw tag (its picture swaps while the video draw cools down).
    RectTransform* tag = Placed("FreeTag", panel, Vector2(0.5f, 0), Vector2(-220, 330), Vector2(90, 90));
    AddImage(tag, Color::White());
    auto* tagSwap = tag->gameObject()->AddComponent<ImageChangeComponent>();
    // Type_1 is the full slot and Type_2 the empty one; swapping the entries would reverse what
    // the tag tells the player.
    tagSwap->imageItems = {{ImageType::Type_1, ui::sprite::SLOT_FULL},
                           {ImageType::Type_2, ui::sprite::SLOT_EMPTY}};
    menu->nonVipUI = tagSwap;

    RectTransform* buttons = Placed("Draws", panel, Vector2(0.5f, 0), Vector2(0, 200), Vector2(900, 200));
    // This row holds both draw buttons and the timer, so switching it off hides all three at once.
    menu->vipUI = buttons->gameObject();
    Text* videoLabel = nullptr;
    Button* video = TextButton("VideoDraw", buttons, Vector2(0.5f, 0.5f), Vector2(-220, 0), Vector2(380, 120),
                               palette::ACTION, Localizer::String(FREE_SPIN_TEXT), &videoLabel);
    // A child of the video button, centred 30 below its bottom edge, so it moves and hides with
    // the button.
    menu->timerText = Label("Timer", video->transform(), Vector2(0.5f, 0), Vector2(0, -30), Vector2(380, 44),
                            ui::type::CAPTION, palette::TEXT_DIM);
    // The 10 is plain caption text. Changing it alters what the player reads, not what a draw
    // costs.
    Button* gems = TextButton("GemDraw", buttons, Vector2(0.5f, 0.5f), Vector2(220, 0), Vector2(380, 120),
                              palette::GEM, Localizer::String(SPIN_TEXT) + " 10");
    AddSprite(Placed("Icon", gems->transform(), Vector2(1, 0.5f), Vector2(-50, 0), Vector2(56, 56)),
              ui::sprite::GEM);
    menu->drawVideoBtn = video;
    menu->drawDiamondBtn = gems;
    Ref<menus::PrizeWheelMenu> ref(menu);
    video->onClick.AddListener([ref] {
        if (menus::PrizeWheelMenu* m = ref.Get()) m->PurchaseSuccess();
    });
    gems->onClick.AddListener([ref] {
        if (menus::PrizeWheelMenu* m = ref.Get()) m->DiamondDraw();
    });

    // The prize popup over the wheel.
    RectTransform* popup = Panel("Popup", panel, Vector2(760, 620));
    Caption("Title", popup, Vector2(0.5f, 1), Vector2(0, -60), Vector2(700, 80), ui::type::HEADING,
            YOU_WON_TEXT);
    menu->RewardText = Label("Prize", popup, Vector2(0.5f, 1), Vector2(0, -150), Vector2(700, 70),
                             ui::type::BODY, palette::ACCENT);
    RectTransform* item = Placed("Item", popup, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(160, 160));
    AddImage(item, Color::White());
    // No pointer to this label is kept, so it can be reached only through the item's children.
    // Keep it under Item if the popup is rearranged.
    Label("Amount", item, Vector2(0.5f, 0), Vector2(0, -30), Vector2(400, 56), ui::type::BODY);
    auto* itemSwap = item->gameObject()->AddComponent<ImageChangeComponent>();
    // The types stand for coins, gems and the multiplier in this order. Code that picks a prize
    // picture has to use the same numbering.
    itemSwap->imageItems = {{ImageType::Type_1, ui::sprite::COIN},
                            {ImageType::Type_2, ui::sprite::GEM},
                            {ImageType::Type_3, MULTIPLIER_SPRITE}};
    menu->rewardItem = itemSwap;
    Button* claim = TextButton("ClaimButton", popup, Vector2(0.5f, 0), Vector2(0, 90), Vector2(340, 100),
                               palette::CONFIRM, Localizer::String(CLAIM_TEXT));
    claim->onClick.AddListener([ref] {
        if (menus::PrizeWheelMenu* m = ref.Get()) m->GetReward();
    });
    menu->popup = popup->gameObject();
    // The popup is switched off separately from the panel; otherwise it would appear as soon as
    // the wheel is opened.
    popup->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(false);

    const ui::ButtonArt* art = ui::FindGarageButton("PrizeWheel");
    RectTransform* button =
        Placed("PrizeWheelButton", hud, Vector2(0, 0), Vector2(540, REWARD_BUTTONS_Y), Vector2(110, 110));
    AddSprite(button, art->sprite, true);
    ui::AddCaption(button, art->caption);
    Ref<menus::Submenus> nav(submenus);
    button->gameObject()->AddComponent<Button>()->onClick.AddListener([nav] {
        if (menus::Submenus* s = nav.Get()) s->OpenVip();
    });
    return menu;
}

// ---- check-in and free gems ----

Button* CloseButton(Transform* panel, const char* name = "X") {
    RectTransform* close = Placed(name, panel, Vector2(1, 1), Vector2(-60, -60), Vector2(90, 90));
    AddSprite(close, CLOSE_SPRITE, true);
    return close->gameObject()->AddComponent<Button>();
}

// The component sits on a root stretched over the container, and the visible window is a child of
// it, so the window can move while the root stays in place.
menus::CheckinPanel* BuildCheckin(Transform* container, Transform* hud, menus::Submenus* submenus) {
    // The navigator slides the panel's first child in.
    RectTransform* root = Stretched("CheckIn", container);
    // Must remain the first child of the root, since that is the one the navigator slides; create
    // nothing under the root before it.
    RectTransform* panel = Panel("Window", root, Vector2(960, 1200));
    Title(panel, CHECKIN_TITLE);
    auto* checkin = root->gameObject()->AddComponent<menus::CheckinPanel>();
    checkin->ui = root->gameObject();
    checkin->Reward = menus::RewardsData::Assets().checkinRewards;
    // One cell per reward, four to a line, so the length of the reward list decides how many days
    // are shown.
    for (size_t i = 0; i < checkin->Reward.size(); ++i) {
        const int col = static_cast<int>(i % 4), line = static_cast<int>(i / 4);
        // The last day takes the rest of its line.
        const bool last = i + 1 == checkin->Reward.size() && col == 2;
        // Columns are 220 apart, centred at -330, -110, 110 and 330. With seven rewards the last
        // is in column 2 and moves half a column to 220; at 420 wide it spans 10 to 430, exactly
        // columns 2 and 3. Only a last cell in column 2 is widened, so a list of six or eight
        // keeps all its cells at 200.
        const float x = -330.0f + 220.0f * (static_cast<float>(col) + (last ? 0.5f : 0.0f));
        // Lines are centred at -310 and -610. With cells 270 tall, 30 is left between them.
        RectTransform* cell = Placed(fmt::format("Day{}", i + 1), panel, Vector2(0.5f, 1),
                                     Vector2(x, -310.0f - 300.0f * static_cast<float>(line)),
                                     Vector2(last ? 420.0f : 200.0f, 270));
        AddImage(cell, palette::SPACE);
        Text* reward = Label("Reward", cell, Vector2(0.5f, 0), Vector2(0, 50), Vector2(200, 56),
                             ui::type::BODY, palette::GEM);
        (void)reward;
        RectTransform* mark = Placed("Claimed", cell, Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(120, 120));
        AddSprite(mark, CHECK_MARK_SPRITE);
        // A new cell counts as unclaimed, so the mark stays hidden until the day is claimed.
        mark->gameObject()->SetActive(false);
        AddSprite(Placed("Gem", cell, Vector2(0.5f, 0.5f), Vector2(0, 30), Vector2(80, 80)), ui::sprite::GEM);
        Label("Day", cell, Vector2(0.5f, 1), Vector2(0, -30), Vector2(200, 44), ui::type::CAPTION,
              palette::TEXT_DIM)
            ->SetText(Localizer::String(DAY_TEXT, false, {std::to_string(i + 1)}));
        // Cells are added in the same order as Reward, so one index finds both a day's cell and
        // its prize.
        checkin->DyaTrf.emplace_back(cell->gameObject());
    }
    // The name comes from CheckinPanel's own constant, as does the video button's below, so the
    // object and the component cannot drift apart. No listeners are added here; the component
    // receives the buttons through its fields.
    Button* claim =
        TextButton(menus::CheckinPanel::CLAIM_BUTTON_NAME, panel, Vector2(0.5f, 0), Vector2(-210, 110),
                   Vector2(360, 110), palette::CONFIRM, Localizer::String(CLAIM_TEXT));
    Button* video =
        TextButton(menus::CheckinPanel::AD_BUTTON_NAME, panel, Vector2(0.5f, 0), Vector2(210, 110),
                   Vector2(360, 110), palette::ACTION, Localizer::String(DOUBLE_TEXT));
    checkin->Btn = claim;
    checkin->AdBtn = video;
    checkin->X = CloseButton(panel);
    root->gameObject()->SetActive(false);

    const ui::ButtonArt* art = ui::FindGarageButton("CheckIn");
    RectTransform* button =
        Placed("CheckInButton", hud, Vector2(0, 0), Vector2(700, REWARD_BUTTONS_Y), Vector2(110, 110));
    AddSprite(button, art->sprite, true);
    ui::AddCaption(button, art->caption);
    Ref<menus::Submenus> nav(submenus);
    button->gameObject()->AddComponent<Button>()->onClick.AddListener([nav] {
        if (menus::Submenus* s = nav.Get()) s->OpenCheckin();
    });
    return checkin;
}

// Takes neither the garage screen nor the navigator, because this panel gets no menu button here;
// it is reached only through the pointer stored on Submenus.
menus::FreeGemsPanel* BuildFreeGems(Transform* container) {
    RectTransform* root = Stretched("FreeGems", container);
    RectTransform* panel = Panel("Window", root, Vector2(860, 700));
    Title(panel, FREE_GEMS_TITLE);
    AddSprite(Placed("Gem", panel, Vector2(0.5f, 0.5f), Vector2(0, 80), Vector2(160, 160)), ui::sprite::GEM);
    auto* gems = root->gameObject()->AddComponent<menus::FreeGemsPanel>();
    gems->ui = root->gameObject();
    // The pointer is kept although the text is already set, so the component can change the
    // wording later.
    gems->adDiamondText = Caption("Text", panel, Vector2(0.5f, 0.5f), Vector2(0, -60), Vector2(800, 60),
                                  ui::type::BODY, FREE_GEMS_TEXT);
    Text* label = nullptr;
    // The caption is the component's own constant and is used as it stands, without a Localizer
    // lookup.
    gems->adBtn = TextButton("ADBtn", panel, Vector2(0.5f, 0), Vector2(0, 110), Vector2(400, 110),
                             Color::White(), menus::FreeGemsPanel::FREE_TEXT, &label);
    // The button face is white, so the label is darkened to stay readable.
    label->SetColor(palette::TEXT_DARK);
    gems->btnText = label;
    gems->XBtn = CloseButton(panel, "XBtn");
    root->gameObject()->SetActive(false);
    return gems;
}

// ---- leaderboard ----

GameObject* LeaderboardRow(Transform* parent) {
    RectTransform* rect = Placed("Entry", parent, Vector2(0.5f, 1), Vector2(0, 0), Vector2(880, 90));
    AddImage(rect, palette::SPACE);
    auto* entry = rect->gameObject()->AddComponent<menus::LeaderboardEntry>();
    entry->rankText = Label("Rank", rect, Vector2(0, 0.5f), Vector2(70, 0), Vector2(120, 70), ui::type::BODY,
                            palette::ACCENT);
    entry->nameText =
        Label("Name", rect, Vector2(0.5f, 0.5f), Vector2(-60, 0), Vector2(480, 70), ui::type::BODY);
    entry->valueText = Label("Value", rect, Vector2(1, 0.5f), Vector2(-130, 0), Vector2(240, 70),
                             ui::type::BODY, palette::COIN);
    // Rows stack under the ones already there.
    const size_t index = parent->childCount() - 1;
    rect->SetAnchoredPosition(Vector2(0, -60.0f - 100.0f * static_cast<float>(index)));
    return rect->gameObject();
}

// Builds the player's own row, the list area with its loading and failure messages, the name
// editor and the garage button.
menus::LeaderboardMenu* BuildLeaderboard(Transform* container, Transform* hud, menus::Submenus* submenus) {
    RectTransform* panel = Panel("Leaderboard", container, Vector2(960, 1500));
    Title(panel, LEADERBOARD_TITLE);
    auto* menu = panel->gameObject()->AddComponent<menus::LeaderboardMenu>();
    menu->ui = panel->gameObject();
    // The navigator opens the leaderboard without its close button: the panel has its own.
    Ref<menus::Submenus> navigator(submenus);
    CloseButton(panel)->onClick.AddListener([navigator] {
        if (menus::Submenus* s = navigator.Get()) s->Dismiss();
    });

    // The player's own row: rank, name (editable) and score.
    RectTransform* mine = Placed("MyEntry", panel, Vector2(0.5f, 1), Vector2(0, -200), Vector2(900, 110));
    AddImage(mine, palette::PANEL_LIGHT);
    Caption("RankCaption", mine, Vector2(0, 0.5f), Vector2(90, 25), Vector2(160, 40), ui::type::CAPTION,
            RANK_TEXT)
        ->SetColor(palette::TEXT_DARK);
    Text* myRank = Label("Rank", mine, Vector2(0, 0.5f), Vector2(90, -20), Vector2(160, 56), ui::type::BODY,
                         palette::TEXT_DARK);
    // Ranks go into a list, so more texts can show the player's rank without a new field.
    menu->myRankTexts.emplace_back(myRank);
    menu->myNameText = Label("Name", mine, Vector2(0.5f, 0.5f), Vector2(-40, 0), Vector2(420, 70),
                             ui::type::BODY, palette::TEXT_DARK);
    menu->myScoreText = Label("Score", mine, Vector2(1, 0.5f), Vector2(-130, 0), Vector2(240, 70),
                              ui::type::BODY, palette::TEXT_DARK);
    menu->myScoreEntry = mine->gameObject();
    // Hidden as a whole, so its empty rank, name and score are not seen before there is a result
    // to put in them.
    mine->gameObject()->SetActive(false);

    // Being 900 tall and centred at -720, the list starts at -270, 15 below the player's row,
    // which ends at -255.
    RectTransform* content = Placed("Content", panel, Vector2(0.5f, 1), Vector2(0, -720), Vector2(900, 900));
    menu->content = Ref<Transform>(content);
    // The prototype wraps the row builder, so each instance runs LeaderboardRow with its real
    // parent and gets the position for its own turn.
    menu->entryProto =
        MakePrefab("LeaderboardEntry", [](Transform* parent) { return LeaderboardRow(parent); });
    RectTransform* loading = Placed("Loading", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(800, 80));
    AddLabel(loading, ui::type::BODY, palette::TEXT_DIM)->SetText(Localizer::String(LOADING_TEXT));
    // Left active, unlike the failure message below, so the panel first opens on the loading text.
    // The two share one place and should not be shown together.
    menu->loadingUI = loading->gameObject();
    RectTransform* failed = Placed("LoadFailed", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(800, 80));
    AddLabel(failed, ui::type::BODY, palette::DANGER)->SetText(Localizer::String(LOAD_FAILED_TEXT));
    menu->loadingFailedUI = failed->gameObject();
    failed->gameObject()->SetActive(false);

    // The player's name, editable.
    Caption("NameCaption", panel, Vector2(0.5f, 0), Vector2(-300, 150), Vector2(240, 60), ui::type::BODY,
            NAME_TEXT);
    RectTransform* field = Placed("NameField", panel, Vector2(0.5f, 0), Vector2(120, 150), Vector2(560, 90));
    // The background takes raycasts, which the field needs to be tapped for editing.
    AddImage(field, palette::PANEL_LIGHT, true);
    auto* input = field->gameObject()->AddComponent<InputField>();
    input->SetTextComponent(AddLabel(Stretched("Text", field, 10), ui::type::BODY, palette::TEXT_DARK));
    RectTransform* shown = Placed("PlayerName", panel, Vector2(0.5f, 1), Vector2(0, -140), Vector2(700, 50));
    // A read-only display of the name, separate from the input field and from the name in the
    // player's row.
    auto* nameText = shown->gameObject()->AddComponent<menus::PlayerNameText>();
    nameText->text = AddLabel(shown, ui::type::CAPTION, palette::TEXT_DIM);
    // Ties the field to the display. Both must exist first, as the setter receives a pointer to
    // each.
    auto* setter = field->gameObject()->AddComponent<menus::PlayerNameSetter>();
    setter->input = input;
    setter->playerNameText = nameText;
    panel->gameObject()->SetActive(false);

    const ui::ButtonArt* art = ui::FindGarageButton("Leaderboard");
    RectTransform* button =
        Placed("LeaderboardButton", hud, Vector2(0, 0), Vector2(860, REWARD_BUTTONS_Y), Vector2(110, 110));
    AddSprite(button, art->sprite, true);
    ui::AddCaption(button, art->caption);
    // This label belongs to the menu but sits on the garage button, so the rank can be read while
    // the panel is closed.
    menu->mainMenuRankText = Label("Rank", button, Vector2(0.5f, 1), Vector2(0, 20), Vector2(130, 40),
                                   ui::type::CAPTION, palette::ACCENT);
    Ref<menus::Submenus> nav(submenus);
    button->gameObject()->AddComponent<Button>()->onClick.AddListener([nav] {
        if (menus::Submenus* s = nav.Get()) s->OpenLeaderboardMenu();
    });
    return menu;
}

} // namespace

// Call once per navigator: a second call would add another MissionsManager to its object and a
// second set of panels and buttons, and the fields here would point at the new ones. The fields
// are filled only after each builder returns, so the builders must not read them.
void BuildRewardMenus(Transform* container, Transform* hud, menus::Submenus* submenus) {
    submenus->missionsMenu = BuildMissions(container, hud, submenus);
    submenus->vipMenu = BuildWheel(container, hud, submenus);
    submenus->checkin = BuildCheckin(container, hud, submenus);
    submenus->watchads = BuildFreeGems(container);
    submenus->leaderboardMenu = BuildLeaderboard(container, hud, submenus);
}

} // namespace pitlane::game
