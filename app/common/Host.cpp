/*
 * Builds the services the game runs on, hands them to the runtime and drives the game one frame at
 * a time. Construction picks the store, clock and platform services from the options; Boot then
 * writes the preset keys and loads the start-up scene. In each frame, due script commands and
 * pointer events go into the input queue before the runtime steps, and the fake clock moves
 * afterwards. Script checks read back through Lookup, which tries widgets or stored keys first and
 * builds a full dump only when those do not settle it. The store and the clock file are tied
 * together: a commit saves the clock first.
 */
#include "app/common/Host.h"

#include "engine/core/Dump.h"
#include "engine/platform/Log.h"
#include "engine/store/MemoryPrefsStore.h"
#include "engine/store/SqlitePrefsStore.h"
#include "engine/ui/Text.h"
#include "game/core/GamePaths.h"
#include "game/core/StoredKeys.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarTemplates.h"
#include "game/race/RaceController.h"
#include "game/scenes/GameScenes.h"
#include "game/startup/CloudManager.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitlane::app {

using namespace pitlane::engine;

namespace {
// Holds the fake clock's tick count as one line of decimal text. The constructor resumes from it
// and SaveRunnerClock replaces it.
constexpr const char* RUNNER_CLOCK_FILE = "runner-clock.txt";

// The window's device clock, moved by --clock-offset.
class ShiftedClock : public Clock {
  public:
    ShiftedClock(double offsetSeconds) : _offset(offsetSeconds) {}
    // The offset is added on each reading, so the clock keeps running; an offset of 3600 reads one
    // hour ahead of the device.
    DateTime Now() const override { return _device.Now().AddSeconds(_offset); }

  private:
    DeviceClock _device;
    double _offset;
};

// Names match exactly and in lower case, so "Escape" gives nullopt, which Execute turns into a
// script failure.
std::optional<KeyCode> KeyByName(const std::string& name) {
    if (name == "escape" || name == "back") return KeyCode::ESCAPE;
    if (name == "left") return KeyCode::LEFT;
    if (name == "right") return KeyCode::RIGHT;
    if (name == "up") return KeyCode::UP;
    if (name == "down") return KeyCode::DOWN;
    if (name == "space") return KeyCode::SPACE;
    if (name == "return" || name == "enter") return KeyCode::RETURN;
    if (name == "f12") return KeyCode::F12;
    if (name == "r") return KeyCode::R;
    return std::nullopt;
}
} // namespace

