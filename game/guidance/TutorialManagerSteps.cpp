// The step table at work: each step's entry actions (now or after their delay) and the reports of the
// board, the menus and the reveal that move a step on.

#include "engine/core/Input.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeCarScene.h"
#include "game/garage/MergeSpace.h"
#include "game/garage/MergeableObject.h"
#include "game/guidance/TutorialFocus.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/Submenus.h"
#include "game/race/RaceMenu.h"
#include "game/services/AnalyticsManager.h"

#include <cmath>

namespace pitlane::guidance {

using Step = E_TUTORIALSTEP;
using game::Localizer;
using game::Util;
using Overlay = CharacterOverlayController;

namespace {

constexpr float POINT_BUY_ROTATION = -230.0f;
constexpr float REPORT_HINT_DELAY = 0.5f;

// "BOSS_3" as a character; the first boss for a name that is none.
E_CHARACTER CharacterFromName(const std::string& name) {
    // The order must match the values of E_CHARACTER, because the index of the match is cast
    // straight to the enum: "BOSS_3" is found at index 3 and becomes the character with value 3.
    static constexpr const char* names[] = {"MASCOT", "BOSS_1", "BOSS_2", "BOSS_3",
                                            "BOSS_4", "BOSS_5", "BOSS_6"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i]) return static_cast<E_CHARACTER>(i);
    return E_CHARACTER::BOSS_1;
}

} // namespace

// Connects the board's and the offline popup's signals to the current step. Grab, recall and open
// go straight to ApplyRules with the level of the space, so a rule can ask for a certain level; a
// null space is dropped because it has no level to match. The other signals have handlers of their
// own.
void TutorialManager::Subscribe() {
    mergeStatesReported.Subscribe(this,
                                  [this](const std::vector<garage::MergeSpace*>& s) { OnMergeStates(s); });
    spaceGrabbed.Subscribe(this, [this](garage::MergeSpace* space) {
        if (space) ApplyRules("grab", space->Level());
    });
    droppedOnElement.Subscribe(this, [this](engine::GameObject* element) { OnDropped(element); });
    offlineEarningsShown.Subscribe(this, [this] { OnOfflineEarningsShown(); });
    offlineEarningsAccepted.Subscribe(this, [this] { OnOfflineEarningsAccepted(); });
    spaceRecalled.Subscribe(this, [this](garage::MergeSpace* space) {
        Util::LogFormat("召回步骤 {0}", +_currentStep);
        if (space) ApplyRules("recalled", space->Level());
    });
    spaceOpened.Subscribe(this, [this](garage::MergeSpace* space) {
        Util::LogFormat("打开第{0}步引导", +_currentStep);
        if (space) ApplyRules("opened", space->Level());
    });
}

// A step without a row in the table has no entry actions, and entering it does nothing here.
void TutorialManager::RunEntryActions(E_TUTORIALSTEP step) {
    if (const StepRow* row = Table().Row(+step)) RunActions(row->entry, step);
}

// Starts the actions in table order without waiting for the delayed ones. With delays of 0.5 and
// 0, the second action therefore runs first. A "step" action run on the spot changes the current
// step while the loop goes on, and the actions after it still get the step they were listed for.
void TutorialManager::RunActions(const std::vector<StepAction>& actions, E_TUTORIALSTEP step) {
    for (const StepAction& action : actions) {
        if (action.after > 0) {
            // Delayed actions run as scheduled, even once the step has changed (the table's own checks
            // aside); the table outlives the garage scene, so the action is held by address.
            const StepAction* held = &action;
            // The step captured is the one the list belongs to, not the one current when the delay
            // ends; "rewardsCheck" compares the two to notice that the player has moved on.
            WaitThenDo(action.after, [this, held, step] { RunAction(*held, step); });
        } else {
            RunAction(action, step);
        }
    }
}

// Sets the look of the speaker's button before the character pops in. The mascot and the bosses
// have separate setters, so the choice follows the character. The key is localized here, and
// callers pass the key and not the text.
void TutorialManager::TalkBy(E_CHARACTER character, const std::string& key, bool raceVisual) {
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    if (!overlay) return;
    if (character == E_CHARACTER::MASCOT)
        overlay->SetMascotButtonVisual(raceVisual);
    else
        overlay->SetBossButtonVisual(raceVisual);
    overlay->PopInCharacter(character, Localizer::String(key), true, false);
}

