// The currency bar and its reward fly-ins on the real runtime: the burst arithmetic (icons, share per
// landing, what is credited in total), nothing lost or credited twice, lap coins without effects, the
// counters and their redraw rate, what is still owed credited at once when the app is paused, loses
// focus or quits, and the bar kept across scene loads of the garage.

#include "game/menus/CurrencyUI.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/core/CoreHooks.h"
#include "game/core/GameController.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CoinDinger.h"
#include "game/menus/CurrencyBar.h"
#include "game/menus/ProfileMenu.h"
#include "game/menus/Submenus.h"
#include "tests/game/garage/BoardFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace pitlane::game::test {
namespace {

using menus::CoinDinger;
using menus::CurrencyUI;
using GC = GameController;

// Shared base for the currency tests: they start fly-ins through the static grant calls, step
// frames, and compare the balances in GameController with the icons in the air and the texts on
// the bar. A bar must exist before a grant, or the amount is credited at once and nothing flies.
// Many expected totals are a little above the amount granted, because a burst pays whole shares:
// 100 coins on at most 35 icons go out as 34 icons of 3, which is 102.
class CurrencyUITest : public BoardFixture {
  protected:
    // Built on first use, so a test can store settings beforehand or run without a bar. The
    // pointer is kept for the whole test and is not cleared when the bar is destroyed; do not call
    // this after that.
    CurrencyUI* Bar() {
        if (!bar) bar = menus::BuildCurrencyBar(nullptr);
        return bar;
    }

    // Filters on inFlight() because an icon object can exist without being in the air.
    static std::vector<CoinDinger*> Flying() {
        std::vector<CoinDinger*> flying;
        for (CoinDinger* icon : engine::GameObject::FindObjectsOfType<CoinDinger>())
            if (icon->inFlight()) flying.push_back(icon);
        return flying;
    }
    // A missing widget or text gives a readable marker, so a comparison fails with the path in its
    // message instead of following a null pointer.
    static std::string Label(const std::string& path) {
        engine::RectTransform* widget = engine::FindWidget(path);
        if (!widget) return "<no " + path + ">";
        const engine::Text* text = widget->GetComponent<engine::Text>();
        return text ? text->text() : "<no text>";
    }
    // Reads the committed entries and not the current values, so it shows what has really been
    // written. Balances are stored as text, hence the STRING check and the TextToDouble at the
    // callers; a missing key gives an empty string.
    std::string Committed(const std::string& key) const {
        for (const engine::PrefsEntry& entry : prefs.CommittedEntries())
            if (entry.key == key && entry.type == engine::PrefsType::STRING)
                return std::get<std::string>(entry.value);
        return "";
    }
    static double Now() { return engine::Time::timeAsDouble(); }
    // Gives up quietly after 60 frames, so callers assert the active scene themselves. If the
    // scene asked for is already active, no frame is stepped.
    void LoadAndWait(int buildIndex) {
        engine::SceneManager::LoadSceneAsync(buildIndex);
        for (int frame = 0; frame < 60 && engine::SceneManager::GetActiveScene().buildIndex != buildIndex;
             ++frame)
            Step();
    }

