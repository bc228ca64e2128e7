#pragma once
// The new-track reveal: plays the animation that unlocks a new track and, from its animation events,
// locks garage input, switches the earning track to the stored highest track and unlocks input again.
// Its class-wide input switch is read by the garage board: while it is on, the board's spaces refuse
// every car and the track takes no drop.

#include "engine/anim/Animator.h"
#include "engine/core/Seams.h"
#include "game/core/Singleton.h"

namespace pitlane::garage {

class NewTrackShim : public game::Singleton<NewTrackShim> {
  public:
    static constexpr const char* UNLOCK_TRIGGER = "Unlock";
    // The animation events' function names.
    static constexpr const char* SWITCH_TRACK_EVENT = "SwitchTrack";
    static constexpr const char* DISABLE_INPUT_EVENT = "DisableInput";
    static constexpr const char* ENABLE_INPUT_EVENT = "EnableInput";

    static inline engine::ProcessStatic<bool> disableInput{false};

    const char* TypeName() const override { return "NewTrackShim"; }
    // Registers the animation events on its own animator.
    void Awake() override;

    // Plays "Unlock"; the caller has stored the new "highestTrack" and reset the camera angle.
    void DoTransition();
    // The earning track goes to the stored highest track.
    void SwitchTrack();
    static void DisableInput() { disableInput = true; }
    static void EnableInput() { disableInput = false; }
};

} // namespace pitlane::garage
