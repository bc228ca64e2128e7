/*
 * Keeps the contents, pictures and running effects of one board space in step. A space holds
 * either a parked car, perhaps in a crate, or a placeholder for a car lent to the track; the
 * methods that change these references call RefreshVisual afterwards, which derives the pictures
 * from them. Open and DoMergeEffect set flags that keep the old picture up until an animation
 * event calls the matching Finish method. When ReceiveContents or Purge takes the contents away
 * sooner, TakePendingEffect clears those flags and hands over a first unlock still owed, so that
 * NewUnlockFollowUp runs for it.
 */
#include "game/garage/MergeSpace.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "game/core/GameEvents.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeCarScene.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/NewTrackShim.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/MissionsManager.h"
#include "game/services/AdController.h"
#include "game/services/AnalyticsManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::GameSound;
using game::SoundManager;
using guidance::TutorialManager;

namespace {

// Crate timers and timer tokens draw from the board's own stream; the pulse offsets are cosmetic.
engine::RandomStream& Stream(const char* purpose) {
    // Separate streams mean that highlighting a space does not shift the sequence of crate timers.
    return engine::StreamFor(purpose);
}

} // namespace

const char* CrateStateName(E_MERGESPACECRATESTATE state) {
    switch (state) {
    case E_MERGESPACECRATESTATE::NORMAL:
        return "NORMAL";
    case E_MERGESPACECRATESTATE::BOX_RANDOM:
        return "BOX_RANDOM";
    case E_MERGESPACECRATESTATE::BOX_PURCHASE:
        return "BOX_PURCHASE";
    case E_MERGESPACECRATESTATE::BOX_PRIZE:
        return "BOX_PRIZE";
    }
    return "?";
}

bool CrateStateFromInt(int value, E_MERGESPACECRATESTATE& state) {
    // The bounds must follow the enum's values if a state is added. On failure state is left
    // untouched.
    if (value < 0 || value > 3) return false;
    state = static_cast<E_MERGESPACECRATESTATE>(value);
    return true;
}

void MergeSpace::Awake() {
    engine::Animator* anim = animator();
    if (!anim) return;
    // The two Finish events end the effects that Open and DoMergeEffect begin; the Play events
    // only start particles. The names must match those in the animation clips.
    anim->RegisterEvent(
        "FinishCrateOpen", [this](const engine::AnimationEventArgs&) { FinishCrateOpen(); }, this);
    anim->RegisterEvent(
        "FinishMergeEffect", [this](const engine::AnimationEventArgs&) { FinishMergeEffect(); }, this);
    anim->RegisterEvent(
        "PlayMergeEffect", [this](const engine::AnimationEventArgs&) { PlayMergeEffect(); }, this);
    anim->RegisterEvent(
        "PlayOpenBoxEffect", [this](const engine::AnimationEventArgs&) { PlayOpenBoxEffect(); }, this);
    anim->RegisterEvent(
        "PlayNewSpotEffect", [this](const engine::AnimationEventArgs&) { PlayNewSpotEffect(); }, this);
}

engine::Animator* MergeSpace::animator() {
    // The search runs once, and a missing animator is remembered as well, so one added later is
    // not noticed.
    if (!_animatorLookedUp) {
        _animatorLookedUp = true;
        _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    }
    return _animator.Get();
}

void MergeSpace::SetTrigger(const char* trigger) {
    if (engine::Animator* anim = animator()) anim->SetTrigger(trigger);
}

// ---- queries ----

bool MergeSpace::IsOccupied() const {
    // A lent car counts, which keeps its space reserved while it is on the track.
    return currentMergeableObject || currentRecallObject;
}

bool MergeSpace::IsLevel(int lvl) const {
    const MergeableObject* obj = CurrentMergeableObject();
    return obj && obj->level == lvl;
}

