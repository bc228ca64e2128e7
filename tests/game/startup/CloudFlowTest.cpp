/*
 * Follows the start-up cloud flow in two halves: the canvas that shows one panel at a time, and
 * the manager that holds the game back until the terms are accepted. The canvas test builds the
 * object tree by hand and lets the loaded animation data drive it, because panels switch and the
 * window closes when the animation calls back, not when the method is called. The manager test
 * listens to the analytics hook and steps time around the expected delay. Both depend on simulated
 * time, so the order and length of the runs matter.
 */
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "game/core/GamePaths.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/startup/CloudCanvas.h"
#include "game/startup/CloudManager.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace pitlane::game::test {
namespace {

using engine::GameObject;

class CloudFlowTest : public StartupFixture {
  protected:
    // The names of the canvas's panels that are switched on.
    static std::vector<std::string> ShownPanels(CloudCanvas* canvas) {
        // The names come back in the fixed order of this list, not in the order the panels were
        // opened.
        std::vector<std::string> out;
        for (auto* panel :
             {&canvas->expansionObj, &canvas->connectingObj, &canvas->loginObj, &canvas->syncingObj,
              &canvas->conflictObj, &canvas->successObj, &canvas->connectivityObj, &canvas->termsObj})
            if ((*panel)->activeSelf()) out.push_back((*panel)->name());
        return out;
    }
};

TEST_F(CloudFlowTest, PanelsOpenSwitchAndCloseThroughTheCanvasAnimation) {
    // The canvas as the start-up scene holds it, with the animation data of the assets.
    ASSERT_TRUE(engine::AnimationLibrary::LoadDefault(GamePaths::AssetsDir()));
    runtime().BeginBuild();
    GameObject* root = GameObject::Create("CloudCanvas");
    GameObject* window = GameObject::Create("Window", root->transform());
    // The window and its panels start switched off, so whatever is active later was opened by the
    // canvas.
    window->SetActive(false);
    root->AddComponent<engine::Animator>()->controller = "CloudCanvas";
    auto* canvas = root->AddComponent<CloudCanvas>();
    canvas->window = window;
    // Pairs each panel name with the canvas field that refers to it; ShownPanels later reports
    // these same names. The fields are filled before the build ends and the first frame runs.
    for (auto [name, slot] : {std::pair{"Expansion", &canvas->expansionObj},
                              {"Connecting", &canvas->connectingObj},
                              {"Login", &canvas->loginObj},
                              {"Syncing", &canvas->syncingObj},
                              {"Conflict", &canvas->conflictObj},
                              {"Success", &canvas->successObj},
                              {"Connectivity", &canvas->connectivityObj},
                              {"Terms", &canvas->termsObj}}) {
        GameObject* panel = GameObject::Create(name, window->transform());
        panel->SetActive(false);
        *slot = panel;
    }
    runtime().EndBuild();
    Step();
    ASSERT_FALSE(canvas->window->activeSelf());

    canvas->PromptTerms();
    Step();
    EXPECT_TRUE(canvas->window->activeSelf()) << "the canvas opens";
    EXPECT_EQ(ShownPanels(canvas), std::vector<std::string>{"Terms"});
    EXPECT_FALSE(canvas->IsPromptingForLogin());

    // Lets the opening get under way, so the next prompt meets a canvas that is already open and
    // takes the refresh path.
    RunSeconds(0.5);
    canvas->PromptLogin(); // while open: a refresh switches the panel mid-animation
    Step();
    EXPECT_EQ(ShownPanels(canvas), std::vector<std::string>{"Terms"}) << "not before the refresh calls back";
    // Gives the refresh animation time to reach its callback, which is the point where Terms gives
    // way to Login.
    RunSeconds(0.3);
    EXPECT_EQ(ShownPanels(canvas), std::vector<std::string>{"Login"});
    EXPECT_TRUE(canvas->IsPromptingForLogin());

    canvas->Hide();
    RunSeconds(0.35);
    EXPECT_FALSE(canvas->window->activeSelf()) << "closed at the end of the closing animation";
    EXPECT_FALSE(canvas->IsPromptingForLogin());
}

TEST_F(CloudFlowTest, WithoutAcceptedTermsTheFlowWaitsForAcceptTerms) {
    std::vector<std::string> events;
    // Hooked up before the manager is spawned, because the PromptedTerms event comes from its
    // first frames and would be missed otherwise.
    CloudManager::analyticsEvent = [&](const std::string& name) { events.push_back(name); };
    auto* flow = Spawn<CloudManager>("CloudManager");
    RunSeconds(2);
    EXPECT_FALSE(flow->proceededToGame);
    EXPECT_FALSE(flow->skipLogin);
    // Two seconds pass without progress: waiting for the terms has no timeout that lets the player
    // through.
    EXPECT_EQ(flow->progress, 0);
    EXPECT_EQ(events, std::vector<std::string>{"PromptedTerms"});

    flow->AcceptTerms();
    EXPECT_TRUE(ZeltPlayerPrefs::GetBool("agreedToTerms"));
    EXPECT_EQ(events, (std::vector<std::string>{"PromptedTerms", "AgreedToTerms"}));
    // The two runs bracket the 0.7 s delay: 0.65 s is still short of it and 0.75 s is past it.
    // Skipping the login is already decided before the game is let in.
    RunSeconds(0.65);
    EXPECT_FALSE(flow->proceededToGame);
    EXPECT_TRUE(flow->skipLogin);
    RunSeconds(0.1);
    EXPECT_TRUE(flow->proceededToGame) << "0.7 s after the terms were accepted";
    EXPECT_NEAR(flow->progress, 0.5f, 0.03f);
    RunSeconds(1);
    EXPECT_NEAR(flow->progress, 0.5f, 0.03f) << "the drive stops once the flow is done";

    flow->SetTargetProgress(0.2f, 3); // lower targets are not taken, the rate is
    // The target was already 1, so the request for 0.2 leaves it alone while the speed of 3 is
    // still taken over.
    EXPECT_EQ(flow->targetProgress, 1);
    EXPECT_EQ(flow->progressSpeed, 3);
}

} // namespace
} // namespace pitlane::game::test
