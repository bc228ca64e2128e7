#pragma once
// The profile and settings menu: the player's experience level and progress, the track's earnings per
// second and the lifetime coin earnings, and the switches for sound effects, music and idle hints. It
// also owns the stored lap-coin switch that the coin fly-ins read (nothing in the game writes it; a
// stored 0 turns the lap-coin icons off). Every opening reads the four stored switches again, so a
// value stored elsewhere shows at once.

#include "engine/anim/Animator.h"
#include "engine/core/Seams.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/MenuShells.h"

namespace pitlane::menus {

// The shell's panel (ui) is the menu's object and its animator (menuAnim) the menu's opening.
class ProfileMenu : public SubmenuShell {
  public:
    static constexpr const char* ON_BOOL = "On";

    const char* TypeName() const override { return "ProfileMenu"; }
    // The shell's "open" and "timesOpened", and "soundOn", "musicOn", "hintsOn", "lapCoinsOn".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::Image> profilePic; // no code sets it
    engine::Ref<engine::Text> curLevel;
    engine::Ref<engine::Text> curXP;
    engine::Ref<engine::Image> xpFill;
    engine::Ref<engine::Text> playerName; // filled by the player-name components
    engine::Ref<engine::Text> earningsPerSec;
    engine::Ref<engine::Text> totalEarnings;
    engine::Ref<engine::Animator> soundAnim;
    engine::Ref<engine::Animator> musicAnim;
    engine::Ref<engine::Animator> hintsAnim;

    // ---- state ----
    bool musicOn = true;
    bool soundOn = true;
    // Idle hints shown (read by the hints).
    static inline engine::ProcessStatic<bool> hintsOn{true};
    // Lap coins fly in as icons with sound; off, they are credited at once without effects.
    static inline engine::ProcessStatic<bool> lapCoinsOn{true};

    // Reads both class-wide switches from the stored settings; a missing key gives true.
    static void ReadStoredSwitches();

    void Awake() override;
    // Reads the four switches again; opening also fills the menu.
    void Open(bool opening) override;
    void UpdateUI();
    void ToggleSound();
    void ToggleMusic();
    void ToggleHints();
    void PlayButtonSound();

  protected:
    void OnOpened() override { UpdateUI(); }

  private:
    void ReadSwitches();
};

} // namespace pitlane::menus
