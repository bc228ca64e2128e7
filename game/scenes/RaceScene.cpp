// Scenes 2 and 4 to 9, the races: an open road of its own (assets/tracks/race/trackN.json) with lane marks,
// start and finish lines; the car factory; the racer template (car model, collider, camera mount, sound
// sources, the jetstream, crash sparks and the chevron marker); the chase camera; the opponent marker;
// the heads-up display; the start lights; the end dialog; the race controller.
//
// Widget paths: Race/Hud/Timer, Race/Hud/Speedo, Race/Hud/Tach/Fill, Race/Countdown/Light0..3,
// Race/EndRaceDialog/Panel/... with the buttons Race/EndRaceDialog/Panel/QuitButton, RetryButton,
// ReviveButton and DoubleButton.

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Ui.h"
#include "game/core/GamePaths.h"
#include "game/core/Localizer.h"
#include "game/core/ZeltStandaloneInputModule.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/race/Drafting.h"
#include "game/race/RaceController.h"
#include "game/race/RaceData.h"
#include "game/race/RacePresentation.h"
#include "game/race/Racer.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/RaceSceneParts.h"
#include "game/track/RaceTrack.h"

namespace pitlane::game {

using namespace pitlane::engine;

namespace race_parts {

// Components are red, green, blue and alpha, from 0 to 1. An alpha below 1, as on the lane marks,
// lets what lies behind show through.
const Color SKY_COLOR{0.45f, 0.66f, 0.86f, 1};
const Color GRASS_COLOR{0.3f, 0.52f, 0.28f, 1};
const Color ROAD_COLOR{0.28f, 0.29f, 0.32f, 1};
const Color LANE_MARK_COLOR{0.93f, 0.93f, 0.9f, 0.85f};
const Color EDGE_COLOR{0.95f, 0.95f, 0.95f, 1};
const Color PANEL_COLOR{0.12f, 0.14f, 0.2f, 0.94f};
const Color BUTTON_COLOR{0.2f, 0.6f, 0.95f, 1};
const Color VIDEO_BUTTON_COLOR{0.98f, 0.62f, 0.15f, 1};
const Color LIGHT_RED{0.9f, 0.15f, 0.12f, 1};
const Color LIGHT_GREEN{0.2f, 0.9f, 0.3f, 1};
const Color CHEVRON_COLOR{1.0f, 0.82f, 0.2f, 0.95f};
const Color JET_COLOR{0.55f, 0.85f, 1.0f, 0.8f};

RectTransform* Widget(const std::string& name, Transform* parent) {
    // The cast is valid because CreateWith makes the object with a RectTransform as its transform.
    // An object made with plain Create must not be cast this way.
    return static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(name, parent)->transform());
}

RectTransform* Placed(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                      Vector2 size) {
    RectTransform* rect = Widget(name, parent);
    // Both anchors are the same point, so the rectangle does not stretch with its parent: the size
    // delta is its full size and the position is an offset from that point. Anchor (0.5, 1) with
    // position (0, -90) lies 90 below the middle of the parent's top edge.
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

RectTransform* Stretched(const std::string& name, Transform* parent, float margin) {
    RectTransform* rect = Widget(name, parent);
    // The anchors span the whole parent, so the rectangle follows its size. The margin is taken
    // off every side: 6 inside the 900 by 44 rev counter leaves 888 by 32.
    rect->SetAnchors(Vector2(0, 0), Vector2(1, 1));
    rect->SetOffsetMin(Vector2(margin, margin));
    rect->SetOffsetMax(Vector2(-margin, -margin));
    return rect;
}

Image* AddImage(RectTransform* rect, const Color& color, bool raycastTarget) {
    auto* image = rect->gameObject()->AddComponent<Image>();
    image->SetColor(color);
    // Pass true for something that must take a tap or stop it from reaching what lies behind, and
    // false for decoration.
    image->SetRaycastTarget(raycastTarget);
    return image;
}

Text* AddText(RectTransform* rect, int fontSize, const std::string& text) {
    auto* label = rect->gameObject()->AddComponent<Text>();
    label->SetFontSize(fontSize);
    label->SetAlignment(TextAnchor::MIDDLE_CENTER);
    label->SetColor(Color::White());
    // Labels never take taps themselves, so a caption lying over a button leaves the tap to the
    // button's image.
    label->SetRaycastTarget(false);
    label->SetText(text);
    return label;
}

Button* AddButton(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                  const Color& color, const std::string& captionKey, std::function<void()> onClick) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0.5f), position, size);
    // The image is a raycast target because the button needs a graphic that can be hit; the label
    // on top is not one.
    AddImage(rect, color, true);
    auto* button = rect->gameObject()->AddComponent<Button>();
    button->onClick.AddListener(std::move(onClick));
    // The caption is a localisation key, resolved once here, so a later change of language does
    // not reach a button already built.
    AddText(Stretched("Label", rect, 6), 44, Localizer::String(captionKey));
    return button;
}