// Carries out one table action by its verb. The board, the focus circle and the overlay are looked
// up on each call, since a delayed action may run when one of them no longer exists; a verb whose
// target is missing then does nothing. Arguments are read by position, so a verb that takes one
// relies on the table to supply it.
void TutorialManager::RunAction(const StepAction& a, E_TUTORIALSTEP step) {
    const std::string& v = a.verb;
    garage::MergeArea* board = garage::MergeArea::Instance();
    TutorialFocus* focus = TutorialFocus::Instance();
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    // focus circle
    if (v == "show") {
        if (focus) focus->Activate();
    } else if (v == "hide") {
        if (focus) focus->Deactivate();
    } else if (v == "dim") {
        if (focus) focus->SetRadius(0, true);
    } else if (v == "shut") {
        if (focus) focus->SetRadius(0, false);
    } else if (v == "close" || v == "closeSlowly") {
        if (focus) focus->Close(true, v == "close");
    } else if (v == "open" || v == "openAtOnce") {
        if (focus) focus->Clear(v == "openAtOnce");
    } else if (v == "free") {
        if (focus) focus->Clear(false);
        // The hiding is handed the step that listed this action, while the circle is cleared at
        // once.
        DeactivateTutorialFocus(FOCUS_HIDE_SECONDS, step);
    } else if (v == "centreTop") {
        // Rounding down keeps the centre on a whole pixel when the width is odd: 1125 / 2 is 562.5
        // and becomes 562.
        if (focus) focus->SetPosition(engine::Vector2(std::floor(engine::Screen::width() / 2.0f), 0), true);
    } else if (v == "focus") {
        if (focus) focus->FocusUI(Rects(a.args), 1, false);
    } else if (v == "iris") {
        // The rects are found once so that both focus calls below aim at the same targets. The
        // radius is set to 0 between them, which makes the second call start from a shut circle on
        // that target.
        const auto rects = Rects(a.args);
        if (focus) {
            focus->FocusUI(rects, 1, true);
            focus->SetRadius(0, true);
            focus->FocusUI(rects, 1, false);
        }
    } else if (v == "focusEarnings") {
        // The panel's parts, not the panel itself; a panel with no parts is focused whole.
        std::vector<engine::RectTransform*> parts;
        if (engine::GameObject* panel = FindButtonObject("earnings")) {
            // The search can return the panel's own rect along with those below it, so rects that
            // sit on the panel object are filtered out.
            for (engine::RectTransform* rect : panel->GetComponentsInChildren<engine::RectTransform>())
                if (rect->gameObject() != panel) parts.push_back(rect);
            if (parts.empty())
                if (auto* own = dynamic_cast<engine::RectTransform*>(panel->transform()))
                    parts.push_back(own);
        }
        // With no panel found the list is empty, and the circle is still called with it.
        if (focus) focus->FocusUI(parts, 1, false);
    }
    // characters, bubble and hand
    else if (v == "out") {
        if (overlay) overlay->PopOutCharacter();
    } else if (v == "bubbleOut") {
        if (overlay) overlay->PopOutSpeechBubble();
    } else if (v == "stop") {
        if (overlay) overlay->StopPointing();
    } else if (v == "mascot" || v == "raceMascot") {
        TalkBy(E_CHARACTER::MASCOT, a.args[0], v == "raceMascot");
    } else if (v == "boss") {
        TalkBy(E_CHARACTER::BOSS_1, a.args[0], false);
    } else if (v == "bubble") {
        if (overlay) overlay->PopInSpeechBubble(Localizer::String(a.args[0]));
    } else if (v == "pointBuy") {
        // The button is looked up first so that no point is asked for when it is not there.
        if (FindButtonObject("buyCarButton"))
            if (overlay) overlay->PointAtWorldPoint(WorldPointOf("buyCarButton"), POINT_BUY_ROTATION, true);
    } else if (v == "pointAt") {
        if (overlay && FindButtonObject(a.args[0]))
            overlay->PointAtWorldPoint(WorldPointOf(a.args[0]), 0, false);
    }
    // the board
    else if (v == "spaces" || v == "spacesAtOnce") {
        if (board) board->FocusSpaces(a.IntArg(0), v == "spacesAtOnce");
    } else if (v == "first" || v == "firstCrated") {
        if (board) board->PointAtFirst(a.IntArg(0), v == "firstCrated");
    } else if (v == "between") {
        if (board) board->PointBetween(a.IntArg(0));
    } else if (v == "toTrack") {
        if (board) board->PointBetweenActionArea(a.IntArg(0));
    } else if (v == "putBestOnTrack") {
        if (board) board->TryPutHighestCarOnTrack();
    } else if (v == "giftCrate") {
        SpawnGiftCrate(a.IntArg(0));
    }
    // the machine and the menus
    else if (v == "step") {
        // The clamp keeps a table value inside the enum before the cast: 70 would become 58, the
        // last step.
        SetStep(static_cast<Step>(std::clamp(a.IntArg(0), FIRST_STEP, LAST_STEP)), false);
    } else if (v == "report") {
        services::AnalyticsManager::TutorialStep(a.args[0], a.Rest(1), true);
    } else if (v == "rewardsCheck") {
        const menus::CurrencyUI* bar = menus::CurrencyUI::Instance();
        // Moves on only if the player is still in the step that listed this check and no race
        // rewards are showing. A missing currency bar counts as no rewards, so the onboarding does
        // not stall without it.
        if (_currentStep == step && !(bar && bar->IsRaceRewardsActive()))
            SetStep(static_cast<Step>(a.IntArg(0)), false);
    } else if (v == "raceMenu") {
        // Straight after the race talk the player is given gems; a resumed step shows the button.
        if (_currentStep == Step::GIVE_GEMS_1) {
            menus::CurrencyUI::GiveRewardedGems(GIVE_GEMS_AMOUNT, 0, 0.65f, 50, 1, 0, 360, 1, true);
            if (focus) {
                focus->Activate();
                focus->SetRadius(0, true);
                focus->Clear(false);
            }
        } else {
            if (focus) {
                focus->Activate();
                focus->FocusUI(Rects({"raceButton"}), 1, true);
                focus->SetRadius(0, true);
            }
        }
    } else if (v == "purgeRaces") {
        if (race::RaceMenu* races = race::RaceMenu::Instance()) races->PurgeRaces();
    } else if (v == "openBoosts") {
        if (menus::Submenus* submenus = menus::Submenus::Instance())
            submenus->OpenSubmenu(menus::SubmenuType::BOOSTS, true);
    } else if (v == "afterMenusStep") {
        const Step next = static_cast<Step>(a.IntArg(0));
        LoopThenDo([] { return MenusOpen(); }, [this, next] { SetStep(next, false); });
    } else if (v == "reshowTalk") {
        // A talk that the offline popup hid comes back with the step.
        if (_currentCharacterOverlay) ShowTalk(*_currentCharacterOverlay);
    } else {
        // An unknown verb is logged and skipped; the rest of the list still runs.
        Util::LogFormat("The onboarding has no action '{0}'", v);
    }
}

