// The step machine: entering steps, the stored step and its resume, the character and whitelisted
// buttons, the offline-earnings pseudo step and the race hand-overs.

#include "game/guidance/TutorialManager.h"

#include "engine/core/Time.h"
#include "game/core/GameEvents.h"
#include "game/core/MusicManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeableObject.h"
#include "game/guidance/TutorialFocus.h"
#include "game/menus/Submenus.h"
#include "game/menus/XPManager.h"
#include "game/race/RaceController.h"
#include "game/race/RaceMenu.h"
#include "game/services/AnalyticsManager.h"
#include "game/startup/LoadingScreen.h"

#include <algorithm>

namespace pitlane::guidance {

using Step = E_TUTORIALSTEP;
using game::Util;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {

float Now() {
    return engine::Time::time();
}

Step AsStep(int value) {
    return static_cast<Step>(value);
}

} // namespace

// ---- the named reports: to the scene's machine, if there is one ----

void TutorialManager::OnOpenedSubmenu() {
    if (TutorialManager* t = Instance()) t->ApplyRules("submenu");
}

void TutorialManager::HidLevelUpMenu() {
    if (TutorialManager* t = Instance()) t->ApplyRules("levelUpHidden");
}

void TutorialManager::AcceptedRaceRewards() {
    if (TutorialManager* t = Instance()) t->ApplyRules("raceRewards");
}

void TutorialManager::Draw() {
    if (TutorialManager* t = Instance()) t->ApplyRules("draw");
}

void TutorialManager::GetVIPReward() {
    if (TutorialManager* t = Instance()) t->ApplyRules("vipReward");
}

void TutorialManager::BeatBossRace() {
    Util::Log("TutorialManager ->击败老板赛");
    TutorialManager* t = Instance();
    // Only a machine standing at DEFEAT_BOSS_1 can use the win at once. Otherwise, also with no
    // machine in the scene, the win is kept in a static flag that SetStep spends when it reaches
    // that step.
    if (t && t->_currentStep == Step::DEFEAT_BOSS_1) {
        t->ApplyRules("bossWon");
        return;
    }
    _beatBossRace = true;
}

void TutorialManager::OnOfflineEarningsShown() {
    // A second report must not park the pseudo step over the real one, or accepting the popup
    // would lead back into the pseudo step.
    if (_currentStep == Step::___OFFLINE_EARNINGS) return;
    Util::Log("DO OFFLINE EARNINGS");
    _postOfflineEarningsStep = _currentStep;
    SetStep(Step::___OFFLINE_EARNINGS, false);
}

void TutorialManager::OnOfflineEarningsAccepted() {
    if (_currentStep == Step::___OFFLINE_EARNINGS && _postOfflineEarningsStep != Step::NONE) {
        const Step parked = _postOfflineEarningsStep;
        // The parked step is taken out before it is entered, so a repeated acceptance finds
        // nothing to restore.
        _postOfflineEarningsStep = Step::NONE;
        SetStep(parked, false);
    }
    lastAcceptedEarnings = Now();
}

void TutorialManager::ListenToRaces() {
    // These handlers have no owner and call static functions, so they need no machine. The flag
    // keeps every later garage start from subscribing them again.
    if (*_raceListenersSet) return;
    _raceListenersSet = true;
    race::RaceController::raceTutorialCompletionIntent.Subscribe(
        nullptr, [](bool intent) { SetRaceTutorialCompletionIntent(intent); });
    race::RaceController::raceTutorialForcedDone.Subscribe(nullptr, [] { ForceRaceTutorialDone(); });
}

bool TutorialManager::CanRaceBosses() {
    return race::RaceMenu::canRaceBosses();
}

void TutorialManager::SetRaceTutorialCompletionIntent(bool intent) {
    _finishRaceTutorial = intent;
}

void TutorialManager::ForceRaceTutorialDone() {
    // This works on the stored value because the race scenes have no machine; the next garage
    // start picks it up. Any other stored step stays as it is, so a later race win cannot set a
    // player back.
    if (ZeltPlayerPrefs::GetInt(keys::TUTORIAL_STEP, +Step::INTRODUCTION_1) != +Step::RACE_INFO_1) return;
    ZeltPlayerPrefs::SetInt(keys::TUTORIAL_STEP, +Step::GET_REWARD_1);
    Util::Log("<color=red>forced race tutorial done</color>");
}

// ---- lifecycle ----

void TutorialManager::Awake() {
    Singleton::Awake();
    // A duplicate must leave before the hooks are set, or its answers would replace those of the
    // live machine.
    if (isDuplicate()) return;
    ListenToRaces();
    allowDrops.Set(this, [this] { return _allowDrops; });
    checkIn.Set(this, [this] { ApplyRules("checkIn"); });
    pointerDown.Set(this, [this](engine::PointerEventData& data) { PressNearestButton(data.position); });
    hidMergeCarScene.Set(this, [this] { OnRevealHidden(); });
    pressedCharacterButton.Set(this, [this] { AnswerCharacterButton(); });
    // The gates here compare step values as numbers, so the order of E_TUTORIALSTEP is part of
    // their meaning and a step inserted in the wrong place would shift them.
    runsOfferClock.Set(this, [this] { return +_currentStep >= +Step::NEW_4; });
    blockMergeInteractions.Set(this, [] { return MenusOpen(); });
    allowAutoCrateOpens.Set(this, [this] {
        return !_suggestingAction && +_currentStep >= +Step::NEW_4 && !FocusShown() && !MenusOpen();
    });
    // At these two steps buying stops once the board counts two objects, the pair a merge takes.
    // At every other step, or without a board, purchases pass.
    blockCarPurchases.Set(this, [this] {
        if (_currentStep != Step::BUY_1 && _currentStep != Step::MERGE_1) return false;
        garage::MergeArea* board = garage::MergeArea::Instance();
        return board && board->NumMergeableObjects(-1) > 1;
    });
    // The last acceptance starts at minus infinity, so the first popup is not held back. After one
    // accepted at 20 s the answer stays false up to and including 25 s.
    shouldShowOfflineEarnings.Set(this,
                                  [this] { return Now() - lastAcceptedEarnings > OFFLINE_EARNINGS_SPACING; });
    allowInterruptions.Set(this, [this](bool offerWall) { return Interruptible(offerWall); });
    race::RaceMenu::canRaceBosses.Set(this, [this] { return +_currentStep > +Step::VIP_DRAW_EXIT; });
    race::RaceMenu::bossRaceBeaten.Subscribe(this, [] { BeatBossRace(); });
    race::RaceMenu::acceptedRaceRewards.Subscribe(this, [] { AcceptedRaceRewards(); });
    game::events::submenuOpened.Subscribe(this,
                                          [](const game::events::SubmenuOpened&) { OnOpenedSubmenu(); });
    menus::Submenus::leavingLevelUp.Subscribe(this, [] { HidLevelUpMenu(); });
    Subscribe();
}

void TutorialManager::Start() {
    StartRoutine(StartRoutineBody());
}

engine::Routine TutorialManager::StartRoutineBody() {
    co_await engine::Wait::Frames(1);
    // The resume floor reads the board, so the saved board is restored first.
    garage::MergeArea* board = garage::MergeArea::Instance();
    // The board is looked up anew each frame because it can go away during the wait. After 60
    // frames the resume goes on with whatever the board holds, and with no board it does not wait
    // here at all.
    for (int frame = 0; board && !board->stateLoaded() && frame < RESTORE_WAIT_FRAMES; ++frame) {
        co_await engine::Wait::Frames(1);
        board = garage::MergeArea::Instance();
    }
    const int stored = ZeltPlayerPrefs::GetInt(keys::TUTORIAL_STEP, +Step::INTRODUCTION_1);
    Util::LogFormat("<color=red>step from load is {0}</color>", stored);
    Step step = SanityCheck(ResumeStep(stored));
    if (step == Step::VIP_DRAW_BUY) step = Step::BOSS_CHALLENGE_2;
    Util::LogFormat("<color=red>step from after sanity is {0}</color>", +step);
    if (+step != stored)
        Util::LogFormat("<color=red>*** 改变 {0} -> {1} after sanity check</color>", stored, +step);
    // The race set-up announced that this race completes the tutorial, so the resume moves past
    // the race step. The flag is cleared at the end of this routine, or a later garage start would
    // skip the step again.
    if (step == Step::RACE_INFO_1 && *_finishRaceTutorial) step = Step::GET_REWARD_1;
    // The popup may open before the resume is done. The step is then only parked, and
    // OnOfflineEarningsAccepted enters it.
    if (_currentStep == Step::___OFFLINE_EARNINGS)
        _postOfflineEarningsStep = step;
    else
        SetStep(step, false);
    _finishRaceTutorial = false;
}

void TutorialManager::Update() {
    NannyLoop();
    // An offer takes precedence: a hint is tried only on frames where no offer was made.
    if (!TryShowOffer()) TrySuggestAction();
}

const StepTable& TutorialManager::Table() const {
    return table ? *table : StepTable::Assets();
}

// ---- steps ----

E_TUTORIALSTEP TutorialManager::ResumeStep(int stored) {
    const int clamped = std::clamp(stored, FIRST_STEP, LAST_STEP);
    if (clamped != stored)
        Util::LogFormat("A stored onboarding step of {0} is outside the table; taken as {1}", stored,
                        clamped);
    switch (AsStep(clamped)) {
    // The speed-boost, check-in and prize-wheel menus are shut after a restart: resume where the menu
    // is opened, so there is a button to press.
    case Step::SPEED_BOOST_BUY:
    case Step::SPEED_BOOST_EXIT:
        return Step::SPEED_BOOST_MENU;
    case Step::CHECK_IN_BUY:
        return Step::CHECK_IN_BTN;
    case Step::VIP_DRAW_BUY:
    case Step::VIP_DRAW_GET:
    case Step::VIP_DRAW_EXIT:
        return Step::BOSS_CHALLENGE_2;
    default:
        return AsStep(clamped);
    }
}

// Every check that holds overwrites the floor, so the last one wins and they must stay in order of
// progress. With two level 1 cars and unlock level 2, the floor goes through MERGE_2 and ends at
// GOOD_JOB_2. Without a board the counts are 0, and only unlocks, the player's level and the
// highest track raise it.
E_TUTORIALSTEP TutorialManager::SanityCheck(E_TUTORIALSTEP step) const {
    garage::MergeArea* board = garage::MergeArea::Instance();
    auto count = [board](int level) { return board ? board->NumMergeableObjects(level) : 0; };
    const int unlocked = garage::MergeableObject::HighestUnlockLevel();
    Step floor = Step::INTRODUCTION_1;
    if (count(0) >= 2) floor = Step::MERGE_1;
    if (unlocked >= 1) floor = Step::GOOD_JOB_1;
    if (count(1) >= 1) floor = Step::TRACK_1;
    if (count(1) >= 2) floor = Step::MERGE_2;
    if (unlocked >= 2) floor = Step::GOOD_JOB_2;
    if (count(2) >= 1) floor = Step::TRACK_2;
    if (menus::XPManager::GetCurrentLevel() >= 2) floor = Step::GOOD_JOB_4;
    if (unlocked >= 3) floor = Step::TRACK_3;
    if (unlocked >= 4) floor = Step::BOSS_CHALLENGE_1_A;
    if (unlocked >= 5) floor = Step::SPEED_BOOST_INFO;
    if (unlocked >= 7) floor = Step::MISSIONS_INFO;
    if (unlocked >= 9) floor = Step::BOOSTS_INFO;
    if (ZeltPlayerPrefs::GetInt(keys::HIGHEST_TRACK, 0) >= 1) floor = Step::POST_ONBOARDING_0;
    // Taking the larger value means the check can move a player forward but never back.
    return AsStep(std::max(+step, +floor));
}

void TutorialManager::SetStep(E_TUTORIALSTEP step, bool force) {
    _lastStepTime = Now();
    Util::LogFormat("<color=yellow>设置教程步骤 {0}</color>", +step);
    // Setting the current step again without force skips the entry work, yet still restarts the
    // character button's grace and the nanny loop. Force repeats the entry and leaves a running
    // hint alone.
    if (step != _currentStep || force) {
        if (!force) StopSuggesting();
        // The interface and the entry actions run while _currentStep still holds the step being
        // left, which is why the new one is passed to them.
        UpdateUI(step);
        services::AnalyticsManager::ReachedTutorialStep(std::string(StepName(step)));
        RunEntryActions(step);
    }
    _currentStep = step;
    // The pseudo step is never stored, so a restart with the popup open resumes at the real step.
    if (step != Step::___OFFLINE_EARNINGS) ZeltPlayerPrefs::SetInt(keys::TUTORIAL_STEP, +step);
    LockActivity();
    ServiceCharacterOverlayQueue();
    if (*_beatBossRace && _currentStep == Step::DEFEAT_BOSS_1) {
        // The flag is spent before the nested call. That call completes the entry of
        // POST_ONBOARDING_0, so returning here keeps the rest from running for a step already
        // left.
        _beatBossRace = false;
        SetStep(Step::POST_ONBOARDING_0, false);
        return;
    }
    TryIntroduceNewTracks();
    ResetNannyLoop();
    // A step waiting on buttons or a menu that are not there is passed over rather than left hanging.
    if (const StepRow* row = Table().Row(+step); row && (!row->gate.buttons.empty() || !row->needs.empty())) {
        const Step entered = step;
        // The timer remembers the step it was started for and does nothing if the machine has
        // moved on, so it cannot pass over a later step.
        WaitThenDo(MISSING_BUTTON_GRACE, [this, entered] {
            if (_currentStep == entered) PassOverUnusableStep();
        });
    }
}

void TutorialManager::WaitThenDo(float waitTime, std::function<void()> action) {
    StartRoutine(DelayedAction(waitTime, std::move(action)));
}

// The action is taken by value so that the coroutine's frame owns it through the wait; a reference
// would dangle once WaitThenDo has returned.
engine::Routine TutorialManager::DelayedAction(float waitTime, std::function<void()> action) {
    co_await engine::Wait::Seconds(waitTime);
    if (action) action();
}

void TutorialManager::LoopThenDo(std::function<bool()> cond, std::function<void()> action) {
    StartRoutine(LoopAction(std::move(cond), std::move(action)));
}

engine::Routine TutorialManager::LoopAction(std::function<bool()> cond, std::function<void()> action) {
    // The condition is tested before any wait, so one that is already false, or empty, lets the
    // action run without losing a frame.
    while (cond && cond())
        co_await engine::Wait::NextFrame();
    if (action) action();
}

void TutorialManager::DeactivateTutorialFocus(float wait, E_TUTORIALSTEP step) {
    // The layer is looked up after the wait, as it may be gone by then. The step comparison
    // protects a circle that a later step has opened.
    WaitThenDo(wait, [this, step] {
        TutorialFocus* focus = TutorialFocus::Instance();
        if (focus && _currentStep == step) focus->Deactivate();
    });
}

// ---- the two advancing inputs ----

void TutorialManager::AnswerCharacterButton() {
    // Taps in the first second of a step are dropped, so a quick double tap does not skip the next
    // talk. For a step entered at 10.0 s, a tap at 10.4 s is ignored and one at 11.0 s counts.
    if (Now() - _lastStepTime < CHARACTER_BUTTON_GRACE) return;
    const StepRow* row = Table().Row(+_currentStep);
    if (row && row->character) {
        // The character button has no target of its own in the table, so a row with this flag must
        // be followed by the step it leads to.
        SetStep(AsStep(+_currentStep + 1), false);
    } else if (row && row->raceButton) {
        race::RaceController::SetTutorialParameters();
        if (game::MusicManager* music = game::MusicManager::Instance()) music->StopMusic();
        if (game::LoadingScreen* loading = game::LoadingScreen::Instance())
            loading->LoadScene(SCRIPTED_RACE_SCENE);
    } else {
        // A step with neither flag, or without a row, leaves the tap to the character talk in
        // progress.
        ProgressCharacterOverlay();
    }
}

void TutorialManager::PressNearestButton(engine::Vector2 pointer) {
    engine::Button* nearest = nullptr;
    float best = 0;
    for (const auto& ref : _interactableButtons) {
        engine::Button* button = ref.Get();
        if (!button) continue;
        auto* rect = dynamic_cast<engine::RectTransform*>(button->transform());
        engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
        if (!canvas) continue;
        const engine::Vector2 at = rect->ScreenCenter();
        const float d = glm::distance(at, pointer);
        // Distance runs to each button's centre, so a tap need not hit a button: with centres 40
        // and 90 pixels away, the first is pressed. On a tie the earlier entry of the whitelist
        // stays. Buttons that are gone or on no canvas were passed over above.
        if (!nearest || d < best) {
            nearest = button;
            best = d;
        }
    }
    if (nearest) StartRoutine(PressButton(engine::Ref<engine::Button>(nearest)));
}

engine::Routine TutorialManager::PressButton(engine::Ref<engine::Button> button) {
    if (engine::Button* b = button.Get())
        engine::ButtonAnimator()(b->gameObject(), engine::Selectable::PRESSED_TRIGGER);
    co_await engine::Wait::Seconds(BUTTON_PRESS_SECONDS);
    // The button can be destroyed during the press animation, so it is fetched again through the
    // reference rather than kept as a pointer.
    engine::Button* b = button.Get();
    if (!b) co_return;
    engine::ButtonAnimator()(b->gameObject(), engine::Selectable::NORMAL_TRIGGER);
    _pressingButton = true;
    b->onClick.Invoke();
    _pressingButton = false;
    // The button's own listeners have run by now and may have changed the step; the row applied
    // next is that of the step current after them.
    OnPressedInteractableButton();
}

void TutorialManager::OnPressedInteractableButton() {
    const StepRow* row = Table().Row(+_currentStep);
    if (!row || (row->press < 0 && !row->pressCleanUp)) return;
    if (row->pressCleanUp) {
        if (CharacterOverlayController* overlay = CharacterOverlayController::Instance())
            overlay->StopPointing();
        if (TutorialFocus* focus = TutorialFocus::Instance()) {
            // The circle opens smoothly to the whole screen before the layer is hidden a second
            // later, so the dimming fades instead of vanishing. That timer acts only while this
            // step is still current.
            focus->Activate();
            focus->Clear(false);
        }
        DeactivateTutorialFocus(FOCUS_HIDE_SECONDS, _currentStep);
        if (garage::MergeArea* board = garage::MergeArea::Instance()) board->UnlockInteractions();
    }
    // The move comes last because the clean-up belongs to the step being left; after SetStep it
    // would undo the pointing and focus that the new step's entry has just set up.
    if (row->press >= 0) SetStep(AsStep(row->press), false);
}

} // namespace pitlane::guidance