// The runtime is given raw pointers while this object keeps ownership, so the services have to
// outlive the runtime. _platform reads the member _options, not the moved-from parameter; this
// works because _options is declared first.
Host::Host(HostOptions options) : _options(std::move(options)), _platform(_options.platform) {
    _runtime = std::make_unique<Runtime>();
    // Resolved even for a memory store, because GamePaths is given the folder in both cases.
    _dataDir = _options.dataDir.empty() ? SqlitePrefsStore::DefaultDataDir() : _options.dataDir;
    if (_options.memoryStore)
        _store = std::make_unique<MemoryPrefsStore>();
    else
        _store = SqlitePrefsStore::Open(_dataDir, game::ZeltPlayerPrefs::CheckStoredContent);

    if (_options.fakeClock) {
        // The runner's device clock follows game time and continues where the last run in this data folder
        // stopped, so offline time is exactly what --clock-offset says and runs are reproducible.
        _clockStart = DateTime::FromYMDHMS(2026, 1, 1, 12, 0, 0);
        // A memory-store run neither reads nor writes the clock file, so it starts from the fixed
        // date each time.
        if (!_options.memoryStore) {
            std::ifstream in(_dataDir / RUNNER_CLOCK_FILE);
            long long ticks = 0;
            // A missing file, unreadable text or a count of zero or less leaves the fixed start
            // date in place.
            if (in >> ticks && ticks > 0) _clockStart = DateTime::FromTicks(ticks);
        }
        // The offset is added to the resumed time and saved with it, so offsets add up over runs:
        // a file at 12:00:30 and an offset of 3600 start this run at 13:00:30, and the next run
        // continues from there.
        _clockStart = _clockStart.AddSeconds(_options.clockOffsetSeconds);
        _fakeClock = std::make_unique<FakeClock>(_clockStart);
    } else {
        _deviceClock = std::make_unique<ShiftedClock>(_options.clockOffsetSeconds);
    }
    // Just one of the two clocks exists, depending on fakeClock. The cheat-resistant clock, the
    // Clock service and the analytics sink all share this reference, so they agree on the device
    // time.
    Clock& device = _fakeClock ? static_cast<Clock&>(*_fakeClock) : *_deviceClock;
    _cheatResistant = std::make_unique<CheatResistantClock>(device);
    _random = std::make_unique<RandomStreams>(_options.seed);

    // The runner's clock goes to disk with every save, before the commit: after a kill the clock then never
    // stands behind the stored "lastEarnTime".
    if (auto* sqlite = dynamic_cast<SqlitePrefsStore*>(_store.get()); sqlite && _fakeClock)
        sqlite->SetBeforeCommit([this] { SaveRunnerClock(); });
    // Services are registered here in the constructor, before Boot loads a scene, so components
    // find them in place from their first frame.
    _runtime->SetService<PrefsStore>(_store.get());
    _runtime->SetService<Clock>(&device);
    _runtime->SetService<CheatResistantClock>(_cheatResistant.get());
    _runtime->SetService<RandomStreams>(_random.get());
    _runtime->SetService<PlatformMode>(&_platform);
    _developerKeys.enabled = _options.developerKeys;
    _runtime->SetService<DeveloperKeys>(&_developerKeys);
    game::GamePaths::SetDataDir(_dataDir);

    // Platform services; a front end may replace the audio output and the screen capture.
    _audioOut = std::make_unique<NullAudioOut>();
    _mixer = std::make_unique<AudioMixer>();
    _haptics = std::make_unique<RecordingHaptics>();
    _deviceInfo = std::make_unique<SystemDeviceInfo>();
    if (_options.openUrls)
        _urlOpener = std::make_unique<XdgUrlOpener>();
    else
        _urlOpener = std::make_unique<RecordingUrlOpener>();
    _screenCapture = std::make_unique<NullScreenCapture>();
    _http = std::make_unique<CurlHttpClient>();
    // The memory option covers notifications and analytics too; otherwise both are given the data
    // folder to work in.
    if (_options.memoryStore) {
        _notifications = std::make_unique<MemoryNotifications>();
        _analytics = std::make_unique<RecordingAnalyticsSink>();
    } else {
        _notifications = std::make_unique<FileNotifications>(_dataDir);
        _analytics = std::make_unique<JsonLinesAnalyticsSink>(_dataDir / "analytics.jsonl", &device);
    }
    _runtime->SetService<AudioOut>(_audioOut.get());
    _runtime->SetService<AudioMixer>(_mixer.get());
    _runtime->SetService<Haptics>(_haptics.get());
    _runtime->SetService<DeviceInfo>(_deviceInfo.get());
    _runtime->SetService<UrlOpener>(_urlOpener.get());
    _runtime->SetService<ScreenCapture>(_screenCapture.get());
    _runtime->SetService<HttpClient>(_http.get());
    _runtime->SetService<Notifications>(_notifications.get());
    _runtime->SetService<AnalyticsSink>(_analytics.get());
    // On other platforms _sdk stays null, standInSdk() returns null and the dump has no "sdk"
    // entry.
    if (_platform == PlatformMode::PHONE) {
        StandInSdk::Options sdk;
        sdk.videosReady = _options.videosReady;
        _sdk = std::make_unique<StandInSdk>(sdk);
        _sdk->Attach(*_runtime);
    }
}

// Members are destroyed in reverse order of declaration, which would take the services down before
// _runtime. The explicit reset turns that order around.
Host::~Host() {
    // Catches the game time that has passed since the last commit, which would otherwise be lost
    // to the next run.
    SaveRunnerClock();
    // The runtime goes first: its components may still talk to the services below.
    _runtime.reset();
    ResetProcessState();
}

