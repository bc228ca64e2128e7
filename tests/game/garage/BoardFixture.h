#pragma once
// Fixture for the garage board on the real garage scene: the scene is built from the shipped assets,
// the sound manager and music manager stand in for the start-up scene's, and one timeline records, in
// order, the stored sets of the board's keys, the sounds played, the log lines and every call the board
// makes into the onboarding, missions, experience, the shop and the reveal (through the registration
// points those parts use), the level reports that reach the publisher SDK (the platform runs as a phone
// with the SDK transport below) and the analytics sink. Touches go through the runtime's real input.

#include "engine/core/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdkTransport.h"
#include "engine/ui/Ui.h"
#include "game/core/MusicManager.h"
#include "game/core/SoundManager.h"
#include "game/garage/ActionArea.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeCarScene.h"
#include "game/garage/MergeLayout.h"
#include "game/garage/MergeSpace.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/RaceArea.h"
#include "game/garage/TrashCan.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyBar.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/XPManager.h"
#include "game/scenes/GameScenes.h"
#include "tests/game/GameFixture.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::game::test {

using garage::E_MERGESPACECRATESTATE;
using garage::MergeableObject;
using garage::MergeArea;
using garage::MergeSpace;

// The events of one test, in the order they happened.
class Timeline {
  public:
    void Add(std::string entry) {
        if (recording) _entries.push_back(std::move(entry));
    }
    const std::vector<std::string>& entries() const { return _entries; }
    void Clear() { _entries.clear(); }
    bool Has(const std::string& entry) const {
        return std::find(_entries.begin(), _entries.end(), entry) != _entries.end();
    }
    size_t Count(const std::string& entry) const {
        return static_cast<size_t>(std::count(_entries.begin(), _entries.end(), entry));
    }
    // Entries that start with prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : _entries)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    bool recording = true;

  private:
    std::vector<std::string> _entries;
};

// The in-memory store, noting sets of the board's keys.
class TimelineStore : public engine::MemoryPrefsStore {
  public:
    explicit TimelineStore(Timeline& timeline) : _timeline(timeline) {}
    void SetInt(const std::string& key, int value) override {
        if (key == "highestMergeUnlock" || key == "numSpaces")
            _timeline.Add(fmt::format("store {}={}", key, value));
        MemoryPrefsStore::SetInt(key, value);
    }
    void SetString(const std::string& key, const std::string& value) override {
        if (key == "mergeAreaState" || key == "queuedObjects") _timeline.Add("store " + key);
        MemoryPrefsStore::SetString(key, value);
    }

  private:
    Timeline& _timeline;
};

// Sounds by clip id (the fixture's clips are named after the sound ids).
class TimelineAudio : public engine::AudioOut {
  public:
    explicit TimelineAudio(Timeline& timeline) : _timeline(timeline) {}
    void Play(engine::AudioVoice, const std::string& clipId, float gain, float, bool, float) override {
        _timeline.Add("sound " + clipId);
        gains.push_back(gain);
    }
    void Stop(engine::AudioVoice) override {}
    void Pause(engine::AudioVoice) override {}
    void Resume(engine::AudioVoice) override {}
    void SetGain(engine::AudioVoice, float) override {}
    void SetPitch(engine::AudioVoice, float) override {}
    void SetLoop(engine::AudioVoice, bool) override {}
    void Seek(engine::AudioVoice, float) override {}
    std::vector<float> gains;

  private:
    Timeline& _timeline;
};

// Stands in, as a scene component, for the parts the board reports to; answers the onboarding's
// gates as a test sets them.
class Recorder : public engine::Component {
  public:
    Timeline* timeline = nullptr;
    bool allowDrops = true;
    bool blockMergeInteractions = false;
    bool allowAutoCrateOpens = true;
    // Called when the new-car reveal reports its closing.
    std::function<void()> hidReveal;

    void RegisterGates() {
        using guidance::TutorialManager;
        TutorialManager::allowDrops.Set(this, [this] { return allowDrops; });
        TutorialManager::blockMergeInteractions.Set(this, [this] { return blockMergeInteractions; });
        TutorialManager::allowAutoCrateOpens.Set(this, [this] { return allowAutoCrateOpens; });
        TutorialManager::hidMergeCarScene.Set(this, [this] {
            if (hidReveal) hidReveal();
        });
    }

