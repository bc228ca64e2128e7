// What keeps the player moving: the idle hints after a pause without touches, the nanny that re-shows
// a talk step every 12 s (or re-applies the gates), and the queue of character talks (boss reveals and
// new-track introductions) shown once the onboarding is done.

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "game/core/Localizer.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/NewTrackShim.h"
#include "game/guidance/TutorialFocus.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/ProfileMenu.h"
#include "game/race/RaceMenu.h"
#include "game/track/TrackCamera.h"

#include <algorithm>

namespace pitlane::guidance {

using Step = E_TUTORIALSTEP;
using game::Localizer;
using game::Util;
using game::ZeltPlayerPrefs;
using Overlay = CharacterOverlayController;
namespace keys = game::keys;

namespace {

float Now() {
    return engine::Time::time();
}

// Turns the hand for the buy button; the mission and race hints pass 0.
constexpr float POINT_BUY_ROTATION = -230.0f;

} // namespace

// ---- talks ----

bool TutorialManager::GeneralCharacterOverlay::Progress() {
    // Returns true once the talk is over. With three messages, step goes 0 to 1 and 2 with false,
    // then to 3 with true.
    ++step;
    return step >= static_cast<int>(messages.size());
}

std::string TutorialManager::GeneralCharacterOverlay::CurrentMessage() const {
    // Out of range gives an empty string, which also covers a talk queued without any messages.
    // The stored texts are keys and are localized only when shown.
    if (step < 0 || step >= static_cast<int>(messages.size())) return {};
    return Localizer::String(messages[static_cast<size_t>(step)]);
}

// ---- idle hints ----

float TutorialManager::minSuggestionInactivity() {
    // The wait grows with the highest unlocked level, from 2 s at level 4 or below to 10 s at
    // level 12 or above. Level 8 gives t = 0.5 and so 6 s.
    const int level = garage::MergeableObject::HighestUnlockLevel();
    const float t = std::clamp((static_cast<float>(level) - 4.0f) / (12.0f - 4.0f), 0.0f, 1.0f);
    _minSuggestionInactivity = 2.0f + (10.0f - 2.0f) * t;
    return _minSuggestionInactivity;
}

// A small clock: -1 means not started, a press or release pushes the hint back and takes down the
// one showing, and otherwise a hint is tried when the time comes.
void TutorialManager::TrySuggestAction() {
    if (!*menus::ProfileMenu::hintsOn) return;
    if (_nextSuggestion == -1) {
        _nextSuggestion = Now() + FIRST_SUGGESTION_SECONDS;
    } else if (engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonUp(0)) {
        // After an untrack hint the pause is RECALL_HINT_GAP instead of the level-based one. The
        // flag stays set until SuggestAction next gets as far as choosing a hint, so further
        // touches before then use the same gap.
        _nextSuggestion = Now() + (_lastSuggestionWasUntrack ? RECALL_HINT_GAP : minSuggestionInactivity());
        StopSuggesting();
    } else if (Now() >= _nextSuggestion) {
        SuggestAction();
        // Set whether or not a hint came up, so a refused or empty attempt is not repeated on each
        // call.
        _nextSuggestion = Now() + minSuggestionInactivity();
    }
}

// Tries the hints in a fixed order and stops at the first that applies: merge, untrack, track,
// open, buy, missions, race. Moving a block changes which advice wins when several would fit.
void TutorialManager::SuggestAction() {
    Util::Log("<color=cyan> 建议行动 </color>");
    if (_suggestingAction) {
        Util::Log("<color=red> Already suggesting! </color>");
        return;
    }
    // No hint starts while a finger is held down or while the step's gates refuse interruptions.
    if (engine::Input::GetMouseButton(0) || !AllowInterruptions(false)) return;
    _lastSuggestionWasUntrack = false;
    garage::MergeArea* board = garage::MergeArea::Instance();
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    bool shown = board && board->SuggestMerge();
    if (!shown && board && board->SuggestUntrack()) shown = _lastSuggestionWasUntrack = true;
    if (!shown && board) shown = board->SuggestTrack();
    if (!shown && board) shown = board->SuggestOpen();
    // For buying, the board only decides whether the hint applies; the hand is placed from here,
    // at the button found by name.
    if (!shown && board && board->SuggestBuy()) {
        if (overlay) overlay->PointAtWorldPoint(WorldPointOf("buyCarButton"), POINT_BUY_ROTATION, true);
        shown = true;
    }
    if (!shown) {
        engine::GameObject* missions = FindButtonObject("missionsButton");
        if (missions && missions->activeInHierarchy() && missionsShouldSuggest()) {
            if (overlay) overlay->PointAtWorldPoint(WorldPointOf("missionsButton"), 0, false);
            shown = true;
        }
    }
    if (!shown) {
        engine::GameObject* raceButton = FindButtonObject("raceButton");
        const race::RaceMenu* races = race::RaceMenu::Instance();
        if (raceButton && raceButton->activeInHierarchy() && races && races->ShouldSuggest()) {
            // The button's middle, with its corners kept on the screen.
            auto* rect = dynamic_cast<engine::RectTransform*>(raceButton->transform());
            engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
            engine::Camera* camera = canvas ? canvas->rootCanvas()->worldCamera() : nullptr;
            if (rect && camera) {
                std::array<engine::Vector3, 4> c = rect->WorldCorners();
                // Only the visible part of the button counts. On a screen 1080 wide, corners at x
                // 1000 and 1200 become 1000 and 1080, so the hand aims at 1040 rather than 1100.
                // Each point keeps its depth through the round trip.
                for (engine::Vector3& p : c) {
                    engine::Vector3 s = camera->WorldToScreenPoint(p);
                    s.x = std::clamp(s.x, 0.0f, static_cast<float>(engine::Screen::width()));
                    s.y = std::clamp(s.y, 0.0f, static_cast<float>(engine::Screen::height()));
                    p = camera->ScreenToWorldPoint(s);
                }
                const engine::Vector3 a = (c[0] + c[1]) * 0.5f;
                const engine::Vector3 b = (c[2] + c[3]) * 0.5f;
                if (overlay) overlay->PointAtWorldPoint((a + b) * 0.5f, 0, false);
            } else {
                if (overlay) overlay->PointAtWorldPoint(WorldPointOf("raceButton"), 0, false);
            }
            shown = true;
        }
    }
    // Held as showing only while the hand shows it: a hint nobody sees must not keep crates shut.
    _suggestingAction = shown && overlay && overlay->IsPointing();
}

// Does nothing unless a hint is showing, so a hand put up by an onboarding step is not taken down
// by a mere touch.
void TutorialManager::StopSuggesting() {
    if (!_suggestingAction) return;
    if (CharacterOverlayController* overlay = CharacterOverlayController::Instance()) overlay->StopPointing();
    _suggestingAction = false;
}

// Starts the full level-based wait again, even after an untrack hint.
void TutorialManager::ResetSuggestions() {
    _nextSuggestion = Now() + minSuggestionInactivity();
    StopSuggesting();
}

// ---- nanny ----

void TutorialManager::NannyLoop() {
    if (!(Now() > nextNannyLoop)) return;
    Util::Log("<color=red>EXECUTING NANNY LOOP</color>");
    const StepRow* row = Table().Row(+_currentStep);
    // Rows marked for the nanny are entered again through SetStep; other steps only have their
    // buttons and gates refreshed. Offline earnings and NONE are left alone apart from restarting
    // the timer.
    if (row && row->nanny) {
        SetStep(_currentStep, true);
    } else if (_currentStep != Step::___OFFLINE_EARNINGS && _currentStep != Step::NONE) {
        // The order matters: UpdateUI switches the HUD buttons on or off, and both LockActivity
        // and PassOverUnusableStep then judge whether buttons are usable by that state.
        UpdateUI(_currentStep);
        LockActivity();
        PassOverUnusableStep();
    }
    ResetNannyLoop();
}

void TutorialManager::ResetNannyLoop() {
    nextNannyLoop = Now() + nannyLoopPeriod;
}

// ---- the talk queue ----

void TutorialManager::EnqueueCharacterOverlay(E_CHARACTER character, std::function<void()> endAction,
                                              std::vector<std::string> texts) {
    // A waiting talk with the same character and texts makes the new one drop out, along with its
    // endAction, which is not part of the comparison.
    for (const GeneralCharacterOverlay& queued : characterOverlayQueue)
        if (queued.character == character && queued.messages == texts) return;
    characterOverlayQueue.push_back(
        GeneralCharacterOverlay{0, character, std::move(texts), std::move(endAction)});
    ServiceCharacterOverlayQueue();
}

bool TutorialManager::ServiceCharacterOverlayQueue() {
    // One talk at a time, and only at POST_ONBOARDING_0. Talks queued earlier stay in line until a
    // later call finds these conditions met.
    if (_currentStep != Step::POST_ONBOARDING_0 || characterOverlayQueue.empty() || _currentCharacterOverlay)
        return false;
    GeneralCharacterOverlay talk = std::move(characterOverlayQueue.front());
    characterOverlayQueue.pop_front();
    DoCharacterOverlay(std::move(talk));
    return true;
}

void TutorialManager::DoCharacterOverlay(GeneralCharacterOverlay talk) {
    // Stored before it is shown, because ProgressCharacterOverlay works on this stored copy and a
    // set value is what holds back the next talk.
    _currentCharacterOverlay = std::move(talk);
    ShowTalk(*_currentCharacterOverlay);
}

void TutorialManager::ShowTalk(const GeneralCharacterOverlay& talk) {
    if (TutorialFocus* focus = TutorialFocus::Instance()) {
        focus->Activate();
        focus->Close(true, true);
    }
    // Mask 0 with the track refused holds the board for the whole talk; ProgressCharacterOverlay
    // unlocks it after the last message.
    if (garage::MergeArea* board = garage::MergeArea::Instance()) board->LockInteractions(0, false);
    if (CharacterOverlayController* overlay = CharacterOverlayController::Instance()) {
        overlay->SetBossButtonVisual(false);
        overlay->PopInCharacter(talk.character, talk.CurrentMessage(), true, false);
    }
}

void TutorialManager::ProgressCharacterOverlay() {
    if (!_currentCharacterOverlay) return;
    if (_currentCharacterOverlay->Progress()) {
        if (TutorialFocus* focus = TutorialFocus::Instance()) focus->Deactivate();
        if (garage::MergeArea* board = garage::MergeArea::Instance()) board->UnlockInteractions();
        if (CharacterOverlayController* overlay = CharacterOverlayController::Instance())
            overlay->PopOutCharacter();
        // The action runs while the talk still counts as current, so a talk it enqueues waits in
        // the queue instead of starting inside this call. The copy keeps the function alive on its
        // own while it runs.
        const std::function<void()> endAction = _currentCharacterOverlay->endAction;
        if (endAction) endAction();
        // From here on ServiceCharacterOverlayQueue may start another talk.
        _currentCharacterOverlay.reset();
    } else {
        if (CharacterOverlayController* overlay = CharacterOverlayController::Instance())
            overlay->PopInCharacter(_currentCharacterOverlay->character,
                                    _currentCharacterOverlay->CurrentMessage(), true, false);
    }
}

void TutorialManager::TryIntroduceNewTracks() {
    if (_currentStep != Step::POST_ONBOARDING_0) return;
    const int highestTrack = ZeltPlayerPrefs::GetInt(keys::HIGHEST_TRACK, 0);
    // With no boss beaten, -1 + 1 = 0 and track 0 is already reached, so nothing is introduced.
    // After boss 0 the target is 1, and a stored 0 lets the introduction go ahead.
    if (highestTrack >= ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_RACE, -1) + 1) return;
    const int beaten = ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_RACE, 0);
    // The speaker is one ahead of the beaten boss, held within 1 to 6: boss 0 gives 1, while boss
    // 5 and beyond give 6.
    const auto character = static_cast<E_CHARACTER>(std::clamp(beaten + 1, 1, 6));
    EnqueueCharacterOverlay(
        character,
        [beaten] {
            // Written when the talk ends, not when it is queued, so an introduction cut short by
            // leaving the game is due again next time. The boss number is captured by value
            // because this runs long after the method has returned.
            ZeltPlayerPrefs::SetInt(keys::HIGHEST_TRACK, beaten + 1);
            garage::Diorama::ResetCameraAngle();
            if (garage::NewTrackShim* shim = garage::NewTrackShim::Instance()) shim->DoTransition();
        },
        TrackIntroductionTexts(beaten));
}

std::vector<std::string> TutorialManager::TrackIntroductionTexts(int bossId) {
    // Bosses 0 to 5 have three messages each; any other number gets a single one, so that talk
    // ends at the first Progress.
    switch (bossId) {
    case 0:
        return {"qz_66", "qz_67", "qz_68"};
    case 1:
        return {"qz_75", "qz_76", "qz_77"};
    case 2:
        return {"qz_239", "qz_240", "qz_241"};
    case 3:
        return {"qz_273", "qz_274", "qz_275"};
    case 4:
        return {"qz_288", "qz_289", "qz_290"};
    case 5:
        return {"qz_302", "qz_303", "qz_304"};
    default:
        return {"qz_76"};
    }
}

} // namespace pitlane::guidance
