// The guidance layer on the real garage scene: the characters and their bubbles, the pointing hand, and
// the focus circle, the onboarding's only tap gate (a press inside goes to the step machine, one
// outside reaches nothing at all).

#include "engine/render/Renderer.h"
#include "game/core/Localizer.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialFocus.h"
#include "game/guidance/TutorialManager.h"
#include "game/ui/UiKit.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::RectTransform;
using guidance::CharacterOverlayController;
using guidance::E_CHARACTER;
using guidance::TutorialFocus;
using guidance::TutorialManager;

// Every test here runs on a started garage. The overlay and the focus layer are fetched after
// StartGarage, since they belong to its scene, and the timeline is cleared last so that sound
// counts start from zero. A failed assertion in SetUp keeps the test body from running with null
// pointers.
class GuidanceOverlayTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
        StartGarage();
        overlay = CharacterOverlayController::Instance();
        focus = TutorialFocus::Instance();
        ASSERT_NE(overlay, nullptr);
        ASSERT_NE(focus, nullptr);
        timeline.Clear();
    }
    // Finds the text by its path in the scene, so the garage must be built and the panel name must
    // match a widget there, such as "Mascot" or "Boss".
    engine::Text* BubbleText(const char* panel) const {
        return engine::FindWidget(std::string("Garage/Guidance/") + panel + "/Box/Bubble/Text")
            ->GetComponent<engine::Text>();
    }
    // Reads y only: a flipped hand is mirrored on x, so y alone tells how far it has grown or
    // shrunk.
    float HandScale() const { return overlay->pointerImg->transform()->localScale().y; }

    CharacterOverlayController* overlay = nullptr;
    TutorialFocus* focus = nullptr;
};

TEST_F(GuidanceOverlayTest, TheMascotSpeaksAndItsButtonComesOnlyOnceTheBubbleIsFull) {
    // False selects the tap variant of the button and hides the race variant. This choice is
    // separate from the button's scale, which stays 0 until the bubble has popped in.
    overlay->SetMascotButtonVisual(false);
    overlay->PopInCharacter(E_CHARACTER::MASCOT, "Hello", true, false);
    EXPECT_EQ(timeline.Count("sound CharacterIn"), 1u);
    EXPECT_TRUE(overlay->IsCharacterActive());
    EXPECT_EQ(BubbleText("Mascot")->text(), "Hello");
    EXPECT_EQ(overlay->mascotButton->localScale().y, 0) << "no button before the bubble popped in";
    EXPECT_TRUE(overlay->mascotButton_tap->activeSelf());
    EXPECT_FALSE(overlay->mascotButton_race->activeSelf());

    // Already visible: a new text fades in, without a second sound.
    overlay->PopInCharacter(E_CHARACTER::MASCOT, "Again", true, false);
    EXPECT_EQ(timeline.Count("sound CharacterIn"), 1u);
    // Read before any frame has run, so this is the starting value of the fade.
    EXPECT_EQ(BubbleText("Mascot")->color().a, 0) << "a changed text starts transparent";

    // Long enough for the whole chain: the bubble grows first, then the button, while the changed
    // text fades in.
    RunSeconds(1.5);
    EXPECT_EQ(overlay->speechBubble_mascot->transform()->localScale().y, 1);
    EXPECT_NEAR(overlay->mascotButton->localScale().y, 1, 0.01);
    EXPECT_GT(BubbleText("Mascot")->color().a, 0.9f);

    overlay->PopOutCharacter();
    EXPECT_EQ(timeline.Count("sound CharacterOut"), 1u);
    RunSeconds(1);
    EXPECT_NEAR(overlay->mascotButton->localScale().y, 0, 0.01);
    // The character is already out, so this second call must add no sound to the count.
    overlay->PopOutCharacter();
    EXPECT_EQ(timeline.Count("sound CharacterOut"), 1u) << "nothing visible pops out silently";
}

