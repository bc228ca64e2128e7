#pragma once
// The garage's onboarding step machine: it walks a new player from the first car to the first boss race
// (the step values of E_TUTORIALSTEP), stores the reached step under "tutorial_step" and resumes it at
// every garage start, parks it behind the offline-earnings popup and takes the race scenes' hand-overs.
// At each step it decides which HUD buttons exist, what the board and the buttons take, what the mascot
// or a boss says, and where the hand points and the focus circle opens. The script is data
// (assets/onboarding.json, read by StepTable); after the onboarding the machine keeps running the idle
// hints, the offer clock, the 12-second re-prompt ("nanny") and the queue of character talks.
//
// The garage and the menus ask it (AllowDrops, BlockMergeInteractions, BlockCarPurchases,
// AllowAutoCrateOpens, ShouldShowOfflineEarnings, AllowInterruptions, CanRaceBosses) and report to it
// (the board's signals below, and the named reports HidMergeCarScene, OnOpenedSubmenu, ...). Every gate
// is a hook answered by the scene's machine; without one, the answer is that of an onboarding that has
// not begun, and a report reaches nobody.
//
// One class in files by concern: TutorialManager.cpp (the machine: steps, resume, character and
// whitelisted buttons, offline pseudo step, race hand-overs), TutorialManagerSteps.cpp (the table's
// entry actions and the reports), TutorialManagerGates.cpp (gates, HUD buttons, pop-up gate, offer
// clock) and TutorialManagerHints.cpp (idle hints, nanny loop, character talks).

#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "engine/ui/Ui.h"
#include "game/core/Singleton.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/StepTable.h"
#include "game/guidance/TutorialStep.h"

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::engine {
class GameObject;
struct PointerEventData;
} // namespace pitlane::engine
namespace pitlane::garage {
class MergeSpace;
}

namespace pitlane::guidance {

class TutorialManager : public game::Singleton<TutorialManager> {
  public:
    static constexpr float nannyLoopPeriod = 12.0f;
    static constexpr float minTryOfferSpacing = 2.0f;
    static constexpr float maxTryOfferSpacing = 5.0f;
    static constexpr float CHARACTER_BUTTON_GRACE = 1.0f;
    static constexpr float BUTTON_PRESS_SECONDS = 0.2f;
    static constexpr float FOCUS_HIDE_SECONDS = 1.0f;
    static constexpr float FIRST_SUGGESTION_SECONDS = 8.0f;
    static constexpr float RECALL_HINT_GAP = 1.0f;
    static constexpr float OFFLINE_EARNINGS_SPACING = 5.0f;
    // A step whose buttons are all missing or inactive this long after its entry is passed over (its
    // delayed entry actions have run by then).
    static constexpr float MISSING_BUTTON_GRACE = 1.5f;
    static constexpr int GIVE_GEMS_AMOUNT = 5;
    static constexpr int SCRIPTED_RACE_SCENE = 3;
    // At most this many frames the resume waits for the saved board to be restored.
    static constexpr int RESTORE_WAIT_FRAMES = 60;

    // A talk after the onboarding: a character's messages in order, and what happens after the last.
    struct GeneralCharacterOverlay {
        int step = 0;
        E_CHARACTER character = E_CHARACTER::MASCOT;
        std::vector<std::string> messages;
        std::function<void()> endAction;

        // Moves to the next message; true once past the last.
        bool Progress();
        // The localised text of the current message; "" past the end.
        std::string CurrentMessage() const;
    };

    // ---- gates: one owner answers, the default is an onboarding that has not begun ----
    // Random crates may drop on the board.
    static inline engine::Hook<bool()> allowDrops{[] { return true; }};
    // A menu is open over the board, so it takes no touch.
    static inline engine::Hook<bool()> blockMergeInteractions{[] { return false; }};
    // Crates open by themselves after their timer.
    static inline engine::Hook<bool()> allowAutoCrateOpens{[] { return true; }};
    // The shop's buy button is ignored (a step that wants the player elsewhere).
    static inline engine::Hook<bool()> blockCarPurchases{[] { return false; }};
    // Something may pop up on the game's own initiative (offerWall: the offer wall asks).
    static inline engine::Hook<bool(bool offerWall)> allowInterruptions{[](bool) { return true; }};
    // The onboarding runs the offer clock (from its step 32 on). Until it does, the offer manager keeps
    // a plain clock of its own that asks for an offer every 2 to 5 s.
    static inline engine::Hook<bool()> runsOfferClock{[] { return false; }};

