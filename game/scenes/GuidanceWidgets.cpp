// The garage's guidance layer: its own canvas over the menus, holding the focus circle's dimming layer
// (Guidance/Focus), the mascot's panel (Guidance/Mascot/Box with Portrait, Name, Bubble/Text and
// Button), the boss's panel (Guidance/Boss/Box, the same parts), the free-standing bubble
// (Guidance/SpeechBubble/Bubble/Text) and the pointing hand (Guidance/Pointer/Hand). The panels slide in
// and out by their animations; the hand and the dimming layer are driven by code.

#include "game/scenes/GuidanceWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialFocus.h"
#include "game/guidance/TutorialManager.h"
#include "game/ui/UiKit.h"

#include <memory>

namespace pitlane::game {

using namespace pitlane::engine;
using guidance::CharacterOverlayController;
namespace palette = ui::palette;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Placed;
using ui::Stretched;

namespace {

constexpr int GUIDANCE_SORTING_ORDER = 20; // over the menus and the currency bar
// The dimming: its colour and the soft edge of the clear circle in pixels (the material's w).
constexpr Color DIM_COLOR{0.02f, 0.03f, 0.06f, 0.72f};
constexpr float FOCUS_SOFTNESS = 28;

constexpr const char* MASCOT_PANEL_CONTROLLER = "MascotPanel";
constexpr const char* BOSS_PANEL_CONTROLLER = "BossPanel";
constexpr const char* BUBBLE_CONTROLLER = "StandaloneBubble";
constexpr const char* POINTER_CONTROLLER = "PointerHand";
constexpr const char* OFFER_CONTROLLER = "OfferPopupSwitch";

// Names of the characters, and the remarks they make presenting an offer.
constexpr const char* MASCOT_NAME = "qz_1541";
constexpr const char* BOSS_NAMES[] = {"qz_1542", "qz_1543", "qz_1544", "qz_1545", "qz_1546", "qz_1547"};
constexpr const char* GENERAL_REMARKS[] = {"qz_1548", "qz_1549", "qz_1550"};
constexpr const char* MASCOT_REMARKS[] = {"qz_1551", "qz_1552"};
constexpr const char* TAP_TEXT = "qz_1553";
constexpr const char* RACE_TEXT = "qz_1554";

std::string BossSprite(int boss) {
    return "guide_boss_" + std::to_string(boss);
}

struct PanelParts {
    Animator* animator = nullptr;
    RectTransform* button = nullptr;
    GameObject* tap = nullptr;
    GameObject* race = nullptr;
    Text* name = nullptr;
    RectTransform* portraits = nullptr;
};

// A character panel along the bottom of the screen: portrait on its side, name under it, the bubble
// beside it and the tap button at the bubble's corner. left: the mascot's side.
PanelParts BuildPanel(const std::string& name, Transform* canvas, const char* controller, bool left) {
    PanelParts parts;
    RectTransform* container = Stretched(name, canvas);
    parts.animator = container->gameObject()->AddComponent<Animator>();
    parts.animator->controller = controller;
    RectTransform* panel = Placed("Box", container, Vector2(0.5f, 0), Vector2(0, 330), Vector2(1080, 560));

    const float side = left ? 1 : -1;
    parts.portraits =
        Placed("Portrait", panel, Vector2(left ? 0 : 1, 0), Vector2(side * 190, 250), Vector2(340, 400));
    RectTransform* nameTag =
        Placed("Name", panel, Vector2(left ? 0 : 1, 0), Vector2(side * 190, 40), Vector2(320, 64));
    AddImage(nameTag, Color{0.08f, 0.09f, 0.13f, 0.92f});
    parts.name = AddLabel(nameTag, ui::type::LABEL, palette::ACCENT);

    RectTransform* bubble =
        Placed("Bubble", panel, Vector2(left ? 1 : 0, 0), Vector2(-side * 340, 320), Vector2(640, 360));
    AddSprite(bubble, left ? "guide_bubble" : "guide_bubble_boss");
    AddLabel(Stretched("Text", bubble, 56), ui::type::BODY, palette::TEXT_DARK);
    bubble->gameObject()->AddComponent<guidance::SpeechBubble>();

    parts.button =
        Placed("Button", bubble, Vector2(left ? 1 : 0, 0), Vector2(-side * 110, 10), Vector2(200, 96));
    AddImage(parts.button, Color{0, 0, 0, 0}, true);
    auto* press = parts.button->gameObject()->AddComponent<Button>();
    press->onClick.AddListener([] { guidance::TutorialManager::OnPressedCharacterButton(); });
    RectTransform* tap = Stretched("Tap", parts.button);
    AddSprite(tap, "guide_button_tap");
    AddLabel(Stretched("Label", tap), ui::type::CAPTION)->SetText(Localizer::String(TAP_TEXT));
    RectTransform* race = Stretched("Race", parts.button);
    AddSprite(race, "guide_button_race");
    AddLabel(Stretched("Label", race), ui::type::CAPTION)->SetText(Localizer::String(RACE_TEXT));
    race->gameObject()->SetActive(false);
    parts.tap = tap->gameObject();
    parts.race = race->gameObject();
    return parts;
}

} // namespace

void BuildGuidanceOverlay(Transform* root) {
    Canvas* canvas = Canvas::Create("Guidance", GUIDANCE_SORTING_ORDER);
    canvas->rectTransform()->SetParent(root, true);
    Transform* layer = canvas->transform();

    // The dimming layer with its clear circle; it takes every press it lies over.
    RectTransform* focusRect = Stretched("Focus", layer);
    Image* dim = AddImage(focusRect, DIM_COLOR, true);
    auto material = std::make_shared<Material>();
    material->name = guidance::TutorialFocus::MATERIAL_NAME;
    material->SetVector(guidance::TutorialFocus::PARAMETERS, Vector4(540, 960, 1920, FOCUS_SOFTNESS));
    dim->SetMaterial(material);
    focusRect->gameObject()->AddComponent<guidance::TutorialFocus>();

    GameObject* overlayObject = GameObject::Create("Overlay", layer);
    overlayObject->AddComponent<RectTransform>();
    auto* overlay = overlayObject->AddComponent<CharacterOverlayController>();

    const PanelParts mascot = BuildPanel("Mascot", layer, MASCOT_PANEL_CONTROLLER, true);
    const PanelParts boss = BuildPanel("Boss", layer, BOSS_PANEL_CONTROLLER, false);

    // The mascot's panel shows the mascot, or a boss presenting an offer as a friend.
    for (int c = 0; c <= 6; ++c) {
        RectTransform* portrait = Stretched(c == 0 ? "Mascot" : "Boss" + std::to_string(c), mascot.portraits);
        AddSprite(portrait, c == 0 ? std::string("guide_mascot") : BossSprite(c));
        portrait->gameObject()->SetActive(c == 0);
        overlay->friendVisuals.emplace_back(portrait->gameObject());
        overlay->friendNames.emplace_back(c == 0 ? MASCOT_NAME : BOSS_NAMES[c - 1]);
    }
    for (int c = 1; c <= 6; ++c) {
        RectTransform* portrait = Stretched("Boss" + std::to_string(c), boss.portraits);
        AddSprite(portrait, BossSprite(c));
        portrait->gameObject()->SetActive(c == 1);
        overlay->bossVisuals.emplace_back(portrait->gameObject());
        overlay->bossNames.emplace_back(BOSS_NAMES[c - 1]);
    }
    for (const char* remark : GENERAL_REMARKS)
        overlay->generalRemarks.emplace_back(remark);
    for (const char* remark : MASCOT_REMARKS)
        overlay->wrennaRemarks.emplace_back(remark);

    overlay->animator_mascot = mascot.animator;
    overlay->mascotButton = Ref<Transform>(mascot.button);
    overlay->mascotButton_tap = mascot.tap;
    overlay->mascotButton_race = mascot.race;
    overlay->friendNameText = mascot.name;
    overlay->animator_boss = boss.animator;
    overlay->bossButton = Ref<Transform>(boss.button);
    overlay->bossButton_tap = boss.tap;
    overlay->bossButton_race = boss.race;
    overlay->bossNameText = boss.name;

    // The free-standing bubble, over the middle of the screen.
    RectTransform* bubbleContainer = Stretched("SpeechBubble", layer);
    auto* bubbleAnimator = bubbleContainer->gameObject()->AddComponent<Animator>();
    bubbleAnimator->controller = BUBBLE_CONTROLLER;
    RectTransform* bubble =
        Placed("Bubble", bubbleContainer, Vector2(0.5f, 0.5f), Vector2(0, 120), Vector2(820, 260));
    AddSprite(bubble, "guide_bubble_wide");
    AddLabel(Stretched("Text", bubble, 44), ui::type::BODY, palette::TEXT_DARK);
    bubble->gameObject()->AddComponent<guidance::SpeechBubble>();
    overlay->animator_speechBubble = bubbleAnimator;

    // The offer popup's switch; the popup itself belongs to the offers.
    GameObject* offer = GameObject::Create("SpecialOffer", layer);
    offer->AddComponent<RectTransform>();
    auto* offerAnimator = offer->AddComponent<Animator>();
    offerAnimator->controller = OFFER_CONTROLLER;
    overlay->specialOfferAnimator = offerAnimator;

    // The hand: its rectangle is the pointer's, its picture's fingertip at the rectangle's centre.
    RectTransform* pointer = Placed("Pointer", layer, Vector2(0, 0), Vector2(0, 0), Vector2(170, 170));
    pointer->SetPivot(Vector2(0.5f, 0.5f));
    auto* pointerAnimator = pointer->gameObject()->AddComponent<Animator>();
    pointerAnimator->controller = POINTER_CONTROLLER;
    RectTransform* hand = Placed("Hand", pointer, Vector2(0.5f, 0.5f), Vector2(40, -60), Vector2(170, 170));
    AddSprite(hand, "guide_hand");
    overlay->animator_pointer = pointerAnimator;
}

} // namespace pitlane::game