// Splits at commas, converts each part, then checks ranges. "20,18,5" gives player level 20,
// opponent level 18 and scene 5; "12,12" leaves the scene at its default of 2. The error text is
// set only when nothing is returned.
std::optional<RaceLaunch> ParseRaceLaunch(const std::string& text, std::string& error) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ','))
        parts.push_back(part);
    // getline yields no part after a final comma, so "12,12," would pass as two numbers. The added
    // empty part makes it three, and the last one is then refused as not a number.
    if (!text.empty() && text.back() == ',') parts.push_back("");
    if (parts.size() < 2 || parts.size() > 3) {
        error = "--race: expected PLAYER_LEVEL,OPPONENT_LEVEL[,SCENE], e.g. 12,12 or 20,18,5";
        return std::nullopt;
    }
    std::vector<int> numbers;
    for (const std::string& p : parts) {
        size_t used = 0;
        int value = 0;
        try {
            // stoi stops at the first character it cannot use: "12x" gives 12 with used at 2,
            // which the length check below refuses. Text without a number, or one too large for
            // int, throws instead.
            value = std::stoi(p, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The empty test is needed on its own, because an empty part has used equal to its size,
        // both 0.
        if (p.empty() || used != p.size()) {
            error = fmt::format("--race: '{}' is not a whole number", p);
            return std::nullopt;
        }
        numbers.push_back(value);
    }
    const int top = garage::CarTemplates::Catalogue().TopLevel();
    // Only the first two numbers are levels; both ends of the range 0 to top are allowed.
    for (int i = 0; i < 2; ++i)
        if (numbers[static_cast<size_t>(i)] < 0 || numbers[static_cast<size_t>(i)] > top) {
            error = fmt::format("--race: the {} level {} is outside the car levels 0..{}",
                                i == 0 ? "player's" : "opponent's", numbers[static_cast<size_t>(i)], top);
            return std::nullopt;
        }
    RaceLaunch launch;
    launch.playerLevel = numbers[0];
    launch.opponentLevel = numbers[1];
    if (numbers.size() == 3) {
        const int scene = numbers[2];
        // Accepts the single race scene or the inclusive range of track scenes; the ids between
        // them are refused.
        if (scene != game::SCENE_RACE &&
            (scene < game::SCENE_RACE_TRACK_FIRST || scene > game::SCENE_RACE_TRACK_LAST)) {
            error = fmt::format("--race: scene {} is not a race scene (2, or 4 to 9)", scene);
            return std::nullopt;
        }
        launch.scene = scene;
    }
    return launch;
}

// Splits at the first '=', so the value may itself contain one: "a=b=c" has key "a" and value
// "b=c". The key's stored type then decides how the value is checked and whether it is kept as an
// int or as text.
std::optional<StoredSetting> ParseStoredSetting(const std::string& text, std::string& error) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = fmt::format("--set: expected KEY=VALUE, e.g. numGems=100, not '{}'", text);
        return std::nullopt;
    }
    StoredSetting setting;
    setting.key = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    const game::StoredKey* key = game::FindStoredKey(setting.key);
    // A '{' left in a pattern key means that the pattern itself was typed, without its parts
    // filled in.
    if (!key || (key->IsPattern() && setting.key.find('{') != std::string::npos)) {
        error = fmt::format("--set: '{}' is not a stored key of the game", setting.key);
        return std::nullopt;
    }
    // Succeeds only when the entire value is one int; empty text, trailing characters and overflow
    // all give false.
    auto whole = [&](int& out) {
        size_t used = 0;
        try {
            out = std::stoi(value, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        return !value.empty() && used == value.size();
    };
    switch (key->type) {
    case game::StoredType::INT:
    case game::StoredType::BOOL:
        setting.asInt = true;
        // A BOOL is stored as an int but limited to 0 and 1; words such as "true" fail the
        // whole-number test.
        if (!whole(setting.intValue) ||
            (key->type == game::StoredType::BOOL && setting.intValue != 0 && setting.intValue != 1)) {
            error = fmt::format("--set: {} takes a whole number{}, not '{}'", setting.key,
                                key->type == game::StoredType::BOOL ? " (1 or 0)" : "", value);
            return std::nullopt;
        }
        break;
    case game::StoredType::DOUBLE_TEXT: {
        size_t used = 0;
        double number = 0;
        try {
            number = std::stod(value, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stod also accepts "inf" and "nan" as complete numbers, so finiteness needs its own test.
        if (value.empty() || used != value.size() || !std::isfinite(number)) {
            error = fmt::format("--set: {} takes a finite number, not '{}'", setting.key, value);
            return std::nullopt;
        }
        // Stored in the game's own number format, not as typed, so "1e3" and "1000" end up as the
        // same text.
        setting.textValue = game::ZeltPlayerPrefs::DoubleToText(number);
        break;
    }
    case game::StoredType::DATE_TEXT: {
        engine::DateTime parsed;
        // The parsed date serves only as a check; the text is stored exactly as given.
        if (!engine::DateTime::TryParseStored(value, parsed)) {
            error = fmt::format("--set: {} takes a date-time \"MM/dd/yyyy HH:mm:ss\", not '{}'", setting.key,
                                value);
            return std::nullopt;
        }
        setting.textValue = value;
        break;
    }
    default:
        // The remaining types take the text unchecked, including an empty value.
        setting.textValue = value;
        break;
    }
    return setting;
}

// Settings go into the store before any scene loads, so start-up code already reads them. They are
// applied in order, so the last one wins when a key is repeated.
void Host::Boot() {
    for (const StoredSetting& s : _options.storedSettings) {
        if (s.asInt)
            _store->SetInt(s.key, s.intValue);
        else
            _store->SetString(s.key, s.textValue);
    }
    game::RegisterGameScenes();
    if (_options.race) {
        // A free race without reward icons, set up as the garage sets one up, opened after start-up.
        race::RaceController::SetParameters(0, _options.race->playerLevel, _options.race->opponentLevel, 0.5f,
                                            "", 0, "", 0, "", "", false, false, nullptr, race::RaceType::FREE,
                                            0);
        // Scene 0 still loads first; the race scene is only passed to CloudManager for later.
        game::CloudManager::firstScene = _options.race->scene;
    }
    _runtime->LoadFirstScene(0);
}

// Commands run before the step so that the input they queue is there for this frame. During the
// step the fake clock still shows the time set after the previous frame.
void Host::Frame() {
    RunDueCommands();
    _http->Poll();
    _runtime->Step();
    // Computed from the fixed start rather than by adding a frame each time, so rounding errors do
    // not build up. It follows unscaledTime, whereas script times are compared with time.
    if (_fakeClock) _fakeClock->Set(_clockStart.AddSeconds(_runtime->time().unscaledTime));
}

// Lines that parse are kept even when others fail, so the caller decides whether to run a partial
// script. Replaces the previous commands and restarts at the first, but leaves queued timed input
// and recorded failures alone.
bool Host::LoadScript(const std::string& text) {
    ParsedScript parsed = ParseScript(text);
    for (const auto& e : parsed.errors)
        LogSink::Error("script " + e);
    _script = std::move(parsed.commands);
    _nextCommand = 0;
    return parsed.errors.empty();
}

// A drag or swipe leaves pointer events behind after its command has run, so the last command
// alone does not end the script. With no script loaded this is true.
bool Host::ScriptFinished() const {
    return _nextCommand >= _script.size() && _timedInput.empty();
}

void Host::Pause(bool paused) {
    _runtime->SendApplicationPause(paused);
}
void Host::Focus(bool focused) {
    _runtime->SendApplicationFocus(focused);
}
void Host::Quit() {
    // Skipped once a quit has been requested, so a script's quit and a front end's do not both
    // send the event.
    if (!_runtime->quitRequested()) _runtime->SendApplicationQuit();
}

// Text starting with '@' is a literal point: "@640,360" gives (640, 360), while "@640" gives
// nullopt. Other text is looked up as an object path.
std::optional<Vector2> Host::PointOf(const std::string& pathOrPoint) const {
    if (!pathOrPoint.empty() && pathOrPoint[0] == '@') {
        float x = 0, y = 0;
        char comma = 0;
        std::istringstream in(pathOrPoint.substr(1));
        if (in >> x >> comma >> y && comma == ',') return Vector2(x, y);
        return std::nullopt;
    }
    return ScreenPointOf(FindPath(pathOrPoint));
}

// Tries the path as given, then without its first segment: "Garage/Canvas/Play" is retried as
// "Canvas/Play". A path without a slash gets one attempt.
GameObject* Host::FindPath(const std::string& path) const {
    GameObject* go = GameObject::Find(path);
    // Paths may start with the scene's name.
    if (!go)
        if (auto slash = path.find('/'); slash != std::string::npos)
            go = GameObject::Find(path.substr(slash + 1));
    return go;
}

// A slash makes the subject a widget path with no fallback to keys or fields. Otherwise a stored
// key wins over a dump field of the same name, and the key is compared whole, dots included.
std::optional<nlohmann::ordered_json> Host::Lookup(const std::string& subject) const {
    if (subject.find('/') != std::string::npos) {
        GameObject* go = FindPath(subject);
        if (!go) return std::nullopt;
        const Text* text = go->GetComponent<Text>();
        // Lets a script name a button, say, and read the label that sits on one of its children.
        if (!text) text = go->GetComponentInChildren<Text>(true);
        if (!text) return std::nullopt;
        return nlohmann::ordered_json(text->text());
    }
    for (const auto& e : _store->Entries())
        if (e.key == subject) {
            nlohmann::ordered_json value;
            // Assigning inside the visitor keeps the stored type, so an int becomes a JSON number
            // and text a JSON string.
            std::visit([&](const auto& v) { value = v; }, e.value);
            return value;
        }
    // A dotted field of the dump: from its top ("scene", "frame") or of a game section ("currencies.coins").
    nlohmann::ordered_json dump = Dump();
    // The top level is tried before the game sections, so "currencies.coins" fails at the top and
    // is then found under "game".
    for (const nlohmann::ordered_json* root : {&dump, &dump["game"]}) {
        const nlohmann::ordered_json* node = root;
        std::istringstream parts(subject);
        for (std::string part; node && std::getline(parts, part, '.');) {
            if (node->is_object()) {
                auto it = node->find(part);
                node = it == node->end() ? nullptr : &*it;
            } else if (node->is_array() && !part.empty() &&
                       part.find_first_not_of("0123456789") == std::string::npos) {
                const size_t index = std::stoul(part);
                node = index < node->size() ? &(*node)[index] : nullptr;
            } else {
                node = nullptr;
            }
        }
        if (!node) continue;
        // The scene reads as its name.
        if (node->is_object() && node->contains("name") && node->contains("buildIndex"))
            return (*node)["name"];
        // Returned as a copy, because node points into the local dump.
        return *node;
    }
    return std::nullopt;
}

// Relies on ParseScript having reduced the arguments to exactly three. A failed check is recorded
// and logged, and the script carries on.
void Host::Expect(const ScriptCommand& cmd) {
    const std::string& subject = cmd.args[0];
    const std::string& op = cmd.args[1];
    const std::string& expected = cmd.args[2];
    auto fail = [&](const std::string& why) {
        _failures.push_back(fmt::format("script line {}: {}", cmd.line, why));
        LogSink::Error(_failures.back());
    };
    const auto value = Lookup(subject);
    if (!value)
        return fail(fmt::format("expected {} {} {}, but there is no such widget, key or field", subject, op,
                                expected));
    // A list or an object compares as its size; a stored number kept as text compares as that number.
    nlohmann::ordered_json seen = value->is_structured() ? nlohmann::ordered_json(value->size()) : *value;
    // dump() would put quotes around a string, so strings are taken out directly; other values use
    // their JSON text.
    const std::string seenText = seen.is_string() ? seen.get<std::string>() : seen.dump();
    bool isNumber = seen.is_number();
    double number = isNumber ? seen.get<double>() : 0;
    // A boolean counts as 1 or 0 but keeps its text, so a true value satisfies both "== 1" and "==
    // true".
    if (seen.is_boolean()) {
        isNumber = true;
        number = seen.get<bool>() ? 1 : 0;
    }
    std::string why;
    if (Compare(seenText, isNumber, number, op, expected, why)) return;
    // why is filled only when the operator cannot be applied to these values, as opposed to a
    // comparison that is simply false.
    if (!why.empty())
        return fail(fmt::format("expected {} {} {}: {}; saw {}", subject, op, expected, why, seenText));
    fail(fmt::format("expected {} {} {}, saw {}", subject, op, expected, seenText));
}

void Host::RunDueCommands() {
    // Game time of the frame about to run.
    double now = _runtime->time().time + Time::FRAME_SECONDS;
    // The small tolerance keeps a command from slipping a frame when summed frame times land a
    // rounding error short of its time. All commands due by now run in this frame, in sorted
    // order.
    while (_nextCommand < _script.size() && _script[_nextCommand].at <= now + 1e-9)
        Execute(_script[_nextCommand++]);
    // Runs after the commands, so a drag begun just now has its press queued before any of its
    // moves.
    for (auto it = _timedInput.begin(); it != _timedInput.end();) {
        if (it->at <= now + 1e-9) {
            _runtime->input().Queue(it->event);
            it = _timedInput.erase(it);
        } else {
            ++it;
        }
    }
}

// A step that cannot act adds a failure and returns; later commands still run. Argument counts are
// not checked here, because ParseScript has already done so.
void Host::Execute(const ScriptCommand& cmd) {
    using Kind = InputEvent::Kind;
    auto fail = [&](const std::string& why) {
        _failures.push_back(fmt::format("script line {}: {}", cmd.line, why));
        LogSink::Error(_failures.back());
    };
    const double frame = Time::FRAME_SECONDS;
    if (cmd.verb == "expect") return Expect(cmd);
    if (cmd.verb == "tap") {
        auto p = PointOf(cmd.args[0]);
        if (!p) return fail("nothing to tap at " + cmd.args[0]);
        // Move, press and release are all queued in the same frame, with the move first so the
        // pointer is on the target when pressed.
        _runtime->input().Queue({Kind::POINTER_MOVE, *p});
        _runtime->input().Queue({Kind::POINTER_DOWN, *p});
        _runtime->input().Queue({Kind::POINTER_UP, *p});
    } else if (cmd.verb == "drag" || cmd.verb == "swipe") {
        std::optional<Vector2> from, to;
        if (cmd.verb == "drag") {
            from = PointOf(cmd.args[0]);
            to = PointOf(cmd.args[1]);
            if (!from || !to) return fail("nothing to drag between " + cmd.args[0] + " and " + cmd.args[1]);
        } else {
            // A swipe covers 400 units through the screen's centre, with y pointing up. On a 1280
            // by 720 screen "left" runs from (840, 360) to (440, 360). The final branch is "down",
            // as the parser admits no other word.
            Vector2 centre(Screen::width() / 2.0f, Screen::height() / 2.0f);
            Vector2 dir = cmd.args[0] == "left"    ? Vector2(-1, 0)
                          : cmd.args[0] == "right" ? Vector2(1, 0)
                          : cmd.args[0] == "up"    ? Vector2(0, 1)
                                                   : Vector2(0, -1);
            from = centre - dir * 200.0f;
            to = centre + dir * 200.0f;
        }
        const int steps = cmd.verb == "drag" ? 12 : 6;
        // The time of the frame now being prepared, so the first move at start plus one frame
        // falls in the next one.
        double start = _runtime->time().time + frame;
        _runtime->input().Queue({Kind::POINTER_MOVE, *from});
        _runtime->input().Queue({Kind::POINTER_DOWN, *from});
        for (int i = 1; i <= steps; ++i) {
            // Evenly spaced points that end exactly on the target: step 3 of a 6-step swipe is the
            // midpoint.
            Vector2 p = *from + (*to - *from) * (static_cast<float>(i) / steps);
            _timedInput.push_back({start + i * frame, {Kind::POINTER_MOVE, p}});
        }
        // The release comes one frame after the last move, so a swipe ends 7 frames after its
        // press and a drag 13.
        _timedInput.push_back({start + (steps + 1) * frame, {Kind::POINTER_UP, *to}});
    } else if (cmd.verb == "key") {
        auto key = KeyByName(cmd.args[0]);
        if (!key) return fail("unknown key " + cmd.args[0]);
        _runtime->input().Queue({Kind::KEY_DOWN, {}, *key});
        _runtime->input().Queue({Kind::KEY_UP, {}, *key});
    } else if (cmd.verb == "pause") {
        Pause(true);
    } else if (cmd.verb == "resume") {
        Pause(false);
    } else if (cmd.verb == "focus") {
        Focus(true);
    } else if (cmd.verb == "unfocus") {
        Focus(false);
    } else if (cmd.verb == "quit") {
        Quit();
    } else if (cmd.verb == "dump") {
        if (!WriteDump(cmd.args[0])) fail("could not write " + cmd.args[0]);
    } else if (cmd.verb == "set") {
        const std::string& value = cmd.args[1];
        int number = 0;
        // Only a value that is entirely an int is stored as one: "100" becomes an int, while
        // "1.5", "+5" or a number too large for int is stored as text. Unlike --set, the key is
        // not checked against the table of stored keys.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec == std::errc() && end == value.data() + value.size())
            _store->SetInt(cmd.args[0], number);
        else
            _store->SetString(cmd.args[0], value);
    }
}

// ordered_json keeps fields in the order they are added here, so dumps of different runs can be
// compared line by line.
nlohmann::ordered_json Host::Dump() const {
    nlohmann::ordered_json out;
    Scene scene = _runtime->activeScene();
    out["frame"] = _runtime->time().frameCount;
    out["time"] = _runtime->time().time;
    out["scene"] = {{"buildIndex", scene.buildIndex}, {"name", scene.name}};
    out["platform"] = PlatformModeName(_platform);
    out["seed"] = _options.seed;
    const Clock& device = _fakeClock ? static_cast<const Clock&>(*_fakeClock) : *_deviceClock;
    out["deviceClock"] = device.Now().ToStoredText();
    // Created as an object explicitly, so an empty store is written as {} rather than null.
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& e : _store->Entries()) {
        std::visit([&](const auto& v) { prefs[e.key] = v; }, e.value);
    }
    out["prefs"] = std::move(prefs);
    if (_sdk) {
        // What the game asked of the publisher SDK, in order.
        nlohmann::ordered_json calls = nlohmann::ordered_json::array();
        for (const auto& call : _sdk->calls()) {
            std::string line = call.method + "(";
            for (size_t i = 0; i < call.args.size(); ++i)
                line += (i ? ", " : "") + SdkArgText(call.args[i]);
            calls.push_back(line + ")");
        }
        out["sdk"] = {{"videoPlaying", _sdk->videoPlaying()}, {"calls", std::move(calls)}};
    }
    out["game"] = DumpSections();
    out["objects"] = DumpObjectTree();
    return out;
}

// Replaces an existing file. The folder must already exist, since opening a stream does not create
// it; in that case the result is false.
bool Host::WriteDump(const std::filesystem::path& file) const {
    std::ofstream outFile(file);
    if (!outFile) return false;
    // Stored keys and values are bytes, not always UTF-8: such text is dumped with replacement characters.
    outFile << Dump().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return static_cast<bool>(outFile);
}

// Runs before each SQLite commit and once more at destruction. Failure is only a warning, so the
// commit or shutdown goes on with the older clock file still in place.
void Host::SaveRunnerClock() {
    if (!_fakeClock || _options.memoryStore) return;
    std::error_code ec;
    std::filesystem::create_directories(_dataDir, ec);
    // Written beside and renamed into place, so a kill mid-write never leaves an empty clock file.
    const std::filesystem::path file = _dataDir / RUNNER_CLOCK_FILE;
    // The temporary file sits in the same folder, since a rename replaces its target in one step
    // only within one file system.
    std::filesystem::path temp = file;
    temp += ".tmp";
    const std::string text = fmt::format("{}\n", _fakeClock->Now().Ticks());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The data is synced before the rename; otherwise a power loss could leave the new name
    // pointing at a file whose contents never reached the disk.
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the write
    // failed.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) {
        LogSink::Warning(fmt::format("Cannot write the runner clock '{}': {}", file.string(),
                                     ec ? ec.message() : std::strerror(errno)));
        std::filesystem::remove(temp, ec);
    }
}

} // namespace pitlane::app