void EnsureAnimationData(const char* controller) {
    // One controller stands for the whole set: if it is already known, the library counts as
    // loaded and the files are not read again. Pass a name that belongs to the data loaded below.
    if (AnimationLibrary::Default()->FindController(controller)) return;
    AnimationLibrary::LoadDefault(GamePaths::AssetsDir());
}

Camera* BuildChaseCamera(Transform* root, const race::RaceSettings& settings, race::ChaseCam*& chase) {
    GameObject* rig = GameObject::Create("ChaseCamera", root);
    // The rig and the camera are separate objects. ChaseCam sits on the rig, while the shake is
    // aimed at the camera's own transform beneath it, so shaking does not disturb the rig's
    // position.
    chase = rig->AddComponent<race::ChaseCam>();
    GameObject* cameraObject = GameObject::Create("MainCamera", rig->transform());
    cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SOLID_COLOR;
    // There is no sky model: whatever the ground and the road leave uncovered shows this colour.
    camera->backgroundColor = SKY_COLOR;
    camera->fieldOfView = 67;
    camera->nearClipPlane = 1;
    // The far plane lies well beyond the 3000 units of ground that BuildRoad adds on each side of
    // the road.
    camera->farClipPlane = 9000;
    chase->cam = camera;
    chase->shakeTarget = cameraObject->transform();
    chase->shakeScale = settings.shakeScale;
    return camera;
}

MeshRenderer* AddLine(const std::string& name, Transform* parent, const std::vector<Vector3>& points,
                      float width, const Color& color, const std::string& shape) {
    auto* mesh = GameObject::Create(name, parent)->AddComponent<MeshRenderer>();
    mesh->shape = shape;
    mesh->points = points;
    // The width goes into the size's x. The renderer is returned so that the caller can add more
    // to it, as BuildRoad does with the paint.
    mesh->size = Vector3(width, 0.1f, 1);
    mesh->SetColor(color);
    return mesh;
}

