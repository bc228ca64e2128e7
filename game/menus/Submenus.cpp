/*
 * Moves the garage between its menus with three pieces of state: currentSubmenu, cuedSubmenu and
 * _subMenuOpen, where COUNT means none. OpenSubmenu tells the menus whether they are the chosen
 * one, then sets up what they share: container, animator, close button, backdrop, board input and
 * currency bar. Dismiss either undoes that shared part or passes the cued menu back to
 * OpenSubmenu. Race requests take a separate path: StartRaceHandle filters them by time and
 * StartRace picks the slot to press.
 */
#include "game/menus/Submenus.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/GameEvents.h"
#include "game/core/Localizer.h"
#include "game/core/QuitButtons.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeArea.h"
#include "game/menus/CheckinPanel.h"
#include "game/menus/LevelUpMenu.h"
#include "game/menus/MenuShells.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/ProfileMenu.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/XPManager.h"
#include "game/race/AdRacePopup.h"
#include "game/race/BossRacePopup.h"
#include "game/race/RaceEvent.h"
#include "game/race/RaceMenu.h"

namespace pitlane::menus {

using namespace pitlane::engine;

namespace {
// A menu the scene lacks is skipped. OpenSubmenu passes false for menus not chosen, so a shell's
// Open(false) also runs on ones that are already closed.
void OpenShell(SubmenuShell* menu, bool opening) {
    if (menu) menu->Open(opening);
}
} // namespace

// The enum value is the index, so the names must keep the enum's order. COUNT has a name of its
// own, hence the inclusive bound: 17 gives "COUNT", 18 gives "?".
const char* SubmenuTypeName(SubmenuType type) {
    static constexpr const char* NAMES[] = {
        "LEADERBOARDS",   "PRIZEWHEEL",       "BOOSTS",      "VIP",          "CHECHIN", "ADPOPUP",
        "ULTRA_CURRENCY", "PREMIUM_CURRENCY", "SPEED_BOOST", "MISSIONS",     "RACES",   "POPUP_PRIZE",
        "TYCOON_BOOSTER", "LEVEL_UP",         "NEW_CAR",     "PROFILE_MENU", "EXIT",    "COUNT"};
    const int i = static_cast<int>(type);
    return i >= 0 && i <= static_cast<int>(SubmenuType::COUNT) ? NAMES[i] : "?";
}

// ---- class-wide entry points ----

// ---- lifecycle ----

void Submenus::Awake() {
    Singleton<Submenus>::Awake();
    // A second navigator must stop here, or it would take the hooks over from the first.
    if (isDuplicate()) return;
    openVipMenu.Set(this, [this] { OpenVip(); });
    subMenuOpen.Set(this, [this] { return _subMenuOpen; });
    game::BackQuitButton::openExitMenu.Set(this, [this] { OpenExitMenu(); });
}

void Submenus::Start() {
    _anim = Ref<Animator>(GetComponent<Animator>());
    // Cleared before the check-in below, whose OpenSubmenu sets it to true.
    _subMenuOpen = false;
    OpenPopup(0);
    LogSink::Info("重复调用。。。。");
    const CheckinPanel* panel = checkin.Get();
    // The level test is strict: at level 7 the check-in stays closed, at level 8 it opens if
    // today's is unclaimed.
    if (panel && panel->TodayUnclaimed() && XPManager::GetCurrentLevel() > CHECKIN_MIN_LEVEL)
        OpenSubmenu(SubmenuType::CHECHIN, true);
}

// ---- navigation ----

void Submenus::OpenSubmenu(SubmenuType type, bool withX) {
    // ULTRA_CURRENCY and ADPOPUP match none of the switches below: they close the other switched
    // menus and bring up only the shared parts.
    game::events::submenuOpened.Emit({SubmenuTypeName(type)});
    OpenShell(leaderboardMenu.Get(), type == SubmenuType::LEADERBOARDS);
    SwitchActive(prizewheelMenu, type == SubmenuType::PRIZEWHEEL);
    OpenShell(boostsMenu.Get(), type == SubmenuType::BOOSTS);
    OpenShell(vipMenu.Get(), type == SubmenuType::VIP);
    const bool sidePanel = type == SubmenuType::CHECHIN || type == SubmenuType::PREMIUM_CURRENCY;
    if (sidePanel) {
        // The check-in and free-gems panels slide in from the left; neither is closed by other types.
        SubmenuShell* panel =
            type == SubmenuType::CHECHIN ? static_cast<SubmenuShell*>(checkin.Get()) : watchads.Get();
        if (panel) {
            panel->Open(true);
            // The slide moves the first child of the panel, not the panel itself: it is put at x =
            // -1920, then tweened to 0 in 0.35 s. A panel without a RectTransform as first child
            // just appears.
            Transform* t = panel->ui ? panel->ui->transform() : panel->transform();
            if (t->childCount() > 0)
                if (auto* first = dynamic_cast<RectTransform*>(t->GetChild(0))) {
                    first->SetAnchoredPosition(Vector2(-1920, 0));
                    game::UITween::UIMove(first, Vector2(0, 0), PANEL_SLIDE_SECONDS);
                }
        }
    }
    OpenShell(speedBoostMenu.Get(), type == SubmenuType::SPEED_BOOST);
    OpenShell(profileMenu.Get(), type == SubmenuType::PROFILE_MENU);
    OpenShell(missionsMenu.Get(), type == SubmenuType::MISSIONS);
    if (race::RaceMenu* races = raceMenu.Get()) races->Open(type == SubmenuType::RACES);
    SwitchActive(popupPrizeMenu, type == SubmenuType::POPUP_PRIZE);
    SwitchActive(tycoonBoosterMenu, type == SubmenuType::TYCOON_BOOSTER);
    OpenShell(levelUpMenu.Get(), type == SubmenuType::LEVEL_UP);
    OpenShell(newCarMenu.Get(), type == SubmenuType::NEW_CAR);
    OpenShell(exitMenu.Get(), type == SubmenuType::EXIT);

    currentSubmenu = type;
    if (GameObject* box = container.Get()) box->SetActive(true);
    if (Animator* anim = _anim.Get()) {
        // Dismiss sets this flag by the same test, so the new-car menu opens and closes with the
        // same setting.
        anim->SetBool(NO_FADE_BOOL, type == SubmenuType::NEW_CAR);
        anim->SetBool(OPEN_BOOL, true);
    }
    // Side panels never get the shared close button, even though OpenCheckin passes withX as true.
    // Their backdrop stays active but fully transparent.
    if (GameObject* x = xButton.Get()) x->SetActive(!sidePanel && withX);
    if (Image* image = backdrop.Get()) image->SetColor(sidePanel ? Color{1, 1, 1, 0} : Color::White());
    // Runs on each opening, also when one menu replaces another, while input resumes only once the
    // last menu is dismissed.
    garage::MergeArea::PauseInput();
    // MISSIONS, for example, gives ShowUI(true, true) and VIP gives ShowUI(false, false); Dismiss
    // returns to ShowUI(true, false).
    const bool bar = !(type == SubmenuType::LEADERBOARDS || type == SubmenuType::VIP || sidePanel ||
                       type == SubmenuType::TYCOON_BOOSTER || type == SubmenuType::LEVEL_UP);
    if (CurrencyUI* currency = CurrencyUI::Instance()) currency->ShowUI(bar, bar);
    _subMenuOpen = true;
}

void Submenus::Dismiss() {
    // These leaving steps depend on currentSubmenu, so they run before it is reset or replaced.
    // They happen whether or not another menu is cued.
    if (currentSubmenu == SubmenuType::LEVEL_UP) {
        leavingLevelUp.Emit();
        const bool showNewSpace = levelUpMenu ? levelUpMenu->ShowNewSpace() : false;
        if (garage::MergeArea* board = garage::MergeArea::Instance()) board->ShowNewSpace(showNewSpace);
    }
    if (currentSubmenu == SubmenuType::SPEED_BOOST && *SpeedBoostMenu::newBoost) ShowSpeedBoostAnim();
    if (cuedSubmenu == SubmenuType::COUNT) {
        if (Animator* anim = _anim.Get()) {
            anim->SetBool(NO_FADE_BOOL, currentSubmenu == SubmenuType::NEW_CAR);
            anim->SetBool(OPEN_BOOL, false);
        }
        // The menu itself is not told to close here; hiding the container covers it, and the next
        // OpenSubmenu switches it off if another type is chosen.
        if (GameObject* box = container.Get()) box->SetActive(false);
        if (CurrencyUI* currency = CurrencyUI::Instance()) currency->ShowUI(true, false);
        garage::MergeArea::ResumeInput();
        _subMenuOpen = false;
        currentSubmenu = SubmenuType::COUNT;
        return;
    }
    // The cued menu opens with the close button, whatever the cue recorded: a dismissed reveal is
    // followed by a menu the player can leave.
    const SubmenuType cued = cuedSubmenu;
    // Cleared before opening, or the next Dismiss would bring up the same menu again without end.
    // On this path the container stays up and _subMenuOpen stays true.
    cuedSubmenu = SubmenuType::COUNT;
    OpenSubmenu(cued, true);
}

void Submenus::CueSubmenu(SubmenuType type, bool withX) {
    // There is a single slot: a later cue replaces an earlier one. A cue made with no menu up
    // waits for the next Dismiss.
    cuedSubmenu = type;
    cuedWithX = withX;
}

void Submenus::OpenLevelUpMenu() {
    // Level-up and new-car menus wait for each other instead of replacing one another. With
    // NEW_CAR up, LEVEL_UP is cued and Dismiss opens it; over other menus it opens at once.
    if (currentSubmenu == SubmenuType::NEW_CAR) {
        cuedSubmenu = SubmenuType::LEVEL_UP;
        cuedWithX = false;
        return;
    }
    OpenSubmenu(SubmenuType::LEVEL_UP, false);
}

void Submenus::OpenNewCarMenu() {
    if (currentSubmenu == SubmenuType::LEVEL_UP) {
        cuedSubmenu = SubmenuType::NEW_CAR;
        return;
    }
    OpenSubmenu(SubmenuType::NEW_CAR, false);
}

void Submenus::UpdateRaceMenu() {
    // Goes straight to the race menu, leaving currentSubmenu, the container and board input as
    // they are.
    if (race::RaceMenu* races = raceMenu.Get()) races->Open();
}

void Submenus::ShowSpeedBoostAnim() {
    // The flag is cleared even without an animator, so one new boost triggers the animation at
    // most once.
    if (Animator* anim = newSpeedBoostAnim.Get()) anim->SetTrigger(UNLOCK_TRIGGER);
    *SpeedBoostMenu::newBoost = false;
}

// ---- race offers and requests ----

void Submenus::FillAdRacePopup() {
    race::AdRacePopup* popup = adRacePopup.Get();
    const race::RaceEvent* slot = adRace.Get();
    if (!popup || !slot) return;
    popup->Init(slot->info.carSprite, slot->info.reward1Amount,
                game::ZeltPlayerPrefs::DoubleToText(slot->info.reward2Amount), OPPONENT_CAPTION);
}

void Submenus::OpenPopup(int type) {
    race::AdRacePopup* ad = adRacePopup.Get();
    race::BossRacePopup* boss = bossRacePopup.Get();
    // Both popups are needed, otherwise neither changes. A type other than 0 or 1 hides both.
    if (!ad || !boss) return;
    boss->gameObject()->SetActive(type == 1);
    ad->gameObject()->SetActive(type == 0);
    if (type == 0) FillAdRacePopup();
    if (type == 1)
        if (const race::RaceEvent* slot = bossRace.Get())
            boss->Init(slot->info.carSprite, OPPONENT_CAPTION,
                       REWARD_PREFIX +
                           game::Localizer::String(BOSS_REWARD_TEXT, false, {slot->info.bossEarningString}));
}

void Submenus::OpenPopupHandle(const game::EventParam& boxed) {
    // The pointer form of any_cast yields null for a payload that is not an int, which is then
    // ignored. The listener is removed either way, so one registration serves one event.
    if (const int* type = std::any_cast<int>(&boxed)) OpenPopup(*type);
    if (game::EventManager* events = &game::EventManager::Instance())
        events->RemoveEventListener(game::EventManager::RACE_AD_INFO,
                                    game::EventHandlerDelegate::Of(this, &Submenus::OpenPopupHandle));
}

void Submenus::StartRace(int kind) {
    race::RaceEvent* slot = nullptr;
    switch (kind) {
    case -1:
    case 2:
        // A due advert offer takes the place of the regular race: its popup opens and no slot is
        // pressed in this call. Without the popup, the regular race goes ahead.
        if (*race::AdRacePopup::isTrigger && adRacePopup) {
            FillAdRacePopup();
            adRacePopup->Open();
            return;
        }
        slot = normalRace.Get();
        break;
    case 1:
        slot = adRace.Get();
        break;
    case 0:
        slot = bossRace.Get();
        break;
    default:
        return;
    }
    if (slot) slot->PressedRace();
}

void Submenus::StartRaceHandle(const game::EventParam& boxed) {
    if (!gameObject()) return;
    // Removed before the checks below, so a request they drop uses up the registration as well.
    if (game::EventManager* events = &game::EventManager::Instance())
        events->RemoveEventListener(game::EventManager::START_RACE,
                                    game::EventHandlerDelegate::Of(this, &Submenus::StartRaceHandle));
    const float now = Time::time();
    // The first request of a garage is always taken; later ones need 2 s between them.
    if (_raceRequested && now - clickTimer < RACE_REQUEST_SPACING) return;
    const int* kind = std::any_cast<int>(&boxed);
    // A payload that is not an int leaves before the time is stamped, so it does not delay the
    // next valid request.
    if (!kind) return;
    _raceRequested = true;
    clickTimer = now;
    LogSink::Info("开启广告赛11111--" + std::to_string(*kind) + ",name:" + gameObject()->name());
    StartRace(*kind);
}

void Submenus::SwitchActive(const Ref<GameObject>& object, bool active) {
    // Compares the object's own flag, so a hidden container does not make an active menu look
    // closed.
    if (GameObject* go = object.Get())
        if (go->activeSelf() != active) go->SetActive(active);
}

void Submenus::Describe(nlohmann::ordered_json& out) const {
    out["currentSubmenu"] = SubmenuTypeName(currentSubmenu);
    out["cuedSubmenu"] = SubmenuTypeName(cuedSubmenu);
    out["subMenuOpen"] = _subMenuOpen;
}

} // namespace pitlane::menus
