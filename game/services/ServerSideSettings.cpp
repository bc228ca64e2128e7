/*
 * Holds one process-wide settings record, converts such records to and from JSON, and runs the
 * timer that starts fetch routines. CurrentSettings creates the record with its defaults on first
 * use. FromJson returns a separate record and leaves the held one alone; Apply then passes a
 * record's forced tests to the TestingManager. Update polls through FetchSettings, which has its
 * own, longer limit.
 */
#include "game/services/ServerSideSettings.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace pitlane::services {

using nlohmann::ordered_json;

std::vector<std::pair<std::string, std::string>> ServerSideSettings::Settings::obfuscators;

namespace {
std::unique_ptr<ServerSideSettings::Settings>& Current() {
    static std::unique_ptr<ServerSideSettings::Settings> settings;
    return settings;
}
// A reset destroys the record, so a reference obtained from CurrentSettings must not be kept
// across it.
const bool resetRegistered = engine::RegisterProcessReset([] { Current().reset(); });

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty()) return;
    // The search resumes behind the inserted text. Replacing "a" by "aa" in "aba" gives "aabaa";
    // resuming at the match itself would find the new "a" forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

ordered_json Tests(const std::optional<std::vector<TestingManager::E_TEST>>& tests) {
    // An unset list is written as null and an empty one as [], so ReadTests can tell the two
    // apart.
    if (!tests) return nullptr;
    ordered_json list = ordered_json::array();
    for (auto test : *tests)
        list.push_back(static_cast<int>(test));
    return list;
}

std::optional<std::vector<TestingManager::E_TEST>> ReadTests(const ordered_json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    std::vector<TestingManager::E_TEST> tests;
    for (const auto& v : *it) {
        const int n = v.get<int>();
        // The range check precedes the cast, so no value outside E_TEST gets in. A third test
        // needs a higher limit here. The exception ends in FromJson's catch, which rejects the
        // whole record.
        if (n < 0 || n > 1) throw std::out_of_range(std::string(key) + ": no test " + std::to_string(n));
        tests.push_back(static_cast<TestingManager::E_TEST>(n));
    }
    return tests;
}
} // namespace

ServerSideSettings::Settings& ServerSideSettings::CurrentSettings() {
    auto& held = Current();
    if (!held) held = std::make_unique<Settings>();
    return *held;
}

void ServerSideSettings::Settings::Apply() const {
    if (TestingManager* manager = TestingManager::Instance())
        manager->ForceTests(forcedActiveTests ? &*forcedActiveTests : nullptr,
                            forcedInactiveTests ? &*forcedInactiveTests : nullptr);
}

bool ServerSideSettings::Settings::FilterScore(long long score, long long highestPossibleScore) const {
    // With scoreFilter 1000 a score of 1500 gives true, whatever the highest possible score is.
    // With scoreFilter 0 and a highest score of 5000 it gives false. A score equal to the ceiling
    // also gives false.
    const long long ceiling = scoreFilter > 0 ? scoreFilter : highestPossibleScore;
    return score > ceiling;
}

std::string ServerSideSettings::Settings::ToJson() const {
    ordered_json j;
    j["forcedActiveTests"] = Tests(forcedActiveTests);
    j["forcedInactiveTests"] = Tests(forcedInactiveTests);
    j["showBillboards_ios"] = showBillboards_ios;
    j["showBillboards_and"] = showBillboards_and;
    j["fetchScoresProgressive_ios"] = fetchScoresProgressive_ios;
    j["fetchScoresProgressive_and"] = fetchScoresProgressive_and;
    j["scoreFilter"] = scoreFilter;
    std::string text = j.dump(4);
    for (const auto& [from, to] : obfuscators)
        ReplaceAll(text, from, to);
    return text;
}

std::optional<ServerSideSettings::Settings> ServerSideSettings::Settings::FromJson(const std::string& json) {
    std::string text = json;
    for (const auto& [from, to] : obfuscators)
        ReplaceAll(text, to, from);
    try {
        const ordered_json j = ordered_json::parse(text);
        // Absent keys keep the member defaults: {"scoreFilter": 500} changes the ceiling alone. A
        // value of the wrong type throws, and since s is local, no half-read record gets out.
        Settings s;
        s.forcedActiveTests = ReadTests(j, "forcedActiveTests");
        s.forcedInactiveTests = ReadTests(j, "forcedInactiveTests");
        s.showBillboards_ios = j.value("showBillboards_ios", s.showBillboards_ios);
        s.showBillboards_and = j.value("showBillboards_and", s.showBillboards_and);
        s.fetchScoresProgressive_ios = j.value("fetchScoresProgressive_ios", s.fetchScoresProgressive_ios);
        s.fetchScoresProgressive_and = j.value("fetchScoresProgressive_and", s.fetchScoresProgressive_and);
        s.scoreFilter = j.value("scoreFilter", s.scoreFilter);
        return s;
    } catch (const std::exception& e) {
        engine::LogSink::Warning(std::string("Remote settings: not a settings record: ") + e.what());
        return std::nullopt;
    }
}

void ServerSideSettings::Update() {
    if (_didFetchSettings) return;
    const float now = static_cast<float>(engine::Runtime::Current().time().time);
    if (now > _nextFetchTime) {
        FetchSettings(false);
        // The next poll is set even when FetchSettings declined, so the limit is tested once per
        // period and not every frame.
        _nextFetchTime = now + POLL_PERIOD;
    }
}

void ServerSideSettings::FetchSettings(bool force) {
    const float now = static_cast<float>(engine::Runtime::Current().time().time);
    // _lastFetchTime starts at 0, so unforced fetches are declined until the clock passes 300. A
    // forced fetch skips the test but still moves the limit: one at 100 holds unforced ones back
    // until after 400.
    if (!force && !(now > _lastFetchTime + fetchLimitSeconds)) return;
    ++_fetchesStarted;
    StartRoutine(FetchRoutine());
    _lastFetchTime = now;
}

engine::Routine ServerSideSettings::FetchRoutine() {
    // No settings server in this build: nothing is requested and nothing changes.
    co_await engine::Wait::NextFrame();
}

} // namespace pitlane::services