// Can be run again without harm: entering the step a second time finds the crate of that level and
// adds no other.
void TutorialManager::SpawnGiftCrate(int level) {
    garage::MergeArea* board = garage::MergeArea::Instance();
    // Until the board's state is loaded, the search for an existing crate would look at an
    // incomplete board, and the save below would store it.
    if (!board || !board->stateLoaded()) return;
    for (garage::MergeSpace* space : board->Spaces())
        if (space && space->IsCrated() && space->IsLevel(level)) return; // the gift is there already
    board->SpawnMergeableObject(level);
    // Saved at once: a kill before the next save must not lose the crate the next step opens.
    board->SaveState();
}

// Runs the current step's rules for one event and tells whether at least one matched. Matching
// rules without a target step all run, in table order; the first match with a target moves the
// step and ends the search.
bool TutorialManager::ApplyRules(std::string_view on, int level) {
    // Copied because the actions may change the current step; the rules and their actions belong
    // to the step in which the event arrived.
    const Step step = _currentStep;
    bool applied = false;
    for (const StepRule* rule : Table().Rules(+step, on)) {
        // A negative level in the rule accepts all levels. For an event of level 0, a rule with -1
        // matches, one with 0 matches and one with 1 is skipped.
        if (rule->level >= 0 && rule->level != level) continue;
        applied = true;
        // The actions go before the step change, so the immediate ones are done before the new
        // step is set.
        RunActions(rule->actions, step);
        if (rule->to >= 0) {
            SetStep(static_cast<Step>(rule->to), false);
            break;
        }
    }
    return applied;
}