TEST_F(GuidanceOverlayTest, ABossAlwaysShowsItsButtonAndAFriendBossSpeaksFromTheMascotPanel) {
    overlay->PopInCharacter(E_CHARACTER::BOSS_2, "Race me", false, false);
    EXPECT_TRUE(overlay->showBossButton) << "a boss's button shows whatever the caller says";
    EXPECT_TRUE(overlay->animator_boss->GetBool("Visible"));
    EXPECT_FALSE(overlay->animator_mascot->GetBool("Visible"));
    // Boss portraits are indexed from zero, so BOSS_2 uses entry 1.
    EXPECT_TRUE(overlay->bossVisuals[1]->activeSelf());
    EXPECT_FALSE(overlay->bossVisuals[0]->activeSelf());
    // Compared through the localizer, so the check holds for whatever text the key yields.
    EXPECT_EQ(overlay->bossNameText->text(), Localizer::String("qz_1543"));
    EXPECT_EQ(BubbleText("Boss")->text(), "Race me");

    // A big offer by boss 3: its portrait in the mascot's panel, and no button.
    overlay->PopInCharacter(E_CHARACTER::BOSS_3, "A deal", false, true);
    // One call swaps the panels: the mascot's becomes visible and the boss's is hidden, so the two
    // never speak together here.
    EXPECT_TRUE(overlay->animator_mascot->GetBool("Visible"));
    EXPECT_FALSE(overlay->animator_boss->GetBool("Visible"));
    // The friend portraits are indexed differently from the boss portraits: BOSS_3 uses entry 3
    // here, not entry 2.
    for (size_t i = 0; i < overlay->friendVisuals.size(); ++i)
        EXPECT_EQ(overlay->friendVisuals[i]->activeSelf(), i == 3) << "friend portrait " << i;
    EXPECT_FALSE(overlay->showMascotButton);
    EXPECT_FALSE(overlay->showBossButton);
    EXPECT_EQ(overlay->friendNameText->text(), Localizer::String("qz_1544"));
    EXPECT_EQ(BubbleText("Mascot")->text(), "A deal");

    // An index outside the portraits shows none and leaves the name as it was.
    overlay->SetBossVisual(static_cast<E_CHARACTER>(9));
    for (const auto& visual : overlay->bossVisuals)
        EXPECT_FALSE(visual->activeSelf());
    // Still the name of BOSS_2: the offer by boss 3 wrote to the friend's name label, and the
    // unknown index wrote to neither.
    EXPECT_EQ(overlay->bossNameText->text(), Localizer::String("qz_1543"));
}

TEST_F(GuidanceOverlayTest, TheFreeBubbleShowsItsTextUntilPoppedOut) {
    overlay->PopInSpeechBubble("Drag a car onto another");
    // This animator uses the opposite flag to the characters: "Hidden" is false while the bubble
    // shows, where theirs have "Visible" set to true.
    EXPECT_FALSE(overlay->animator_speechBubble->GetBool("Hidden"));
    EXPECT_EQ(
        engine::FindWidget("Garage/Guidance/SpeechBubble/Bubble/Text")->GetComponent<engine::Text>()->text(),
        "Drag a car onto another");
    overlay->PopOutSpeechBubble();
    EXPECT_TRUE(overlay->animator_speechBubble->GetBool("Hidden"));
}