int MergeSpace::Level() const {
    const MergeableObject* obj = CurrentMergeableObject();
    // Crated and lent cars report their level too; -1 stands for an empty space.
    return obj ? obj->level : -1;
}

MergeableObject* MergeSpace::CurrentMergeableObject() const {
    if (MergeableObject* car = currentMergeableObject.Get()) return car;
    return currentRecallObject.Get();
}

bool MergeSpace::HasRecallObject() const {
    return static_cast<bool>(currentRecallObject);
}

bool MergeSpace::ContainsRecallObject(const MergeableObject* obj) const {
    // Without the null test, a null obj would match a space that has no placeholder.
    return obj && currentRecallObject.Get() == obj;
}

std::string MergeSpace::GetSprite() const {
    // Reads the parked car only, so a lent one gives an empty name. A crated car gives its own
    // icon, not the crate's.
    const MergeableObject* car = currentMergeableObject.Get();
    return car ? car->icon_full : std::string();
}

MergeSpace::State MergeSpace::GetState() const {
    return State(Level(), HasRecallObject(), crateState);
}

// ---- parking ----

bool MergeSpace::ParkMergeableObject(MergeableObject* obj, E_MERGESPACECRATESTATE state) {
    // A placeholder does not block parking, it is replaced. On refusal nothing has changed and the
    // caller still has the car to deal with.
    if (!obj || currentMergeableObject) return false;
    obj->OccupyMergeSpace(this);
    currentMergeableObject = engine::Ref<MergeableObject>(obj);
    currentRecallObject.Reset();
    crateState = state;
    _faded = false;
    RefreshVisual();
    if (IsCrated()) SetTrigger(CHEST_SPAWN_TRIGGER);
    // Every park replaces the opening timer; for a plain car it finds nothing to open.
    openRef = Stream("garage").Value();
    // An inactive space starts no timer, but its new openRef still retires any timer from an
    // earlier park.
    if (gameObject()->activeInHierarchy()) StartRoutine(ForceOpen(openRef));
    return true;
}

bool MergeSpace::ParkRecallObject(MergeableObject* obj) {
    // A parked car is not displaced by a placeholder; the pictures are refreshed even on refusal.
    if (currentMergeableObject || !obj) {
        RefreshVisual();
        return false;
    }
    currentRecallObject = engine::Ref<MergeableObject>(obj);
    _faded = false;
    RefreshVisual();
    return true;
}

MergeableObject* MergeSpace::Vacate() {
    MergeableObject* obj = CurrentMergeableObject();
    if (!obj) return nullptr;
    // The car is handed to the caller, not destroyed. The crate state and effect flags stay as
    // they are, so ReceiveContents has to read them separately.
    currentMergeableObject.Reset();
    currentRecallObject.Reset();
    _faded = false;
    RefreshVisual();
    return obj;
}

void MergeSpace::Recall(bool purging) {
    MergeableObject* car = currentRecallObject.Get();
    if (!car) return;
    TutorialManager::RecalledSpace(this);
    // The car leaves the action area before it is parked here, so it is not in both at once.
    // Without an action area it is simply parked.
    if (ActionArea* area = ActionArea::Instance()) area->RemoveMergeableObject(car, false, purging);
    currentRecallObject.Reset();
    ParkMergeableObject(car, E_MERGESPACECRATESTATE::NORMAL);
    if (!purging) SoundManager::PlaySound2D(GameSound::ReturnCar, 0.5f);
}

void MergeSpace::Purge() {
    // Taken first, so that the later refresh no longer sees a running effect and the unlock
    // outlives the car.
    const PendingEffect pending = TakePendingEffect();
    if (MergeableObject* car = currentMergeableObject.Get()) game::ObjectPoolManager::DestroyPooled(car);
    if (MergeableObject* lent = currentRecallObject.Get()) game::ObjectPoolManager::DestroyPooled(lent);
    currentMergeableObject.Reset();
    currentRecallObject.Reset();
    _faded = false;
    UnhighlightCompatible();
    RefreshVisual();
    // The level was made all the same: its reveal and reports are still owed.
    if (pending.merging && pending.mergeIsNew) NewUnlockFollowUp(pending.mergeLevel);
}

