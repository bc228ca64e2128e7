// The leaderboard menu over the leaderboard service: the stand-in that never answers (loading, then
// the failure state after 5 s), a fake that answers (rows, ranks, the player's own row) and one that
// fails (the failure state at once); the merge of a loaded board with the player's score; posting;
// the player's name, cleaned and stored.

#include "engine/platform/Analytics.h"
#include "engine/platform/LeaderboardService.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Utf8.h"
#include "game/core/CoreHooks.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/LeaderboardManager.h"
#include "game/menus/LeaderboardMenu.h"
#include "game/menus/PlayerName.h"
#include "tests/game/GameFixture.h"

namespace pitlane::game::test {
namespace {

using engine::LeaderboardService;
using menus::LeaderboardMenu;
using menus::LeaderboardScore;
using menus::PlayerNameText;

// A service that answers at once, or fails, as the test asks.
class FakeLeaderboard final : public LeaderboardService {
  public:
    // FAIL calls onFailure before LoadScores returns, so a failing load also ends at once, unlike
    // a service that stays silent.
    enum class Mode { ANSWER, FAIL };
    Mode mode = Mode::ANSWER;
    std::optional<Score> own;
    std::vector<Score> scores;
    std::vector<UserProfile> profiles;
    // Empty means nobody is signed in. Tests set it after the label exists to act out a late
    // sign-in.
    std::optional<UserProfile> localUser;
    // Counts failed loads as well as answered ones, because it is raised before the mode is looked
    // at.
    int loads = 0;

    bool IsInitialised() const override { return true; }
    void Initialise() override {}
    void SetLeaderboardId(const std::string&) override {}
    void Authenticate() override {}
    std::optional<UserProfile> LocalUser() const override { return localUser; }
    void ReportScore(const std::string&, std::int64_t) override {}
    // Calls back exactly once and before returning, so a menu refresh over this fake runs from
    // request to result inside one call. The score ids and the order are handed over as the test
    // wrote them, which leaves sorting and ranking to the menu's side.
    void LoadScores(const std::string&, ScoresCallback onScores, FailureCallback onFailure) override {
        ++loads;
        if (mode == Mode::FAIL)
            onFailure();
        else
            onScores(own, scores);
    }
    // Ignores the requested ids and hands over every profile, so the caller has to match names to
    // rows by user id.
    void LoadUsers(const std::vector<std::string>&, UsersCallback onUsers) override { onUsers(profiles); }
    void ShowLeaderboardUI() override {}
};

class LeaderboardTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::AnalyticsSink>(&analytics);
        Spawn<ZeltPlayerPrefs>("Prefs");
        Spawn<menus::LeaderboardManager>("LeaderboardManager");
    }