garage::RaceTrack* BuildRoad(Transform* root, const garage::TrackData& data) {
    garage::RaceTrack* track = garage::RaceTrack::Create(data, root);
    track->gameObject()->SetName("Road");
    Transform* t = track->transform();
    auto* ground = GameObject::Create("Ground", t)->AddComponent<MeshRenderer>();
    ground->shape = "plane";
    // The seeds are reversed on purpose, so the first point replaces both. The road needs at least
    // one point: with none the seeds would remain and the ground's size would come out negative.
    Vector3 low(1e9f), high(-1e9f);
    for (const Vector3& p : data.forward.points) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The ground is centred under the road's bounding box and lowered by half a unit, so that it
    // does not share a plane with a flat road. For corners (0, 0, -100) and (200, 0, 300) the
    // centre is (100, -0.5, 100) and the size 6200 by 6400.
    ground->transform()->SetLocalPosition((low + high) * 0.5f + Vector3(0, -0.5f, 0));
    // Far beyond the road, so the ground meets the sky at the horizon.
    ground->size = Vector3(high.x - low.x + 6000, 0, high.z - low.z + 6000);
    ground->SetColor(GRASS_COLOR);
    ground->sortingOrder = -10;
    // The road's paint: four lanes in the racers' lane spacing, edges, kerbs from start to finish, the
    // start line and the checkered finish.
    MeshRenderer* surface = AddLine("Surface", t, data.forward.points, data.roadWidth, ROAD_COLOR, "ribbon");
    RoadMarkings paint;
    // This is the width of one lane on this track, using the same scale factor that RacerPrefab
    // applies to the cars. All the paint is measured in it, so marks and cars keep their
    // proportions on every track. With a lane of 10 the edges are 0.9 wide, the lane marks 0.7,
    // the kerbs 2.5, and dashes and gaps are 12 long.
    const float lane = race::Racer::laneWidth * data.carScaleFactor;
    paint.lanes = race::Racer::LANE_COUNT;
    paint.laneWidth = lane;
    paint.edgeWidth = lane * 0.09f;
    paint.lineWidth = lane * 0.07f;
    paint.dashLength = lane * 1.2f;
    paint.gapLength = lane * 1.2f;
    paint.lineColor = LANE_MARK_COLOR;
    paint.edgeColor = EDGE_COLOR;
    paint.kerbWidth = lane * 0.25f;
    paint.kerbs = {{data.dioramaEnterArcLength, data.dioramaExitArcLength}};
    // The start and the finish lie at the same two arc lengths that bound the kerbs. The finish is
    // 1.2 lanes deep against 0.5 for the start, and its last value, true, makes it checkered.
    paint.marks = {{data.dioramaEnterArcLength, lane * 0.5f, false},
                   {data.dioramaExitArcLength, lane * 1.2f, true}};
    // The paint is handed over once it is complete; changing the local variable after this would
    // not alter the road.
    surface->road = paint;
    return track;
}

ParticleSystem* AddParticles(const std::string& name, Transform* parent, int burst, float speed, float size,
                             const Color& color) {
    auto* ps = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
    // Nothing plays by itself: the effect waits until it is started, fires its burst once at time
    // 0 and ends. With the emission rate at 0 the burst is the whole effect.
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 0.4f;
    ps->emissionRate = 0;
    ps->bursts = {ParticleSystem::Burst{0, burst}};
    ps->startLifetime = 0.4f;
    // Speed and size are in the units of the place where the effect hangs, hence 300 and 14 on a
    // canvas but 2 and 0.05 on a car.
    ps->startSpeed = speed;
    ps->startSize = size;
    ps->startColor = color;
    return ps;
}

Prefab JetstreamPrefab() {
    return MakePrefab("Jetstream", [](Transform* parent) {
        GameObject* go = GameObject::Create("Jetstream", parent);
        auto* effect = go->AddComponent<race::DraftBoostEffect>();
        effect->fullTrailTime = 0.6f;
        auto* trail = go->AddComponent<TrailRenderer>();
        // The trail starts with no length and the glow below with alpha 0, so the jetstream is
        // invisible when created. DraftBoostEffect holds the full trail time of 0.6.
        trail->time = 0;
        trail->startWidth = 0.15f;
        trail->endWidth = 0;
        trail->minVertexDistance = 0.5f;
        // The trail fades to the same colour with alpha 0, so its tail does not shift in hue while
        // it narrows to nothing.
        trail->colorGradient = Gradient::Between(JET_COLOR, JET_COLOR.WithAlpha(0));
        auto* glow = GameObject::Create("Glow", go->transform())->AddComponent<MeshRenderer>();
        glow->shape = "sphere";
        glow->size = Vector3(0.12f, 0.12f, 0.12f);
        glow->SetColor(JET_COLOR.WithAlpha(0));
        AddParticles("Burst", go->transform(), 16, 2, 0.05f, JET_COLOR);
        return go;
    });
}

Prefab CrashPrefab() {
    return MakePrefab("CrashSparks", [](Transform* parent) {
        // The particles sit on a child, so the effect's root stays a plain object that can be
        // placed as a whole.
        GameObject* go = GameObject::Create("CrashSparks", parent);
        AddParticles("Sparks", go->transform(), 14, 1.5f, 0.04f, Color{1, 0.85f, 0.4f, 1});
        return go;
    });
}