void MergeSpace::Open() {
    MergeableObject* car = currentMergeableObject.Get();
    // An empty space or a car without a crate is left alone, so a second call does nothing.
    if (!IsCrated() || !car) return;
    TutorialManager::OpenedSpace(this);
    _opening = true;
    // Must be read before crateState becomes NORMAL below, or the crate's picture would vanish at
    // once instead of lasting until FinishCrateOpen.
    _openingSprite = CrateSprite(crateState);
    SetTrigger(CHEST_OPEN_TRIGGER);
    SoundManager::PlaySound2D(GameSound::BoxOpen, 1.0f);
    // Kept for the event at the end, which reports the kind of crate that was opened.
    const E_MERGESPACECRATESTATE opened = crateState;
    crateState = E_MERGESPACECRATESTATE::NORMAL;
    RefreshVisual();
    menus::MissionsManager::IncrementMission(menus::MissionType::RACE, car->level + 1);
    game::events::crateOpened.Emit({car->level, static_cast<int>(opened), gameObject()});
}

MergeSpace::PendingEffect MergeSpace::TakePendingEffect() {
    // Reading and clearing together let an unlock be claimed once only: a second call, or a late
    // FinishMergeEffect, finds no merge running.
    PendingEffect pending;
    pending.merging = _doingMergeEffect;
    pending.mergeIsNew = _doingMergeEffect && _mergeIsNew;
    pending.mergeLevel = _mergeLevel;
    _opening = false;
    _doingMergeEffect = false;
    _mergeIsNew = false;
    _mergeLevel = -1;
    _openingSprite.clear();
    _mergeFromSprite.clear();
    return pending;
}

void MergeSpace::ReceiveContents(MergeSpace* other) {
    if (!other) return;
    // Everything is read from other before Vacate, because other may be this very space. Otherwise
    // this space must have no parked car, since parking would refuse the incoming one.
    const bool hadPlaceholder = other->HasRecallObject();
    const E_MERGESPACECRATESTATE state = other->crateState;
    const PendingEffect pending = other->TakePendingEffect();
    MergeableObject* obj = other->Vacate();
    if (obj) {
        if (hadPlaceholder)
            ParkRecallObject(obj);
        else
            ParkMergeableObject(obj, state);
    }
    // The merge animation does not move with the car, so its follow-up is run now instead of at
    // the animation's end.
    if (pending.merging && pending.mergeIsNew) NewUnlockFollowUp(pending.mergeLevel);
}

// ---- visuals ----

std::string MergeSpace::CrateSprite(E_MERGESPACECRATESTATE state) const {
    switch (state) {
    case E_MERGESPACECRATESTATE::BOX_PRIZE:
        return crateSprite_prize;
    case E_MERGESPACECRATESTATE::BOX_PURCHASE:
        return crateSprite_purchase;
    case E_MERGESPACECRATESTATE::BOX_RANDOM:
        return crateSprite_random;
    default:
        return std::string();
    }
}

void MergeSpace::RefreshVisual() {
    std::string sprite;
    const MergeableObject* car = currentMergeableObject.Get();
    const MergeableObject* lent = currentRecallObject.Get();
    if (car) {
        // The order is the priority: an opening crate hides everything else, then the picture from
        // before a merge, then a closed crate, and only then the car itself, faded or full.
        if (_opening)
            sprite = _openingSprite;
        else if (_doingMergeEffect && !_mergeFromSprite.empty())
            sprite = _mergeFromSprite;
        else if (IsCrated())
            sprite = CrateSprite(crateState);
        else
            sprite = _faded ? car->icon_fade : car->icon_full;
    } else if (lent) {
        sprite = lent->icon_fade;
    }
    if (engine::Image* icon = icon_foreground.Get()) {
        icon->SetSprite(sprite);
        // An empty space ends up with no sprite, and its icon is switched off rather than drawn
        // blank.
        icon->SetEnabled(icon->hasSprite());
    }
    if (engine::Image* second = icon_merge.Get()) {
        // During a merge both images show the old car, so two equal cars are seen although the
        // space already holds the merged one.
        const bool show = car && _doingMergeEffect && !_mergeFromSprite.empty();
        second->SetSprite(show ? _mergeFromSprite : std::string());
        second->SetEnabled(show);
    }
    if (engine::GameObject* marker = recallHighlightObj.Get()) marker->SetActive(lent != nullptr && !car);
}