TEST_F(GuidanceOverlayTest, TheHandSwipesBackAndForthAndAPointReplacesTheSwipe) {
    const engine::Vector3 a(200, 400, 0), b(800, 400, 0);
    overlay->PointBetweenWorldPoints(a, b, true, false);
    EXPECT_FALSE(overlay->animator_pointer->GetBool("Pointing")) << "a plain hand for swipes";
    // Ignored while the first swipe runs, so B stays at 800 instead of becoming 2. Repeating the
    // call therefore doesn't restart the movement.
    overlay->PointBetweenWorldPoints(engine::Vector3(1, 1, 0), engine::Vector3(2, 2, 0), true, false);
    EXPECT_FLOAT_EQ(overlay->endpointB.x, 800) << "a running swipe is kept";

    // One leg takes about a second. Halfway the target lies strictly between the ends; after 1.05
    // seconds in all the leg is over and the old B has become A, ready for the way back.
    RunSeconds(0.5);
    EXPECT_GT(overlay->pointerTargetPoint.x, 200);
    EXPECT_LT(overlay->pointerTargetPoint.x, 800);
    RunSeconds(0.55);
    EXPECT_FLOAT_EQ(overlay->endpointA.x, 800) << "the leg ended: the ends swapped";
    EXPECT_NEAR(HandScale(), 1, 1e-4);

    // Unlike a second swipe, a point takes effect while a swipe is running. Both ends become the
    // same place, so the target stops moving and the hand settles on it.
    overlay->PointAtWorldPoint(engine::Vector3(300, 700, 0), 30, true);
    EXPECT_TRUE(overlay->animator_pointer->GetBool("Pointing"));
    EXPECT_EQ(overlay->endpointA, overlay->endpointB);
    EXPECT_FLOAT_EQ(overlay->pointerTransform->localScale().x, -1) << "flipped";
    RunSeconds(1);
    EXPECT_NEAR(overlay->pointerTransform->position().x, 300, 0.5);
    EXPECT_NEAR(overlay->pointerTransform->position().y, 700, 0.5);

    overlay->StopPointing();
    // The pointing state ends at once, but the hand needs some frames to shrink, hence the wait
    // before its scale is read.
    EXPECT_FALSE(overlay->IsPointing());
    RunSeconds(0.2);
    EXPECT_EQ(HandScale(), 0) << "a hidden hand shrinks away";
}

TEST_F(GuidanceOverlayTest, AOneWaySwipeHidesTheHandDuringItsPausesAtBothEnds) {
    overlay->PointBetweenWorldPoints(engine::Vector3(100, 300, 0), engine::Vector3(900, 300, 0), false, true);
    RunSeconds(0.5);
    EXPECT_NEAR(HandScale(), 1, 1e-4) << "it grows while it travels";
    RunSeconds(0.6); // past B: the pause at its end
    // The time counts down and runs on below zero after the arrival. That negative stretch is the
    // pause at B, during which the hand is hidden.
    EXPECT_LT(overlay->timeToEndpoint, 0);
    EXPECT_EQ(HandScale(), 0);
    RunSeconds(0.2); // jumped back to A; 0.2 s more of pause there
    EXPECT_FLOAT_EQ(overlay->pointerTargetPoint.x, 100);
    // A leg lasts one second, so whatever exceeds 1 after the jump is the pause at A. The hand
    // stays small until that is used up, then grows again as it travels.
    EXPECT_GE(overlay->timeToEndpoint, 1);
    EXPECT_LT(HandScale(), 0.5f);
    RunSeconds(0.3);
    EXPECT_NEAR(HandScale(), 1, 1e-4);
}

