/*
 * Crossfades music between two audio sources. PlayTrack starts a clip on one of them and sets the
 * master volume's target; Update then moves the master towards that target and the active source
 * towards the master, and derives the other source's volume from both. Muting acts on the mixer
 * and leaves these volumes alone.
 */
#include "game/core/MusicManager.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/SoundManager.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <cmath>

namespace pitlane::game {

void MusicManager::Awake() {
    Singleton<MusicManager>::Awake();
    UpdateMuting();
}

engine::AudioMixer* MusicManager::Mixer() const {
    return mixer ? mixer : EnsureGameMixer();
}

void MusicManager::UpdateMuting() {
    Mixer()->SetFloat(MUSIC_VOLUME_PARAM, ZeltPlayerPrefs::GetBool(keys::MUSIC_ON, true) ? MUSIC_ON_DB : MUTED_DB);
}

void MusicManager::PlayTrack(const engine::AudioClip& clip, float volume, bool loop) {
    engine::AudioSource* a = sourceA.Get();
    engine::AudioSource* b = sourceB.Get();
    if (!a || !b) return;
    if (engine::AudioSource* active = activeSource.Get();
        active && active->isPlaying() && active->clip == clip)
        return;
    const bool anyPlaying = a->isPlaying() || b->isPlaying();
    // The louder source keeps its track to fade out. On a tie, as when both are at 0, sourceB is
    // taken.
    engine::AudioSource* next = a->volume < b->volume ? a : b;
    activeSource = engine::Ref<engine::AudioSource>(next);
    next->clip = clip;
    // Over other music the clip starts silent and Update raises it; otherwise it starts at the
    // asked volume.
    next->volume = anyPlaying ? 0.0f : volume;
    next->loop = loop;
    next->Play();
    _targetMasterVolume = volume;
}

namespace {
// Frame times summed in floats fall a hair short of a whole second; this close counts as arrived, so a
// one-second fade ends after one second.
constexpr float ARRIVED = 1e-5f;

float Approach(float current, float target, float maxDelta) {
    const float next = engine::MoveTowards(current, target, maxDelta);
    return std::fabs(next - target) < ARRIVED ? target : next;
}
} // namespace

void MusicManager::Update() {
    const float dt = engine::Time::deltaTime();
    _masterVolume = Approach(_masterVolume, _targetMasterVolume, dt);
    engine::AudioSource* active = activeSource.Get();
    engine::AudioSource* a = sourceA.Get();
    engine::AudioSource* b = sourceB.Get();
    if (!active || !a || !b) return;
    if (active->volume != _masterVolume) active->volume = Approach(active->volume, _masterVolume, 2 * dt);
    engine::AudioSource* other = active != a ? a : b;
    // At a master of 1, an active volume of 0.25 leaves the other at 0.75. At 1 it leaves exactly
    // 0, which the stop test below needs; the snap in Approach makes that exact.
    other->volume = (1 - active->volume) * _masterVolume;
    for (engine::AudioSource* source : {a, b})
        if (source->isPlaying() && source->volume == 0) source->Stop();
}

} // namespace pitlane::game
