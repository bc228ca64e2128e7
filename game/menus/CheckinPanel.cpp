/*
 * Runs the daily check-in from two stored facts: a running count of claims and a flag for each
 * date that has been claimed. The day cell is always worked out from these, never stored. Opening
 * the panel redraws it through Refresh, and button presses go through OnClick, which pays through
 * Claim at once or only after a finished video. Claim pays first, then records the day, saves,
 * hides the panel and emits checkedIn, so listeners see the claim already stored.
 */
#include "game/menus/CheckinPanel.h"

#include "engine/platform/Log.h"
#include "game/core/GameClock.h"
#include "game/core/SoundManager.h"
#include "game/core/UITween.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using namespace pitlane::engine;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

// Zero padding gives each date one fixed ten-character spelling, so March 5 of 2026 becomes
// "2026-03-05". A changed format would no longer find the days already stored.
std::string CheckinPanel::DateKeyPart(DateTime date) {
    return fmt::format("{:04}-{:02}-{:02}", date.Year(), date.Month(), date.Day());
}

// With true this only reads. With false it writes both the flag for today and the raised count,
// with no check for an earlier claim, so a caller has to ask with true first, as Claim does.
bool CheckinPanel::ToCheckDay(bool isOn) const {
    const std::string today = DateKeyPart(game::GameClock::DeviceNow());
    if (isOn) return ZeltPlayerPrefs::GetInt(keys::CHECKIN_DAY_ON(today), 0) == 1;
    ZeltPlayerPrefs::SetInt(keys::CHECKIN_DAY_ON(today), 1);
    const int claims = std::max(0, ZeltPlayerPrefs::GetInt(keys::CHECKIN_DAY, 0));
    ZeltPlayerPrefs::SetInt(keys::CHECKIN_DAY, claims + 1);
    return false;
}

// The count already includes today's claim once that is made, so one is taken off to stay on the
// same cell. With seven cells and 7 claims, a claimed today gives (7 - 1) % 7 + 1 = 7, while the
// next day gives 7 % 7 + 1 = 1.
int CheckinPanel::GetCheckiGinDay() const {
    // At least one cell, so that an empty Reward does not lead to a modulo by zero.
    const int cells = std::max(1, static_cast<int>(Reward.size()));
    // A negative stored count (a damaged save) counts as no claims.
    const int claims = std::max(0, ZeltPlayerPrefs::GetInt(keys::CHECKIN_DAY, 0));
    // The lower bound of 1 covers a day flag stored without a matching count, which would
    // otherwise give a negative remainder.
    if (ToCheckDay(true)) return (std::max(claims, 1) - 1) % cells + 1;
    return claims % cells + 1;
}

void CheckinPanel::Start() {
    for (const Ref<Button>* ref : {&AdBtn, &X, &Btn})
        if (Button* button = ref->Get()) {
            // The listener holds Refs and looks both objects up at press time, so it keeps no raw
            // pointer to a panel or button that may be gone.
            Ref<CheckinPanel> self(this);
            Ref<Button> pressed(button);
            button->onClick.AddListener([self, pressed] {
                if (CheckinPanel* panel = self.Get()) panel->OnClick(pressed.Get());
            });
        }
}

void CheckinPanel::OnEnable() {
    Refresh();
}

void CheckinPanel::Refresh() {
    const int day = GetCheckiGinDay();
    LogSink::Info(fmt::format("今天是签到的第{0}天", day));
    if (Button* video = AdBtn.Get()) game::UITween::Snake(video->gameObject());
    const bool claimed = ToCheckDay(true);
    for (size_t i = 1; i <= DyaTrf.size(); ++i) {
        GameObject* cell = DyaTrf[i - 1].Get();
        if (!cell) continue;
        Transform* t = cell->transform();
        if (t->childCount() > 0)
            if (Text* label = t->GetChild(0)->gameObject()->GetComponent<Text>())
                label->SetText(fmt::format("X{0}", i <= Reward.size() ? Reward[i - 1] : 0));
        // Every mark is set to its state: a new cycle shows no marked cell.
        const int cellDay = static_cast<int>(i);
        // On day 3 cells 1 and 2 are marked, and cell 3 joins them once today is claimed.
        if (t->childCount() > 1)
            t->GetChild(1)->gameObject()->SetActive(cellDay < day || (cellDay == day && claimed));
    }
    if (Button* video = AdBtn.Get()) video->gameObject()->SetActive(!claimed);
    if (Button* claim = Btn.Get()) claim->gameObject()->SetActive(!claimed);
}

bool CheckinPanel::Claim(int factor) {
    // Checked here as well as in OnClick, because today may have been claimed while the video was
    // playing.
    if (ToCheckDay(true) || Reward.empty()) return false;
    const int day = GetCheckiGinDay();
    const int gems = Reward[static_cast<size_t>(std::clamp(day, 1, static_cast<int>(Reward.size())) - 1)];
    CurrencyUI::GiveRewardedGems(static_cast<double>(gems) * factor, flyins::CHECK_IN_GEMS);
    if (Submenus* submenus = Submenus::Instance()) submenus->Dismiss();
    game::SoundManager::PlayMenuSoundStatic(true);
    ToCheckDay(false);
    ZeltPlayerPrefs::SaveAfter("check-in");
    Hide();
    checkedIn.Emit();
    return true;
}

void CheckinPanel::Hide() {
    if (GameObject* panel = ui.Get()) panel->SetActive(false);
    gameObject()->SetActive(false);
}

void CheckinPanel::Close() {
    // The navigator's check-in goes too: a hidden panel must not leave the board paused under it.
    Submenus* submenus = Submenus::Instance();
    // Dismissed only while the check-in is the current submenu, so closing this panel leaves
    // another submenu up.
    if (submenus && submenus->CurrentSubmenu() == SubmenuType::CHECHIN) submenus->Dismiss();
    Hide();
}

void CheckinPanel::OnClick(Button* button) {
    if (!button) return;
    const std::string& name = button->gameObject()->name();
    if (name == AD_BUTTON_NAME) {
        if (ToCheckDay(true)) return;
        Ref<CheckinPanel> self(this);
        // The result can arrive after the panel is gone, hence the Ref. Any result but Finished
        // pays nothing, and the event is sent only when Claim really paid.
        services::AdController::ShowRewardedAds(this, [self](services::AdController::ShowResult result) {
            CheckinPanel* panel = self.Get();
            if (!panel || result != services::AdController::ShowResult::Finished) return;
            if (panel->Claim(2)) services::AdController::UserCustomEvent(DOUBLE_SIGN_IN_EVENT);
        });
    } else if (name == CLOSE_BUTTON_NAME) {
        Close();
    } else if (name == CLAIM_BUTTON_NAME) {
        Claim(1);
    }
}

void CheckinPanel::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["day"] = GetCheckiGinDay();
    out["todayClaimed"] = ToCheckDay(true);
}

} // namespace pitlane::menus