TEST_F(GuidanceOverlayTest, TheFocusCirclePassesTapsOnlyInside) {
    int inside = 0;
    // Puts a counter in place of the step machine's press handler, so each press the circle lets
    // through is counted and advances no onboarding step.
    engine::HookOverride gate(TutorialManager::pointerDown, [&](engine::PointerEventData&) { ++inside; });
    focus->Activate();
    focus->SetPosition(engine::Vector2(540, 960), true);
    focus->SetRadius(100, true);
    Step();

    // 20 pixels right of the centre and 20 above it is a distance of about 28, well within the
    // radius of 100.
    Tap(engine::Vector2(560, 980));
    EXPECT_EQ(inside, 1);
    // Outside: the layer swallows the press, so the camera button beneath hears nothing either.
    int clicks = 0;
    engine::RectTransform* camera = engine::FindWidget("Garage/Canvas/TrackArea/CameraButton");
    camera->GetComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    Tap(camera->ScreenCenter());
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(clicks, 0);
    // The edge itself is outside.
    EXPECT_FALSE(focus->IsInside(engine::Vector2(640, 960)));
    // The comparison is strict: a distance of exactly 100 counts as outside, 99.9 as inside.
    EXPECT_TRUE(focus->IsInside(engine::Vector2(639.9f, 960)));

    // Hidden, it neither gates nor forwards.
    focus->Deactivate();
    // The same two taps as before, with the results swapped: the press inside the old circle is no
    // longer forwarded, and the camera button now gets its click.
    Tap(engine::Vector2(560, 980));
    Tap(camera->ScreenCenter());
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuidanceOverlayTest, TheCircleIsSentToItsMaterialOnlyWhenItChanges) {
    const auto& material = focus->material;
    ASSERT_NE(material, nullptr);
    // The vector holds the centre in x and y, the radius in z and the softness in w. The softness
    // comes from the scene, so it is read first and must survive every later update of the circle.
    const float softness = material->GetVector("_Parameters").w;
    EXPECT_GT(softness, 0) << "the scene gives the circle a soft edge";
    focus->Activate();
    focus->Close(true, true);
    // Closed means radius 0 at the middle of the screen, which gives the glide below a known
    // start.
    EXPECT_EQ(material->GetVector("_Parameters"), engine::Vector4(540, 960, 0, softness));

    // The circle glides from the centre to its targets while it opens from nothing.
    RectTransform* space = static_cast<RectTransform*>(Space(0)->transform());
    focus->FocusUI({space}, 1, false);
    // A single frame must open the circle only part of the way. A radius already at its target
    // would mean that it had jumped.
    Step();
    const engine::Vector4 early = material->GetVector("_Parameters");
    EXPECT_GT(early.z, 0);
    EXPECT_LT(early.z, focus->targetRadius);
    RunSeconds(3);
    const engine::Vector4 settled = material->GetVector("_Parameters");
    EXPECT_FLOAT_EQ(settled.z, focus->targetRadius);
    EXPECT_FLOAT_EQ(settled.x, focus->targetPos.x);
    EXPECT_FLOAT_EQ(settled.w, softness);

    // The zeros serve as a marker: if the layer sent its values every frame, the five steps would
    // overwrite them with the settled circle.
    material->SetVector("_Parameters", engine::Vector4(0, 0, 0, 0));
    Step(5);
    EXPECT_EQ(material->GetVector("_Parameters"), engine::Vector4(0, 0, 0, 0))
        << "nothing changed, nothing sent";
}

TEST_F(GuidanceOverlayTest, TheCircleFitsElementsInsideTheScreen) {
    // An element hanging off the bottom-left corner: its corners are pulled 10 pixels inside.
    runtime().BeginBuild();
    auto* canvas = engine::Canvas::Create("Probe");
    // Centred on the screen's corner, the element spans -50 to 50 on both axes. Pulled inside it
    // spans 10 to 50, which gives the centre 30 and, from half a side of 20, the radius 20 x
    // sqrt(2), about 28.3.
    RectTransform* corner = ui::Placed("Corner", canvas->transform(), engine::Vector2(0, 0),
                                       engine::Vector2(0, 0), engine::Vector2(100, 100));
    // Anchored to the top right of the 1080 x 1920 screen, its centre is (980, 1820) and its
    // outermost corner (1000, 1840), the point the shared circle has to reach.
    RectTransform* far = ui::Placed("Far", canvas->transform(), engine::Vector2(1, 1),
                                    engine::Vector2(-100, -100), engine::Vector2(40, 40));
    runtime().EndBuild();
    focus->FocusUI({corner}, 1, true);
    EXPECT_FLOAT_EQ(focus->smoothPos.x, 30);
    EXPECT_FLOAT_EQ(focus->smoothPos.y, 30);
    EXPECT_FLOAT_EQ(focus->smoothRadius, std::sqrt(2.0f) * 20);

    // Two elements far apart: a circle between them that covers both.
    focus->FocusUI({corner, far}, 1, true);
    EXPECT_NEAR(focus->smoothPos.x, (30 + 980) / 2.0f, 0.01);
    // A lower bound, since a larger circle would cover the corner too. With the centre midway at
    // about (505, 925), the radius must be at least about 1040.
    EXPECT_GE(focus->smoothRadius, glm::length(engine::Vector2(1000, 1840) - focus->smoothPos));

    // No list only shows the layer; the circle stays.
    focus->Deactivate();
    // The layer was hidden first, so being active afterwards is the work of the empty call, and
    // the radius is noted to show that this call leaves it alone.
    const float radius = focus->smoothRadius;
    focus->FocusUI({}, 1, true);
    EXPECT_TRUE(focus->IsActive());
    EXPECT_FLOAT_EQ(focus->smoothRadius, radius);
}

} // namespace
} // namespace pitlane::game::test
