/*
 * Fills the boss-race card and passes its start on to the navigator. Init pauses the board's input
 * and Close resumes it; Awake goes through Close too, so the popup starts hidden.
 */
#include "game/race/BossRacePopup.h"

#include "game/garage/MergeArea.h"
#include "game/menus/Submenus.h"

namespace pitlane::race {

using namespace pitlane::engine;

void BossRacePopup::Awake() {
    Close();
}

void BossRacePopup::Start() {
    if (Button* button = startRaceBtn.Get()) button->onClick.AddListener(this, [this] { StartRace(); });
    if (Button* button = closeBtn.Get()) button->onClick.AddListener(this, [this] { Close(); });
}

void BossRacePopup::Init(const std::string& car, const std::string& info, const std::string& reward) {
    if (Text* t = carInfo.Get()) t->SetText(info);
    if (Image* image = carImg.Get()) image->SetSprite(car);
    if (Text* t = rewardInfo.Get()) t->SetText(reward);
    garage::MergeArea::PauseInput();
}

void BossRacePopup::StartRace() {
    // Asked while this popup is still active; Close follows even when there is no navigator.
    if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->StartRaceHandle(0);
    Close();
}

void BossRacePopup::Close() {
    garage::MergeArea::ResumeInput();
    gameObject()->SetActive(false);
}

} // namespace pitlane::race
