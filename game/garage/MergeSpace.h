#pragma once
// One parking space of the garage board: it holds a car, a crate that still hides its car, a faded
// placeholder of a car lent to the track, or nothing. It shows what it holds in its icon, runs its
// animations (crate spawn and opening, merge, new spot, the pulse of a compatible merge) and opens a
// crate by itself 10 to 11 s after it was parked.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/garage/IHighlightableUI.h"

#include <string>

namespace pitlane::garage {

class MergeableObject;

// Crate state of a board space or of an owed car.
enum class E_MERGESPACECRATESTATE : int { NORMAL = 0, BOX_RANDOM = 1, BOX_PURCHASE = 2, BOX_PRIZE = 3 };

// "NORMAL", "BOX_RANDOM", ...; "?" outside the enum.
const char* CrateStateName(E_MERGESPACECRATESTATE state);
// The state of a stored number; false for a number outside 0..3.
bool CrateStateFromInt(int value, E_MERGESPACECRATESTATE& state);

class MergeSpace : public engine::Component, public IHighlightableUI {
  public:
    // The saved record of one space.
    struct State {
        int lvl = -1;        // -1: empty
        bool recall = false; // the level belongs to a placeholder
        E_MERGESPACECRATESTATE crateState = E_MERGESPACECRATESTATE::NORMAL;

        State() = default;
        State(int level, bool isRecallObject, E_MERGESPACECRATESTATE state)
            : lvl(level), recall(isRecallObject), crateState(state) {}
        bool operator==(const State&) const = default;
    };

    // Animation names of the space's controller.
    static constexpr const char* CHEST_SPAWN_TRIGGER = "ChestSpawn";
    static constexpr const char* CHEST_OPEN_TRIGGER = "ChestOpen";
    static constexpr const char* MERGE_TRIGGER = "Merge";
    static constexpr const char* NEW_SPOT_TRIGGER = "NewSpot";
    static constexpr const char* COMPATIBLE_BOOL = "Compatable";
    static constexpr const char* COMPATIBLE_OFFSET_FLOAT = "CompatableLoopOffset";
    // Seconds before a parked crate opens by itself: uniform in this range.
    static constexpr float AUTO_OPEN_MIN_SECONDS = 10.0f;
    static constexpr float AUTO_OPEN_MAX_SECONDS = 11.0f;

    const char* TypeName() const override { return "MergeSpace"; }
    // "level", "recall", "crateState", "busy" and the icon's sprite.
    void Describe(nlohmann::ordered_json& out) const override;
    // Registers the animation events of the space's animator.
    void Awake() override;

    // ---- scene data ----
    engine::Ref<engine::GameObject> highlightObj;           // shown while a dragged car is over the space
    engine::Ref<engine::GameObject> compatibleHighlightObj; // needed for the compatible-merge pulse
    engine::Ref<engine::GameObject> recallHighlightObj;     // marker of a lent placeholder
    engine::Ref<engine::Image> icon_foreground;             // what the space shows
    engine::Ref<engine::Image> icon_merge;                  // second icon of the merge animation
    std::string crateSprite_random, crateSprite_purchase, crateSprite_prize;
    engine::Ref<engine::ParticleSystem> mergeParticles, openBoxParticles, newSpotParticles;

    // ---- contents ----
    engine::Ref<MergeableObject> currentMergeableObject; // the parked car (also when crated)
    engine::Ref<MergeableObject> currentRecallObject;    // the car lent to the track from here
    E_MERGESPACECRATESTATE crateState = E_MERGESPACECRATESTATE::NORMAL;
    // Token of the running automatic-opening timer.
    float openRef = 0;

