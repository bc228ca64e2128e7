#include "game/scenes/OnboardingWidgets.h"

#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/guidance/TalkPanel.h"
#include "game/guidance/TutorialManager.h"
#include "game/ui/UiKit.h"

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;

namespace {

constexpr int ONBOARDING_SORTING_ORDER = 6; // over the menus (4) and the currency bar (5)
constexpr const char* TAP_TEXT = "qz_9217";

} // namespace

void BuildOnboarding(Transform* root) {
    Canvas* canvas = Canvas::Create("Tutorial", ONBOARDING_SORTING_ORDER, RenderMode::SCREEN_SPACE_OVERLAY);
    canvas->rectTransform()->SetParent(root, true);
    Transform* top = canvas->transform();
    auto* tutorial = top->gameObject()->AddComponent<guidance::TutorialManager>();

    RectTransform* talk = ui::Placed("Talk", top, Vector2(0.5f, 0), Vector2(0, 260), Vector2(1000, 380));
    ui::AddImage(talk, palette::PANEL, true);
    auto* panel = top->gameObject()->AddComponent<guidance::TalkPanel>();
    panel->panel = talk->gameObject();
    panel->nameText =
        ui::AddLabel(ui::Placed("Name", talk, Vector2(0, 1), Vector2(170, -40), Vector2(300, 60)),
                     ui::type::BODY, palette::ACCENT);
    panel->messageText = ui::AddLabel(
        ui::Placed("Message", talk, Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(920, 200)), ui::type::BODY);
    RectTransform* tap = ui::Placed("TapButton", talk, Vector2(1, 0), Vector2(-150, 60), Vector2(240, 80));
    ui::AddImage(tap, palette::ACCENT, true);
    ui::AddLabel(ui::Stretched("Label", tap), ui::type::LABEL, palette::TEXT_DARK)
        ->SetText(Localizer::String(TAP_TEXT));
    Ref<guidance::TutorialManager> ref(tutorial);
    tap->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (guidance::TutorialManager* t = ref.Get()) t->OnPressedCharacterButton();
    });
    talk->gameObject()->SetActive(false);

    RectTransform* bubble = ui::Placed("Bubble", top, Vector2(0.5f, 1), Vector2(0, -330), Vector2(900, 110));
    ui::AddImage(bubble, Color{0.05f, 0.06f, 0.08f, 0.8f});
    panel->bubble = bubble->gameObject();
    panel->bubbleText = ui::AddLabel(ui::Stretched("Text", bubble, 12), ui::type::BODY);
    bubble->gameObject()->SetActive(false);
}

} // namespace pitlane::game