    static bool AllowDrops() { return allowDrops(); }
    static bool RunsOfferClock() { return runsOfferClock(); }
    static bool BlockMergeInteractions() { return blockMergeInteractions(); }
    static bool AllowAutoCrateOpens() { return allowAutoCrateOpens(); }
    static bool BlockCarPurchases() { return blockCarPurchases(); }
    static bool AllowInterruptions(bool offerWall) { return allowInterruptions(offerWall); }
    // Boss races may be raced (the race board's hook, answered here).
    static bool CanRaceBosses();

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

    // ---- named reports of the menus, the race board and the reveal (to the scene's machine) ----
    static void OnOpenedSubmenu();
    static void HidLevelUpMenu();
    static void AcceptedRaceRewards();
    static void Draw();
    static void GetVIPReward();
    static void BeatBossRace();
    // The race set-up: whether the next race completes the race tutorial.
    static void SetRaceTutorialCompletionIntent(bool intent);
    // A race the player won: a stored RACE_INFO_1 becomes GET_REWARD_1.
    static void ForceRaceTutorialDone();
    // The race scenes run without the garage, so the race hand-overs listen for the whole process
    // (from the game's scene registration on; once per process).
    static void ListenToRaces();
    // Whether finishing the current race completes the race tutorial.
    static bool finishRaceTutorial() { return *_finishRaceTutorial; }

    const char* TypeName() const override { return "TutorialManager"; }
    // "currentStep" (value and name), "suggesting", "talk", "queuedTalks", "whitelisted".
    void Describe(nlohmann::ordered_json& out) const override;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- the machine ----
    void SetStep(E_TUTORIALSTEP step, bool force);
    // The resume floor: the larger of the step and what the garage already proves.
    E_TUTORIALSTEP SanityCheck(E_TUTORIALSTEP step) const;
    // The step a stored value resumes at, before the floor: clamped to the table, and the steps whose
    // buttons live in menus that a restart closes resume where the menu is opened.
    static E_TUTORIALSTEP ResumeStep(int stored);
    E_TUTORIALSTEP currentStep() const { return _currentStep; }
    // Runs the action once after `waitTime` seconds (on this object; ends with the garage).
    void WaitThenDo(float waitTime, std::function<void()> action);
    // From this frame on, runs the action on the first frame the condition is false.
    void LoopThenDo(std::function<bool()> cond, std::function<void()> action);
    // Hides the focus circle after `wait` seconds if the step is still `step`.
    void DeactivateTutorialFocus(float wait, E_TUTORIALSTEP step);
    // The mascot's or a boss's tap button: the next step, the scripted race, or the talk's next line.
    void AnswerCharacterButton();
    // A tap inside the focus circle at this screen point: presses the nearest whitelisted button.
    void PressNearestButton(engine::Vector2 pointer);
    void OnPressedInteractableButton();

    // ---- gates ----
    void LockActivity();
    void UpdateUI(E_TUTORIALSTEP step);
    bool TryShowOffer();
    const std::vector<engine::Ref<engine::Button>>& interactableButtons() const {
        return _interactableButtons;
    }

    // ---- hints, nanny and talks ----
    float minSuggestionInactivity();
    void TrySuggestAction();
    void SuggestAction();
    void StopSuggesting();
    void StopInterruptions() { StopSuggesting(); }
    void ResetSuggestions();
    bool suggestingAction() const { return _suggestingAction; }
    void NannyLoop();
    void ResetNannyLoop();
    void EnqueueCharacterOverlay(E_CHARACTER character, std::function<void()> endAction,
                                 std::vector<std::string> texts);
    bool ServiceCharacterOverlayQueue();
    void DoCharacterOverlay(GeneralCharacterOverlay talk);
    void ProgressCharacterOverlay();
    void TryIntroduceNewTracks();
    static std::vector<std::string> TrackIntroductionTexts(int bossId);
    const std::optional<GeneralCharacterOverlay>& currentTalk() const { return _currentCharacterOverlay; }
    size_t queuedTalks() const { return characterOverlayQueue.size(); }

