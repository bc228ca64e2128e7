// Scene 0, the start-up scene: the long-lived services (stored settings, game state, delayed actions,
// texts, sound and music), the currency bar, the loading screen, and the start-up flow with its panel
// canvas and the quality picker. Creation order matters: the stored-settings layer checks the
// verification value before the game controller counts the session, the feature tests are assigned
// before that count too, and the loading screen marks the terms as accepted before the flow asks.
//
// Kept across scene loads: the stored-settings layer (it flushes pending doubles every 5 s), the platform
// services (adverts, feature tests, remote settings, store), the game controller (the back key), delayed
// actions, texts, sound, music, the currency bar (every later scene, the garage or not, finds it), the
// loading screen (its routine spans the switch) and the event system. The flow, its canvas and the quality
// picker stay behind.

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Ui.h"
#include "game/core/DelayTimer.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/Localizer.h"
#include "game/core/MusicManager.h"
#include "game/core/Screenshot.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/core/ZeltStandaloneInputModule.h"
#include "game/menus/CurrencyBar.h"
#include "game/menus/LeaderboardManager.h"
#include "game/menus/RewardsData.h"
#include "game/scenes/GameScenes.h"
#include "game/services/AdController.h"
#include "game/services/Purchaser.h"
#include "game/services/ServerSideSettings.h"
#include "game/services/SocialLinks.h"
#include "game/services/TestingManager.h"
#include "game/startup/CloudCanvas.h"
#include "game/startup/CloudManager.h"
#include "game/startup/LoadingScreen.h"
#include "game/startup/QualityPicker.h"
#include "game/ui/UiKit.h"