// Checks a board report against three kinds of rule in turn: the number of occupied spaces, a car
// of a given level, and the first merge. Each step change returns at once, so one report moves the
// onboarding at most one step from here.
void TutorialManager::OnMergeStates(const std::vector<garage::MergeSpace*>& spaces) {
    const Step step = _currentStep;
    for (const StepRule* rule : Table().Rules(+step, "report")) {
        int occupied = 0;
        for (const garage::MergeSpace* s : spaces)
            if (s && s->IsOccupied()) ++occupied;
        // With a minimum of 2, one occupied space falls through to the bubble below and two move
        // the step. With a minimum of 1 a single car already moves it, and the bubble is not
        // reached.
        if (occupied >= rule->min) {
            SetStep(static_cast<Step>(rule->to), false);
            return;
        }
        if (occupied == 1 && !rule->bubble.empty())
            if (CharacterOverlayController* overlay = CharacterOverlayController::Instance())
                overlay->PopInSpeechBubble(Localizer::String(rule->bubble));
    }
    // One space of the wanted level is enough, wherever it is on the board.
    for (const StepRule* rule : Table().Rules(+step, "reportLevel"))
        for (const garage::MergeSpace* s : spaces)
            if (s && s->IsLevel(rule->level)) {
                SetStep(static_cast<Step>(rule->to), false);
                return;
            }
    for (const StepRule* rule : Table().Rules(+step, "merge1")) {
        // Two open level-0 cars are to be merged; a crate among them is pointed at first.
        int open = 0;
        // The scan stops at the first crated level-0 space, which gets a hint, or at the first
        // level-1 car, which means the merge is done. Open level-0 cars are merely counted.
        for (const garage::MergeSpace* s : spaces) {
            if (!s) continue;
            if (s->IsLevel(0)) {
                if (s->IsCrated()) {
                    // The board is looked up again when the delay ends, because it may be gone by
                    // then; nothing of this report is kept for the hint.
                    WaitThenDo(REPORT_HINT_DELAY, [] {
                        if (garage::MergeArea* board = garage::MergeArea::Instance())
                            board->PointAtFirst(0, true);
                    });
                    return;
                }
                ++open;
            }
            if (s->IsLevel(1)) {
                SetStep(static_cast<Step>(rule->to), false);
                return;
            }
        }
        if (open >= 2) {
            // The rule is held by address and its bubble key is read after the delay, which works
            // as long as the step table stays in place.
            const StepRule* held = rule;
            WaitThenDo(REPORT_HINT_DELAY, [held] {
                if (CharacterOverlayController* overlay = CharacterOverlayController::Instance())
                    overlay->PopInSpeechBubble(Localizer::String(held->bubble));
                if (garage::MergeArea* board = garage::MergeArea::Instance()) board->PointBetween(0);
            });
        }
    }
}

// A drop on the track tries the "drop" rules, and one without a match does nothing more. A null
// element has no ActionArea, so it counts as a drop elsewhere.
void TutorialManager::OnDropped(engine::GameObject* element) {
    const bool onTrack = element && element->GetComponent<garage::ActionArea>();
    if (onTrack && ApplyRules("drop")) return;
    if (!onTrack) ApplyRules("dropElsewhere");
}

// Decides what follows once the reveal is hidden. A step that waits for an unlock comes first,
// then a step that holds the reveal back; otherwise the next boss, if there is one, is introduced
// by a queued talk.
void TutorialManager::OnRevealHidden() {
    const StepRow* row = Table().Row(+_currentStep);
    if (row && row->revealUnlock >= 0) {
        // With revealUnlock at 4, a highest unlock of 4 or more goes to the step with the next
        // value, while 3 stays. Either way the return below keeps the boss talk from being queued
        // during such a step.
        if (garage::MergeableObject::HighestUnlockLevel() >= row->revealUnlock)
            SetStep(static_cast<Step>(+_currentStep + 1), false);
        return;
    }
    if (row && row->revealWaits) return;
    const race::RaceMenu* races = race::RaceMenu::Instance();
    int boss = 0;
    std::string character;
    std::vector<std::string> texts;
    // The call fills in the boss, the character name and the texts; when it returns false there is
    // nothing to announce.
    if (!races || !races->RevealNextBoss(boss, character, texts)) return;
    EnqueueCharacterOverlay(
        CharacterFromName(character),
        [boss] {
            // The race menu is looked up again here, since the pointer checked above may no longer
            // hold when the callback runs.
            if (race::RaceMenu* board = race::RaceMenu::Instance()) board->SetAvailableBossRace(boss);
        },
        texts);
}

void TutorialManager::Describe(nlohmann::ordered_json& out) const {
    out["currentStep"] = +_currentStep;
    out["stepName"] = std::string(StepName(_currentStep));
    out["suggesting"] = _suggestingAction;
    // With no talk on screen the key is still written, with a JSON null, so readers can count on
    // finding it.
    out["talk"] = _currentCharacterOverlay
                      ? nlohmann::ordered_json(_currentCharacterOverlay->CurrentMessage())
                      : nlohmann::ordered_json();
    out["queuedTalks"] = characterOverlayQueue.size();
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    // Buttons that no longer exist give null here and are left out of the list.
    for (const auto& b : _interactableButtons)
        if (const engine::Button* button = b.Get()) buttons.push_back(button->transform()->Path());
    out["whitelisted"] = buttons;
}

} // namespace pitlane::guidance
