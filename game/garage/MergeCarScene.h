#pragma once
// The new-car reveal: when a merge makes a car level for the first time, the end of the merge opens the
// navigator's NEW_CAR menu over a small stage on which the new car stands between two cars of the level
// below, with its name, its coins per second and its speed. An advert button pays 20 gems for a
// rewarded video. Closing the reveal tells the onboarding, and in the early game scrolls the shop to
// its suggestion.
//
// `MergeCarScene` is the stage (the one reveal), `NewCarMenu` the reveal's canvas as the navigator
// switches it, `NewCarMerge` the stage's merge effect that its animation plays, and `Marker` a touch
// mark that shrinks away.
//
// The end of a first unlock reaches the reveal through `show` (between the publisher SDK's report and
// analytics, an ordered call): by default the garage's reveal opens (without one, the unlock counts as
// revealed and closed at once); a test may listen in its place.

#include "engine/anim/Animator.h"
#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"
#include "game/menus/MenuShells.h"

#include <string>

namespace pitlane::menus {
class Submenus;
}

namespace pitlane::garage {

class MergeCarScene : public game::Singleton<MergeCarScene> {
  public:
    static constexpr double AD_REWARD_GEMS = 20;
    static constexpr int SNAP_SHOP_UP_TO_LEVEL = 8; // the shop scrolls to its suggestion up to this level
    static constexpr float LEFT_STEERING = 40;
    static constexpr float RIGHT_STEERING = -40;
    static constexpr const char* EARNINGS_TEXT_ID = "qz_161";
    static constexpr const char* AD_EVENT = "New_vehicle";
    static constexpr const char* SPEED_SUFFIX = " KM/H";

    // The ordered entry point of a first unlock.
    static engine::Hook<void(int level)>& show();

    const char* TypeName() const override { return "MergeCarScene"; }
    // "open", "level", the three cars' levels and the texts.
    void Describe(nlohmann::ordered_json& out) const override;
    void Awake() override;
    // The stage hides itself at its start, so the onboarding hears of it from the garage's first frame.
    void Start() override;

    // ---- scene data ----
    engine::Ref<engine::GameObject> adButton;
    engine::Ref<engine::Transform> parentLeft, parentRight, parentCenter;
    engine::Ref<engine::Animator> newCarAnim;
    engine::Ref<menus::Submenus> submenus;
    engine::Ref<engine::Text> carName, NewcarNameText;
    engine::Ref<engine::Text> carEarnings, NewcarEarnings;
    engine::Ref<engine::Text> carSpeedText;
    // The stage's pictures on the reveal's canvas: the three cars' icons (optional).
    engine::Ref<engine::Image> pictureLeft, pictureRight, pictureCenter;
    // The stage object that Show activates and Hide deactivates (this object when unset).
    engine::Ref<engine::GameObject> stage;

    double earningsPerSec = 0;

    // Opens the reveal of a level.
    void Show(int newLevel);
    // Closes the stage and tells the onboarding.
    void Hide();
    // Builds the stage and its texts.
    void RigCars(int newLevel);
    // The advert button: 20 gems for a finished video.
    void AD();
    // The reveal's close control: dismisses the menu and hides the stage.
    void Close();

    int shownLevel() const { return _shownLevel; }
    bool IsShowing() const;

  private:
    engine::GameObject* StageObject();
    void Rig(engine::Transform* stand, int level, float steering, engine::Image* picture);
    int _shownLevel = -1;
};

// The stage's merge effect, played by an event of its animation.
class NewCarMerge : public engine::Component {
  public:
    static constexpr const char* EFFECT_EVENT = "PlayMergeEffect";
    const char* TypeName() const override { return "NewCarMerge"; }
    void Awake() override;
    engine::Ref<engine::ParticleSystem> mergeEffect;
    void PlayMergeEffect();
};

// A touch mark: shrinks towards nothing at 3 scale units per second and is destroyed once gone.
class Marker : public engine::Component {
  public:
    static constexpr float SHRINK_RATE = 3.0f;
    const char* TypeName() const override { return "Marker"; }
    void Update() override;
};

} // namespace pitlane::garage

namespace pitlane::menus {

// The reveal's canvas (the shell's panel) as the navigator switches it on every menu change: true only
// for NEW_CAR, which shows it and sets its animation's "Open" trigger.
class NewCarMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "NewCarMenu"; }
    void Awake() override;
    void OnDestroy() override;
    // The one reveal canvas, registered at its creation.
    static NewCarMenu* Instance();
};

} // namespace pitlane::menus