    // ---- scene data ----
    // The script; the game's table unless a test gives its own.
    const StepTable* table = nullptr;

    // ---- what the onboarding asks of other parts ----
    // The special offers make a new offer now (true when they did); by default the offer manager's
    // attempt (none without one).
    static bool MakeOffer();
    static inline engine::Hook<bool()> tryMakeOffer{[] { return MakeOffer(); }};
    // A mission prize waits (an idle hint points at the missions button).
    static inline engine::Hook<bool()> missionsShouldSuggest{[] { return false; }};

  private:
    // A submenu or one of the currency bar's menus is up.
    static bool MenusOpen();
    // The offline-earnings popup opened (the machine parks its step) and was accepted.
    void OnOfflineEarningsShown();
    void OnOfflineEarningsAccepted();
    // The focus circle's layer is up.
    static bool FocusShown();
    bool Interruptible(bool offerWall) const;
    // The table's work (TutorialManagerSteps.cpp).
    void RunEntryActions(E_TUTORIALSTEP step);
    void RunAction(const StepAction& action, E_TUTORIALSTEP step);
    void RunActions(const std::vector<StepAction>& actions, E_TUTORIALSTEP step);
    void Subscribe();
    bool ApplyRules(std::string_view on, int level = -1);
    void OnMergeStates(const std::vector<garage::MergeSpace*>& spaces);
    void OnDropped(engine::GameObject* element);
    void OnRevealHidden();
    void SpawnGiftCrate(int level);
    void TalkBy(E_CHARACTER character, const std::string& key, bool raceVisual);

    // Buttons by the table's names (TutorialManagerGates.cpp).
    engine::GameObject* FindButtonObject(const std::string& name) const;
    engine::Button* FindButton(const std::string& name) const;
    static bool Usable(const engine::Button* button);
    std::vector<engine::RectTransform*> Rects(const std::vector<std::string>& names) const;
    engine::Vector3 WorldPointOf(const std::string& name) const;
    // A button step whose buttons are all unusable moves on (MISSING_BUTTON_GRACE after entry).
    void PassOverUnusableStep();
    bool StepIsUnusable(const StepRow& row) const;

    engine::Routine StartRoutineBody();
    engine::Routine DelayedAction(float waitTime, std::function<void()> action);
    engine::Routine LoopAction(std::function<bool()> cond, std::function<void()> action);
    engine::Routine PressButton(engine::Ref<engine::Button> button);
    void ShowTalk(const GeneralCharacterOverlay& talk);
    const StepTable& Table() const;

    std::vector<engine::Ref<engine::Button>> _interactableButtons;
    std::deque<GeneralCharacterOverlay> characterOverlayQueue;
    float _nextTryOffer = -1;
    float _minSuggestionInactivity = 2;
    float _nextSuggestion = -1;
    bool _suggestingAction = false;
    bool _lastSuggestionWasUntrack = false;
    float nextNannyLoop = 0;
    E_TUTORIALSTEP _currentStep = E_TUTORIALSTEP::NONE;
    float _lastStepTime = 0;
    bool _allowDrops = true;
    std::optional<GeneralCharacterOverlay> _currentCharacterOverlay;
    E_TUTORIALSTEP _postOfflineEarningsStep = E_TUTORIALSTEP::NONE;
    float lastAcceptedEarnings = -std::numeric_limits<float>::infinity();
    // Set while PressButton invokes a button's listeners, so its own listener does not advance twice.
    bool _pressingButton = false;
    // Buttons whose presses advance their steps, so a press straight on a button (no focus layer over
    // it) moves on as a press through the circle does.
    std::vector<engine::Ref<engine::Button>> _listenedButtons;

    static inline engine::ProcessStatic<bool> _finishRaceTutorial{false};
    static inline engine::ProcessStatic<bool> _beatBossRace{false};
    static inline engine::ProcessStatic<bool> _raceListenersSet{false};
};

} // namespace pitlane::guidance
