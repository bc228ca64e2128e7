#pragma once
// The garage's heads-up menu: the offline-earnings popup (collect, double for 10 gems, triple for a
// rewarded video), the speed-boost badge with its countdown, and the bonus gems that go with the VIP
// purchase. The popup pays through the earning track exactly once: the first choice closes it to every
// other until it has paid and closed.
//
// OfflineEarnings relays the popup animation's events (the close at the end of "Accept", the sounds).

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"

#include <vector>

namespace pitlane::garage {

class MainMenu : public game::Singleton<MainMenu> {
  public:
    static constexpr double bonusGemsAmount = 10;
    static constexpr double GEMS_CHOICE_PRICE = 10;
    static constexpr float GEMS_CHOICE_MULTIPLIER = 2;
    static constexpr float VIDEO_CHOICE_MULTIPLIER = 3;
    static constexpr double BONUS_GEMS_HOURS = 24;
    static constexpr const char* OPEN_BOOL = "Open";
    static constexpr const char* ACCEPT_TRIGGER = "Accept";
    static constexpr const char* VIDEO_EVENT = "Double_offline";

    const char* TypeName() const override { return "MainMenu"; }
    // "popupOpen", "earningAmount", "mult", "accepting".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::GameObject> offlineEarningsPopup;
    std::vector<engine::Ref<engine::Text>> offlineEarningsAmountTexts;
    engine::Ref<engine::Animator> offlineEarnigsAnim;
    engine::Ref<engine::Text> boostTime;
    engine::Ref<engine::GameObject> boostImage;
    engine::Ref<engine::GameObject> dailyGemsButton;
    engine::Ref<engine::GameObject> offlineEarnings_normal;
    engine::Ref<engine::GameObject> offlineEarnings_vip;

    // ---- state ----
    double earningAmount = 0;
    float mult = 0;
    bool giveBonusGems = false;

    void ShowOfflineEarningsPopup(double offlineEarnings, bool forceVip);
    // The player's choice; the plain collect control passes 1. Only the first choice of a popup counts.
    void AcceptOfflineEarnings(float multiplier);
    // 10 gems for twice the amount (nothing without the gems).
    void PressedGemsForTriple();
    // A rewarded video for three times the amount (nothing unless it was watched to the end).
    void PressedAdForDouble();
    // Pays the chosen multiple and closes; reached at once or through the "Accept" animation's event.
    void ClosePopup();
    void ClaimBonusGems(bool force);
    bool ShouldGiveBonusGems() const;

    bool PopupOpen() const;
    // A choice was made and the popup has not closed yet.
    bool accepting() const { return _accepting; }

    void Awake() override;
    void Update() override;

  private:
    bool _accepting = false;
};

// Relay of the popup's animation events.
class OfflineEarnings : public engine::Component {
  public:
    static constexpr const char* CLOSE_EVENT = "CallClosePopup";
    static constexpr const char* OPEN_SOUND_EVENT = "PlayOpenSound";
    static constexpr const char* CLOSE_SOUND_EVENT = "PlayCloseSound";
    const char* TypeName() const override { return "OfflineEarnings"; }

    engine::Ref<MainMenu> mainmenu;

    void CallClosePopup();
    void PlayOpenSound();
    void PlayCloseSound();
    void Awake() override;
};

// Marks the popup's object.
class OfflineEarningsPopup : public engine::Component {
  public:
    const char* TypeName() const override { return "OfflineEarningsPopup"; }
};

} // namespace pitlane::garage