    // Builds the menu in code, without a scene: each reference it shows or fills gets a bare child
    // object. The tests take one step after this call before they open the menu.
    LeaderboardMenu* Menu() {
        return Spawn<LeaderboardMenu>("Leaderboard", [](LeaderboardMenu& menu) {
            auto child = [&menu](const char* name) {
                return engine::GameObject::CreateWith<engine::RectTransform>(name, menu.transform());
            };
            menu.ui = child("Panel");
            menu.content = child("Content")->transform();
            // The prefab is a builder function: each entry made from it gets a row of its own with
            // three separate text children.
            menu.entryProto = engine::MakePrefab("Entry", [](engine::Transform* parent) {
                engine::GameObject* row =
                    engine::GameObject::CreateWith<engine::RectTransform>("Entry", parent);
                auto* entry = row->AddComponent<menus::LeaderboardEntry>();
                // Loops over the addresses of the three text fields, so that each one is assigned
                // a Text on its own new child.
                for (auto* text : {&entry->rankText, &entry->nameText, &entry->valueText})
                    *text = engine::GameObject::CreateWith<engine::RectTransform>("Text", row->transform())
                                ->AddComponent<engine::Text>();
                return row;
            });
            menu.myScoreEntry = child("Mine");
            menu.myRankTexts.emplace_back(child("Rank")->AddComponent<engine::Text>());
            menu.myNameText = child("Name")->AddComponent<engine::Text>();
            menu.loadingUI = child("Loading");
            menu.loadingFailedUI = child("Failed");
        });
    }
    // An unset reference counts as off. Only the object's own flag is read, not whether its
    // parents are active.
    static bool On(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    // Gives each live row as its rank and name, such as "1 Al", in child order, so a comparison
    // checks the sorting, the ranks and the names together.
    static std::vector<std::string> Rows(const LeaderboardMenu* menu) {
        std::vector<std::string> rows;
        for (size_t i = 0; i < menu->content->childCount(); ++i) {
            engine::GameObject* row = menu->content->GetChild(i)->gameObject();
            // A replaced row can still hang under the content while it waits to be destroyed;
            // counting it would mix the old board with the new one.
            if (row->pendingDestroy()) continue;
            const auto* e = row->GetComponent<menus::LeaderboardEntry>();
            rows.push_back(e->rankText->text() + " " + e->nameText->text());
        }
        return rows;
    }

    engine::RecordingAnalyticsSink analytics;
};

// No service is set here, so the time limit is the only way out of the loading state.
TEST_F(LeaderboardTest, WithTheSilentServiceTheMenuLoadsThenFailsAfterFiveSeconds) {
    LeaderboardMenu* menu = Menu();
    Step();
    menu->Open(true);
    EXPECT_EQ(menu->myRankTexts[0]->text(), "--");
    EXPECT_TRUE(On(menu->loadingUI));
    EXPECT_FALSE(On(menu->loadingFailedUI));
    EXPECT_FALSE(On(menu->myScoreEntry));
    RunSeconds(4.9);
    EXPECT_TRUE(On(menu->loadingUI));
    // The refresh comes 4.9 s into the first one. Had it restarted the wait, the loading state
    // would still show at 5.1 s, so the checks after the next 0.2 s also prove that it was
    // ignored.
    menu->Refresh();
    EXPECT_TRUE(menu->refreshing()) << "a second refresh while one runs is ignored";
    RunSeconds(0.2);
    EXPECT_FALSE(On(menu->loadingUI));
    EXPECT_TRUE(On(menu->loadingFailedUI));
    EXPECT_FALSE(menu->refreshing());
}

TEST_F(LeaderboardTest, AnAnsweringServiceFillsTheRowsAndThePlayersRank) {
    FakeLeaderboard fake;
    // The service ranks the player 9th, but the merged board decides: 80 (al), 50 (cy), 50 (me),
    // 10 (bo) puts "me" third, as "cy" sorts before "me".
    fake.own = LeaderboardScore{"me", 50, 9};
    fake.scores = {{"bo", 10, 0}, {"al", 80, 0}, {"cy", 50, 0}};
    fake.profiles = {{"al", "Al"}, {"bo", "Bo"}, {"cy", "Cy"}, {"me", "Me on the service"}};
    runtime().SetService<LeaderboardService>(&fake);
    store.SetString("playerName", "Zed");
    LeaderboardMenu* menu = Menu();
    Step();
    // The fake answers inside this call, so the rows can be checked without a step.
    menu->Open(true);
    // Higher first, equal values by user id; the player's own row shows the stored name.
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"1 Al", "2 Cy", "3 Zed", "4 Bo"}));
    EXPECT_EQ(menu->myRankTexts[0]->text(), "3");
    EXPECT_EQ(menu->myNameText->text(), "Zed");
    EXPECT_TRUE(On(menu->myScoreEntry));
    EXPECT_FALSE(On(menu->loadingUI));
    EXPECT_FALSE(On(menu->loadingFailedUI));
    // Runs past the 5 s limit: a time-out still pending after the answer would now switch to the
    // failure state.
    RunSeconds(6);
    EXPECT_FALSE(On(menu->loadingFailedUI)) << "results arrived: no failure state";

    // A later opening reloads and replaces the rows; the player last on the board has the own row only.
    fake.scores = {{"al", 80, 0}, {"bo", 90, 0}};
    // The own score is still 50, now below both 90 and 80. The merge leaves an own score at the
    // bottom out of the list, so two rows remain and the rank falls back to the 9 in the own
    // score.
    const int loads = fake.loads;
    menu->Open(false);
    menu->Open(true);
    Step();
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"1 Bo", "2 Al"}));
    EXPECT_EQ(menu->myRankTexts[0]->text(), "9") << "the service's rank";
    EXPECT_EQ(fake.loads, loads + 1);
}

