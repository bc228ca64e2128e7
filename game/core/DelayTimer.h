#pragma once
// Runs actions after a delay of game time, each in its own routine on one persistent object. Stopping
// all routines of that object (StopAllRoutines) cancels every pending action at once.

#include "engine/core/GameObject.h"

#include <functional>

namespace pitlane::game {

class DelayTimer : public engine::Component {
  public:
    const char* TypeName() const override { return "DelayTimer"; }

    // The timer in use: the latest one created, null once it is destroyed.
    static DelayTimer* Instance();

    // Runs action once after the given seconds of game time; nothing for an empty action.
    void DelayAction(float seconds, std::function<void()> action);

    void Awake() override;

  private:
    engine::Routine RunAfter(float seconds, std::function<void()> action);
};

} // namespace pitlane::game
