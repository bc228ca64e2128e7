/*
 * Puts a TutorialManager on a new child of the root and keeps no pointer.
 */
#include "game/scenes/OnboardingWidgets.h"

#include "game/guidance/TutorialManager.h"

namespace pitlane::game {

void BuildOnboarding(engine::Transform* root) {
    engine::GameObject::Create("Tutorial", root)->AddComponent<guidance::TutorialManager>();
}

} // namespace pitlane::game