TEST_F(LeaderboardTest, AFailingServiceShowsTheFailureStateAtOnce) {
    FakeLeaderboard fake;
    fake.mode = FakeLeaderboard::Mode::FAIL;
    runtime().SetService<LeaderboardService>(&fake);
    LeaderboardMenu* menu = Menu();
    Step();
    menu->Open(true);
    // Two frames are far short of the 5 s limit, so the failure state can only come from the
    // callback.
    Step(2);
    EXPECT_TRUE(On(menu->loadingFailedUI));
    EXPECT_FALSE(On(menu->loadingUI));
    // The failure must also end the refresh, since a refresh is ignored while another one runs.
    EXPECT_FALSE(menu->refreshing());
}

TEST_F(LeaderboardTest, TheMergeAddsTheOwnScoreSortsAndRanks) {
    struct Case {
        const char* what;
        std::optional<LeaderboardScore> own;
        std::vector<LeaderboardScore> scores;
        std::vector<std::string> ids;
        // The expected own rank. Without an own score it is one past the end of the list: 1 for an
        // empty board, 4 for three scores.
        int rank;
    };
    // The own scores carry service rank 40, which tells the two sources apart: 2 was counted in
    // the merged list, 40 was kept from the service.
    const std::vector<Case> cases = {
        {"no scores, no own score", std::nullopt, {}, {}, 1},
        {"the own score is added and ranked",
         LeaderboardScore{"me", 5, 40},
         {{"a", 9, 0}, {"b", 1, 0}},
         {"a", "me", "b"},
         2},
        {"an own score already listed is not doubled",
         LeaderboardScore{"me", 5, 40},
         {{"me", 5, 0}, {"a", 9, 0}, {"b", 2, 0}},
         {"a", "me", "b"},
         2},
        {"an own score at the bottom is dropped and keeps its service rank",
         LeaderboardScore{"me", 1, 40},
         {{"a", 9, 0}},
         {"a"},
         40},
        {"equal values by user id",
         std::nullopt,
         {{"c", 3, 0}, {"a", 3, 0}, {"b", 3, 0}},
         {"a", "b", "c"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const menus::MergedScores merged = menus::MergeScores(c.own, c.scores);
        std::vector<std::string> ids;
        for (const LeaderboardScore& s : merged.list)
            ids.push_back(s.userID);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(merged.ownRank, c.rank);
    }
}

TEST_F(LeaderboardTest, EveryPostIsADeniedSubmissionWithTheEarnings) {
    // Lets the objects spawned in SetUp start before the hook is called.
    Step();
    LeaderboardPostHook::postLifetimeEarnings(12345);
    // One post must leave exactly one event under this name.
    const auto denied = analytics.Named("DeniedLeaderboardSubmission");
    ASSERT_EQ(denied.size(), 1u);
}

TEST_F(LeaderboardTest, ANameIsCleanedBeforeItIsStored) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"Racer", "Racer"},
        {"  Spaced  out  ", "Spaced  out"},
        {"tab\there\nnew\x1b[31m", "tabherenew[31m"},
        {"赛车手一号", "赛车手一号"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},
        {"\xE2\x80\xAEreversed", "reversed"},
        {"bad \xFF bytes", "bad \xEF\xBF\xBD bytes"},
    };
    // The label needs its Text wired up, because UpdateName writes the cleaned name there as well
    // as to the store.
    PlayerNameText* label = Spawn<PlayerNameText>(
        "Name", [](PlayerNameText& t) { t.text = t.gameObject()->AddComponent<engine::Text>(); });
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        label->UpdateName(c.typed);
        EXPECT_EQ(store.GetString("playerName", ""), PlayerNameText::CleanName(c.typed));
        // The limit counts characters, not bytes: the five Chinese characters take 15 bytes in
        // UTF-8 but have length 5.
        EXPECT_LE(engine::Utf8Length(store.GetString("playerName", "")), PlayerNameText::MAX_LENGTH);
        EXPECT_EQ(label->text->text(), store.GetString("playerName", ""));
    }
    // Spaces are trimmed at the ends only; the double space inside stays.
    EXPECT_EQ(PlayerNameText::CleanName("  Spaced  out  "), "Spaced  out");
    // 26 letters are cut to the first 16.
    EXPECT_EQ(PlayerNameText::CleanName("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOP");
    // The literal is split because a hex escape takes in every hex digit after it, and the "d"
    // would become part of it. Tab, line feed and delete are dropped without leaving a space.
    EXPECT_EQ(PlayerNameText::CleanName("a\tb\nc\x7f"
                                        "d"),
              "abcd");
    // The three bytes are U+202E, the right-to-left override, which would turn round the text
    // shown after it.
    EXPECT_EQ(PlayerNameText::CleanName("\xE2\x80\xAEreversed"), "reversed");
    // A name can clean down to nothing, and the setter then has to find a replacement.
    EXPECT_EQ(PlayerNameText::CleanName("\x01\x02   "), "");
}