// Three rows of three chevrons, laid flat on the road behind the car, front row first.
Prefab DraftingMarkerPrefab() {
    return MakePrefab("DraftingMarker", [](Transform* parent) {
        GameObject* go = GameObject::Create("DraftingMarker", parent);
        go->AddComponent<Animator>()->controller = "DraftingUI";
        auto* ui = go->AddComponent<race::DraftingUI>();
        // The animator was added two lines earlier, so this lookup finds it; DraftingUI must not
        // be wired before that.
        ui->draftingUIAnim = go->GetComponent<Animator>();
        // The table maps the row number to the list in DraftingUI that holds it, so the loop fills
        // three separate fields without repeating itself.
        std::vector<Ref<SpriteRenderer>>* rows[] = {&ui->firstSprites, &ui->secondSprites, &ui->thirdSprites};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                GameObject* chevron =
                    GameObject::Create("Chevron" + std::to_string(r) + std::to_string(c), go->transform());
                // The steps are 0.3 per row and 0.1 per chevron, which spaces all nine evenly: row
                // 2, chevron 1 lies at z -0.7, and the last one at -0.8.
                chevron->transform()->SetLocalPosition(
                    Vector3(0, 0, -0.3f * static_cast<float>(r) - 0.1f * c));
                // A sprite stands upright by default; a quarter turn about x lays it on the road.
                chevron->transform()->SetLocalEulerAngles(Vector3(90, 0, 0));
                auto* sprite = chevron->AddComponent<SpriteRenderer>();
                sprite->sprite = "race_draft_chevron_" + std::to_string(c);
                sprite->size = Vector2(0.18f, 0.1f);
                sprite->SetColor(CHEVRON_COLOR);
                rows[r]->emplace_back(sprite);
            }
        // The boost animation has a child of its own because it uses a second controller next to
        // the one on the marker's root.
        GameObject* shim = GameObject::Create("BoostAnim", go->transform());
        shim->AddComponent<Animator>()->controller = "DraftingBoost";
        shim->AddComponent<race::DraftingUiShim>();
        return go;
    });
}

Prefab RacerPrefab(const race::RaceSettings& settings, float carScale) {
    // The three effect prefabs are made once and shared by all racers built from this template.
    const Prefab jet = JetstreamPrefab();
    const Prefab crash = CrashPrefab();
    const Prefab marker = DraftingMarkerPrefab();
    // Everything is captured by value, settings included, because the template is stored in the
    // controller and outlives this call.
    return MakePrefab("Racer", [settings, carScale, jet, crash, marker](Transform* parent) {
        GameObject* go = GameObject::Create("Racer", parent);
        // The scale is on the root, so every size and offset below is in unscaled car units and
        // grows with the track's factor, the collider and the camera mount included.
        go->transform()->SetLocalScale(Vector3(carScale, carScale, carScale));
        go->AddComponent<Animator>()->controller = "Racer";
        auto* racer = go->AddComponent<race::Racer>();
        GameObject* carParent = GameObject::Create("CarParent", go->transform());
        auto* collider = carParent->AddComponent<CapsuleCollider>();
        collider->direction = CapsuleCollider::Z_AXIS;
        collider->height = settings.colliderLength;
        collider->radius = settings.colliderRadius;
        // The centre is raised by the radius, so the capsule rests on the ground: with a radius of
        // 0.5 it reaches from 0 to 1 in height.
        collider->center = Vector3(0, settings.colliderRadius, 0);
        // As a trigger the collider reports overlaps without pushing the cars apart.
        collider->isTrigger = true;
        GameObject* animParent = GameObject::Create("CarAnimParent", carParent->transform());
        // The model's scale is applied below the collider's object, so changing it resizes the
        // visible car and leaves the collider as it is.
        animParent->transform()->SetLocalScale(Vector3(settings.modelScale));
        // The camera mount hangs from the racer's root and not from CarParent, so moving or
        // tilting the car within the racer does not carry the camera along.
        GameObject* cameraParent = GameObject::Create("CameraParent", go->transform());
        cameraParent->transform()->SetLocalPosition(
            Vector3(0, settings.cameraHeight, settings.lowFovCameraOffset));
        cameraParent->transform()->SetLocalEulerAngles(Vector3(settings.cameraPitch, 0, 0));
        racer->carParent = carParent->transform();
        racer->carAnimParent = animParent->transform();
        racer->cameraParent = cameraParent->transform();
        racer->lowFovCameraOffset = settings.lowFovCameraOffset;
        racer->highFovCameraOffset = settings.highFovCameraOffset;
        racer->cameraSwingPerDegree = settings.cameraSwingPerDegree;
        racer->draftBoostEffectPrefab = jet;
        racer->collisionEffectPrefab = crash;
        racer->draftingUIPrefab = marker;
        // This helper captures by reference, which is fine because it is used up within the
        // builder call. A null clip leaves the source without one.
        auto source = [&](const char* name, const char* clip, bool loop) {
            auto* s = GameObject::Create(name, go->transform())->AddComponent<AudioSource>();
            s->playOnAwake = false;
            s->loop = loop;
            if (clip) s->clip = AudioClip{clip, 1};
            return Ref<AudioSource>(s);
        };
        racer->tireSource = source("TireSound", "race_tires", true);
        racer->idleSource = source("IdleSound", "race_engine_idle", true);
        racer->revSource = source("RevSound", "race_engine_rev", true);
        // The crash source starts without a clip, since there are two crash sounds to choose from;
        // they are given to the racer separately.
        racer->crashSource = source("CrashSound", nullptr, false);
        racer->startSound = AudioClip{"race_engine_start", 1};
        racer->crashSounds = {AudioClip{"race_crash_1", 0.5f}, AudioClip{"race_crash_2", 0.5f}};
        return go;
    });
}

} // namespace race_parts

