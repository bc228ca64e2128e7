// The new-car reveal on the real garage with its menu navigator: the first merge to a level opens it once
// with the new car between two of the level below, its name, earnings and speed; it waits behind the
// level-up menu; its advert pays 20 gems only for a finished video; closing it tells the onboarding and,
// in the early game, scrolls the shop to its suggestion.

#include "engine/platform/PlatformMode.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeCarScene.h"
#include "game/menus/Submenus.h"
#include "game/race/Racer.h"
#include "game/services/AdController.h"
#include "game/track/Car.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using garage::MergeCarScene;
using menus::SubmenuType;

class NewCarRevealTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
        // The garage's own reveal answers, not the fixture's recorder.
        MergeCarScene::show().Clear();
        recorder->hidReveal = [this] { ++hidReports; };
    }
    // The garage, with the shop's scroll noted in place of the scene's shop (which registers as it is
    // created).
    void StartGarage() {
        BoardFixture::StartGarage();
        garage::CarScrollStore::snapToSuggestedBuy.Set(recorder, [this](bool instant) {
            snaps.push_back(instant);
            return true;
        });
    }
    void Merge(size_t from, size_t to) {
        Drag(Centre(Space(from)), Centre(Space(to)));
        RunSeconds(0.6); // the merge animation ends and the reveal follows
    }
    MergeCarScene* Reveal() const { return MergeCarScene::Instance(); }
    menus::Submenus* Navigator() const { return menus::Submenus::Instance(); }
    std::string TextOf(const std::string& path) const {
        return engine::FindWidget(path)->GetComponent<engine::Text>()->text();
    }
    int StandLevel(engine::Transform* stand) const {
        const auto cars = stand->gameObject()->GetComponentsInChildren<garage::Car>(true);
        return cars.size() == 1 ? cars[0]->level : -100 - static_cast<int>(cars.size());
    }
    void SpawnAdController() {
        runtime().BeginBuild();
        engine::GameObject::Create("AdController")
            ->AddComponent<services::AdController>()
            ->dontDestroyOnLoad = true;
        runtime().EndBuild();
    }

    int hidReports = 0;
    std::vector<bool> snaps;
};

TEST_F(NewCarRevealTest, TheFirstMergeToANewLevelOpensItOnceWithItsEarnings) {
    StartGarage();
    ASSERT_NE(Reveal(), nullptr);
    EXPECT_FALSE(Reveal()->IsShowing()) << "the stage hides itself when the garage starts";
    EXPECT_EQ(hidReports, 1) << "and the onboarding hears of it from the first frame";
    Put(0, 0);
    Put(1, 0);
    timeline.Clear();

    Merge(1, 0);
    ASSERT_TRUE(Reveal()->IsShowing());
    EXPECT_EQ(Navigator()->CurrentSubmenu(), SubmenuType::NEW_CAR);
    EXPECT_EQ(timeline.Count("sound NewCarUnlocked"), 1u);
    EXPECT_EQ(StandLevel(Reveal()->parentCenter.Get()), 1);
    EXPECT_EQ(StandLevel(Reveal()->parentLeft.Get()), 0);
    EXPECT_EQ(StandLevel(Reveal()->parentRight.Get()), 0);
    EXPECT_EQ(Reveal()->pictureCenter->sprite(), "car_01");

    EXPECT_DOUBLE_EQ(Reveal()->earningsPerSec, 8);
    const std::string earnings = Localizer::String("qz_161", false, {Util::FormattedCurrency(8, true)});
    EXPECT_NE(earnings.find("秒"), std::string::npos);
    EXPECT_EQ(TextOf("Garage/Menus/Submenu/NewCar/Card/Earnings"), earnings);
    std::string shortForm = earnings;
    shortForm.replace(shortForm.find("秒"), std::string("秒").size(), "s");
    EXPECT_EQ(TextOf("Garage/Menus/Submenu/NewCar/Card/Stage/Plate/Earnings"), shortForm);
    EXPECT_EQ(TextOf("Garage/Menus/Submenu/NewCar/Card/Name"), Localizer::String("qz_401"));
    EXPECT_EQ(TextOf("Garage/Menus/Submenu/NewCar/Card/SpeedRow/Speed"),
              std::to_string(static_cast<int>(std::ceil(race::Racer::CalaSpeed(1)))) + " KM/H");

    // Closing: the menu goes, the stage hides, the onboarding hears, the early shop scrolls.
    Tap(Centre("Garage/Menus/Submenu/NewCar/Card/CloseButton"));
    EXPECT_FALSE(Reveal()->IsShowing());
    EXPECT_EQ(Navigator()->CurrentSubmenu(), SubmenuType::COUNT);
    EXPECT_EQ(hidReports, 2);
    EXPECT_EQ(snaps.back(), true);

    // A second merge to a level already made opens nothing.
    Put(1, 0);
    Put(2, 0);
    timeline.Clear();
    Merge(2, 1);
    EXPECT_FALSE(Reveal()->IsShowing());
    EXPECT_EQ(timeline.Count("sound NewCarUnlocked"), 0u);
}