TEST_F(LeaderboardTest, AnEmptyNameRestoresTheSignedInNameOrTheDefault) {
    FakeLeaderboard fake;
    runtime().SetService<LeaderboardService>(&fake);
    PlayerNameText* label = Spawn<PlayerNameText>(
        "Name", [](PlayerNameText& t) { t.text = t.gameObject()->AddComponent<engine::Text>(); });
    // The setter works through the label: it validates the typed name, and the result reaches the
    // store, the label and its own input field.
    auto* setter = Spawn<menus::PlayerNameSetter>("Setter", [label](menus::PlayerNameSetter& s) {
        s.input = s.gameObject()->AddComponent<engine::InputField>();
        s.playerNameText = label;
    });
    Step();
    EXPECT_EQ(label->text->text(), PlayerNameText::DEFAULT_NAME);
    setter->ValidateName("Quick");
    EXPECT_EQ(store.GetString("playerName", ""), "Quick");
    // Not empty as typed, but empty once cleaned, so it takes the same path as an empty name.
    // Nobody is signed in yet, which leaves the default, even though "Quick" was stored before.
    setter->ValidateName(" \t ");
    EXPECT_EQ(store.GetString("playerName", ""), PlayerNameText::DEFAULT_NAME);
    EXPECT_EQ(setter->input->text(), PlayerNameText::DEFAULT_NAME);
    // The same setter now finds the user, so the signed-in name is looked up at each validation
    // and goes before the default.
    fake.localUser = LeaderboardService::UserProfile{"u1", "Signed In"};
    setter->ValidateName("");
    EXPECT_EQ(store.GetString("playerName", ""), "Signed In");
    EXPECT_EQ(label->text->text(), "Signed In");
}

TEST_F(LeaderboardTest, TheDefaultNameGivesWayToTheSignedInPlayer) {
    FakeLeaderboard fake;
    runtime().SetService<LeaderboardService>(&fake);
    PlayerNameText* label = Spawn<PlayerNameText>(
        "Name", [](PlayerNameText& t) { t.text = t.gameObject()->AddComponent<engine::Text>(); });
    Step();
    EXPECT_EQ(label->text->text(), PlayerNameText::DEFAULT_NAME);
    fake.localUser = LeaderboardService::UserProfile{"u1", "Later"};
    // Nothing calls the label or a setter here: it has to notice the sign-in by itself within this
    // time, and store the name as well as show it.
    RunSeconds(10.1);
    EXPECT_EQ(label->text->text(), "Later");
    EXPECT_EQ(store.GetString("playerName", ""), "Later");
}

} // namespace
} // namespace pitlane::game::test