using namespace race_parts;

namespace {

// Car icons drawn as the front ends can: the image takes the colour of the car whose icon it shows.
class CarIconTint : public Component {
  public:
    const char* TypeName() const override { return "CarIconTint"; }
    Ref<Image> image;
    void LateUpdate() override {
        Image* target = image.Get();
        // The catalogue is searched only when the sprite has changed, which keeps the check cheap
        // enough for each frame.
        if (!target || target->sprite() == _shown) return;
        // The sprite is remembered before the search, so an icon that matches no car is not looked
        // up again every frame; the image then keeps its former colour.
        _shown = target->sprite();
        // The loop does not stop at a match: if two cars share an icon, the later one in the
        // catalogue decides the colour.
        for (const garage::CarTemplateData& car : garage::CarTemplates::Catalogue().cars)
            if (car.icon == _shown) target->SetColor(car.color);
    }

  private:
    std::string _shown;
};

// The road index of a race scene: scene 2 drives road 0, scenes 4..9 the track levels 1..6.
int RoadIndexOf(int buildIndex) {
    // The six track scenes map to 1 to 6: with the first at 4, scene 4 gives 1 and scene 9 gives
    // 6. Any other index, scene 2 included, falls through to road 0.
    if (buildIndex >= SCENE_RACE_TRACK_FIRST && buildIndex < SCENE_RACE_TRACK_FIRST + 6)
        return buildIndex - SCENE_RACE_TRACK_FIRST + 1;
    return 0;
}

void BuildHud(Transform* root, race::RaceController* controller) {
    Canvas* canvas = Canvas::Create("Hud", 10);
    // Canvas::Create takes no parent, so the canvas is moved under the race's root afterwards, as
    // are the other two canvases.
    canvas->rectTransform()->SetParent(root, true);
    Transform* c = canvas->transform();
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    // The display is for reading only, and the group lets taps pass through all of it at once.
    group->SetBlocksRaycasts(false);
    auto* hud = canvas->gameObject()->AddComponent<race::RaceHud>();
    hud->canvasGroup = group;
    RectTransform* timerBack = Placed("TimerBack", c, Vector2(0.5f, 1), Vector2(0, -90), Vector2(420, 110));
    AddImage(timerBack, Color{0, 0, 0, 0.45f}, false);
    hud->timeText =
        AddText(Placed("Timer", c, Vector2(0.5f, 1), Vector2(0, -90), Vector2(420, 110)), 72, "00'00\"00");
    // The backing's centre is at height 230. The figure sits 20 above that and the unit 50 below,
    // so both fit on the same plate.
    RectTransform* speedoBack = Placed("SpeedoBack", c, Vector2(1, 0), Vector2(-190, 230), Vector2(300, 150));
    AddImage(speedoBack, Color{0, 0, 0, 0.45f}, false);
    hud->speedoText =
        AddText(Placed("Speedo", c, Vector2(1, 0), Vector2(-190, 250), Vector2(300, 110)), 96, "0");
    AddText(Placed("SpeedoUnit", c, Vector2(1, 0), Vector2(-190, 180), Vector2(300, 50)), 34,
            Localizer::String("qz_1301"));
    RectTransform* tach = Placed("Tach", c, Vector2(0.5f, 0), Vector2(0, 110), Vector2(900, 44));
    AddImage(tach, Color{0, 0, 0, 0.5f}, false);
    Image* fill = AddImage(Stretched("Fill", tach, 6), Color{1.0f, 0.45f, 0.15f, 1}, false);
    fill->SetSprite("race_rev_bar");
    // The bar shows the revs by its fill amount, from 0 to 1, and not by its width, so the sprite
    // is uncovered from the side and never squeezed.
    fill->SetType(ImageType::FILLED);
    fill->SetFillMethod(FillMethod::HORIZONTAL);
    fill->SetFillAmount(0);
    hud->tachFill = fill;
    controller->hud = hud;
}

void BuildCountdown(Transform* root, race::RaceController* controller) {
    Canvas* canvas = Canvas::Create("Countdown", 12);
    canvas->rectTransform()->SetParent(root, true);
    auto* anim = canvas->gameObject()->AddComponent<Animator>();
    anim->controller = "RaceCountdown";
    auto* lights = canvas->gameObject()->AddComponent<race::StartingUI>();
    for (int i = 0; i < 4; ++i) {
        RectTransform* rect = Placed("Light" + std::to_string(i), canvas->transform(), Vector2(0.5f, 0.72f),
                                     Vector2(-255 + 170 * static_cast<float>(i), 0), Vector2(130, 130));
        Image* image = AddImage(rect, i == 3 ? LIGHT_GREEN : LIGHT_RED, false);
        image->SetSprite(i == 3 ? "race_light_go" : "race_light_red");
        // All lights start hidden. The stars are children of their light, so they are hidden along
        // with it.
        rect->gameObject()->SetActive(false);
        // Both lists grow in step, so index i in one belongs to index i in the other; index 3 is
        // the green light.
        lights->lights.emplace_back(image);
        lights->starEffects.emplace_back(AddParticles("Stars", rect, 10, 300, 14, Color{1, 0.95f, 0.6f, 1}));
    }
    controller->uiAnim = anim;
}

void BuildEndDialog(Transform* root, race::RaceController* controller) {
    Canvas* canvas = Canvas::Create("EndRaceDialog", 20);
    canvas->rectTransform()->SetParent(root, true);
    // The button callbacks below copy this Ref and test it first, so a tap that arrives after the
    // controller is gone does nothing.
    Ref<race::RaceController> ref(controller);
    GameObject* dialog = canvas->gameObject();
    auto* anim = dialog->AddComponent<Animator>();
    anim->controller = "EndRaceDialog";
    auto* relay = dialog->AddComponent<race::EndRace>();
    relay->raceController = ref;
    RectTransform* panel =
        Placed("Panel", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(0, 40), Vector2(940, 1300));
    AddImage(panel, PANEL_COLOR, true);
    controller->endRaceMessage =
        AddText(Placed("Message", panel, Vector2(0.5f, 1), Vector2(0, -90), Vector2(860, 110)), 72,
                Localizer::String("qz_1302", true));
    // The last three parameters are references to the controller's own fields, so each call builds
    // a column and wires it in one go. At -210 and 210, with a width of 380, the columns leave 40
    // between them.
    auto column = [&](const std::string& name, float x, Ref<Image>& car, Ref<Text>& place, Ref<Text>& label) {
        RectTransform* box = Placed(name, panel, Vector2(0.5f, 1), Vector2(x, -340), Vector2(380, 360));
        AddImage(box, Color{1, 1, 1, 0.08f}, false);
        label = AddText(Placed("Label", box, Vector2(0.5f, 1), Vector2(0, -40), Vector2(360, 60)), 40, "");
        Image* icon = AddImage(Placed("Car", box, Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(200, 160)),
                               Color::White(), false);
        // The icon starts white and gets its car's colour from CarIconTint once a sprite is shown,
        // so code that sets the icon need not set a colour.
        icon->gameObject()->AddComponent<CarIconTint>()->image = icon;
        car = icon;
        place = AddText(Placed("Place", box, Vector2(0.5f, 0), Vector2(0, 50), Vector2(360, 70)), 56, "-");
    };
    column("Winner", -210, controller->winnerCar, controller->winnerPlace, controller->winnerText);
    column("Loser", 210, controller->loserCar, controller->loserPlace, controller->loserText);
    // The rewards, the first-place bonus and the new-track panel.
    RectTransform* rewards =
        Placed("Rewards", panel, Vector2(0.5f, 0.5f), Vector2(0, -40), Vector2(860, 200));
    // Like the columns, this writes straight into the controller's fields. The box is hidden but
    // its references are valid, so icon and amount can be filled in before it is shown.
    auto reward = [&](const std::string& name, float x, Ref<GameObject>& obj, Ref<Image>& image,
                      Ref<Text>& text) {
        RectTransform* box = Placed(name, rewards, Vector2(0.5f, 0.5f), Vector2(x, 0), Vector2(400, 180));
        AddImage(box, Color{1, 1, 1, 0.08f}, false);
        image = AddImage(Placed("Icon", box, Vector2(0, 0.5f), Vector2(90, 0), Vector2(120, 120)),
                         Color{1, 0.85f, 0.3f, 1}, false);
        text = AddText(Placed("Amount", box, Vector2(1, 0.5f), Vector2(-130, 0), Vector2(240, 100)), 56, "");
        box->gameObject()->SetActive(false);
        obj = box->gameObject();
    };
    reward("Reward1", -220, controller->reward1Obj, controller->reward1Image, controller->reward1Text);
    reward("Reward2", 220, controller->reward2Obj, controller->reward2Image, controller->reward2Text);
    // This panel is 700 wide in the middle of the rewards row and overlaps both reward boxes, so
    // it starts hidden like them.
    RectTransform* trackReward =
        Placed("TrackReward", rewards, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(700, 160));
    AddImage(trackReward, Color{0.3f, 0.75f, 0.4f, 0.5f}, false);
    AddText(Stretched("Label", trackReward, 10), 48, Localizer::String("qz_1303"));
    trackReward->gameObject()->SetActive(false);
    controller->trackReward = trackReward->gameObject();
    // The bonus strip's top edge is at -145, just under the rewards row, which ends at -140;
    // making either taller would make them overlap.
    RectTransform* bonus =
        Placed("BonusPrize", panel, Vector2(0.5f, 0.5f), Vector2(0, -190), Vector2(520, 90));
    AddImage(bonus, Color{0.95f, 0.75f, 0.2f, 0.6f}, false);
    AddText(Placed("Label", bonus, Vector2(0, 0.5f), Vector2(170, 0), Vector2(320, 80)), 40,
            Localizer::String("qz_1304"));
    controller->bonusPrizeAmount =
        AddText(Placed("Amount", bonus, Vector2(1, 0.5f), Vector2(-90, 0), Vector2(160, 80)), 52, "0");
    bonus->gameObject()->SetActive(false);
    controller->bonusPrize = bonus->gameObject();
    // Buttons.
    controller->doubleButton = AddButton("DoubleButton", panel, Vector2(0, -330), Vector2(700, 120),
                                         VIDEO_BUTTON_COLOR, "qz_1305", [ref] {
                                             if (ref) ref->PressedWatchRewardedAd();
                                         });
    controller->ResurrectionBtn = AddButton("ReviveButton", panel, Vector2(0, -465), Vector2(700, 120),
                                            VIDEO_BUTTON_COLOR, "qz_1306", [ref] {
                                                if (ref) ref->RetryWithBoost();
                                            });
    controller->retryButton = AddButton("RetryButton", panel, Vector2(-180, -590), Vector2(330, 110),
                                        BUTTON_COLOR, "qz_1307", [ref] {
                                            if (ref) ref->RetryRace();
                                        });
    controller->quitButton =
        AddButton("QuitButton", panel, Vector2(180, -590), Vector2(330, 110), BUTTON_COLOR, "qz_1308", [ref] {
            if (ref) ref->QuitRace();
        });
    // The particle effects go to the EndRace component and not to the controller.
    relay->winParticles.emplace_back(
        AddParticles("WinParticles", panel, 40, 500, 16, Color{1, 0.9f, 0.3f, 1}));
    relay->doubleParticles = AddParticles("DoubleParticles", panel, 30, 400, 14, Color{1, 0.6f, 0.2f, 1});
    // The dialog is switched off after everything in it is built. Its animator sits on this same
    // object, so the dialog has to be active before the animation can show.
    dialog->SetActive(false);
    controller->endRaceDialog = dialog;
    controller->endRaceAnim = anim;
}

} // namespace

