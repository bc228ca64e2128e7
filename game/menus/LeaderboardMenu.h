#pragma once
// The leaderboard menu (the navigator's LEADERBOARDS submenu): on every opening it asks the leaderboard
// for the board's scores and shows "--" ranks with a loading state meanwhile; rows appear when the
// scores and the players' profiles arrive, and a load that yields nothing within 5 s (10 s page by
// page) ends in the failure state unless earlier results exist. LeaderboardEntry is one row.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"
#include "game/menus/LeaderboardManager.h"
#include "game/menus/MenuShells.h"

#include <optional>
#include <string>
#include <vector>

namespace pitlane::menus {

class LeaderboardEntry : public engine::Component {
  public:
    const char* TypeName() const override { return "LeaderboardEntry"; }
    engine::Ref<engine::Text> rankText, nameText, valueText;
    void Populate(const std::string& rank, const std::string& name, const std::string& value);
};

// The merge of a loaded board with the player's own score: the list sorted (higher value first, equal
// values by user id), the own score added when missing, a trailing own entry dropped, and the own rank.
struct MergedScores {
    std::vector<LeaderboardScore> list;
    int ownRank = 0;
};
MergedScores MergeScores(const std::optional<LeaderboardScore>& own,
                         const std::vector<LeaderboardScore>& scores);

class LeaderboardMenu : public SubmenuShell {
  public:
    static constexpr const char* UPDATE_TRIGGER = "Update";
    static constexpr const char* NO_RANK = "--";
    static constexpr float LOAD_WAIT_SECONDS = 5;
    static constexpr float PROGRESSIVE_WAIT_SECONDS = 10;

    const char* TypeName() const override { return "LeaderboardMenu"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data (the menu panel is the shell's ui) ----
    engine::Ref<engine::Transform> content;
    // The row template (a LeaderboardEntry at its root), made under content for each row shown.
    engine::Prefab entryProto;
    engine::Ref<engine::GameObject> myScoreEntry;
    std::vector<engine::Ref<engine::Text>> myRankTexts;
    engine::Ref<engine::Text> myNameText, myScoreText;
    engine::Ref<engine::GameObject> loadingUI, loadingFailedUI;
    engine::Ref<engine::Text> mainMenuRankText;
    engine::Ref<engine::Animator> animator;

    void Refresh();
    void ShowRefreshingUI();
    void ShowRefreshFailUI();
    // The score handler of a load.
    void HandleLifetimeEarnings(const std::optional<LeaderboardScore>& own,
                                const std::vector<LeaderboardScore>& scores, int badCount);

    bool refreshing() const { return _refreshing; }
    bool refreshed() const { return _refreshed; }
    bool haveResults() const { return _haveLeaderboardResults; }
    // Rows shown under content (the template not counted).
    int RowCount() const;

    // The refresh routine runs while the panel is shown: it starts when the panel comes up (the
    // navigator shows its container after the menu's Open), and closing the menu stops it, so the
    // next opening refreshes afresh.
    void OnEnable() override { Refresh(); }
    void OnDisable() override;

  protected:
    // Every opening refreshes (once the panel is up).
    void OnOpened() override;

  private:
    engine::Routine RefreshRoutine();
    void ShowProfiles(const std::vector<engine::LeaderboardService::UserProfile>& profiles);

    bool _refreshed = false;
    bool _refreshing = false;
    bool _fetchingLeaderboardResults = false;
    bool _haveLeaderboardResults = false;
    MergedScores _merged;
    std::optional<LeaderboardScore> _own;
};

} // namespace pitlane::menus
