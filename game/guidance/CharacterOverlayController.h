#pragma once
// The layer through which the game speaks to the player: the mascot and the six bosses pop in with a
// speech bubble and a tap button, a free-standing bubble shows short instructions, and an animated hand
// points at a spot or swipes between two spots. The onboarding, the board's pointers and the offers
// use it. `SpeechBubble` is the text box inside each bubble; it fades a new text in.
//
// The panels are animators with the bool parameters the code relies on ("Visible" for the two
// character panels, "Pointing" for the hand, "Hidden" for the free-standing bubble, "Showing" for the
// offer popup); everything else about them is scene and animation data. UI space is screen space, so a
// world point on the overlay's canvas is its screen point.

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/Seams.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace pitlane::menus {
struct SpecialOffer;
// The offer popup shown or closed without a presenter (defined with the popup).
void ShowSpecialOfferPopup(const std::shared_ptr<SpecialOffer>& offer);
void CloseSpecialOfferPopup(const SpecialOffer* offer);
} // namespace pitlane::menus

namespace pitlane::guidance {

enum class E_CHARACTER : int {
    MASCOT = 0,
    BOSS_1 = 1,
    BOSS_2 = 2,
    BOSS_3 = 3,
    BOSS_4 = 4,
    BOSS_5 = 5,
    BOSS_6 = 6
};
// "MASCOT", "BOSS_1", ...; "?" outside the enum.
const char* CharacterName(E_CHARACTER character);

class SpeechBubble : public engine::Component {
  public:
    const char* TypeName() const override { return "SpeechBubble"; }
    void Awake() override;
    void Update() override;

    // Fades in a text that differs from the shown one; an unchanged text keeps its colour.
    void SetText(const std::string& msg);

    engine::Ref<engine::Text> text; // the first text below the bubble (found at creation)
    engine::Color fullColor;
    engine::Color emptyColor;
};

class CharacterOverlayController : public game::Singleton<CharacterOverlayController> {
  public:
    // One leg of a swipe, the pause at each end of a one-way swipe, the screen margin of PointAtUI.
    static constexpr float betweenTime = 1.0f;
    static constexpr float oneWayExtraTime = 0.2f;
    static constexpr float borderMargin = 10.0f;
    // Follow, size and button rates per second.
    static constexpr float FOLLOW_RATE = 10.0f;
    static constexpr float HAND_SCALE_RATE = 20.0f;
    static constexpr float BUTTON_SCALE_RATE = 22.0f;
    // How fast a panel's bubble pops in once its panel has slid in (scale per second).
    static constexpr float BUBBLE_POP_RATE = 5.0f;
    // Animator parameters and the panels' resting state.
    static constexpr const char* VISIBLE_BOOL = "Visible";
    static constexpr const char* POINTING_BOOL = "Pointing";
    static constexpr const char* HIDDEN_BOOL = "Hidden";
    static constexpr const char* SHOWING_BOOL = "Showing";
    static constexpr const char* SHOWN_STATE = "Shown";

    // The overlay answers it while it exists: the board takes no touch while an offer is up.
    static inline engine::Hook<bool()> specialOfferUp{[] { return false; }};
    static bool IsSpecialOfferUp() { return specialOfferUp(); }

    // ---- special offers: the presenter pops in, then the popup; closing does the reverse. Until the
    // overlay answers, the popup opens and closes by itself ----
    static inline engine::Hook<void(const std::shared_ptr<menus::SpecialOffer>& offer)> openSpecialOffer{
        [](const std::shared_ptr<menus::SpecialOffer>& offer) { menus::ShowSpecialOfferPopup(offer); }};
    // offer null: whatever is shown; otherwise only when that offer is the one shown.
    static inline engine::Hook<void(const menus::SpecialOffer* offer)> closeSpecialOffer{
        [](const menus::SpecialOffer* offer) { menus::CloseSpecialOfferPopup(offer); }};
    static void OpenSpecialOffer(const std::shared_ptr<menus::SpecialOffer>& offer) {
        openSpecialOffer(offer);
    }
    static void CloseSpecialOffer(const menus::SpecialOffer* offer = nullptr) { closeSpecialOffer(offer); }

