/*
 * Starts the reveal animation and lets its events do the work: DoTransition only sets the trigger,
 * and the track changes when the animation reaches its switch event. Without an Animator on the
 * object nothing happens.
 */
#include "game/garage/NewTrackShim.h"

#include "game/garage/ActionArea.h"
#include "game/garage/RaceArea.h"

namespace pitlane::garage {

void NewTrackShim::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    if (auto* anim = GetComponent<engine::Animator>()) {
        anim->RegisterEvent(
            SWITCH_TRACK_EVENT, [this](const engine::AnimationEventArgs&) { SwitchTrack(); }, this);
        anim->RegisterEvent(
            DISABLE_INPUT_EVENT, [](const engine::AnimationEventArgs&) { DisableInput(); }, this);
        anim->RegisterEvent(
            ENABLE_INPUT_EVENT, [](const engine::AnimationEventArgs&) { EnableInput(); }, this);
    }
}

void NewTrackShim::DoTransition() {
    if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger(UNLOCK_TRIGGER);
}

void NewTrackShim::SwitchTrack() {
    // The cast gives null when there is no action area or it is not a RaceArea, and the event is
    // then ignored.
    if (auto* track = dynamic_cast<RaceArea*>(ActionArea::Instance())) track->SwitchToHighestTrack();
}

} // namespace pitlane::garage
