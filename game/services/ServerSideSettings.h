#pragma once
// Settings a server could change without a new build: feature tests to force, billboards, page-by-page
// leaderboard loading and a score ceiling. Nothing is fetched in this build: the poll runs every 30 s and
// its fetch (at most every 300 s) requests nothing, so every player has the defaults.

#include "engine/core/Routine.h"
#include "game/core/Singleton.h"
#include "game/services/TestingManager.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pitlane::services {

class ServerSideSettings : public game::Singleton<ServerSideSettings> {
  public:
    const char* TypeName() const override { return "ServerSideSettings"; }

    static constexpr float fetchLimitSeconds = 300;
    static constexpr float POLL_PERIOD = 30;
    // Setting: where the settings would come from; nothing reads it in this build.
    static constexpr const char* settingsUrl = "https://settings.pitlane.invalid/Gridlark/settings.json";

    struct Settings {
        std::optional<std::vector<TestingManager::E_TEST>> forcedActiveTests;
        std::optional<std::vector<TestingManager::E_TEST>> forcedInactiveTests;
        bool showBillboards_ios = false;
        bool showBillboards_and = true;
        bool fetchScoresProgressive_ios = false;
        bool fetchScoresProgressive_and = false;
        int scoreFilter = 0;

        // Text pairs (from, to) applied to the JSON text; empty in this build.
        static std::vector<std::pair<std::string, std::string>> obfuscators;

        void Apply() const;
        bool ShowBillboards() const { return showBillboards_and; }
        // Always false: scores never load page by page in this build.
        bool FetchScoresProgressive() const { return false; }
        // Above the ceiling: scoreFilter when that is above 0, else the highest possible score.
        bool FilterScore(long long score, long long highestPossibleScore) const;
        std::string ToJson() const;
        // Null when the text does not hold a settings record (logged).
        static std::optional<Settings> FromJson(const std::string& json);
    };

    static Settings& CurrentSettings();
    void FetchSettings(bool force);

    bool didFetchSettings() const { return _didFetchSettings; }
    float nextFetchTime() const { return _nextFetchTime; }
    float lastFetchTime() const { return _lastFetchTime; }
    // Fetch routines started so far.
    int fetchesStarted() const { return _fetchesStarted; }

    void Update() override;

  private:
    engine::Routine FetchRoutine();

    bool _didFetchSettings = false;
    float _nextFetchTime = POLL_PERIOD;
    float _lastFetchTime = 0;
    int _fetchesStarted = 0;
};

} // namespace pitlane::services