void BuildRaceScene(const Scene& scene) {
    // This comes before any animator is made, because the racers, the lights and the dialog all
    // refer to their controllers by name.
    EnsureAnimationData("Racer");
    const race::RaceSettings& settings = race::RaceData::Settings();
    const garage::TrackData& data = race::RaceData::Road(RoadIndexOf(scene.buildIndex));
    GameObject* root = GameObject::Create("Race");

    // The controller comes first, so its frame runs before the racers'.
    auto* controller =
        GameObject::Create("RaceController", root->transform())->AddComponent<race::RaceController>();
    // BuildChaseCamera sets this pointer through its reference parameter, so it is valid from the
    // next line on.
    race::ChaseCam* chase = nullptr;
    Camera* camera = BuildChaseCamera(root->transform(), settings, chase);
    // The controller receives the rig's transform and not the camera's, which is left to the
    // shake.
    controller->chaseCamera = chase->transform();
    BuildRoad(root->transform(), data);

    auto* factory =
        GameObject::Create("CarFactory", root->transform())->AddComponent<garage::MergeableObjectFactory>();
    factory->mergeablePrefabs = garage::CarTemplates::Prefabs();
    // The end dialog's buttons depend on this object, since its input module is what delivers taps
    // to the canvases.
    GameObject::Create("EventSystem", root->transform())->AddComponent<ZeltStandaloneInputModule>();
    // The template gets the same scale factor that BuildRoad used for the lanes; with different
    // ones the cars would no longer fit the road's paint.
    controller->racerTemplate = RacerPrefab(settings, data.carScaleFactor);

    GameObject* markerObject = GameObject::Create("OpponentMarker", root->transform());
    auto* marker = markerObject->AddComponent<race::OpponentMarker>();
    auto* label = GameObject::Create("Label", markerObject->transform())->AddComponent<MeshRenderer>();
    label->shape = "sphere";
    label->size = Vector3(3, 3, 3);
    label->SetColor(Color{0.95f, 0.25f, 0.25f, 1});
    // Despite its name, the text field holds the renderer of the sphere, not a label with writing.
    marker->text = label;
    GameObject* boss = GameObject::Create("Boss", markerObject->transform());
    boss->transform()->SetLocalPosition(Vector3(0, 5, 0));
    auto* bossSprite = boss->AddComponent<SpriteRenderer>();
    bossSprite->size = Vector2(8, 8);
    // The boss sprite stands 5 above the sphere and starts hidden and without a picture; the
    // marker keeps the reference to it.
    boss->SetActive(false);
    marker->bossSprite = bossSprite;
    // The marker needs the race camera, so it has to be built after BuildChaseCamera.
    marker->cam = camera;
    marker->verticalOffset = settings.markerOffset;
    marker->nearScale = settings.markerNearScale;
    marker->farScale = settings.markerFarScale;
    marker->nearDist = settings.markerNearDist;
    marker->farDist = settings.markerFarDist;
    marker->distanceUnit = data.carScaleFactor;
    controller->opponentMarker = marker;

    // These three builders return nothing: they store their parts in the controller's fields, so
    // the controller must already exist.
    BuildHud(root->transform(), controller);
    BuildCountdown(root->transform(), controller);
    BuildEndDialog(root->transform(), controller);
}

} // namespace pitlane::game