    void Register() {
        using guidance::TutorialManager;
        RegisterGates();
        TutorialManager::mergeStatesReported.Subscribe(this, [this](const std::vector<MergeSpace*>& spaces) {
            Add(fmt::format("tutorial states {}", spaces.size()));
        });
        TutorialManager::spaceGrabbed.Subscribe(
            this, [this](MergeSpace* s) { Add("tutorial grabbed " + Name(s)); });
        TutorialManager::droppedOnElement.Subscribe(this, [this](engine::GameObject* element) {
            Add("tutorial dropped " + (element ? element->name() : std::string("none")));
        });
        TutorialManager::spaceRecalled.Subscribe(
            this, [this](MergeSpace* s) { Add("tutorial recalled " + Name(s)); });
        TutorialManager::spaceOpened.Subscribe(this,
                                               [this](MergeSpace* s) { Add("tutorial opened " + Name(s)); });
        RegisterMissions();
        menus::XPManager::gotXP.Set(this, [this](int amount, bool doNotLevelUp) {
            Add(fmt::format("xp {} {}", amount, doNotLevelUp ? "held" : "free"));
            return false;
        });
        garage::MergeCarScene::show().Set(this, [this](int level) { Add(fmt::format("reveal {}", level)); });
        menus::InfoAnimController::showInfo.Set(this,
                                                [this](const std::string& text) { Add("toast " + text); });
    }

    void RegisterMissions() {
        menus::MissionsManager::incrementMission.Set(this, [this](menus::MissionType type, int level) {
            Add(fmt::format("mission {} {}", menus::MissionTypeName(type), level));
        });
    }

  private:
    void Add(std::string entry) {
        if (timeline) timeline->Add(std::move(entry));
    }
    static std::string Name(const MergeSpace* space) { return space ? space->name() : std::string("none"); }
};

// The publisher SDK's side of the transport: level reports go into the timeline.
class TimelineSdk : public engine::SdkTransport {
  public:
    Timeline* timeline = nullptr;
    void Call(const std::string& method, const std::vector<engine::SdkArg>& args) override {
        if (timeline && method == "startLevel" && !args.empty())
            timeline->Add("sdk level " + engine::SdkArgText(args[0]));
    }
    bool CallBool(const std::string&) override { return false; }
};

// The analytics sink: level events go into the timeline.
class TimelineAnalytics : public engine::AnalyticsSink {
  public:
    Timeline* timeline = nullptr;
    void Send(const std::string& eventName, const nlohmann::ordered_json& params) override {
        if (timeline && eventName == "af_level_achieved")
            timeline->Add("analytics level " + params.value("af_level", std::string()));
    }
};

class BoardFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::PrefsStore>(&prefs);
        runtime().SetService<engine::AudioOut>(&audio);
        runtime().SetService<engine::Haptics>(&haptics);
        platform = engine::PlatformMode::PHONE;
        sdk.timeline = &timeline;
        analytics.timeline = &timeline;
        runtime().SetService<engine::SdkTransport>(&sdk);
        runtime().SetService<engine::AnalyticsSink>(&analytics);
        _logWriter.emplace([this](const engine::LogLine& line) {
            logLines.push_back(line.text);
            timeline.Add("log " + line.text);
        });
        RegisterGameScenes();
        BuildServices();
    }

    void TearDown() override {
        _logWriter.reset();
        GameFixture::TearDown();
    }

    // Kept across the scene load, as the start-up scene's are.
    void BuildServices() {
        runtime().BeginBuild();
        engine::GameObject* soundObject = engine::GameObject::Create("SoundManager");
        auto* sound = soundObject->AddComponent<SoundManager>();
        sound->dontDestroyOnLoad = true;
        for (int i = 0; i < GAME_SOUND_COUNT; ++i) {
            const auto id = static_cast<GameSound>(i);
            sound->soundDict.push_back(
                GameSoundEntry{id, engine::AudioClip{std::string(GameSoundName(id)), 0.3f}});
        }
        auto* source = soundObject->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        sound->audioSource2D = source;

        engine::GameObject* musicObject = engine::GameObject::Create("MusicManager");
        auto* music = musicObject->AddComponent<MusicManager>();
        music->dontDestroyOnLoad = true;
        for (auto* slot : {&music->sourceA, &music->sourceB}) {
            auto* s = engine::GameObject::Create("Source", musicObject->transform())
                          ->AddComponent<engine::AudioSource>();
            s->playOnAwake = false;
            *slot = s;
        }
        music->mainMusic = engine::AudioClip{"music_main", 60};
        music->speedBoostMusic = engine::AudioClip{"music_boost", 60};

        engine::GameObject* recorderObject = engine::GameObject::Create("Recorder");
        recorder = recorderObject->AddComponent<Recorder>();
        recorder->timeline = &timeline;
        engine::DontDestroyOnLoad(recorderObject);
        runtime().EndBuild();
        recorder->Register();
    }

    // Builds the garage scene over the currency bar the start-up scene leaves; its board starts on the
    // next frame.
    void LoadGarage() {
        menus::BuildCurrencyBar(nullptr);
        runtime().LoadFirstScene(SCENE_GARAGE);
        // The board alone: the scene's onboarding is taken out and the recorder answers its gates.
        if (auto* tutorial = guidance::TutorialManager::Instance()) engine::Destroy(tutorial->gameObject());
        recorder->RegisterGates();
        // In place of the scene's shop, which registered at its creation: noted, then passed on.
        garage::CarScrollStore::redraw.Set(recorder, [this](bool) {
            timeline.Add("shop redraw");
            if (garage::CarScrollStore* shop = garage::CarScrollStore::Instance()) shop->Redraw();
        });
        // The garage's missions menu registers itself as it is built; the recorder answers instead.
        recorder->RegisterMissions();
        board = MergeArea::Instance();
        ASSERT_NE(board, nullptr);
    }
    // The garage with its saved board restored (the restore comes ten frames after the start).
    void StartGarage() {
        LoadGarage();
        Step(1 + MergeArea::RESTORE_DELAY_FRAMES);
        ASSERT_TRUE(board->stateLoaded());
    }

    MergeSpace* Space(size_t i) const {
        const auto spaces = board->Spaces();
        return i < spaces.size() ? spaces[i] : nullptr;
    }
    garage::TrashCan* Trash() const { return engine::GameObject::FindObjectOfType<garage::TrashCan>(); }
    garage::ActionArea* Track() const { return garage::ActionArea::Instance(); }
    // The track's slots as the level-up menu sets them: the stored "trackCapacity", then a refresh.
    void SetTrackCapacity(int slots) {
        prefs.SetInt("trackCapacity", slots);
        if (auto* track = dynamic_cast<garage::RaceArea*>(Track())) track->RefreshActiveCarsCapacity();
    }

    // A car of this level (locked or not).
    MergeableObject* Car(int level) {
        return garage::MergeableObjectFactory::Instance()->Create(level, false, false, true);
    }
    void Put(size_t i, int level, E_MERGESPACECRATESTATE state = E_MERGESPACECRATESTATE::NORMAL) {
        ASSERT_TRUE(Space(i)->ParkMergeableObject(Car(level), state));
    }
    // Level per space, -1 for empty.
    std::vector<int> Levels() const {
        std::vector<int> levels;
        for (const MergeSpace* s : board->Spaces())
            levels.push_back(s->Level());
        return levels;
    }
    std::string Icon(size_t i) const {
        const engine::Image* icon = Space(i)->GetMainImage();
        return icon && icon->enabled() ? icon->sprite() : std::string();
    }

    static engine::Vector2 Centre(const engine::Component* c) {
        return static_cast<engine::RectTransform*>(c->transform())->ScreenCenter();
    }
    static engine::Vector2 Centre(const std::string& path) {
        return engine::FindWidget(path)->ScreenCenter();
    }
    // A point over nothing that takes a car: between the board and the track's drop area.
    static engine::Vector2 Nowhere() { return {540, 1260}; }

    void Queue(engine::InputEvent::Kind kind, engine::Vector2 at) { runtime().input().Queue({kind, at}); }
    // Press, move in steps and release, a frame each, as a finger does.
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 4) {
        using Kind = engine::InputEvent::Kind;
        Queue(Kind::POINTER_MOVE, from);
        Queue(Kind::POINTER_DOWN, from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            Queue(Kind::POINTER_MOVE,
                  from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        Queue(Kind::POINTER_UP, to);
        Step();
    }
    void Tap(engine::Vector2 at) {
        using Kind = engine::InputEvent::Kind;
        Queue(Kind::POINTER_MOVE, at);
        Queue(Kind::POINTER_DOWN, at);
        Queue(Kind::POINTER_UP, at);
        Step(2);
    }
    void Press(engine::Vector2 at) {
        Queue(engine::InputEvent::Kind::POINTER_MOVE, at);
        Queue(engine::InputEvent::Kind::POINTER_DOWN, at);
        Step();
    }
    void MoveTo(engine::Vector2 at) {
        Queue(engine::InputEvent::Kind::POINTER_MOVE, at);
        Step();
    }
    void Release(engine::Vector2 at) {
        Queue(engine::InputEvent::Kind::POINTER_UP, at);
        Step();
    }

    bool LogHas(const std::string& fragment) const {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }

    Timeline timeline;
    TimelineStore prefs{timeline};
    TimelineAudio audio{timeline};
    engine::RecordingHaptics haptics;
    TimelineSdk sdk;
    TimelineAnalytics analytics;
    std::vector<std::string> logLines;
    std::optional<engine::ScopedLogWriter> _logWriter;
    Recorder* recorder = nullptr;
    MergeArea* board = nullptr;
};

} // namespace pitlane::game::test
