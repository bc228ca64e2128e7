#pragma once
// The garage's full-screen menus as the submenu navigator switches them: every one answers
// Open(bool opening), shows its panel and runs its opening work when true, hides the panel when
// false (cheap and safe to repeat, since every menu change calls it on all of them). The menus that
// later work fills in (boosts, leaderboard, prize wheel, check-in) are shells over this base for
// now; the exit menu and the menu-slide relay are complete. The new-car reveal's NewCarMenu lives with
// the reveal (game/garage/MergeCarScene.h).

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::menus {

class SubmenuShell : public engine::Component {
  public:
    static constexpr const char* OPEN_TRIGGER = "Open";

    // Scene data: the panel shown while open, and its opening animation (optional).
    engine::Ref<engine::GameObject> ui;
    engine::Ref<engine::Animator> menuAnim;

    virtual void Open(bool opening);
    bool IsOpen() const;
    // How often the menu was opened (a menu's own opening work counts here; tests and dumps read it).
    int timesOpened() const { return _timesOpened; }
    void Describe(nlohmann::ordered_json& out) const override;

  protected:
    // The menu's own opening work; nothing in a shell.
    virtual void OnOpened() {}

  private:
    int _timesOpened = 0;
};

// The quit prompt of the back key's quit button; its quit button ends the game.
class ExitMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "ExitMenu"; }
};

class LeaderboardMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "LeaderboardMenu"; }
};

// The prize wheel (the navigator's VIP menu).
class PrizeWheelMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "PrizeWheelMenu"; }
};

// The daily check-in panel: the garage start asks whether today's check-in is still open.
class CheckinPanel : public SubmenuShell {
  public:
    const char* TypeName() const override { return "CheckinPanel"; }
    // False until the check-in is built: nothing opens by itself.
    virtual bool TodayUnclaimed() const { return false; }
};

// The free-gems panel of the premium-currency menu.
class FreeGemsPanel : public SubmenuShell {
  public:
    const char* TypeName() const override { return "FreeGemsPanel"; }
};

// Relay of a sliding menu panel's animation events, and its button row shown 3 s after the panel.
class MenuSlide : public engine::Component {
  public:
    static constexpr float BUTTONS_DELAY = 3.0f;
    const char* TypeName() const override { return "MenuSlide"; }

    // Scene data: the delayed button row (optional).
    engine::Ref<engine::GameObject> Buttons;

    void OnEnable() override;
    void PlayMenuSlide();
    void CloseSubmenu();
    void CloseVipMenuPurchased();

  private:
    engine::Routine ShowButtonsLater();
};

} // namespace pitlane::menus
