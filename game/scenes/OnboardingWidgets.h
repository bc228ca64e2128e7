#pragma once
// The garage's onboarding: the step machine's object (Garage/Tutorial, with TutorialManager). It speaks,
// points and dims through the guidance layer (GuidanceWidgets), whose mascot and boss tap buttons go on.

#include "engine/core/GameObject.h"

namespace pitlane::game {

void BuildOnboarding(engine::Transform* root);

} // namespace pitlane::game