    CurrencyUI* bar = nullptr;
};

// ---- the arithmetic of a burst ----

struct BurstCase {
    double amount;
    int maxIcons;
    // The rows fit this rule: start with one icon per coin, at least five and at most maxIcons;
    // round amount / icons to get the share; then drop the icons that are not needed. For 100 and
    // 35: 100 / 35 rounds to 3, and 34 icons of 3 already cover 100.
    int icons;
    double share;
    // The larger of amount and icons * share. 60 on 50 icons of 1 stays 60, with 10 made up; 3 on
    // five icons of 1 becomes 5.
    double total;
};

class CurrencyBurstTest : public CurrencyUITest, public ::testing::WithParamInterface<BurstCase> {};

// Watches a burst from outside, frame by frame, by comparing the change in the balance with the
// change in the number of icons, and then checks that Plan() predicts the same figures.
TEST_P(CurrencyBurstTest, IconsShareAndTotal) {
    const BurstCase& c = GetParam();
    Bar();
    // Without steering the icons drift to a halt and land when their 3 s are up, one per frame as they
    // were launched: the whole burst is in the air before the first one lands.
    CurrencyUI::GiveRewardedCoins(c.amount, 1, 0, c.maxIcons, 0, 0, 360, 1, false, false);
    int mostInFlight = 0;
    double creditedBeforeLanding = 0;
    std::vector<double> perLanding;
    size_t previous = Flying().size();
    double coins = GC::numCoins;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        Step();
        const size_t flying = Flying().size();
        const double delta = GC::numCoins - coins;
        coins = GC::numCoins;
        mostInFlight = std::max(mostInFlight, static_cast<int>(flying));
        // Fewer icons than a frame ago means landings. Dividing by their number gives the share
        // even if several land in one frame. This works because launching is over by then; a
        // launch in the same frame would hide a landing.
        if (flying < previous) {
            const double landed = static_cast<double>(previous - flying);
            perLanding.push_back(delta / landed);
        } else if (perLanding.empty()) {
            // Counts just until the first landing, so what gathers here is the remainder and not a
            // share.
            creditedBeforeLanding += delta;
        }
        previous = flying;
    }
    EXPECT_EQ(mostInFlight, c.icons);
    ASSERT_FALSE(perLanding.empty());
    for (double share : perLanding)
        EXPECT_EQ(share, c.share) << "every landing credits one share";
    // The remainder comes as soon as the last icon is out, before the first lands.
    EXPECT_EQ(creditedBeforeLanding, std::max(0.0, c.amount - c.icons * c.share));
    EXPECT_EQ(GC::numCoins, c.total);
    EXPECT_EQ(Bar()->FlyInsInProgress(), 0);

    const CurrencyUI::FlyInPlan plan = CurrencyUI::Plan(c.amount, c.maxIcons);
    EXPECT_EQ(plan.icons, c.icons);
    EXPECT_EQ(plan.share, c.share);
    EXPECT_EQ(plan.total, c.total);
}

// The 50 and 70 rows are needed as a pair: rounding halves up would turn 2.5 into 3, and cutting
// off would turn 3.5 into 3. Rounding to even alone gives 2 and 4.
INSTANTIATE_TEST_SUITE_P(Bursts, CurrencyBurstTest,
                         ::testing::Values(BurstCase{100, 35, 34, 3, 102}, // the shares overshoot
                                           BurstCase{3, 50, 5, 1, 5},      // at least five icons
                                           BurstCase{4, 50, 5, 1, 5},
                                           BurstCase{1, 50, 5, 0, 1}, // shares of 0, all paid at the end
                                           BurstCase{2, 50, 5, 0, 2},
                                           BurstCase{60, 50, 50, 1, 60}, // 10 made up at the end
                                           BurstCase{0, 50, 5, 0, 0},    // icons, nothing credited
                                           BurstCase{7, 50, 7, 1, 7},    // one icon per coin
                                           BurstCase{50, 20, 20, 2, 50}, // 2.5 rounds to 2, 10 at the end
                                           BurstCase{70, 20, 18, 4, 72}, // 3.5 rounds to 4
                                           BurstCase{37, 20, 19, 2, 38}, // a lap's burst
                                           BurstCase{1000000, 75, 75, 13333, 1000000}), // 25 at the end
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite. The cast keeps the decimal point of a
                             // double out of the name.
                             return "Amount" + std::to_string(static_cast<long long>(param.param.amount)) +
                                    "Max" + std::to_string(param.param.maxIcons);
                         }); // a lap: halves to even

// ---- crediting ----

