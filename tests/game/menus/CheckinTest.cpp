// The daily check-in and the free-gems panel on the real runtime, with the device clock moved by hand:
// the day cells over a cycle and a half, the marks, the doubled video claim, one claim a day; the
// free-gems video, its five-minute wait and an unreadable stored time; the developer key.

#include "engine/platform/Analytics.h"
#include "engine/platform/DeveloperKeys.h"
#include "engine/platform/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CheckinPanel.h"
#include "game/menus/FreeGemsPanel.h"
#include "game/services/AdController.h"
#include "tests/game/GameFixture.h"

namespace pitlane::game::test {
namespace {

using menus::CheckinPanel;
using menus::FreeGemsPanel;

// Shared base for the panel tests: it builds each panel object by object, presses its buttons by
// calling the click handlers directly, and compares the gem balance and the stored keys before and
// after. A click must pay before it returns, since the balance is read on the next line. With the
// platform set to EDITOR a video claim completes inside the click. The date comes from
// deviceClock, which moves when a test advances it, so a day passes without running a day of
// frames.
class CheckinTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        platform = engine::PlatformMode::EDITOR;
        // The runtime is handed a pointer, so the sink is a member of the fixture and not a local
        // of SetUp.
        runtime().SetService<engine::AnalyticsSink>(&analytics);
        Spawn<ZeltPlayerPrefs>("Prefs");
        Spawn<services::AdController>("AdController");
    }

    static engine::Button* NamedButton(engine::Transform* parent, const char* name) {
        return engine::GameObject::CreateWith<engine::RectTransform>(name, parent)
            ->AddComponent<engine::Button>();
    }

    // Fills the panel's fields in the spawn callback. The panel's own object serves as ui, which
    // is why the tests look at panel->gameObject() to see whether it closed.
    CheckinPanel* Panel() {
        return Spawn<CheckinPanel>("CheckIn", [](CheckinPanel& panel) {
            panel.ui = panel.gameObject();
            panel.Reward = {5, 10, 15, 20, 25, 30, 50};
            for (int i = 0; i < 7; ++i) {
                engine::GameObject* cell = engine::GameObject::CreateWith<engine::RectTransform>(
                    "Day" + std::to_string(i + 1), panel.transform());
                engine::GameObject::CreateWith<engine::RectTransform>("Reward", cell->transform())
                    ->AddComponent<engine::Text>();
                // Must be made after "Reward": Marks() reads the mark as child 1 of the cell.
                engine::GameObject::CreateWith<engine::RectTransform>("Claimed", cell->transform())
                    ->SetActive(false);
                panel.DyaTrf.emplace_back(cell);
            }
            panel.AdBtn = NamedButton(panel.transform(), "ADBtn");
            panel.X = NamedButton(panel.transform(), "X");
            panel.Btn = NamedButton(panel.transform(), "Btn");
        });
    }
    // Draws the seven marks as text, first cell on the left: after two claims it gives "xx.....".
    // It reads activeSelf, the cell's own flag, so the result does not depend on the panel being
    // open.
    static std::string Marks(const CheckinPanel* panel) {
        std::string marks;
        for (const auto& cell : panel->DyaTrf)
            marks += cell->transform()->GetChild(1)->gameObject()->activeSelf() ? 'x' : '.';
        return marks;
    }
    // Switching off first makes the second call a real change even when the panel is already open.
    // The frame that follows lets the panel bring its marks and buttons up to date before they are
    // read.
    void Reopen(CheckinPanel* panel) {
        panel->gameObject()->SetActive(false);
        panel->gameObject()->SetActive(true);
        Step();
    }

    engine::RecordingAnalyticsSink analytics;
};

