// The back key and the quit buttons: which back-key target a press reaches, the exit prompt and the quit with
// a save.

#include "game/core/QuitButtons.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::GameObject;

class QuitButtonsTest : public StartupFixture {};

TEST_F(QuitButtonsTest, BackButtonPressableRules) {
    struct Case {
        const char* what;
        bool groupAbove;
        float alpha;
        bool active;
        bool parentActive;
        bool pressable;
    };
    // Only an alpha of 0 blocks the press, so a half-faded group still counts as visible. Being
    // inactive blocks it too, whether the object itself or its parent is switched off.
    const Case cases[] = {
        {"no group", false, 1, true, true, true},
        {"group at full alpha", true, 1, true, true, true},
        {"group faded half", true, 0.5f, true, true, true},
        {"group at alpha 0, though active", true, 0, true, true, false},
        {"inactive object", false, 1, false, true, false},
        {"inactive parent", true, 1, true, false, false},
    };
    for (const auto& c : cases) {
        runtime().BeginBuild();
        GameObject* menu = GameObject::Create("Menu");
        if (c.groupAbove) menu->AddComponent<engine::CanvasGroup>()->SetAlpha(c.alpha);
        GameObject* go = GameObject::Create("Back", menu->transform());
        auto* back = go->AddComponent<BackButton>();
        runtime().EndBuild();
        // Both objects are built active and switched off only afterwards, so the component exists
        // normally before its state is tested.
        go->SetActive(c.active);
        menu->SetActive(c.parentActive);
        EXPECT_EQ(back->IsPressable(), c.pressable) << c.what;
        // The step lets the destruction take effect, so no menu of this case is left when the next
        // is built.
        Destroy(menu);
        Step();
    }
}

// The two targets with the highest priorities, 9 and 8, cannot be pressed, one being invisible and
// the other inactive. The first key press must therefore fall through to the visible one with
// priority 1.
TEST_F(QuitButtonsTest, TheBackKeySkipsInactiveAndInvisibleTargetsAndFiresTheButton) {
    Spawn<GameController>("GameController");
    runtime().BeginBuild();
    GameObject* hidden = GameObject::Create("HiddenMenu");
    auto* group = hidden->AddComponent<engine::CanvasGroup>();
    auto* invisible = GameObject::Create("Close", hidden->transform())->AddComponent<BackButton>();
    invisible->priority = 9;
    auto* inactive = GameObject::Create("Inactive")->AddComponent<BackButton>();
    inactive->priority = 8;
    auto* visible = GameObject::Create("Visible")->AddComponent<BackButton>();
    visible->priority = 1;
    runtime().EndBuild();
    int invisibleClicks = 0, inactiveClicks = 0, visibleClicks = 0, secondListener = 0;
    // The buttons are added after the BackButton components were created, so a press has to find
    // the button that is there at that time.
    invisible->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([&] { ++invisibleClicks; });
    inactive->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([&] { ++inactiveClicks; });
    auto* visibleButton = visible->gameObject()->AddComponent<engine::Button>();
    visibleButton->onClick.AddListener([&] { ++visibleClicks; });
    visibleButton->onClick.AddListener([&] { ++secondListener; });
    // Not interactable: a tap would not work, the back key still fires the event.
    visibleButton->SetInteractable(false);
    inactive->gameObject()->SetActive(false);
    group->SetAlpha(0);
    Step();

    TapKey(engine::KeyCode::ESCAPE);
    // Two frames pass for one tap, yet the visible target counts a single click, so the press is
    // not repeated in the second frame.
    Step(2);
    EXPECT_EQ(invisibleClicks, 0);
    EXPECT_EQ(inactiveClicks, 0);
    EXPECT_EQ(visibleClicks, 1);
    EXPECT_EQ(secondListener, 1) << "every listener runs";

    // Now the target with priority 9 can be pressed and takes the key, without anything having
    // been registered again.
    group->SetAlpha(1); // the group is kept from the first lookup and read again
    TapKey(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_EQ(invisibleClicks, 1);

    // A target without a button does nothing when pressed.
    Spawn<BackButton>("Bare")->Press();
}

TEST_F(QuitButtonsTest, BackQuitButtonOpensTheExitMenuOnClick) {
    int opened = 0;
    BackQuitButton::openExitMenu.Set(nullptr, [&] { ++opened; });
    runtime().BeginBuild();
    GameObject* go = GameObject::Create("Quit");
    go->AddComponent<engine::Button>();
    auto* back = go->AddComponent<BackQuitButton>();
    runtime().EndBuild();
    // No frame is stepped in this test, so both the back-key path and the button's click must work
    // as soon as the build ends. Each opens the menu exactly once, taking the count from 0 to 1
    // and then to 2.
    back->Press();
    EXPECT_EQ(opened, 1);
    go->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(opened, 2);
}

TEST_F(QuitButtonsTest, QuitButtonEndsTheGameWithASave) {
    // The quit is observed through what this object writes to the store, so it has to exist before
    // the click.
    Spawn<ZeltPlayerPrefs>("ZeltPlayerPrefs");
    runtime().BeginBuild();
    GameObject* go = GameObject::Create("QuitButton");
    go->AddComponent<engine::Button>();
    go->AddComponent<QuitButton>();
    runtime().EndBuild();
    // Gives the components a frame to start before the button is clicked.
    Step();
    go->GetComponent<engine::Button>()->Click();
    // Nothing is stepped after the click, so the quit request and both stored keys must be in
    // place by the time Click returns.
    EXPECT_TRUE(runtime().quitRequested());
    EXPECT_EQ(store.GetString("ver"), ZeltPlayerPrefs::GetVerificationHash())
        << "the quit reached the settings layer";
    EXPECT_TRUE(store.HasKey("lastEarnTime"));
}

} // namespace
} // namespace pitlane::game::test
