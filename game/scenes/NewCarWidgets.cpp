// The new-car reveal: the navigator's NEW_CAR panel (Garage/Menus/Submenu/NewCar with its Card: Stage
// with the three car pictures Left, Right and Center and its Plate, Title, Name, Earnings, Speed, the advert
// button AdButton and the close button CloseButton) and the reveal's stage in the world (Garage/NewCarStage
// with the stands Left, Right and Center and the merge effect). Both are active when the garage loads,
// so they register themselves; the stage hides itself when it starts.

#include "game/scenes/NewCarWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/garage/MergeCarScene.h"
#include "game/menus/Submenus.h"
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

constexpr const char* MENU_CONTROLLER = "NewCarReveal";
constexpr const char* STAGE_CONTROLLER = "NewCarStage";
constexpr const char* TITLE_TEXT = "qz_912";
constexpr const char* AD_REWARD_TEXT = "qz_1556";
constexpr const char* CLOSE_TEXT = "qz_1557";
constexpr const char* SPEED_TEXT = "qz_1558";
// Where the stage stands in the world: well below the garage's roads, out of the track camera's view.
constexpr float STAGE_DEPTH = -200;

Image* CarPicture(const std::string& name, Transform* stage, Vector2 offset, float size) {
    Image* picture =
        AddImage(Placed(name, stage, Vector2(0.5f, 0), offset, Vector2(size, size * 0.7f)), Color::White());
    picture->SetPreserveAspect(true);
    picture->SetEnabled(false);
    return picture;
}

} // namespace

menus::NewCarMenu* BuildNewCarReveal(Transform* root, Transform* container, menus::Submenus* submenus) {
    // ---- the stage in the world ----
    GameObject* stageObject = GameObject::Create("NewCarStage", root);
    stageObject->transform()->SetPosition(Vector3(0, STAGE_DEPTH, 0));
    stageObject->AddComponent<Animator>()->controller = STAGE_CONTROLLER;
    auto* scene = stageObject->AddComponent<garage::MergeCarScene>();
    auto* effect = stageObject->AddComponent<garage::NewCarMerge>();
    GameObject* effectObject = GameObject::Create("MergeEffect", stageObject->transform());
    auto* particles = effectObject->AddComponent<ParticleSystem>();
    particles->playOnAwake = false;
    particles->loop = false;
    particles->duration = 0.6f;
    particles->emissionRate = 0;
    particles->bursts = {ParticleSystem::Burst{0, 30}};
    particles->startLifetime = 0.6f;
    particles->startSpeed = 6;
    particles->startSize = 0.3f;
    effect->mergeEffect = particles;
    auto stand = [&](const char* name, Vector3 at) {
        GameObject* go = GameObject::Create(name, stageObject->transform());
        go->transform()->SetLocalPosition(at);
        return Ref<Transform>(go->transform());
    };
    scene->parentLeft = stand("Left", Vector3(-3.2f, 0, 1.5f));
    scene->parentRight = stand("Right", Vector3(3.2f, 0, 1.5f));
    scene->parentCenter = stand("Center", Vector3(0, 0, 0));
    scene->newCarAnim = stageObject->GetComponent<Animator>();
    scene->submenus = submenus;

    // ---- the panel the navigator switches ----
    RectTransform* panel = Stretched("NewCar", container);
    auto* menu = panel->gameObject()->AddComponent<menus::NewCarMenu>();
    menu->ui = panel->gameObject();
    menu->menuAnim = panel->gameObject()->AddComponent<Animator>();
    menu->menuAnim->controller = MENU_CONTROLLER;

    RectTransform* card = Placed("Card", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(960, 1300));
    AddImage(card, palette::PANEL, true);
    AddLabel(Placed("Title", card, Vector2(0.5f, 1), Vector2(0, -80), Vector2(900, 100)), ui::type::TITLE,
             palette::ACCENT)
        ->SetText(Localizer::String(TITLE_TEXT));

    RectTransform* stage = Placed("Stage", card, Vector2(0.5f, 1), Vector2(0, -430), Vector2(900, 560));
    AddSprite(stage, "reveal_backdrop");
    scene->pictureLeft = CarPicture("Left", stage, Vector2(-280, 170), 260);
    scene->pictureRight = CarPicture("Right", stage, Vector2(280, 170), 260);
    scene->pictureCenter = CarPicture("Center", stage, Vector2(0, 210), 400);
    // The stage's own plate under the cars: the name and the short earnings ("8/s").
    RectTransform* plate = Placed("Plate", stage, Vector2(0.5f, 0), Vector2(0, 50), Vector2(520, 80));
    AddImage(plate, Color{0.08f, 0.05f, 0.12f, 0.8f});
    scene->NewcarNameText = AddLabel(
        Placed("Name", plate, Vector2(0.5f, 0.5f), Vector2(-110, 0), Vector2(280, 70)), ui::type::LABEL);
    scene->NewcarEarnings =
        AddLabel(Placed("Earnings", plate, Vector2(0.5f, 0.5f), Vector2(140, 0), Vector2(220, 70)),
                 ui::type::LABEL, palette::COIN);

    Text* name = AddLabel(Placed("Name", card, Vector2(0.5f, 0.5f), Vector2(0, -80), Vector2(900, 90)),
                          ui::type::HEADING);
    scene->carName = name;
    Text* earnings =
        AddLabel(Placed("Earnings", card, Vector2(0.5f, 0.5f), Vector2(0, -170), Vector2(900, 70)),
                 ui::type::BODY, palette::COIN);
    scene->carEarnings = earnings;
    RectTransform* speedRow =
        Placed("SpeedRow", card, Vector2(0.5f, 0.5f), Vector2(0, -250), Vector2(900, 60));
    AddLabel(Placed("Caption", speedRow, Vector2(0.5f, 0.5f), Vector2(-150, 0), Vector2(260, 60)),
             ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(SPEED_TEXT));
    scene->carSpeedText =
        AddLabel(Placed("Speed", speedRow, Vector2(0.5f, 0.5f), Vector2(120, 0), Vector2(320, 60)),
                 ui::type::BODY, palette::SPEED);

    // The advert button: a video for 20 gems.
    RectTransform* ad = Placed("AdButton", card, Vector2(0.5f, 0), Vector2(-210, 170), Vector2(380, 130));
    AddImage(ad, palette::CONFIRM, true);
    AddSprite(Placed("Icon", ad, Vector2(0, 0.5f), Vector2(70, 0), Vector2(90, 90)), "reveal_video");
    AddLabel(Placed("Amount", ad, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(140, 90)), ui::type::HEADING)
        ->SetText(Localizer::String(AD_REWARD_TEXT));
    AddSprite(Placed("Gem", ad, Vector2(1, 0.5f), Vector2(-60, 0), Vector2(70, 70)), ui::sprite::GEM);
    ad->gameObject()->AddComponent<Button>()->onClick.AddListener(scene, [scene] { scene->AD(); });
    scene->adButton = ad->gameObject();

    RectTransform* close =
        Placed("CloseButton", card, Vector2(0.5f, 0), Vector2(210, 170), Vector2(380, 130));
    AddImage(close, palette::ACTION, true);
    AddLabel(Stretched("Label", close), ui::type::HEADING)->SetText(Localizer::String(CLOSE_TEXT));
    close->gameObject()->AddComponent<Button>()->onClick.AddListener(scene, [scene] { scene->Close(); });

    panel->gameObject()->SetActive(false);
    return menu;
}

} // namespace pitlane::game
