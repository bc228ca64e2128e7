#pragma once
// The time-warp menu: hours of the earning track's earnings paid at once, 4, 24 or 48 hours for gems
// and 1 hour for a rewarded video, after a short count-down show. The pay is worked out from the raw
// earnings per second of the cars on the track at the moment of payment, and arrives through the coin
// fly-in when the "Warp" animation calls back (through BoostMenuCoins on its object). A warp with no car
// on the track would pay nothing, so it is refused before any price is taken.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "game/menus/MenuShells.h"

#include <array>

namespace pitlane::menus {

class BoostsMenu : public SubmenuShell {
  public:
    static constexpr int WARP_COUNT = 4;
    static constexpr int VIDEO_WARP = 3;
    static constexpr float SHOW_SECONDS = 1.75f;
    static constexpr const char* WARP_TRIGGER = "Warp";
    static constexpr const char* NO_CAR_TEXT_ID = "qz_7306";
    static constexpr const char* VIDEO_FAILED_LOG = "调用视频广告失败";

    const char* TypeName() const override { return "BoostsMenu"; }
    // The shell's "open" and "timesOpened", and "awardType", "warpPending", "showing".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data (the menu's panel and opening animation are the shell's ui and menuAnim) ----
    engine::Ref<engine::GameObject> adButton;
    std::array<engine::Ref<engine::Text>, WARP_COUNT> coins; // payouts of 4 h, 24 h, 48 h and 1 h
    std::array<engine::Ref<engine::Text>, 3> prices;
    engine::Ref<engine::Animator> boostAnim;
    engine::Ref<engine::Text> timeWarp;
    engine::Ref<engine::Text> awardAmount;
    engine::Ref<engine::Text> GemText;

    // What warp i pays now: raw earnings per second x 3600 x its hours; 0 for an unknown i.
    static double Payout(int i);
    static double Hours(int i);
    // The count-down's clock text for a warp of that many minutes at fraction a (1 at the start, 0 at the
    // end): whole hours and the minutes, two digits each ("48:00").
    static std::string WarpClock(double lengthMinutes, double a);

    // Closing pays a warp still waiting for its animation, so a warp paid for is never lost.
    void Open(bool opening) override;
    void UpdateUI();
    // A warp button: gems (0 to 2) or the video (3). Refused with no car on the track and while an
    // earlier warp has not paid yet.
    void PressedBoostButton(int i);
    // The payment of warp i through the coin fly-in (the animation's call); then the labels redrawn.
    void AwardCoins(int i);
    // The pressed warp (the buttons set it with their press).
    void SetAwardType(int type);
    int awardType() const { return _awardType; }
    bool warpPending() const { return _warpPending; }
    // The animation's call: pays the warp that was bought, once.
    void CallAwardCoins();

    void Update() override;

  protected:
    void OnOpened() override;

  private:
    void StartWarp(int i);
    engine::Routine CountDownShow(double payout, double hours);

    int _awardType = 0;
    bool _warpPending = false;
    engine::RoutineHandle _show;
};

// Relay on the warp animation's object: its event pays the warp of the pressed button.
class BoostMenuCoins : public engine::Component {
  public:
    static constexpr const char* AWARD_EVENT = "CallAwardCoins";
    const char* TypeName() const override { return "BoostMenuCoins"; }

    engine::Ref<BoostsMenu> boostmenu;

    void SetAwardType(int type);
    void CallAwardCoins();
    void Awake() override;
};

} // namespace pitlane::menus