void MergeSpace::SetFadedVisual() {
    // A lent car already shows its faded icon, so only a parked one needs the flag.
    if (!currentMergeableObject) return;
    _faded = true;
    RefreshVisual();
}

void MergeSpace::SetFullVisual() {
    _faded = false;
    RefreshVisual();
}

void MergeSpace::Highlight() {
    if (engine::GameObject* obj = highlightObj.Get()) obj->SetActive(true);
}

void MergeSpace::Unhighlight() {
    if (engine::GameObject* obj = highlightObj.Get()) obj->SetActive(false);
}

void MergeSpace::HighlightCompatible() {
    engine::Animator* anim = animator();
    engine::GameObject* obj = compatibleHighlightObj.Get();
    // Both the object and the animator are needed; without either, _compatible keeps its value.
    if (!obj || !anim) return;
    anim->SetBool(COMPATIBLE_BOOL, true);
    // Neighbouring spaces do not pulse in step.
    anim->SetFloat(COMPATIBLE_OFFSET_FLOAT, Stream("cosmetic").Value());
    obj->SetActive(true);
    _compatible = true;
}

void MergeSpace::UnhighlightCompatible() {
    engine::Animator* anim = animator();
    engine::GameObject* obj = compatibleHighlightObj.Get();
    if (!obj || !anim) return;
    anim->SetBool(COMPATIBLE_BOOL, false);
    obj->SetActive(false);
    _compatible = false;
}

void MergeSpace::HighlightCompatible(MergeSpace* other) {
    const MergeableObject* mine = currentMergeableObject.Get();
    const MergeableObject* theirs = other ? other->currentMergeableObject.Get() : nullptr;
    const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    // Only parked cars match, not lent ones. Two cars of level 5 are no pair when 5 is the
    // factory's top level, and without a factory that limit is not applied. A null other clears
    // the highlight.
    const bool compatible = other && other != this && mine && theirs && mine->level == theirs->level &&
                            !(factory && mine->level == factory->MaxLevel()) && !IsCrated();
    if (compatible)
        HighlightCompatible();
    else
        UnhighlightCompatible();
}

void MergeSpace::DoNewAnimation() {
    SetTrigger(NEW_SPOT_TRIGGER);
}

// ---- animation events ----

void MergeSpace::FinishCrateOpen() {
    // The space may have lost its contents meanwhile (a layout move hands the effect over).
    _opening = false;
    _doingMergeEffect = false;
    _openingSprite.clear();
    _mergeFromSprite.clear();
    // With the flags cleared, the refresh now shows the car in place of the crate.
    RefreshVisual();
}

void MergeSpace::FinishMergeEffect() {
    // An event that arrives after TakePendingEffect finds the flag down, so the unlock is not
    // reported twice.
    const bool wasMerging = _doingMergeEffect;
    const bool isNew = wasMerging && _mergeIsNew;
    const int level = _mergeLevel;
    _opening = false;
    _doingMergeEffect = false;
    _mergeIsNew = false;
    _mergeLevel = -1;
    _openingSprite.clear();
    _mergeFromSprite.clear();
    RefreshVisual();
    // Runs last, from copies, so the space already shows its new car and holds no effect state
    // when the reveal opens.
    if (isNew) NewUnlockFollowUp(level);
}