TEST_F(CheckinTest, SevenDaysPayTheCellsInOrderAndTheEighthStartsAgain) {
    CheckinPanel* panel = Panel();
    Step();
    EXPECT_EQ(panel->GetCheckiGinDay(), 1) << "a fresh install starts on the first cell";
    const std::vector<int> expected = {5, 10, 15, 20, 25, 30, 50, 5};
    // Entry d shows d modulo 7 marks, so the eighth entry (d = 7) is blank again.
    const std::vector<std::string> marksBefore = {".......", "x......", "xx.....", "xxx....",
                                                  "xxxx...", "xxxxx..", "xxxxxx.", "......."};
    for (size_t day = 0; day < expected.size(); ++day) {
        SCOPED_TRACE(day + 1);
        Reopen(panel);
        EXPECT_EQ(Marks(panel), marksBefore[day]);
        EXPECT_TRUE(panel->AdBtn->gameObject()->activeSelf() && panel->Btn->gameObject()->activeSelf());
        // Read afresh each day, so the check is on the one claim and not on the running total.
        const double gems = GameController::numGems;
        panel->OnClick(panel->Btn.Get());
        EXPECT_EQ(GameController::numGems, gems + expected[day]);
        EXPECT_FALSE(panel->gameObject()->activeSelf()) << "a claim closes the panel";
        // The stored count does not wrap with the cycle: after the eighth claim it is 8, although
        // the first cell paid.
        EXPECT_EQ(store.GetInt("Checkin_Day", 0), static_cast<int>(day) + 1);
        EXPECT_EQ(store.GetInt("Checkin_Day_On" + CheckinPanel::DateKeyPart(deviceClock.Now()), 0), 1);

        // The same day: the cells 1..d marked, nothing more to claim.
        Reopen(panel);
        // Index 6 expects seven marks, index 7 expects one. The cells to the right of the claimed
        // ones are left out of this comparison.
        EXPECT_EQ(Marks(panel).substr(0, day % 7 + 1), std::string(day % 7 + 1, 'x'));
        EXPECT_FALSE(panel->Btn->gameObject()->activeSelf());
        panel->OnClick(panel->Btn.Get());
        EXPECT_EQ(GameController::numGems, gems + expected[day]) << "one claim a day";
        // A new date gives a new "Checkin_Day_On" key, which is what makes the next round
        // claimable.
        deviceClock.Advance(engine::TimeSpan::FromDays(1));
    }
}

TEST_F(CheckinTest, AVideoClaimPaysDoubleAndSaysSo) {
    CheckinPanel* panel = Panel();
    Step();
    // Two claims already made put the panel on the third cell, worth 15, so the doubled claim pays
    // 30 and raises the count by one, not two.
    store.SetInt("Checkin_Day", 2); // the third cell today
    Reopen(panel);
    const double gems = GameController::numGems;
    // The editor platform logs tracking events through the log switch.
    Util::LogLevel = Util::E_LOGLEVEL::ON;
    // Has to exist before the click, because the event is logged during it.
    engine::LogCapture log;
    panel->OnClick(panel->AdBtn.Get());
    EXPECT_EQ(GameController::numGems, gems + 2 * 15);
    EXPECT_EQ(store.GetInt("Checkin_Day", 0), 3);
    EXPECT_EQ(log.Count("Double_Sign_in"), 1u);
    EXPECT_FALSE(panel->TodayUnclaimed());
}

TEST_F(CheckinTest, NoVideoNoClaimAndTheCloseButtonOnlyCloses) {
    platform = engine::PlatformMode::OTHER; // no video is ever ready
    CheckinPanel* panel = Panel();
    Step();
    // A refused video must leave the day open, so the player can still take the plain claim.
    panel->OnClick(panel->AdBtn.Get());
    EXPECT_TRUE(panel->TodayUnclaimed());
    panel->OnClick(panel->X.Get());
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(panel->TodayUnclaimed());
}

TEST_F(CheckinTest, ADamagedClaimCountStillGivesACellOfTheCycle) {
    CheckinPanel* panel = Panel();
    Step();
    // The values sit around the edges of the cycle. A bare "count % 7 + 1" gives 7 for 13 and 1
    // for 700, but -4 for -5, because the remainder of a negative number is negative in C++.
    for (int stored : {-5, 0, 6, 7, 13, 700}) {
        store.SetInt("Checkin_Day", stored);
        EXPECT_GE(panel->GetCheckiGinDay(), 1);
        EXPECT_LE(panel->GetCheckiGinDay(), 7);
    }
    // Today marked as claimed with no count: still a cell, not the zeroth.
    store.SetInt("Checkin_Day", 0);
    store.SetInt("Checkin_Day_On" + CheckinPanel::DateKeyPart(deviceClock.Now()), 1);
    EXPECT_EQ(panel->GetCheckiGinDay(), 1);
}

