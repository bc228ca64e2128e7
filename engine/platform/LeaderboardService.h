#pragma once
// The platform's social leaderboard service: it signs the player in, takes score reports and hands
// back a board's scores and the players' profiles. Answers come back later through the callbacks (or
// never); a caller ties its callbacks to its own lifetime. The game reaches the service through the
// runtime (LeaderboardService::Current()); without one registered it gets the stand-in that never
// answers, as on a device where the service is not reachable.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::engine {

class LeaderboardService {
  public:
    struct Score {
        std::string userID;
        std::int64_t value = 0;
        int rank = 0;
    };
    struct UserProfile {
        std::string id;
        std::string userName;
    };
    // The player's own score (none when the player has none) and the board's scores.
    using ScoresCallback =
        std::function<void(const std::optional<Score>& own, const std::vector<Score>& scores)>;
    using UsersCallback = std::function<void(const std::vector<UserProfile>& profiles)>;
    using FailureCallback = std::function<void()>;

    virtual ~LeaderboardService() = default;

    virtual bool IsInitialised() const = 0;
    virtual void Initialise() = 0;
    virtual void SetLeaderboardId(const std::string& id) = 0;
    // Asks the player to sign in (the service's own screen).
    virtual void Authenticate() = 0;
    // The signed-in player's profile; none while nobody is signed in.
    virtual std::optional<UserProfile> LocalUser() const = 0;
    virtual void ReportScore(const std::string& leaderboardId, std::int64_t value) = 0;
    // Exactly one of the callbacks runs, later, or neither.
    virtual void LoadScores(const std::string& leaderboardId, ScoresCallback onScores,
                            FailureCallback onFailure) = 0;
    virtual void LoadUsers(const std::vector<std::string>& userIds, UsersCallback onUsers) = 0;
    // The service's own board screen.
    virtual void ShowLeaderboardUI() = 0;

    // The runtime's service, else the silent stand-in.
    static LeaderboardService& Current();
};

// The stand-in: initialises and takes calls, signs nobody in and never answers a load.
class SilentLeaderboardService final : public LeaderboardService {
  public:
    bool IsInitialised() const override { return _initialised; }
    void Initialise() override { _initialised = true; }
    void SetLeaderboardId(const std::string& id) override { _leaderboardId = id; }
    void Authenticate() override {}
    std::optional<UserProfile> LocalUser() const override { return std::nullopt; }
    void ReportScore(const std::string&, std::int64_t) override { ++_reports; }
    void LoadScores(const std::string&, ScoresCallback, FailureCallback) override { ++_loads; }
    void LoadUsers(const std::vector<std::string>&, UsersCallback) override {}
    void ShowLeaderboardUI() override {}

    const std::string& leaderboardId() const { return _leaderboardId; }
    int loads() const { return _loads; }
    int reports() const { return _reports; }

  private:
    bool _initialised = false;
    std::string _leaderboardId;
    int _loads = 0;
    int _reports = 0;
};

} // namespace pitlane::engine
