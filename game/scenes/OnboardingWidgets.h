#pragma once
// The garage's onboarding: the step machine's object (Garage/Tutorial, with TutorialManager) and, on a
// canvas of its own over the menus, the talk panel with its tap button and the bubble line.
//
// Widget paths: Garage/Tutorial/Talk (Name, Message, TapButton), Garage/Tutorial/Bubble/Text.

#include "engine/core/GameObject.h"

namespace pitlane::game {

void BuildOnboarding(engine::Transform* root);

} // namespace pitlane::game