// Inherits the clock, the stored values and the ad controller of the check-in tests. Deriving from
// the fixture does not run its tests a second time.
class FreeGemsTest : public CheckinTest {
  protected:
    FreeGemsPanel* Gems() {
        return Spawn<FreeGemsPanel>("FreeGems", [](FreeGemsPanel& panel) {
            panel.ui = panel.gameObject();
            engine::GameObject* button =
                engine::GameObject::CreateWith<engine::RectTransform>("ADBtn", panel.transform());
            auto* image = button->AddComponent<engine::Image>();
            auto* b = button->AddComponent<engine::Button>();
            // The waiting colour is read back through targetGraphic(), so the button needs its
            // image attached here.
            b->SetTargetGraphic(image);
            panel.adBtn = b;
            panel.btnText =
                engine::GameObject::CreateWith<engine::RectTransform>("Label", button->transform())
                    ->AddComponent<engine::Text>();
            panel.XBtn = NamedButton(panel.transform(), "XBtn");
        });
    }
};

TEST_F(FreeGemsTest, TheFirstVideoIsFreeThenFiveMinutesPass) {
    FreeGemsPanel* panel = Gems();
    Step();
    EXPECT_TRUE(panel->GetTimeNum()) << "a fresh install's first video is free";
    EXPECT_EQ(panel->btnText->text(), FreeGemsPanel::FREE_TEXT);
    const double gems = GameController::numGems;
    panel->ADOcclick();
    EXPECT_EQ(GameController::numGems, gems + 10);
    // What is stored is the moment the wait ends, not the moment of the claim.
    EXPECT_EQ(store.GetString("Player_Data_Time_Ones", ""), deviceClock.Now().AddMinutes(5).ToStoredText());
    EXPECT_FALSE(panel->gameObject()->activeSelf());

    panel->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(panel->btnText->text(), "00:05:00");
    EXPECT_EQ(panel->adBtn->targetGraphic()->color(), FreeGemsPanel::WAITING_COLOR);
    // The clock and the frames move separately: the clock takes one second off the wait, and the
    // 1.05 s of frames let the once-a-second refresh come round at least once.
    deviceClock.Advance(1);
    RunSeconds(1.05);
    EXPECT_EQ(panel->btnText->text(), "00:04:59") << "the wait counts down once a second";
    panel->ADOcclick();
    EXPECT_EQ(GameController::numGems, gems + 10) << "nothing while the wait runs";

    // Together with the earlier second this makes 300, exactly five minutes, so the wait must
    // count as over at the stored moment itself.
    deviceClock.Advance(299);
    RunSeconds(1.05);
    EXPECT_EQ(panel->btnText->text(), FreeGemsPanel::FREE_TEXT);
    EXPECT_EQ(panel->adBtn->targetGraphic()->color(), engine::Color::White());
    panel->ADOcclick();
    EXPECT_EQ(GameController::numGems, gems + 20);
}

TEST_F(FreeGemsTest, AnUnreadableStoredTimeMeansTheWaitIsOver) {
    // Text the panel cannot read must free the button; taken as a running wait it could lock the
    // player out.
    store.SetString("Player_Data_Time_Ones", "2026-12-26 07:05:00 PM");
    FreeGemsPanel* panel = Gems();
    Step();
    EXPECT_TRUE(panel->GetTimeNum());
    EXPECT_EQ(panel->btnText->text(), FreeGemsPanel::FREE_TEXT);
}

TEST_F(FreeGemsTest, TheRKeyGrantsGemsOnlyWithDeveloperKeysOn) {
    FreeGemsPanel* panel = Gems();
    Step();
    const double gems = GameController::numGems;
    TapKey(engine::KeyCode::R);
    Step(2);
    EXPECT_EQ(GameController::numGems, gems) << "no developer keys by default";
    engine::DeveloperKeys keys{true};
    // Registered while the panel is already open, so the key must start working without the panel
    // being made again.
    runtime().SetService<engine::DeveloperKeys>(&keys);
    TapKey(engine::KeyCode::R);
    Step(2);
    EXPECT_EQ(GameController::numGems, gems + 10);
    (void)panel;
}

} // namespace
} // namespace pitlane::game::test
