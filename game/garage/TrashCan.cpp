/*
 * Plays the feedback for a discarded car; a missing animator or particle system is skipped, the
 * sound is not.
 */
#include "game/garage/TrashCan.h"

#include "game/core/SoundManager.h"

namespace pitlane::garage {

void TrashCan::PlayTrashEffect() {
    if (engine::Animator* anim = animator()) anim->SetTrigger(PULSE_TRIGGER);
    if (engine::ParticleSystem* particles = trashParticles.Get()) particles->Play();
    game::SoundManager::PlaySound2D(game::GameSound::TrashCar, 1.0f);
}

} // namespace pitlane::garage
