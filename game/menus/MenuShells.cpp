/*
 * Gives the menus a common way to open and close a panel, with a hook for each menu's own opening
 * work, and lets a sliding panel delay its buttons and dismiss itself.
 */
#include "game/menus/MenuShells.h"

#include "game/core/SoundManager.h"
#include "game/menus/Submenus.h"

namespace pitlane::menus {

using namespace pitlane::engine;

void SubmenuShell::Open(bool opening) {
    GameObject* panel = ui.Get();
    if (!opening) {
        if (panel && panel->activeSelf()) panel->SetActive(false);
        return;
    }
    // The panel goes on first, then the trigger, then the hook, so OnOpened runs with the panel
    // switched on and the opening already counted. Opening an open menu does all of it again.
    if (panel) panel->SetActive(true);
    if (Animator* anim = menuAnim.Get()) anim->SetTrigger(OPEN_TRIGGER);
    ++_timesOpened;
    OnOpened();
}

bool SubmenuShell::IsOpen() const {
    const GameObject* panel = ui.Get();
    return panel && panel->activeInHierarchy();
}

void SubmenuShell::Describe(nlohmann::ordered_json& out) const {
    out["open"] = IsOpen();
    out["timesOpened"] = _timesOpened;
}

// ---- MenuSlide ----

void MenuSlide::OnEnable() {
    if (GameObject* row = Buttons.Get()) {
        // Hidden again on each enable, so the row waits out the delay every time the panel
        // appears.
        row->SetActive(false);
        StartRoutine(ShowButtonsLater());
    }
}

Routine MenuSlide::ShowButtonsLater() {
    co_await Wait::Seconds(BUTTONS_DELAY);
    if (GameObject* row = Buttons.Get()) row->SetActive(true);
}

void MenuSlide::PlayMenuSlide() {
    game::SoundManager::PlaySound2D(game::GameSound::MenuSlide, 1);
}

void MenuSlide::CloseSubmenu() {
    if (Submenus* submenus = Submenus::Instance()) submenus->Dismiss();
}

// No purchase reaches the VIP menu yet; the board's flash and the bonus gems come with the VIP offer.
void MenuSlide::CloseVipMenuPurchased() {
    CloseSubmenu();
}

} // namespace pitlane::menus