void MergeSpace::NewUnlockFollowUp(int level) {
    // Callers clear the effect flags first, so these three calls are made once for an unlock.
    services::AdController::SetCarMaxLevel(level);
    MergeCarScene::show()(level);
    services::AnalyticsManager::AchievedLevel(level);
}

void MergeSpace::PlayMergeEffect() {
    if (engine::ParticleSystem* p = mergeParticles.Get()) p->Play();
}

void MergeSpace::PlayOpenBoxEffect() {
    if (engine::ParticleSystem* p = openBoxParticles.Get()) p->Play();
}

void MergeSpace::PlayNewSpotEffect() {
    if (engine::ParticleSystem* p = newSpotParticles.Get()) p->Play();
}

// ---- timers and merging ----

engine::Routine MergeSpace::ForceOpen(float refVal) {
    // Each park starts its own timer with its own token. If a crate parked with 0.31 is followed
    // by another with 0.74, the first timer wakes, sees that openRef differs and ends, leaving the
    // second to open the new crate. Opening by hand also ends it, as the space is no longer
    // crated.
    while (true) {
        co_await engine::Wait::Seconds(Stream("garage").Range(AUTO_OPEN_MIN_SECONDS, AUTO_OPEN_MAX_SECONDS));
        if (refVal != openRef || !IsCrated() || !currentMergeableObject) co_return;
        // Crates held shut by the onboarding are looked at again after another timer.
        if (!TutorialManager::AllowAutoCrateOpens()) continue;
        Open();
        co_return;
    }
}

MergeableObject* MergeSpace::MergeSpaces(MergeSpace* other, bool& isNewUnlock) {
    // Set before the checks, so the caller can read it even when null comes back.
    isNewUnlock = false;
    if (!other || IsCrated() || other->IsCrated()) return nullptr;
    MergeableObject* mine = currentMergeableObject.Get();
    MergeableObject* theirs = other->currentMergeableObject.Get();
    if (!mine || !theirs) return nullptr;
    // The merged car is returned but not parked by this method.
    return mine->TryMerge(theirs, isNewUnlock);
}

void MergeSpace::DoMergeEffect(const std::string& oldSprite, bool isNewUnlock) {
    engine::LogSink::Info(fmt::format("Doing merge effect newUnlock {}", isNewUnlock ? "True" : "False"));
    _doingMergeEffect = true;
    // Passed in because the space's own car no longer has this picture. If it is empty, the
    // refresh shows the new car straight away.
    _mergeFromSprite = oldSprite;
    SetTrigger(MERGE_TRIGGER);
    _mergeIsNew = isNewUnlock;
    // Reads the car in the space, so the merged car must be parked before this method is called.
    _mergeLevel = Level();
    RefreshVisual();
    SoundManager::PlaySound2D(GameSound::MergeSpace, 1.0f);
}

bool MergeSpace::SatisfiesMask(int mask) const {
    // Blocked input refuses every mask, even -1.
    if (NewTrackShim::disableInput) return false;
    const int level = Level();
    game::Util::LogFormat("Does {0} satisfy mask {1}?", level, mask);
    // This comes before the level test, so -1 also accepts an empty space.
    if (mask == -1) return true;
    // Each bit stands for a level: mask 5 has bits 0 and 2 and accepts levels 0 and 2. Levels 32
    // apart share a bit, so 34 passes as well. The test for a negative level keeps the shift valid
    // for an empty space.
    return level >= 0 && ((static_cast<unsigned>(mask) >> (level % 32)) & 1u) != 0;
}

void MergeSpace::Describe(nlohmann::ordered_json& out) const {
    out["level"] = Level();
    out["recall"] = HasRecallObject();
    out["crateState"] = CrateStateName(crateState);
    out["busy"] = !IsInteractable();
}

} // namespace pitlane::garage