namespace pitlane::game {

using namespace pitlane::engine;

namespace {

constexpr const char* LOADING_CONTROLLER = "LoadingScreen";
constexpr const char* CLOUD_CANVAS_CONTROLLER = "CloudCanvas";
// Draw order: the flow's prompts lie above the loading overlay.
constexpr int LOADING_SORTING_ORDER = 100;
constexpr int CLOUD_SORTING_ORDER = 110;

namespace palette = ui::palette;
constexpr const char* TITLE_TEXT = "qz_886";
constexpr const char* LOADING_TEXT = "qz_887";
constexpr const char* TITLE_CAR_SPRITE = "car_24";

// Stretched over the parent, inset by margin on every side.
RectTransform* StretchedWidget(const std::string& name, Transform* parent, float margin = 0) {
    return ui::Stretched(name, parent, margin);
}

RectTransform* PlacedWidget(const std::string& name, Transform* parent, Vector2 anchor, Vector2 size) {
    return ui::Placed(name, parent, anchor, Vector2(0, 0), size);
}

Image* AddImage(RectTransform* rect, const Color& color) {
    return ui::AddImage(rect, color, true);
}

// The animation data of the scene's animators, read from the assets unless already loaded.
void EnsureAnimationData() {
    auto library = AnimationLibrary::Default();
    if (library->FindController(LOADING_CONTROLLER) && library->FindController(CLOUD_CANVAS_CONTROLLER))
        return;
    AnimationLibrary::LoadDefault(GamePaths::AssetsDir());
}

AudioSource* AddSource(GameObject* go, const char* outputGroup) {
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->outputGroup = outputGroup;
    return source;
}

void BuildAudio() {
    const SoundTable table = SoundTable::Load(GamePaths::AssetsDir() / SoundTable::FILE_NAME);
    AudioMixer* mixer = EnsureGameMixer();

    GameObject* soundObject = GameObject::Create("SoundManager");
    auto* sound = soundObject->AddComponent<SoundManager>();
    sound->dontDestroyOnLoad = true;
    sound->soundDict = table.sounds;
    sound->audioSource2D = AddSource(soundObject, MASTER_VOLUME_PARAM);
    sound->mixer = mixer;

    GameObject* musicObject = GameObject::Create("MusicManager");
    auto* music = musicObject->AddComponent<MusicManager>();
    music->dontDestroyOnLoad = true;
    auto musicSource = [&](const char* name) {
        AudioSource* source =
            AddSource(GameObject::Create(name, musicObject->transform()), MUSIC_VOLUME_PARAM);
        source->volume = 0;
        source->loop = true;
        return Ref<AudioSource>(source);
    };
    music->sourceA = musicSource("SourceA");
    music->sourceB = musicSource("SourceB");
    music->mainMusic = table.mainMusic;
    music->speedBoostMusic = table.speedBoostMusic;
    music->raceMusic = table.raceMusic;
    music->raceMusicFail = table.raceMusicFail;
    music->raceMusicSucceed = table.raceMusicSucceed;
    music->mixer = mixer;
}

// The overlay: LoadingScreen/Panel with the bar LoadingScreen/Panel/Bar/Fill.
void BuildLoadingScreen() {
    Canvas* canvas = Canvas::Create("LoadingScreen", LOADING_SORTING_ORDER);
    Transform* root = canvas->transform();
    RectTransform* panel = StretchedWidget("Panel", root);
    AddImage(panel, palette::OVERLAY);
    panel->gameObject()->SetActive(false); // the loading screen shows it at creation
    // The game's name over a car, and what is going on, above the bar.
    ui::AddLabel(ui::Placed("Title", panel, Vector2(0.5f, 0.62f), Vector2(0, 0), Vector2(900, 140)),
                 ui::type::DISPLAY, palette::ACCENT)
        ->SetText(Localizer::String(TITLE_TEXT));
    ui::AddSprite(ui::Placed("Car", panel, Vector2(0.5f, 0.46f), Vector2(0, 0), Vector2(520, 300)),
                  TITLE_CAR_SPRITE)
        ->SetRaycastTarget(false);
    ui::AddLabel(ui::Placed("Status", panel, Vector2(0.5f, 0.25f), Vector2(0, 70), Vector2(800, 60)),
                 ui::type::BODY, palette::TEXT_DIM)
        ->SetText(Localizer::String(LOADING_TEXT));
    RectTransform* bar = PlacedWidget("Bar", panel, Vector2(0.5f, 0.25f), Vector2(800, 44));
    AddImage(bar, palette::BAR_BACK)->SetRaycastTarget(false);
    Image* fill = AddImage(StretchedWidget("Fill", bar, 4), palette::BAR_FILL);
    fill->SetRaycastTarget(false);
    fill->MakeHorizontalFill(0);

    auto* animator = canvas->gameObject()->AddComponent<Animator>();
    animator->controller = LOADING_CONTROLLER;
    auto* loading = canvas->gameObject()->AddComponent<LoadingScreen>();
    loading->dontDestroyOnLoad = true;
    loading->panel = panel->gameObject();
    loading->progressFill = fill;
}

GameObject* PanelButton(const std::string& name, Transform* panel, float anchorY,
                        std::function<void()> onClick) {
    RectTransform* rect = PlacedWidget(name, panel, Vector2(0.5f, anchorY), Vector2(480, 120));
    AddImage(rect, palette::ACTION);
    auto* button = rect->gameObject()->AddComponent<Button>();
    button->onClick.AddListener(std::move(onClick));
    return rect->gameObject();
}

// The flow's panels under CloudCanvas/Window; none of them shows in this build's flow.
void BuildCloudCanvas(CloudManager* flow) {
    Canvas* canvas = Canvas::Create("CloudCanvas", CLOUD_SORTING_ORDER);
    RectTransform* window = StretchedWidget("Window", canvas->transform());
    window->gameObject()->SetActive(false);

    auto* animator = canvas->gameObject()->AddComponent<Animator>();
    animator->controller = CLOUD_CANVAS_CONTROLLER;
    auto* cloud = canvas->gameObject()->AddComponent<CloudCanvas>();
    cloud->window = window->gameObject();

    auto panel = [&](const std::string& name, Ref<GameObject>& slot) {
        RectTransform* rect = StretchedWidget(name, window, 90);
        AddImage(rect, palette::PANEL_LIGHT);
        rect->gameObject()->SetActive(false);
        slot = rect->gameObject();
        return rect;
    };
    Ref<CloudManager> manager(flow);
    auto call = [manager](void (CloudManager::*method)()) {
        return [manager, method] {
            if (CloudManager* m = manager.Get()) (m->*method)();
        };
    };
    panel("Expansion", cloud->expansionObj);
    panel("Connecting", cloud->connectingObj);
    RectTransform* login = panel("Login", cloud->loginObj);
    PanelButton("LoginButton", login, 0.3f, call(&CloudManager::TryLogin));
    PanelButton("SkipButton", login, 0.15f, call(&CloudManager::SkipLogin));
    panel("Syncing", cloud->syncingObj);
    panel("Conflict", cloud->conflictObj);
    RectTransform* success = panel("Success", cloud->successObj);
    PanelButton("ContinueButton", success, 0.2f, call(&CloudManager::ProceedToGame));
    RectTransform* connectivity = panel("Connectivity", cloud->connectivityObj);
    PanelButton("RetryButton", connectivity, 0.2f, call(&CloudManager::RetryConnection));
    RectTransform* terms = panel("Terms", cloud->termsObj);
    PanelButton("AcceptButton", terms, 0.2f, call(&CloudManager::AcceptTerms));
}

// The advert controller (it starts the publisher SDK bridge on the phone), the feature tests, the remote
// settings and the store. The feature tests go before the game controller: only a session count not yet
// raised marks a new player, who is split into the test groups.
void BuildPlatformServices() {
    auto* tests = GameObject::Create("TestingManager")->AddComponent<services::TestingManager>();
    tests->dontDestroyOnLoad = true;
    tests->availableTests = {services::TestingManager::E_TEST::WRENNA_ART,
                             services::TestingManager::E_TEST::AGGR_CONTENT};
    GameObject::Create("AdController")->AddComponent<services::AdController>()->dontDestroyOnLoad = true;
    GameObject::Create("ServerSideSettings")
        ->AddComponent<services::ServerSideSettings>()
        ->dontDestroyOnLoad = true;
    GameObject::Create("Purchaser")->AddComponent<services::Purchaser>()->dontDestroyOnLoad = true;
}

} // namespace

void BuildStartupScene(const Scene&) {
    EnsureAnimationData();

    GameObject* eventSystem = GameObject::Create("EventSystem");
    eventSystem->AddComponent<ZeltStandaloneInputModule>();
    DontDestroyOnLoad(eventSystem);

    GameObject::Create("ZeltPlayerPrefs")->AddComponent<ZeltPlayerPrefs>()->dontDestroyOnLoad = true;
    BuildPlatformServices();
    GameObject::Create("GameController")->AddComponent<GameController>()->dontDestroyOnLoad = true;
    // The lifetime-earnings leaderboard, which the game controller posts to every 30 s.
    auto* leaderboard = GameObject::Create("LeaderboardManager")->AddComponent<menus::LeaderboardManager>();
    leaderboard->dontDestroyOnLoad = true;
    leaderboard->leaderboardId_android = menus::RewardsData::Assets().leaderboardIdAndroid;
    leaderboard->leaderboardId_iOS = menus::RewardsData::Assets().leaderboardIdIOS;
    GameObject::Create("DelayTimer")->AddComponent<DelayTimer>();
    GameObject::Create("Localizer")->AddComponent<Localizer>()->dontDestroyOnLoad = true;
    BuildAudio();
    // The counters and reward fly-ins, under the loading overlay until the garage shows.
    menus::BuildCurrencyBar(nullptr);
    BuildLoadingScreen();

    auto* flow = GameObject::Create("CloudManager")->AddComponent<CloudManager>();
    // The settings a cloud save would carry.
    flow->intKeys =
        KeyNames({&keys::NUM_SESSIONS, &keys::HIGHEST_MERGE_UNLOCK, &keys::NUM_SPACES, &keys::HIGHEST_TRACK,
                  &keys::BEAT_BOSS_RACE, &keys::TUTORIAL_STEP, &keys::PLAYER_XP});
    flow->stringKeys =
        KeyNames({&keys::NUM_COINS, &keys::NUM_GEMS, &keys::NUM_ULTRA_CURRENCY, &keys::TOTAL_COIN_EARNINGS,
                  &keys::MERGE_AREA_STATE, &keys::QUEUED_OBJECTS, &keys::LAST_EARN_TIME});
    BuildCloudCanvas(flow);

    GameObject::Create("QualityPicker")->AddComponent<QualityPicker>();
    // Clears reminders an earlier run scheduled; kept for the whole run.
    GameObject::Create("Notifications")->AddComponent<services::Notifications>();

    GameObject* devTools = GameObject::Create("Screenshot");
    devTools->AddComponent<Screenshot>();
    DontDestroyOnLoad(devTools);
}

} // namespace pitlane::game
