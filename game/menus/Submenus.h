#pragma once
// The garage's navigator for full-screen menus: exactly one submenu at a time, every menu it knows
// switched open or closed in one call, the merge board paused while a submenu is up, the currency bar
// placed for the open menu, and one cued menu that opens when the current one is dismissed. It also
// routes the race requests of the advert-race and boss-race popups and, when the garage starts, opens
// the daily check-in by itself.
//
// Other parts reach it through the class-wide hooks (the VIP tile opens the VIP menu, the fly-ins ask
// whether a submenu is up), which the scene's navigator answers while it lives; without one the tile
// opens nothing and no submenu is up. A submenu that comes up is announced as
// game::events::submenuOpened.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "engine/ui/Ui.h"
#include "game/core/EventManager.h"
#include "game/core/Singleton.h"
#include "game/menus/CurrencyUI.h"

#include <any>
#include <nlohmann/json.hpp>

namespace pitlane::race {
class RaceMenu;
class RaceEvent;
class AdRacePopup;
class BossRacePopup;
} // namespace pitlane::race

namespace pitlane::menus {

class SubmenuShell;
class CheckinPanel;
class LevelUpMenu;
class SpeedBoostMenu;
class ProfileMenu;
class MissionsManager;

enum class SubmenuType {
    LEADERBOARDS = 0,
    PRIZEWHEEL = 1,
    BOOSTS = 2,
    VIP = 3,
    CHECHIN = 4,
    ADPOPUP = 5,
    ULTRA_CURRENCY = 6,
    PREMIUM_CURRENCY = 7,
    SPEED_BOOST = 8,
    MISSIONS = 9,
    RACES = 10,
    POPUP_PRIZE = 11,
    TYCOON_BOOSTER = 12,
    LEVEL_UP = 13,
    NEW_CAR = 14,
    PROFILE_MENU = 15,
    EXIT = 16,
    COUNT = 17, // no submenu
};
const char* SubmenuTypeName(SubmenuType type);

class Submenus : public game::Singleton<Submenus> {
  public:
    static inline engine::Hook<void()> openVipMenu{[] {}};
    static inline engine::Hook<bool()> subMenuOpen{[] { return false; }};

    static constexpr const char* OPEN_BOOL = "open";
    static constexpr const char* NO_FADE_BOOL = "noFade";
    static constexpr const char* UNLOCK_TRIGGER = "Unlock";
    static constexpr float PANEL_SLIDE_SECONDS = 0.35f;
    static constexpr float RACE_REQUEST_SPACING = 2.0f;
    static constexpr int CHECKIN_MIN_LEVEL = 7; // the check-in opens by itself above this level
    static constexpr const char* OPPONENT_CAPTION = "对手";
    static constexpr const char* REWARD_PREFIX = "奖励：";
    static constexpr const char* BOSS_REWARD_TEXT = "qz_129";