TEST_F(CurrencyUITest, OverlappingFlyInsCreditEachCurrencyOnceAsTheIconsLandAndTheCountersShowIt) {
    Bar();
    CurrencyUI::GiveRewardedCoins(100, 2, 0.4f, 35, 1.5f, 0, 360, 1, true, false);
    CurrencyUI::GiveRewardedGems(50, 1, 0.65f, 50, 1.5f, 0, 360, 1, true);
    CurrencyUI::GiveRewardedUltraCurrency(12, 1, 0, 50, 1, 0, 360, 1, true);
    // 60 coins on at most 20 icons make 20 shares of 3, exactly 60. With the 102 of the first
    // grant the coins end at 162.
    CurrencyUI::GiveRewardedCoins(60, 0, 0, 20, 1.3f, -10, 190, 0.4f, false, true);
    // Lies between the coins' delay of 0.4 s and the gems' delay of 0.65 s.
    RunSeconds(0.6);
    EXPECT_EQ(GC::numGems, 0) << "the gems wait for their delay";
    EXPECT_LT(GC::numCoins, 162);

    // Icons fly to their own counter.
    for (CoinDinger* icon : Flying()) {
        // An icon without a target yields an empty path, which fails the comparison below and does
        // not crash the test.
        const std::string target = icon->endTransform ? icon->endTransform->Path() : "";
        const std::string expected = icon->name() == "GemDinger"     ? "CurrencyUI/Bar/Gems/Icon"
                                     : icon->name() == "UltraDinger" ? "CurrencyUI/Bar/Ultra/Icon"
                                                                     : "CurrencyUI/Bar/Coins/Icon";
        EXPECT_EQ(target, expected) << icon->name();
    }

    double coins = GC::numCoins;
    bool rose = false;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        Step();
        EXPECT_GE(GC::numCoins, coins) << "coins only ever rise";
        // Needs a value strictly between two balances on the way up; one jump straight to 162
        // would not count.
        rose = rose || (GC::numCoins > coins && GC::numCoins < 162);
        coins = GC::numCoins;
    }
    EXPECT_TRUE(rose) << "the counter rises icon by icon";
    EXPECT_EQ(GC::numCoins, CurrencyUI::Plan(100, 35).total + CurrencyUI::Plan(60, 20).total);
    EXPECT_EQ(GC::numCoins, 162);
    EXPECT_EQ(GC::numGems, 50);
    EXPECT_EQ(GC::numUltraCurrency, 12);
    EXPECT_EQ(Bar()->FlyInsInProgress(), 0);
    EXPECT_TRUE(Flying().empty());

    EXPECT_EQ(Label("CurrencyUI/Bar/Coins"), Util::FormattedCurrency(GC::numCoins, true));
    EXPECT_EQ(Label("CurrencyUI/Bar/Gems"), Util::FormattedCurrency(GC::numGems, true));
    EXPECT_EQ(Label("CurrencyUI/Bar/Ultra"), Util::FormattedCurrency(GC::numUltraCurrency, true));
    EXPECT_TRUE(timeline.Has("sound RewardCoins"));
    EXPECT_TRUE(timeline.Has("sound RewardGems"));
    EXPECT_TRUE(timeline.Has("sound RewardUltra"));
    EXPECT_TRUE(timeline.Has("sound Menu_CoinEarn"));
    EXPECT_TRUE(timeline.Has("sound Menu_GemEarn"));
}

// Covers two ways for an icon to vanish early: its object is destroyed, or it goes back to the
// pool. Both must pay its share right then, or the burst would end short of 102.
TEST_F(CurrencyUITest, AnIconTakenOutOfTheAirStillPaysItsShare) {
    Bar();
    CurrencyUI::GiveRewardedCoins(100, 1, 0, 35, 0, 0, 360, 1, false, false);
    // Unsteered icons stay up for 3 s, so after one second none has landed and the 6 coins below
    // can come only from the two icons removed.
    RunSeconds(1);
    std::vector<CoinDinger*> flying = Flying();
    ASSERT_GE(flying.size(), 3u);
    engine::Destroy(flying[0]->gameObject());
    ObjectPoolManager::DestroyPooled(flying[1]);
    Step(2);
    EXPECT_EQ(GC::numCoins, 6) << "two shares of 3 at once";
    RunSeconds(5);
    EXPECT_EQ(GC::numCoins, 102);
}

// One row per situation. storedSwitch goes into the stored settings, allowNoEffects is the last
// argument of the grant, and withEffects is the outcome. Coins skip the effects when the switch is
// off and the caller allows it; a caller that does not allow it gets icons even with the switch
// off.
struct LapCoinCase {
    const char* name;
    bool storedSwitch;
    bool allowNoEffects;
    bool withEffects;
};

class CurrencyLapCoinTest : public CurrencyUITest, public ::testing::WithParamInterface<LapCoinCase> {};