    const char* TypeName() const override { return "CharacterOverlayController"; }
    // "pointing", "mascot", "boss", "bubble" and the hand's target.
    void Describe(nlohmann::ordered_json& out) const override;
    void Awake() override;
    void Update() override;

    // ---- scene data ----
    engine::Ref<engine::Animator> animator_mascot;
    engine::Ref<engine::Animator> animator_pointer;
    engine::Ref<engine::Animator> animator_speechBubble;
    engine::Ref<engine::Animator> animator_boss;
    engine::Ref<engine::Transform> mascotButton;
    engine::Ref<engine::GameObject> mascotButton_tap, mascotButton_race;
    engine::Ref<engine::Transform> bossButton;
    engine::Ref<engine::GameObject> bossButton_tap, bossButton_race;
    std::vector<engine::Ref<engine::GameObject>> bossVisuals;   // index = character - 1
    std::vector<std::string> bossNames;                         // text ids, index = character - 1
    std::vector<engine::Ref<engine::GameObject>> friendVisuals; // index = character (0 the mascot)
    std::vector<std::string> friendNames;                       // text ids, index = character
    engine::Ref<engine::Text> bossNameText, friendNameText;
    engine::Ref<engine::Animator> specialOfferAnimator;
    std::vector<std::string> generalRemarks; // text ids any character may say presenting an offer
    std::vector<std::string> wrennaRemarks;  // text ids only the mascot says

    // ---- found at creation ----
    engine::Ref<SpeechBubble> speechBubble_standalone, speechBubble_mascot, speechBubble_boss;
    engine::Ref<engine::RectTransform> pointerTransform;
    engine::Ref<engine::Image> pointerImg;
    engine::Ref<engine::Canvas> parentCanvas;

    // ---- state ----
    bool pointerHidden = true;
    engine::Vector3 endpointA{0, 0, 0};
    engine::Vector3 endpointB{0, 0, 0};
    float timeToEndpoint = 0;
    engine::AnimationCurve easeIn = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::Vector3 pointerTargetPoint{0, 0, 0}; // zero: no target
    bool showMascotButton = false;
    bool showBossButton = false;
    bool oneWay = false;

    // ---- characters ----
    // A boss shown as a friend appears in the mascot's panel; a boss always shows its button.
    void PopInCharacter(E_CHARACTER character, const std::string& msg, bool showButton, bool isFriend);
    void PopOutCharacter();
    void SetMascotButtonVisual(bool race);
    void SetBossButtonVisual(bool race);
    void SetFriendVisual(E_CHARACTER character);
    void SetBossVisual(E_CHARACTER character);
    bool IsCharacterActive() const;

    // ---- free-standing bubble ----
    void PopInSpeechBubble(const std::string& msg);
    void PopOutSpeechBubble();

    // ---- pointing hand ----
    void PointAtWorldPoint(engine::Vector3 point, float rotation, bool flipped);
    void PointAtScreenPoint(engine::Vector3 point, float rotation, bool flipped);
    // The element's corners pulled 10 pixels inside the screen, averaged.
    void PointAtUI(const engine::RectTransform* element, float rotation, bool flipped);
    // With onlyNew a running swipe is left running.
    void PointBetweenWorldPoints(engine::Vector3 a, engine::Vector3 b, bool onlyNew, bool isOneWay);
    void StopPointing();
    bool IsPointing() const { return !pointerHidden; }

    // ---- offers ----
    // The localised text of a random remark: bosses make general remarks, the mascot one in four of its
    // own. Empty when the lists are empty.
    std::string RandomOfferRemark(bool isBoss);

  private:
    // The bubble of a panel grows once the panel has slid in, and is gone while it is out.
    static void FollowPanel(const engine::Animator* panel, SpeechBubble* bubble, float dt);
    static void ScaleButton(engine::Transform* button, bool show, const SpeechBubble* bubble, float dt);
    static bool IsVisible(const engine::Animator* animator, const char* parameter);
    void MoveHandTo(const engine::Vector3& point);
    float HandDepth() const;
};

} // namespace pitlane::guidance
