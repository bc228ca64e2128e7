// Scene 3, the scripted first race: a straight road, the player's car (with the camera behind it) and
// three other cars under the timeline object, whose animation (assets/animations.json, "RaceTutorial")
// moves them and waits for the player; a canvas with one explanation panel per waiting step and the
// pointing finger.
//
// Widget paths: RaceTutorial/Canvas/StartPanel (its StartButton), DodgePanel, DraftInfoPanel (its
// ContinueButton), BoostPanel, Finger/Hand.

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/core/ZeltStandaloneInputModule.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/race/RaceData.h"
#include "game/race/RaceTutorialController.h"
#include "game/race/Racer.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/RaceSceneParts.h"

namespace pitlane::game {

using namespace pitlane::engine;
using namespace race_parts;
using Step = race::RaceTutorialController::E_INPUT_STEP;

namespace {

// The two levels are only passed on to the controller below; no car model is made from them while
// the scene is built.
constexpr int PLAYER_CAR_LEVEL = 4;
constexpr int OTHER_CAR_LEVEL = 1;

// Makes an empty object that carries only a uniform scale. Whatever is parented to it inherits
// that scale, which is why the camera offset below is divided by it.
Transform* Holder(const std::string& name, Transform* timeline, float scale) {
    Transform* holder = GameObject::Create(name, timeline)->transform();
    holder->SetLocalScale(Vector3(scale));
    return holder;
}

// The box is centred on the canvas and offset by `at`. It does not take raycasts, so it won't
// block taps, and it is returned inactive so no explanation shows before its step.
GameObject* Panel(const std::string& name, Transform* canvas, const std::string& textKey, Vector2 at) {
    RectTransform* rect = Placed(name, canvas, Vector2(0.5f, 0.5f), at, Vector2(900, 300));
    AddImage(rect, PANEL_COLOR, false);
    AddText(Stretched("Text", rect, 30), 52, Localizer::String(textKey));
    rect->gameObject()->SetActive(false);
    return rect->gameObject();
}

} // namespace

void BuildRaceTutorialScene(const Scene&) {
    // Comes before any Animator is given this controller name, so the data is in the library by
    // the time the name is needed.
    EnsureAnimationData("RaceTutorial");
    const race::RaceSettings& settings = race::RaceData::Settings();
    const garage::TrackData road = race::RaceData::StandIn(0);
    GameObject* root = GameObject::Create("RaceTutorial");
    BuildRoad(root->transform(), road);
    auto* factory =
        GameObject::Create("CarFactory", root->transform())->AddComponent<garage::MergeableObjectFactory>();
    factory->mergeablePrefabs = garage::CarTemplates::Prefabs();
    GameObject::Create("EventSystem", root->transform())->AddComponent<ZeltStandaloneInputModule>();

    // The timeline and its cars, at the racers' scale.
    GameObject* timeline = GameObject::Create("Timeline", root->transform());
    auto* anim = timeline->AddComponent<Animator>();
    anim->controller = "RaceTutorial";
    auto* tutorial = timeline->AddComponent<race::RaceTutorialController>();
    tutorial->animator = anim;
    // Car size combines the track's factor with the model scale, while speedUnit below takes the
    // track's factor alone. With factors 2 and 3, the holders are scaled by 6 but speedUnit is 2.
    const float scale = road.carScaleFactor * settings.modelScale;
    tutorial->speedUnit = road.carScaleFactor;
    tutorial->playerCarLevel = PLAYER_CAR_LEVEL;
    tutorial->otherCarLevel = OTHER_CAR_LEVEL;
    Transform* holder = Holder("PlayerCar", timeline->transform(), scale);
    // The player's holder must be added first: it takes index 0, and Car1 to Car3 follow at 1 to
    // 3.
    tutorial->carHolders.emplace_back(holder);
    for (int i = 1; i <= 3; ++i)
        tutorial->carHolders.emplace_back(Holder("Car" + std::to_string(i), timeline->transform(), scale));
    auto* engine = timeline->AddComponent<AudioSource>();
    engine->clip = AudioClip{"race_engine_idle", 1};
    engine->loop = true;
    // The loop starts silent; whoever drives engineAudio has to raise the volume before it is
    // heard.
    engine->volume = 0;
    tutorial->engineAudio = engine;

    // The camera rides behind the player's car.
    GameObject* cameraObject = GameObject::Create("MainCamera", holder);
    cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
    const float s = scale;
    // The camera is a child of the scaled holder, so its local offset gets multiplied by the
    // scale. Dividing first keeps it 20 units up and 55 back at every car size: at scale 2 the
    // local offset (0, 10, -27.5) becomes (0, 20, -55) again. The scale must not be zero.
    cameraObject->transform()->SetLocalPosition(Vector3(0, 20 / s, -55 / s));
    cameraObject->transform()->SetLocalEulerAngles(Vector3(settings.cameraPitch, 0, 0));
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SOLID_COLOR;
    camera->backgroundColor = SKY_COLOR;
    camera->fieldOfView = 67;
    camera->nearClipPlane = 1;
    camera->farClipPlane = 9000;

    Canvas* canvas = Canvas::Create("Canvas", 10);
    // Canvas::Create is given no parent, so the canvas is moved under the root here to belong to
    // the scene's tree.
    canvas->rectTransform()->SetParent(root->transform(), true);
    Transform* c = canvas->transform();
    // The button callbacks capture this Ref instead of the raw pointer and test it, so a tap does
    // nothing once the controller is gone.
    Ref<race::RaceTutorialController> ref(tutorial);
    // Indexed by the Step value, so each step used below must be less than 6. Slots not assigned
    // stay empty.
    std::vector<Ref<GameObject>> panels(6);
    GameObject* start = Panel("StartPanel", c, "qz_1309", Vector2(0, -200));
    AddButton("StartButton", start->transform(), Vector2(0, -230), Vector2(420, 120), BUTTON_COLOR, "qz_1312",
              [ref] {
                  if (ref) ref->TapToContinue();
              });
    panels[static_cast<size_t>(Step::PRESS_START)] = start;
    GameObject* dodge = Panel("DodgePanel", c, "qz_1310", Vector2(0, 500));
    // Both dodges share one panel, so its two slots hold the same object and hiding it for one
    // step hides it for the other.
    panels[static_cast<size_t>(Step::DODGE_CAR_1)] = dodge;
    panels[static_cast<size_t>(Step::DODGE_CAR_2)] = dodge;
    GameObject* info = Panel("DraftInfoPanel", c, "qz_1311", Vector2(0, 300));
    AddButton("ContinueButton", info->transform(), Vector2(0, -230), Vector2(420, 120), BUTTON_COLOR,
              "qz_1312", [ref] {
                  if (ref) ref->OnDismissDraftInfoPressed();
              });
    panels[static_cast<size_t>(Step::DRAFT_BOOST_INFO)] = info;
    panels[static_cast<size_t>(Step::DRAFT_BOOST)] = Panel("BoostPanel", c, "qz_1313", Vector2(0, 500));
    // Handed over once the slots are filled; later changes to the local vector would not reach the
    // controller.
    tutorial->stepPanels = panels;
    // The finger: its animator swipes the hand inside it.
    RectTransform* finger = Placed("Finger", c, Vector2(0.5f, 0.5f), Vector2(0, -100), Vector2(0, 0));
    auto* fingerAnim = finger->gameObject()->AddComponent<Animator>();
    fingerAnim->controller = "TutorialFinger";
    // The hand takes no raycasts, so it can lie over a button without swallowing the tap it is
    // pointing at.
    Image* hand = AddImage(Placed("Hand", finger, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(120, 160)),
                           Color{1, 0.86f, 0.7f, 1}, false);
    hand->SetSprite("race_tutorial_finger");
    tutorial->fingerAnim = fingerAnim;
}

} // namespace pitlane::game
