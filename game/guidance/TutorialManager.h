#pragma once
// The onboarding's gates and reports as the garage board asks and tells them. The step machine itself
// (steps, their stored value "tutorial_step", focus and hints) answers the gates and subscribes to the
// reports when it exists; until then every gate gives the answer of an onboarding that has not begun
// and a report reaches nobody.

#include "engine/core/Seams.h"

#include <vector>

namespace pitlane::engine {
class GameObject;
struct PointerEventData;
} // namespace pitlane::engine
namespace pitlane::garage {
class MergeSpace;
}

namespace pitlane::guidance {

class TutorialManager {
  public:
    // ---- gates: one owner answers, the default is an onboarding that has not begun ----
    // Random crates may drop on the board.
    static inline engine::Hook<bool()> allowDrops{[] { return true; }};
    // A menu is open over the board, so it takes no touch.
    static inline engine::Hook<bool()> blockMergeInteractions{[] { return false; }};
    // Crates open by themselves after their timer.
    static inline engine::Hook<bool()> allowAutoCrateOpens{[] { return true; }};

    // The shop's buy button is ignored (a step that wants the player elsewhere).
    static inline engine::Hook<bool()> blockCarPurchases{[] { return false; }};
    static bool BlockCarPurchases() { return blockCarPurchases(); }
    // Something may pop up on the game's own initiative (a special offer opened from its tab).
    static inline engine::Hook<bool(bool offerWall)> allowInterruptions{[](bool) { return true; }};
    // The onboarding runs the offer clock (from its step 32 on). Until it does, the offer manager keeps
    // a plain clock of its own that asks for an offer every 2 to 5 s.
    static inline engine::Hook<bool()> runsOfferClock{[] { return false; }};

    static bool AllowDrops() { return allowDrops(); }
    static bool AllowInterruptions(bool offerWall) { return allowInterruptions(offerWall); }
    static bool RunsOfferClock() { return runsOfferClock(); }
    static bool BlockMergeInteractions() { return blockMergeInteractions(); }
    static bool AllowAutoCrateOpens() { return allowAutoCrateOpens(); }

    // ---- offline earnings: the popup may show (the steps hold it back right after an acceptance), and
    // the popup tells when it opens and when it was accepted ----
    static inline engine::Hook<bool()> shouldShowOfflineEarnings{[] { return true; }};
    static inline engine::Signal<> offlineEarningsShown;
    static inline engine::Signal<> offlineEarningsAccepted;
    static bool ShouldShowOfflineEarnings() { return shouldShowOfflineEarnings(); }
    static void DoOfflineEarnings() { offlineEarningsShown.Emit(); }
    static void AcceptedOfflineEarnings() { offlineEarningsAccepted.Emit(); }

    // ---- reports: what the board tells whoever listens (the steps subscribe to the ones they need) ----
    // The board's spaces in board order, after every save.
    static inline engine::Signal<const std::vector<garage::MergeSpace*>&> mergeStatesReported;
    // A press picked up this space (null: a press on nothing usable).
    static inline engine::Signal<garage::MergeSpace*> spaceGrabbed;
    // A release ended over this element (null: over nothing that takes cars).
    static inline engine::Signal<engine::GameObject*> droppedOnElement;
    static inline engine::Signal<garage::MergeSpace*> spaceRecalled;
    static inline engine::Signal<garage::MergeSpace*> spaceOpened;

    static void ReportMergeStates(const std::vector<garage::MergeSpace*>& spaces) {
        mergeStatesReported.Emit(spaces);
    }
    static void GrabbedSpace(garage::MergeSpace* space) { spaceGrabbed.Emit(space); }
    static void DroppedOnElement(engine::GameObject* element) { droppedOnElement.Emit(element); }
    static void RecalledSpace(garage::MergeSpace* space) { spaceRecalled.Emit(space); }
    static void OpenedSpace(garage::MergeSpace* space) { spaceOpened.Emit(space); }

    // ---- the level-up menu's check-in cue: the step machine moves on from its step before the
    // check-in when it is there; nothing while no onboarding answers ----
    static inline engine::Hook<void()> checkIn{[] {}};
    static void CheckIn() { checkIn(); }

    // ---- calls from the guidance layer: the step machine answers them when it exists ----
    // A press inside the focus circle (the step machine presses the nearest allowed button).
    static inline engine::Hook<void(engine::PointerEventData&)> pointerDown{[](engine::PointerEventData&) {}};
    // The new-car reveal closed.
    static inline engine::Hook<void()> hidMergeCarScene{[] {}};
    // The mascot's or a boss's tap button was pressed.
    static inline engine::Hook<void()> pressedCharacterButton{[] {}};

    static void OnPointerDown(engine::PointerEventData& data) { pointerDown(data); }
    static void HidMergeCarScene() { hidMergeCarScene(); }
    static void OnPressedCharacterButton() { pressedCharacterButton(); }
};

} // namespace pitlane::guidance