TEST_P(CurrencyLapCoinTest, TheProfileSwitchDecidesForLapCoinsOnly) {
    const LapCoinCase& c = GetParam();
    prefs.SetInt("lapCoinsOn", c.storedSwitch ? 1 : 0);
    Bar();
    EXPECT_EQ(*menus::ProfileMenu::lapCoinsOn, c.storedSwitch) << "read when the bar is made";
    engine::RectTransform* origin = engine::FindWidget("CurrencyUI/Origin0");
    ASSERT_NE(origin, nullptr);
    const auto* originParticles =
        engine::FindWidget("CurrencyUI/Origin0/CoinParticles")->GetComponent<engine::ParticleSystem>();
    // Clears what building the bar may have recorded, so the sound checks concern this grant
    // alone.
    timeline.Clear();

    // The two paths pay different sums: with icons 37 becomes 19 shares of 2, so 38, while the
    // direct credit is not rounded and gives 37.
    CurrencyUI::GiveRewardedCoins(37, 0, 0, 20, 1.3f, -10, 190, 0.4f, false, c.allowNoEffects);
    if (c.withEffects) {
        EXPECT_LT(GC::numCoins, 37);
        Step();
        EXPECT_FALSE(Flying().empty());
        // A short burst may have stopped emitting after one frame, so particles still alive count
        // as well.
        EXPECT_TRUE(originParticles->isPlaying() || originParticles->particleCount() > 0);
        EXPECT_TRUE(timeline.Has("sound RewardCoins"));
        RunSeconds(5);
        EXPECT_EQ(GC::numCoins, 38);
    } else {
        EXPECT_EQ(GC::numCoins, 37) << "credited at once";
        Step();
        EXPECT_TRUE(Flying().empty());
        EXPECT_FALSE(originParticles->isPlaying());
        EXPECT_FALSE(timeline.Has("sound RewardCoins"));
        EXPECT_FALSE(timeline.Has("sound Menu_CoinEarn"));
        RunSeconds(5);
        EXPECT_EQ(GC::numCoins, 37);
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, CurrencyLapCoinTest,
                         ::testing::Values(LapCoinCase{"LapCoinsOff", false, true, false},
                                           LapCoinCase{"LapCoinsOn", true, true, true},
                                           LapCoinCase{"MenuCoinsIgnoreTheSwitch", false, false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CurrencyUITest, WithoutABarGrantsAreCreditedAtOnceAndAmountsThatAreNoNumbersAreRefused) {
    // No bar has been built yet, so the delays and icon limits in these calls have no effect and
    // the balances are checked without stepping a frame.
    CurrencyUI::GiveRewardedCoins(40, 2, 0.4f, 50, 1.5f, 0, 360, 1, true, false);
    CurrencyUI::GiveRewardedGems(5, 1, 0.65f, 50, 1.5f, 0, 360, 1, true);
    CurrencyUI::GiveRewardedUltraCurrency(2, 1, 0, 50, 1, 0, 360, 1, true);
    EXPECT_EQ(GC::numCoins, 40);
    EXPECT_EQ(GC::numGems, 5);
    EXPECT_EQ(GC::numUltraCurrency, 2);

    Bar();
    // One such amount would spoil a balance for good: adding to NaN gives NaN again, and infinity
    // never comes back down. The grant must be dropped before it reaches the counters, and the log
    // must say so.
    CurrencyUI::GiveRewardedCoins(std::nan(""), 2, 0, 50, 1.5f, 0, 360, 1, true, false);
    CurrencyUI::GiveRewardedGems(std::numeric_limits<double>::infinity(), 1, 0, 50, 1.5f, 0, 360, 1, true);
    RunSeconds(4);
    EXPECT_EQ(GC::numCoins, 40);
    EXPECT_EQ(GC::numGems, 5);
    EXPECT_TRUE(LogHas("coin grant of nan ignored"));
    EXPECT_TRUE(LogHas("gem grant of inf ignored"));
}

TEST_F(CurrencyUITest, TheGameControllerRedrawsTheBarAndSendsItsVipGemsThroughIt) {
    Bar();
    // Building the bar sets this hook; through it the controller's balance changes reach the
    // counters.
    EXPECT_TRUE(CurrencyDisplayHook::updateUI.IsSet());
    auto* controller = Spawn<GameController>("GameController");
    RunSeconds(0.2);
    controller->GiveVipGems();
    // Stops while the gems are still in the air, which tells a fly-in from a direct credit; the
    // balance is checked once they have had time to land.
    RunSeconds(0.7);
    EXPECT_FALSE(Flying().empty()) << "the gems fly in";
    RunSeconds(5);
    EXPECT_EQ(GC::numGems, 100);
    EXPECT_EQ(Label("CurrencyUI/Bar/Gems"), Util::FormattedCurrency(100, true));
}

// ---- counters ----

TEST_F(CurrencyUITest, CountersRedrawAtMostTenTimesASecondAndAPendingRedrawFollows) {
    Bar();
    // Lets any redraw caused by building the bar fall outside the limit, so the next change is
    // drawn immediately.
    RunSeconds(0.5);
    auto* pulse = engine::FindWidget("CurrencyUI/Bar/Coins")->GetComponent<engine::Animator>();
    ASSERT_NE(pulse, nullptr);

    // Written straight to the field, which asks for no redraw; the new gem text can appear only
    // through the coin change that follows.
    GC::numGems = 42;
    GC::GetCoins(1234567);
    const double drawnAt = Now();
    EXPECT_EQ(Label("CurrencyUI/Bar/Coins"), Util::FormattedCurrency(1234567, true));
    ASSERT_EQ(Bar()->coinsText.size(), 2u);
    EXPECT_EQ(Bar()->coinsText[1]->text(), Util::FormattedCurrency(1234567, true)) << "the submenus' counter";
    EXPECT_EQ(Label("CurrencyUI/Bar/Gems"), Util::FormattedCurrency(42, true)) << "a coin change redraws all";
    EXPECT_TRUE(pulse->IsTriggerSet(CurrencyUI::PULSE_TRIGGER));

    // Two changes within the limit. They must be held back together and then shown by one later
    // redraw, without another change to set it off.
    GC::GetCoins(1000000);
    GC::GetUltraCurrency(3);
    EXPECT_EQ(Label("CurrencyUI/Bar/Coins"), Util::FormattedCurrency(1234567, true)) << "too soon";
    EXPECT_TRUE(Bar()->currencyNeedsUpdate);
    // Runs up to the last frame before the limit and checks the old text at each step; the small
    // tolerance absorbs rounding in the summed frame times. The two frames after the loop then
    // cross the limit.
    while (Now() + engine::Time::FRAME_SECONDS < drawnAt + CurrencyUI::CURRENCY_UPDATE_PERIOD_LIMIT - 1e-9) {
        Step();
        ASSERT_EQ(Label("CurrencyUI/Bar/Coins"), Util::FormattedCurrency(1234567, true)) << "at " << Now();
    }
    Step(2);
    EXPECT_EQ(Label("CurrencyUI/Bar/Coins"), Util::FormattedCurrency(2234567, true));
    EXPECT_EQ(Label("CurrencyUI/Bar/Ultra"), Util::FormattedCurrency(3, true));
    EXPECT_FALSE(Bar()->currencyNeedsUpdate);
}

TEST_F(CurrencyUITest, ClinksAreSpacedBy50MillisecondsHoweverManyIconsLand) {
    Bar();
    RunSeconds(0.2);
    timeline.Clear();
    // Twenty calls in one frame share one moment, so the first sounds and the other nineteen are
    // swallowed.
    for (int i = 0; i < 20; ++i)
        CoinDinger::Ding(GameSound::Menu_CoinEarn);
    EXPECT_EQ(timeline.Count("sound Menu_CoinEarn"), 1u);
    // At 60 frames a second two frames are about 33 ms, still inside the 50 ms gate. Two more make
    // about 67 ms, and the gem sound gets through.
    Step(2);
    CoinDinger::Ding(GameSound::Menu_GemEarn);
    EXPECT_EQ(timeline.Count("sound Menu_GemEarn"), 0u) << "the gate is shared";
    Step(2);
    CoinDinger::Ding(GameSound::Menu_GemEarn);
    EXPECT_EQ(timeline.Count("sound Menu_GemEarn"), 1u);

    timeline.Clear();
    const double start = Now();
    CurrencyUI::GiveRewardedCoins(75, 1, 0, 75, 1.5f, 0, 360, 1, false, false);
    RunSeconds(5);
    const double seconds = Now() - start;
    const size_t clinks = timeline.Count("sound Menu_CoinEarn");
    EXPECT_GT(clinks, 0u);
    // A gap of 50 ms allows 20 clinks a second, plus one at the very start. Over 5 s that is about
    // 101, more than the 75 icons, so the last check is the one that shows clinks being dropped.
    EXPECT_LE(static_cast<double>(clinks), seconds * 20 + 1);
    EXPECT_LT(clinks, 75u);
}

// ---- what is owed when the app goes away ----

struct AppEventCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*send)(engine::Runtime&);
};

class CurrencyAppEventTest : public CurrencyUITest, public ::testing::WithParamInterface<AppEventCase> {};

// Catches the fly-ins in different stages when the event arrives and demands that the event
// handler settles them all by itself.
TEST_P(CurrencyAppEventTest, EverythingOwedIsCreditedAtOnceAndStoredAndNothingTwice) {
    Bar();
    CurrencyUI::GiveRewardedCoins(100, 2, 0.4f, 35, 1.5f, 0, 360, 1, true, false);
    CurrencyUI::GiveRewardedGems(50, 1, 0.65f, 50, 1.5f, 0, 360, 1, true);
    CurrencyUI::GiveRewardedUltraCurrency(7, 1, 0, 50, 1, 0, 360, 1, true);
    RunSeconds(0.6);
    // Some coins are in the air, others not launched yet; the gems wait for their delay.
    ASSERT_FALSE(Flying().empty());
    ASSERT_LT(GC::numCoins, 102);
    ASSERT_EQ(GC::numGems, 0);
    // What is pending is measured against the rounded total of 102, not the 100 granted.
    EXPECT_EQ(Bar()->PendingAmount(CurrencyType::COMMON), 102 - GC::numCoins);
    const int commits = prefs.CommitCount();

    GetParam().send(runtime());
    // No frame is stepped between the event and these checks: after a pause or quit there may be
    // no further frame, so the credit has to happen inside the call.
    EXPECT_EQ(GC::numCoins, 102);
    EXPECT_EQ(GC::numGems, 50);
    EXPECT_EQ(GC::numUltraCurrency, 7);
    EXPECT_EQ(Bar()->FlyInsInProgress(), 0);
    EXPECT_GT(prefs.CommitCount(), commits);
    // A higher commit count alone could come from a commit made before the credit. The committed
    // values show the order was right: credit first, then store.
    EXPECT_EQ(ZeltPlayerPrefs::TextToDouble(Committed("numCoins")), 102);
    EXPECT_EQ(ZeltPlayerPrefs::TextToDouble(Committed("numGems")), 50);

    // The icons in the air land without paying again (frames stepped one by one: after a quit the
    // runtime runs no more on its own).
    for (int frame = 0; frame < 5 * 60; ++frame)
        runtime().Step();
    // The icons stay visible after the payout, so their landings must find nothing left to pay.
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(GC::numCoins, 102);
    EXPECT_EQ(GC::numGems, 50);
    EXPECT_EQ(GC::numUltraCurrency, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Events, CurrencyAppEventTest,
    ::testing::Values(AppEventCase{"Pause", [](engine::Runtime& r) { r.SendApplicationPause(true); }},
                      AppEventCase{"FocusLoss", [](engine::Runtime& r) { r.SendApplicationFocus(false); }},
                      AppEventCase{"Quit", [](engine::Runtime& r) { r.SendApplicationQuit(); }}),
    [](const auto& param) { return std::string(param.param.name); });

// The counterpart of the event tests: the same two calls with the opposite flags. Settling on
// these would pay the burst at once and leave the icons flying for nothing.
TEST_F(CurrencyUITest, ComingBackLetsTheFlyInsRunOn) {
    Bar();
    CurrencyUI::GiveRewardedCoins(100, 2, 0.4f, 35, 1.5f, 0, 360, 1, true, false);
    RunSeconds(0.6);
    const double before = GC::numCoins;
    runtime().SendApplicationPause(false);
    runtime().SendApplicationFocus(true);
    EXPECT_EQ(GC::numCoins, before);
    EXPECT_EQ(Bar()->FlyInsInProgress(), 1);
    RunSeconds(5);
    EXPECT_EQ(GC::numCoins, 102);
}

// Here the coins are partly launched and the gems still wait for their delay, so the bar must pay
// for icons that were never made as well as for those in the air.
TEST_F(CurrencyUITest, ABarThatGoesAwayPaysWhatItsFlyInsOwe) {
    Bar();
    CurrencyUI::GiveRewardedCoins(100, 2, 0.4f, 35, 1.5f, 0, 360, 1, true, false);
    CurrencyUI::GiveRewardedGems(20, 1, 0.65f, 50, 1.5f, 0, 360, 1, true);
    RunSeconds(0.6);
    engine::Destroy(Bar()->gameObject());
    Step();
    EXPECT_EQ(GC::numCoins, 102);
    EXPECT_EQ(GC::numGems, 20);
    EXPECT_EQ(CurrencyUI::Instance(), nullptr);
    CurrencyUI::GiveRewardedCoins(5, 2, 0.4f, 50, 1.5f, 0, 360, 1, true, false);
    // 102 + 5. The grant must notice that the instance is gone and not use the destroyed bar.
    EXPECT_EQ(GC::numCoins, 107) << "with the bar gone a grant is credited at once";
}

// ---- the bar's places and menus ----

class RecordingSubmenus : public engine::Component {
  public:
    bool open = false;
};

TEST_F(CurrencyUITest, CoinsFlyToTheSubmenuCounterWhileASubmenuIsOpen) {
    Bar();
    auto* submenus = Spawn<RecordingSubmenus>("Submenus");
    // The lambda reads the flag at the time of asking, so the test can open and close the submenu
    // later without setting the hook again.
    menus::Submenus::subMenuOpen.Set(submenus, [submenus] { return submenus->open; });
    submenus->open = true;
    Bar()->ShowUI(true, true);
    EXPECT_TRUE(Bar()->coinUI->activeSelf());
    CurrencyUI::GiveRewardedCoins(30, 2, 0, 50, 1.5f, 0, 360, 1, true, false);
    CurrencyUI::GiveRewardedGems(30, 1, 0, 50, 1.5f, 0, 360, 1, true);
    Step(3);
    // Only the coins have a second counter; gems granted at the same moment still fly to the bar.
    for (CoinDinger* icon : Flying()) {
        const std::string expected =
            icon->name() == "CoinDinger" ? "CurrencyUI/CoinUI/Icon" : "CurrencyUI/Bar/Gems/Icon";
        EXPECT_EQ(icon->endTransform->Path(), expected);
    }
    // Everything from the first round must land before the submenu closes, or its icons would show
    // up among those checked in the second round with the old target.
    RunSeconds(5);
    EXPECT_EQ(GC::numCoins, 30);
    submenus->open = false;
    Bar()->ShowUI(true, false);
    EXPECT_FALSE(Bar()->coinUI->activeSelf());
    CurrencyUI::GiveRewardedCoins(30, 2, 0, 50, 1.5f, 0, 360, 1, true, false);
    Step(3);
    ASSERT_FALSE(Flying().empty());
    for (CoinDinger* icon : Flying())
        EXPECT_EQ(icon->endTransform->Path(), "CurrencyUI/Bar/Coins/Icon");
    RunSeconds(5);
    EXPECT_EQ(GC::numCoins, 60);
    EXPECT_EQ(GC::numGems, 30);
}

TEST_F(CurrencyUITest, TheOfferWallWindowCountsAsAMenuAndPaysItsGemsOnce) {
    Bar();
    EXPECT_FALSE(Bar()->AnyMenusOpen());
    EXPECT_FALSE(Bar()->IsRaceRewardsActive());
    Bar()->ShowOfferWallReward(30);
    EXPECT_TRUE(Bar()->AnyMenusOpen());
    EXPECT_EQ(Label("CurrencyUI/OfferWallReward/Gems"), "30");
    Tap(engine::FindWidget("CurrencyUI/OfferWallReward/Accept")->ScreenCenter());
    EXPECT_FALSE(Bar()->AnyMenusOpen()) << "the window closes";
    // A second acceptance after the tap. The amount was used up by the first, so the balance must
    // end at 30 and not 60.
    Bar()->AcceptOfferWallCredits();
    RunSeconds(5);
    EXPECT_EQ(GC::numGems, 30);

    // Shown by switching the object on directly; the bar has to judge by the object's state, as no
    // call tells it that the rewards opened.
    Bar()->raceRewardsObj->SetActive(true);
    EXPECT_TRUE(Bar()->IsRaceRewardsActive());
    EXPECT_TRUE(Bar()->AnyMenusOpen());
    Bar()->ShowUI(false, false);
    EXPECT_FALSE(Bar()->anim->GetBool(CurrencyUI::OPEN_BOOL));
}

TEST_F(CurrencyUITest, RecenteringPutsOriginZeroOverTheScreenPointOfAWorldPlace) {
    Bar();
    runtime().BeginBuild();
    engine::GameObject* cameraObject = engine::GameObject::Create("MainCamera");
    cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    // The camera stands at z = -10. The finish line at z = 0 lies straight ahead and maps to the
    // middle of the screen, while the object at z = -20 is behind it.
    cameraObject->transform()->SetPosition(engine::Vector3(0, 0, -10));
    cameraObject->AddComponent<engine::Camera>();
    engine::GameObject* finishLine = engine::GameObject::Create("FinishLine");
    finishLine->transform()->SetPosition(engine::Vector3(0, 0, 0));
    engine::GameObject* behind = engine::GameObject::Create("Behind");
    behind->transform()->SetPosition(engine::Vector3(0, 0, -20));
    runtime().EndBuild();

    engine::Transform* origin = Bar()->dingerOrigin.at(0).Get();
    // Recentering may move the origin across the screen but must leave its depth alone.
    const float z = origin->position().z;
    Bar()->RecenterOrigin(finishLine->transform());
    EXPECT_NEAR(origin->position().x, engine::Screen::width() / 2.0f, 0.5f);
    EXPECT_NEAR(origin->position().y, engine::Screen::height() / 2.0f, 0.5f);
    EXPECT_EQ(origin->position().z, z);
    const engine::Vector3 placed = origin->position();
    Bar()->RecenterOrigin(behind->transform());
    // Compared exactly, because the origin should not be written at all in this case.
    EXPECT_EQ(origin->position(), placed) << "no screen point behind the camera";
}

// ---- across scene loads ----

constexpr int OTHER_SCENE = 921;

TEST_F(CurrencyUITest, TheBarIsKeptAcrossSceneLoadsWithItsFlyInsAndAGarageLoadMakesNoSecond) {
    // This scene makes nothing but one empty object, so a bar found after loading it can only be
    // the one carried over.
    engine::SceneManager::Register(OTHER_SCENE, "currency-other",
                                   [](const engine::Scene&) { engine::GameObject::Create("Other"); });
    StartGarage();
    CurrencyUI* kept = CurrencyUI::Instance();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->gameObject()->sceneHandle(), engine::SceneManager::PERSISTENT_HANDLE);
    EXPECT_EQ(engine::FindWidget("Garage/Canvas/HUD"), nullptr) << "the bar took the old counters' place";
    // Taken after the garage has started, so the check holds whatever balance the start leaves.
    const double coins = GC::numCoins;

    CurrencyUI::GiveRewardedCoins(100, 2, 0.4f, 35, 1.5f, 0, 360, 1, true, false);
    // Twice the launch delay, so the scene change happens with icons in the air.
    RunSeconds(0.8);
    ASSERT_FALSE(Flying().empty());
    LoadAndWait(OTHER_SCENE);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, OTHER_SCENE);
    EXPECT_EQ(CurrencyUI::Instance(), kept);
    EXPECT_NE(engine::FindWidget("CurrencyUI/Bar/Coins"), nullptr);
    RunSeconds(5);
    EXPECT_EQ(GC::numCoins, coins + 102) << "the fly-in ran on through the load";

    // Loading the garage again runs its setup a second time, which must find the kept bar and not
    // add another. Two bars would compete for the instance and the hook.
    LoadAndWait(SCENE_GARAGE);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<CurrencyUI>(true).size(), 1u);
    EXPECT_EQ(CurrencyUI::Instance(), kept);
    ASSERT_TRUE(CurrencyDisplayHook::updateUI.IsSet());
    // Shows that the hook still leads to the surviving bar and is not merely set. The 0.2 s cover
    // the redraw limit in case this change comes too soon after the last one.
    GC::GetCoins(5);
    RunSeconds(0.2);
    EXPECT_EQ(Label("CurrencyUI/Bar/Coins"), Util::FormattedCurrency(GC::numCoins, true));
}

} // namespace
} // namespace pitlane::game::test
