#pragma once
// Hosts the game for a front end: the runtime, the preferences store, the clocks, the random
// streams and the platform mode; runs timed scripts through real input and writes state dumps.

#include "app/common/Script.h"
#include "app/common/StandInSdk.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Http.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/Random.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/UrlOpener.h"
#include "engine/store/PrefsStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::app {

// The developer option --race PLAYER_LEVEL,OPPONENT_LEVEL[,SCENE]: a free race opened straight after
// start-up, as the garage would start it.
struct RaceLaunch {
    int playerLevel = 0;
    int opponentLevel = 0;
    int scene = 2;
};
// Reads the option's text; none (with the reason in error) when it is malformed or out of range.
std::optional<RaceLaunch> ParseRaceLaunch(const std::string& text, std::string& error);

// The developer option --set KEY=VALUE: a stored setting written before start-up, so a run can begin
// from a given state (gems to spend, a reached step). KEY is a key of the game's table of stored keys
// (a pattern key with its parts filled in); VALUE is checked against the key's stored type.
struct StoredSetting {
    std::string key;
    bool asInt = false; // stored as an int (INT, BOOL), else as text
    int intValue = 0;
    std::string textValue;
};
// Reads the option's text; none (with the reason in error) when it is malformed or does not fit the key.
std::optional<StoredSetting> ParseStoredSetting(const std::string& text, std::string& error);

struct HostOptions {
    std::filesystem::path dataDir; // empty: the default user data folder
    bool memoryStore = false;      // keep settings in memory only (tests)
    bool fakeClock = true;         // runner: a clock that follows game time; window: the device clock
    double clockOffsetSeconds = 0; // jump of the device clock before start (offline time)
    engine::PlatformMode platform = engine::PlatformMode::OTHER;
    uint64_t seed = 1;
    bool openUrls = false; // window: open links with the desktop; runner: only record them
    // The stand-in publisher SDK (platform phone): whether it has videos to show.
    bool videosReady = true;
    std::optional<RaceLaunch> race;
    std::vector<StoredSetting> storedSettings; // written to the store before start-up
};

class Host {
  public:
    explicit Host(HostOptions options);
    ~Host();

    // Registers the game's scenes and opens the start-up scene.
    void Boot();
    // Runs one frame: due script commands first, then the runtime's frame; the fake clock follows.
    void Frame();

    // Loads a script; returns false (with the errors logged) when a line could not be read.
    bool LoadScript(const std::string& text);
    bool ScriptFinished() const;
    // "script line N: ..." for every expect that did not hold and every step that could not act
    // (also logged as errors); a run with any of them has failed.
    const std::vector<std::string>& ScriptFailures() const { return _failures; }

    // An expect's subject as it stands now: a widget's text, a stored key's raw value, or a dump field.
    // nullopt when there is no such widget, key or field.
    std::optional<nlohmann::ordered_json> Lookup(const std::string& subject) const;

    // Application events as a front end delivers them.
    void Pause(bool paused);
    void Focus(bool focused);
    void Quit();
    bool quitting() const { return _runtime->quitRequested(); }

    nlohmann::ordered_json Dump() const;
    bool WriteDump(const std::filesystem::path& file) const;

    engine::Runtime& runtime() { return *_runtime; }
    engine::PrefsStore& store() { return *_store; }
    // The stand-in publisher SDK on the phone platform; null elsewhere.
    StandInSdk* standInSdk() { return _sdk.get(); }
    const std::filesystem::path& dataDir() const { return _dataDir; }

    // Screen point of a widget or object path, as the script's tap uses it.
    std::optional<engine::Vector2> PointOf(const std::string& pathOrPoint) const;

  private:
    struct TimedEvent {
        double at;
        engine::InputEvent event;
    };
    void RunDueCommands();
    void Execute(const ScriptCommand& cmd);
    void Expect(const ScriptCommand& cmd);
    engine::GameObject* FindPath(const std::string& path) const;
    void SaveRunnerClock();

    HostOptions _options;
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::Runtime> _runtime;
    std::unique_ptr<engine::PrefsStore> _store;
    std::unique_ptr<engine::FakeClock> _fakeClock;
    std::unique_ptr<engine::Clock> _deviceClock; // what the game sees as the device's clock
    std::unique_ptr<engine::CheatResistantClock> _cheatResistant;
    std::unique_ptr<engine::RandomStreams> _random;
    engine::PlatformMode _platform;
    std::unique_ptr<engine::AudioOut> _audioOut;
    std::unique_ptr<engine::AudioMixer> _mixer;
    std::unique_ptr<engine::Haptics> _haptics;
    std::unique_ptr<engine::DeviceInfo> _deviceInfo;
    std::unique_ptr<engine::UrlOpener> _urlOpener;
    std::unique_ptr<engine::ScreenCapture> _screenCapture;
    std::unique_ptr<engine::HttpClient> _http;
    std::unique_ptr<engine::Notifications> _notifications;
    std::unique_ptr<engine::AnalyticsSink> _analytics;
    std::unique_ptr<StandInSdk> _sdk;
    std::vector<ScriptCommand> _script;
    size_t _nextCommand = 0;
    std::vector<TimedEvent> _timedInput;
    std::vector<std::string> _failures;
    engine::DateTime _clockStart;
};

} // namespace pitlane::app