    const char* TypeName() const override { return "Submenus"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<SubmenuShell> leaderboardMenu;
    engine::Ref<engine::GameObject> prizewheelMenu;
    engine::Ref<SubmenuShell> boostsMenu;
    engine::Ref<SubmenuShell> vipMenu;
    engine::Ref<SubmenuShell> storeMenu; // held, not switched here
    engine::Ref<SpeedBoostMenu> speedBoostMenu;
    engine::Ref<MissionsManager> missionsMenu;
    engine::Ref<race::RaceMenu> raceMenu;
    engine::Ref<engine::GameObject> popupPrizeMenu;
    engine::Ref<engine::GameObject> tycoonBoosterMenu;
    engine::Ref<LevelUpMenu> levelUpMenu;
    engine::Ref<SubmenuShell> newCarMenu;
    engine::Ref<ProfileMenu> profileMenu;
    engine::Ref<SubmenuShell> exitMenu;
    engine::Ref<engine::GameObject> xButton;
    engine::Ref<engine::Animator> newSpeedBoostAnim;
    engine::Ref<SubmenuShell> watchads;
    engine::Ref<CheckinPanel> checkin;
    engine::Ref<race::RaceEvent> normalRace, bossRace, adRace;
    engine::Ref<race::AdRacePopup> adRacePopup;
    engine::Ref<race::BossRacePopup> bossRacePopup;
    // The container of the menus, shown while a submenu is up, and its backdrop image.
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::Image> backdrop;

    // The onboarding listens: the level-up menu is being dismissed (its step moves on). Every opening
    // is announced first, as game::events::submenuOpened (it stops the pointing hand).
    static inline engine::Signal<> leavingLevelUp;

    // ---- class-wide entry points ----
    static void OpenVipMenu() { openVipMenu(); }
    static bool SubMenuOpen() { return subMenuOpen(); }

    // ---- navigation ----
    void OpenSubmenu(SubmenuType type, bool withX);
    void Dismiss();
    void CueSubmenu(SubmenuType type, bool withX);
    SubmenuType CurrentSubmenu() const { return currentSubmenu; }
    SubmenuType CuedSubmenu() const { return cuedSubmenu; }
    bool IsOpen() const { return _subMenuOpen; }
    void OpenCheckin() { OpenSubmenu(SubmenuType::CHECHIN, true); }
    void UpdateRaceMenu();
    void ShowSpeedBoostAnim();

    void OpenLeaderboardMenu() { OpenSubmenu(SubmenuType::LEADERBOARDS, false); }
    void OpenMissionsMenu() { OpenSubmenu(SubmenuType::MISSIONS, true); }
    void OpenPremiumCurrencyMenu() { OpenSubmenu(SubmenuType::PREMIUM_CURRENCY, true); }
    void OpenUltraCurrencyMenu() { OpenSubmenu(SubmenuType::ULTRA_CURRENCY, true); }
    void OpenPrizewheelMenu() { OpenSubmenu(SubmenuType::PRIZEWHEEL, true); }
    void OpenBoostsMenu() { OpenSubmenu(SubmenuType::BOOSTS, true); }
    void OpenVip() { OpenSubmenu(SubmenuType::VIP, true); }
    void OpenSpeedBoostMenu() { OpenSubmenu(SubmenuType::SPEED_BOOST, true); }
    void OpenRaceMenu() { OpenSubmenu(SubmenuType::RACES, true); }
    // Both open the speed-boost menu: the prize and booster panels are reached through it.
    void OpenPopupPrizeMenu() { OpenSubmenu(SubmenuType::SPEED_BOOST, true); }
    void OpenTycoonBoosterMenu() { OpenSubmenu(SubmenuType::SPEED_BOOST, true); }
    void OpenProfileMenu() { OpenSubmenu(SubmenuType::PROFILE_MENU, true); }
    void OpenLevelUpMenu();
    void OpenNewCarMenu();
    void OpenExitMenu() { OpenSubmenu(SubmenuType::EXIT, true); }

    // ---- race offers and requests ----
    // 0: the advert-race popup filled and shown, the boss one hidden; 1 the other way round.
    void OpenPopup(int type);
    void OpenPopupHandle(const game::EventParam& boxed);
    // -1 or 2 a regular race (or the advert-race offer when it is due), 1 the advert slot, 0 the boss.
    void StartRace(int kind);
    void StartRaceHandle(const game::EventParam& boxed);

    void Awake() override;
    void Start() override;

  private:
    void FillAdRacePopup();
    static void SwitchActive(const engine::Ref<engine::GameObject>& object, bool active);

    engine::Ref<engine::Animator> _anim;
    SubmenuType cuedSubmenu = SubmenuType::COUNT;
    bool cuedWithX = true;
    SubmenuType currentSubmenu = SubmenuType::COUNT;
    bool _subMenuOpen = false;
    float clickTimer = 0;
    bool _raceRequested = false;
};

} // namespace pitlane::menus
