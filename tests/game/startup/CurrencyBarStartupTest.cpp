// The currency bar comes with the start-up scene, so the first scene after it finds the bar whether it
// is the garage or not, and a grant there flies in and credits as in the garage.

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/Util.h"
#include "game/garage/MergeArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/startup/LoadingScreen.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

constexpr int OTHER_SCENE = 931;

using CurrencyBarStartupTest = StartupFixture;

TEST_F(CurrencyBarStartupTest, TheBarIsBuiltWithTheStartupSceneAndServesAFirstSceneThatIsNotTheGarage) {
    engine::SceneManager::Register(OTHER_SCENE, "bar-other",
                                   [](const engine::Scene&) { engine::GameObject::Create("Other"); });
    BootStartup();
    menus::CurrencyUI* bar = menus::CurrencyUI::Instance();
    ASSERT_NE(bar, nullptr) << "there before any garage";
    EXPECT_EQ(bar->gameObject()->sceneHandle(), engine::SceneManager::PERSISTENT_HANDLE);

    // Asked before the start-up flow's first frame, this load wins and the flow's garage load is dropped.
    LoadingScreen::Instance()->LoadScene(OTHER_SCENE);
    RunSeconds(2);
    ASSERT_EQ(ActiveBuildIndex(), OTHER_SCENE);
    ASSERT_EQ(garage::MergeArea::Instance(), nullptr) << "no garage was ever built";
    EXPECT_EQ(menus::CurrencyUI::Instance(), bar);

    const double gems = GameController::numGems;
    menus::CurrencyUI::GiveRewardedGems(10, 1, 0.65f, 50, 1.5f, 0, 360, 1, true);
    RunSeconds(5);
    EXPECT_EQ(GameController::numGems, gems + 10);
    engine::RectTransform* label = engine::FindWidget("CurrencyUI/Bar/Gems");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text(), Util::FormattedCurrency(gems + 10, true));
}

} // namespace
} // namespace pitlane::game::test