    // ---- queries ----
    bool IsOccupied() const;
    // The crate state is not NORMAL.
    bool IsCrated() const { return crateState != E_MERGESPACECRATESTATE::NORMAL; }
    bool IsLevel(int lvl) const;
    // The car's level, else the placeholder's, else -1.
    int Level() const;
    // The car, else the placeholder, else null.
    MergeableObject* CurrentMergeableObject() const;
    bool HasRecallObject() const;
    bool ContainsRecallObject(const MergeableObject* obj) const;
    // The car's full icon (also for a crate); empty without a car.
    std::string GetSprite() const;
    engine::Image* GetMainImage() const { return icon_foreground.Get(); }
    // Not busy: no crate opening and no merge animation running.
    bool IsInteractable() const { return !_opening && !_doingMergeEffect; }
    // The crate state is copied even for an empty space.
    State GetState() const;
    bool isOpening() const { return _opening; }
    bool isDoingMergeEffect() const { return _doingMergeEffect; }
    bool mergeIsNew() const { return _mergeIsNew; }

    // ---- changes ----
    // False (nothing changes, the caller keeps the car) when the space holds a car or obj is null.
    bool ParkMergeableObject(MergeableObject* obj, E_MERGESPACECRATESTATE state);
    // False when the space holds a car or obj is null.
    bool ParkRecallObject(MergeableObject* obj);
    // Takes the car, else the placeholder, out; null when empty. The crate state stays.
    MergeableObject* Vacate();
    // Brings a lent car back from the track and parks it here; purging skips the sound and the track's
    // capacity refresh.
    void Recall(bool purging);
    // Returns the car and the placeholder to the pool.
    virtual void Purge();
    // Opens a crate that holds a car; the space is busy until the animation ends.
    void Open();
    // Takes over another space's contents (a crate stays a crate and restarts its timer). A busy space
    // hands its pending effect over: it ends at once, the follow-up of a first unlock included.
    void ReceiveContents(MergeSpace* other);

    void Highlight() override;
    void Unhighlight() override;
    // The compatible-merge pulse on or off, or on exactly when this car could merge with other's.
    void HighlightCompatible();
    void UnhighlightCompatible();
    void HighlightCompatible(MergeSpace* other);
    bool compatibleHighlighted() const { return _compatible; }
    // The dragged car's icon fades in its space, or comes back full. Either way the icon shows what
    // the space holds: a crate, a placeholder or an opening crate keep their own picture.
    virtual void SetFadedVisual();
    virtual void SetFullVisual();
    void DoNewAnimation();

    // Animation events.
    void FinishCrateOpen();
    void FinishMergeEffect();
    void PlayMergeEffect();
    void PlayOpenBoxEffect();
    void PlayNewSpotEffect();

    // The automatic opening: after 10 to 11 s opens the crate, unless a later park replaced the token
    // or the crate was opened; while the onboarding holds crates shut it waits another 10 to 11 s.
    engine::Routine ForceOpen(float refVal);

    // The car made by merging this space's car with other's; null when either is crated or holds no
    // car. isNewUnlock tells whether the level was made for the first time.
    MergeableObject* MergeSpaces(MergeSpace* other, bool& isNewUnlock);
    // Starts the merge animation from the old car's icon; the space is busy until it ends.
    void DoMergeEffect(const std::string& oldSprite, bool isNewUnlock);

    // Bit (level mod 32) of mask is set, or mask is -1; never while a new track is revealed.
    bool SatisfiesMask(int mask) const;

    // The animator on this space's object, found on first use and kept.
    engine::Animator* animator();

  protected:
    // Redraws the icons and markers from the contents.
    void RefreshVisual();

  private:
    // What a busy space still owes when its contents leave.
    struct PendingEffect {
        bool merging = false;
        bool mergeIsNew = false;
        int mergeLevel = -1;
    };
    PendingEffect TakePendingEffect();
    void SetTrigger(const char* trigger);
    // The end of a first unlock: the publisher SDK, the new-car reveal and analytics, in this order.
    static void NewUnlockFollowUp(int level);
    std::string CrateSprite(E_MERGESPACECRATESTATE state) const;

    bool _opening = false;
    bool _doingMergeEffect = false;
    bool _mergeIsNew = false;
    int _mergeLevel = -1;
    bool _faded = false;
    bool _compatible = false;
    // The crate picture an opening shows until its animation ends, and the old car's icon a merge
    // animation starts from.
    std::string _openingSprite;
    std::string _mergeFromSprite;
    engine::Ref<engine::Animator> _animator;
    bool _animatorLookedUp = false;
};

} // namespace pitlane::garage
