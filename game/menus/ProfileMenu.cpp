/*
 * Mirrors the player's stored switches into the profile menu and writes them back when a button
 * flips one. Awake and every call of Open read all four from ZeltPlayerPrefs, and UpdateUI draws
 * three of them together with level, XP and earnings. A toggle changes the field first, redraws
 * from it and only then stores it; the sound and music toggles finish by telling their manager.
 */
#include "game/menus/ProfileMenu.h"

#include "game/core/GameController.h"
#include "game/core/MusicManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/RaceArea.h"
#include "game/menus/XPManager.h"

#include <fmt/format.h>

namespace pitlane::menus {

using game::ZeltPlayerPrefs;
namespace keys = game::keys;

// Touches only the two static switches, so it can run without a menu object.
void ProfileMenu::ReadStoredSwitches() {
    hintsOn = ZeltPlayerPrefs::GetBool(keys::HINTS_ON, true);
    lapCoinsOn = ZeltPlayerPrefs::GetBool(keys::LAP_COINS_ON, true);
}

void ProfileMenu::ReadSwitches() {
    soundOn = ZeltPlayerPrefs::GetBool(keys::SOUND_ON, true);
    musicOn = ZeltPlayerPrefs::GetBool(keys::MUSIC_ON, true);
    ReadStoredSwitches();
}

void ProfileMenu::Awake() {
    ReadSwitches();
}

void ProfileMenu::Open(bool opening) {
    // Read before the shell opens, because opening ends in UpdateUI, which draws from these
    // fields; read afterwards, the panel would show the old switches.
    ReadSwitches();
    SubmenuShell::Open(opening);
}

void ProfileMenu::UpdateUI() {
    const int levelXP = XPManager::GetCurrentLevelXP();
    const int requiredXP = XPManager::GetNextLevelRequiredXP();
    if (engine::Text* text = curLevel.Get()) text->SetText(std::to_string(XPManager::GetCurrentLevel()));
    if (engine::Text* text = curXP.Get()) text->SetText(fmt::format("{0}/{1}", levelXP, requiredXP));
    // A requirement of zero leaves the bar empty instead of dividing by zero. The casts keep the
    // fraction: 30 of 120 XP fills 0.25, where an integer division would give 0.
    if (engine::Image* fill = xpFill.Get())
        fill->SetFillAmount(requiredXP > 0 ? static_cast<float>(levelXP) / static_cast<float>(requiredXP)
                                           : 0);
    if (engine::Text* text = earningsPerSec.Get())
        text->SetText(game::Util::FormattedCurrency(garage::RaceArea::earningsPerSecond, true));
    if (engine::Text* text = totalEarnings.Get())
        text->SetText(game::Util::FormattedCurrency(game::GameController::totalCoinEarnings, true));
    if (engine::Animator* anim = soundAnim.Get()) anim->SetBool(ON_BOOL, soundOn);
    if (engine::Animator* anim = musicAnim.Get()) anim->SetBool(ON_BOOL, musicOn);
    if (engine::Animator* anim = hintsAnim.Get()) anim->SetBool(ON_BOOL, *hintsOn);
}

void ProfileMenu::ToggleSound() {
    soundOn = !soundOn;
    // Switched on, the click is heard; switched off, there is nothing to hear.
    if (soundOn) PlayButtonSound();
    UpdateUI();
    ZeltPlayerPrefs::SetBool(keys::SOUND_ON, soundOn);
    if (game::SoundManager* sound = game::SoundManager::Instance()) sound->UpdateMuting();
}

void ProfileMenu::ToggleMusic() {
    musicOn = !musicOn;
    PlayButtonSound();
    UpdateUI();
    ZeltPlayerPrefs::SetBool(keys::MUSIC_ON, musicOn);
    if (game::MusicManager* music = game::MusicManager::Instance()) music->UpdateMuting();
}

void ProfileMenu::ToggleHints() {
    // No manager is told here, since the hints read this static switch themselves.
    hintsOn = !*hintsOn;
    PlayButtonSound();
    UpdateUI();
    ZeltPlayerPrefs::SetBool(keys::HINTS_ON, *hintsOn);
}

void ProfileMenu::PlayButtonSound() {
    game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
}

void ProfileMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["soundOn"] = soundOn;
    out["musicOn"] = musicOn;
    out["hintsOn"] = *hintsOn;
    out["lapCoinsOn"] = *lapCoinsOn;
}

} // namespace pitlane::menus