TEST_F(NewCarRevealTest, TheRevealWaitsBehindTheLevelUpMenuButItsStageStartsAtOnce) {
    StartGarage();
    Put(0, 2);
    Put(1, 2);
    Drag(Centre(Space(1)), Centre(Space(0)));
    // The level-up menu comes up while the merge animation still runs.
    Navigator()->OpenSubmenu(SubmenuType::LEVEL_UP, false);
    RunSeconds(0.6);
    EXPECT_TRUE(Reveal()->IsShowing());
    EXPECT_EQ(Navigator()->CurrentSubmenu(), SubmenuType::LEVEL_UP);
    EXPECT_EQ(Navigator()->CuedSubmenu(), SubmenuType::NEW_CAR);
    EXPECT_EQ(StandLevel(Reveal()->parentCenter.Get()), 3);
    Navigator()->Dismiss();
    EXPECT_EQ(Navigator()->CurrentSubmenu(), SubmenuType::NEW_CAR);
}

TEST_F(NewCarRevealTest, OnlyAFinishedVideoPaysTwentyGemsAndClosesTheReveal) {
    platform = engine::PlatformMode::EDITOR; // a video is always ready and finishes at once
    SpawnAdController();
    Util::LogLevel = Util::E_LOGLEVEL::ON;
    StartGarage();
    Put(0, 0);
    Put(1, 0);
    Merge(1, 0);
    ASSERT_TRUE(Reveal()->IsShowing());
    const double gems = GameController::numGems;
    logLines.clear();

    Tap(Centre("Garage/Menus/Submenu/NewCar/Card/AdButton"));
    EXPECT_FALSE(Reveal()->IsShowing());
    EXPECT_EQ(Navigator()->CurrentSubmenu(), SubmenuType::COUNT);
    EXPECT_TRUE(LogHas("New_vehicle")) << "the tracking event";
    RunSeconds(4);
    EXPECT_DOUBLE_EQ(GameController::numGems, gems + 20);
}

TEST_F(NewCarRevealTest, WithoutAVideoTheAdvertLeavesTheRevealOpen) {
    platform = engine::PlatformMode::OTHER; // no video is ever ready: the handler is never called
    SpawnAdController();
    StartGarage();
    Put(0, 0);
    Put(1, 0);
    Merge(1, 0);
    const double gems = GameController::numGems;
    Tap(Centre("Garage/Menus/Submenu/NewCar/Card/AdButton"));
    RunSeconds(2);
    EXPECT_TRUE(Reveal()->IsShowing());
    EXPECT_EQ(Navigator()->CurrentSubmenu(), SubmenuType::NEW_CAR);
    EXPECT_DOUBLE_EQ(GameController::numGems, gems);
}

TEST_F(NewCarRevealTest, PastTheEarlyGameClosingLeavesTheShopWhereItWas) {
    prefs.SetInt("highestMergeUnlock", 8);
    StartGarage();
    Put(0, 8);
    Put(1, 8);
    snaps.clear();
    Merge(1, 0);
    ASSERT_TRUE(Reveal()->IsShowing());
    EXPECT_EQ(StandLevel(Reveal()->parentCenter.Get()), 9);
    Reveal()->Close();
    EXPECT_TRUE(snaps.empty()) << "highest unlocked level 9: the shop stays";
    EXPECT_FALSE(Reveal()->IsShowing());

    // Every reveal returns the last one's cars to the pool before it builds its own.
    Reveal()->RigCars(4);
    Reveal()->RigCars(5);
    size_t onStage = 0;
    for (const garage::Car* car : Reveal()->gameObject()->GetComponentsInChildren<garage::Car>(true))
        if (car->gameObject()->activeSelf()) ++onStage;
    EXPECT_EQ(onStage, 3u);
    EXPECT_EQ(StandLevel(Reveal()->parentLeft.Get()), 4);
}

} // namespace
} // namespace pitlane::game::test

namespace pitlane::game::test {
namespace {

class TouchMarkerTest : public GameFixture {};
class NoRevealTest : public GameFixture {};

TEST_F(NoRevealTest, AnUnlockWithoutARevealCountsAsRevealedAndClosed) {
    int closed = 0;
    engine::HookOverride report(guidance::TutorialManager::hidMergeCarScene, [&] { ++closed; });
    MergeCarScene::show()(3);
    EXPECT_EQ(closed, 1) << "the onboarding's new-car steps go on";
}

TEST_F(TouchMarkerTest, AMarkShrinksAwayAndIsGoneOnceNothingIsLeft) {
    garage::Marker* marker = Spawn<garage::Marker>("Mark");
    engine::Ref<engine::GameObject> mark(marker->gameObject());
    // The scale moves as one vector by 3 per second: each axis of (1, 1, 1) by 3 / sqrt(3).
    Step(10);
    EXPECT_NEAR(mark->transform()->localScale().x, 1 - 0.5f / std::sqrt(3.0f), 1e-4);
    RunSeconds(0.38);
    ASSERT_TRUE(mark) << "not quite gone yet";
    RunSeconds(0.05);
    EXPECT_FALSE(mark) << "the frame that finds it at nothing destroys it";
}

} // namespace
} // namespace pitlane::game::test
