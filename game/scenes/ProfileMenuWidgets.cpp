/*
 * Builds the garage's profile panel in code and hands its live parts to a ProfileMenu component on
 * the same object. Small helpers make the centred labels, the two money figures and the three
 * setting switches; BuildProfileMenu places them and stores the ones that change in the menu's
 * fields. A tap on a switch row calls the menu through a captured Ref, and the row's colour
 * follows back through the "On" bool of its animator, which SwitchTint reads. The menu component
 * must exist before the switches, since their callbacks capture it.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/menus/ProfileMenu.h"
#include "game/scenes/ExperienceWidgets.h"
#include "game/ui/UiKit.h"

#include <functional>

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;

namespace {

constexpr const char* MENU_CONTROLLER = "ProfileMenu";
constexpr const char* SWITCH_CONTROLLER = "ProfileSwitch";
// These are keys for Localizer::String, looked up once while the panel is built, and not text to
// show.
constexpr const char* TITLE_TEXT = "qz_879";
constexpr const char* NAME_TEXT = "qz_1460";
constexpr const char* EARNINGS_TEXT = "qz_1456";
constexpr const char* TOTAL_TEXT = "qz_1457";
constexpr const char* SOUND_TEXT = "qz_1458";
constexpr const char* MUSIC_TEXT = "qz_1459";
constexpr const char* HINTS_TEXT = "qz_1461";
constexpr Color SWITCH_OFF{0.35f, 0.37f, 0.43f, 1};

// Colours a switch's track by its animator's "On": green while on, grey while off.
class SwitchTint : public Component {
  public:
    const char* TypeName() const override { return "SwitchTint"; }
    // Switch fills in both references right after adding the component; until then LateUpdate does
    // nothing.
    Ref<Animator> animator;
    Ref<Image> track;
    // Polling the bool means the colour follows it whoever changed it, with no call needed from
    // the code that flips the setting.
    void LateUpdate() override {
        const Animator* a = animator.Get();
        if (Image* image = track.Get(); a && image)
            image->SetColor(a->GetBool(menus::ProfileMenu::ON_BOOL) ? palette::CONFIRM : SWITCH_OFF);
    }
};

Text* Line(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, int font,
           const Color& color = palette::TEXT) {
    // The anchor is fixed at the parent's middle, so the offset counts from there: y 570 on the
    // 1300 tall panel is 80 below its top edge.
    return ui::AddLabel(ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, size), font, color);
}

// A caption with its figure beneath.
Text* Figure(const std::string& name, Transform* parent, Vector2 offset, const char* caption) {
    // The two figures are 400 wide and sit at -215 and 215, which leaves a gap of 30 between them.
    RectTransform* box = ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, Vector2(400, 150));
    ui::AddImage(box, palette::SPACE);
    Line("Caption", box, Vector2(0, 35), Vector2(380, 50), ui::type::CAPTION, palette::TEXT_DIM)
        ->SetText(Localizer::String(caption));
    // The amount is returned without text; the caption above it is final and needs no reference.
    return Line("Amount", box, Vector2(0, -25), Vector2(380, 70), ui::type::HEADING, palette::COIN);
}

// A row that flips one setting when tapped: its caption and a switch whose knob follows "On".
Animator* Switch(const std::string& name, Transform* parent, Vector2 offset, const char* caption,
                 std::function<void()> toggle) {
    RectTransform* row = ui::Placed(name, parent, Vector2(0.5f, 0.5f), offset, Vector2(820, 110));
    ui::AddImage(row, palette::SPACE, true);
    ui::AddLabel(ui::Placed("Label", row, Vector2(0, 0.5f), Vector2(230, 0), Vector2(420, 110)),
                 ui::type::BODY)
        ->SetText(Localizer::String(caption));
    // The switch hangs from the row's right edge and the label from its left, so the two stay
    // apart if the row's width is changed.
    RectTransform* control = ui::Placed("Switch", row, Vector2(1, 0.5f), Vector2(-110, 0), Vector2(150, 70));
    Image* track = ui::AddImage(control, palette::CONFIRM);
    ui::AddImage(ui::Placed("Knob", control, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(62, 62)),
                 palette::TEXT);
    // The animator sits on the control and not on the row, so SwitchTint and the menu read and
    // drive the same "On" bool. Nothing here sets it.
    auto* animator = control->gameObject()->AddComponent<Animator>();
    animator->controller = SWITCH_CONTROLLER;
    auto* tint = control->gameObject()->AddComponent<SwitchTint>();
    tint->animator = Ref<Animator>(animator);
    tint->track = Ref<Image>(track);
    // The button is on the row, so a tap on the caption flips the setting as well as one on the
    // switch.
    row->gameObject()->AddComponent<Button>()->onClick.AddListener(std::move(toggle));
    return animator;
}

} // namespace

menus::ProfileMenu* BuildProfileMenu(Transform* container) {
    RectTransform* panel =
        ui::Placed("Profile", container, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(960, 1300));
    ui::AddImage(panel, palette::PANEL, true);
    auto* menu = panel->gameObject()->AddComponent<menus::ProfileMenu>();
    // The switch callbacks below keep this Ref and test it before use, so a tap after the menu is
    // gone does nothing.
    Ref<menus::ProfileMenu> ref(menu);

    Line("Title", panel, Vector2(0, 570), Vector2(900, 100), ui::type::TITLE)
        ->SetText(Localizer::String(TITLE_TEXT));
    // The picture reuses the sprite of the garage's Profile button. The result is dereferenced at
    // once, so that entry must exist.
    Image* picture = ui::AddSprite(
        ui::Placed("Picture", panel, Vector2(0.5f, 0.5f), Vector2(-300, 400), Vector2(170, 170)),
        ui::FindGarageButton("Profile")->sprite);
    Text* name = Line("Name", panel, Vector2(60, 430), Vector2(560, 70), ui::type::HEADING);
    name->SetText(Localizer::String(NAME_TEXT));

    RectTransform* level =
        ui::Placed("Level", panel, Vector2(0.5f, 0.5f), Vector2(-300, 220), Vector2(150, 150));
    ui::AddSprite(level, ui::sprite::LEVEL_BADGE);
    Text* curLevel = ui::AddLabel(ui::Stretched("Number", level), ui::type::HEADING);
    RectTransform* xp = ui::Placed("XP", panel, Vector2(0.5f, 0.5f), Vector2(80, 220), Vector2(560, 120));
    Text* curXP = ui::AddLabel(ui::Placed("Amount", xp, Vector2(0.5f, 1), Vector2(0, -25), Vector2(560, 50)),
                               ui::type::BODY, palette::TEXT_DIM);
    RectTransform* bar = ui::Placed("Bar", xp, Vector2(0.5f, 0), Vector2(0, 30), Vector2(540, 34));
    ui::AddImage(bar, palette::BAR_BACK);
    // The fill is inset by 4 on every side of the 540 by 34 bar, leaving 532 by 26, and starts
    // empty.
    Image* fill = ui::AddImage(ui::Stretched("Fill", bar, 4), palette::BAR_FILL);
    fill->MakeHorizontalFill(0);

    Text* earnings = Figure("EarningsPerSecond", panel, Vector2(-215, 20), EARNINGS_TEXT);
    Text* total = Figure("TotalEarnings", panel, Vector2(215, 20), TOTAL_TEXT);

    Animator* sound = Switch("Sound", panel, Vector2(0, -180), SOUND_TEXT, [ref] {
        if (ref) ref->ToggleSound();
    });
    Animator* music = Switch("Music", panel, Vector2(0, -310), MUSIC_TEXT, [ref] {
        if (ref) ref->ToggleMusic();
    });
    Animator* hints = Switch("Hints", panel, Vector2(0, -440), HINTS_TEXT, [ref] {
        if (ref) ref->ToggleHints();
    });

    auto* animator = panel->gameObject()->AddComponent<Animator>();
    animator->controller = MENU_CONTROLLER;
    menu->ui = panel->gameObject();
    menu->menuAnim = Ref<Animator>(animator);
    menu->profilePic = Ref<Image>(picture);
    menu->curLevel = Ref<Text>(curLevel);
    menu->curXP = Ref<Text>(curXP);
    menu->xpFill = Ref<Image>(fill);
    menu->playerName = Ref<Text>(name);
    menu->earningsPerSec = Ref<Text>(earnings);
    menu->totalEarnings = Ref<Text>(total);
    menu->soundAnim = Ref<Animator>(sound);
    menu->musicAnim = Ref<Animator>(music);
    menu->hintsAnim = Ref<Animator>(hints);
    // Hiding comes last, once every part is added and wired; the caller receives a complete but
    // inactive menu.
    panel->gameObject()->SetActive(false);
    return menu;
}

} // namespace pitlane::game
