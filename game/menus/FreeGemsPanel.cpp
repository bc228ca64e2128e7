/*
 * Offers gems for a rewarded video and then holds the offer back for a wait. A time kept in the
 * player preferences decides everything: the first look stores the current time, a finished video
 * moves it forward, and button colour, label and click all compare it with the device clock. A
 * click is checked before the video starts and again when its result comes back. While the panel
 * runs, Update redraws the label from the clock.
 */
#include "game/menus/FreeGemsPanel.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/platform/DeveloperKeys.h"
#include "game/core/GameClock.h"
#include "game/core/SoundManager.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using namespace pitlane::engine;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

void FreeGemsPanel::Awake() {
    Ref<FreeGemsPanel> self(this);
    if (Button* button = adBtn.Get())
        button->onClick.AddListener([self] {
            if (FreeGemsPanel* panel = self.Get()) panel->ADOcclick();
        });
    if (Button* button = XBtn.Get())
        button->onClick.AddListener([self] {
            if (FreeGemsPanel* panel = self.Get()) panel->Close();
        });
    AdBtnColor();
}

void FreeGemsPanel::OnEnable() {
    AdBtnColor();
}

// With 12:05:00 stored and 12:00:30 on the device clock this gives 270; once the stored time has
// passed, the negative difference is clamped to 0.
double FreeGemsPanel::SecondsLeft() const {
    const DateTime now = game::GameClock::DeviceNow();
    // Unreadable (or missing) reads as the earliest time: the wait is over.
    const DateTime readyAt = ZeltPlayerPrefs::GetTime(keys::PLAYER_DATA_TIME_ONES, DateTime::MinValue());
    return std::max(0.0, readyAt.SecondsSince(now));
}

bool FreeGemsPanel::GetTimeNum() const {
    // Read before the store and before SecondsLeft reads the clock again, so a time stored here is
    // already reached when it is compared. Despite being const, this method can write a
    // preference.
    const DateTime now = game::GameClock::DeviceNow();
    if (!ZeltPlayerPrefs::HasKey(keys::PLAYER_DATA_TIME_ONES))
        ZeltPlayerPrefs::SetTime(keys::PLAYER_DATA_TIME_ONES, now);
    // Free from the stored moment on (the moment itself included, so the first video is free).
    return SecondsLeft() <= 0;
}

void FreeGemsPanel::AdBtnColor() {
    const bool free = GetTimeNum();
    if (Button* button = adBtn.Get())
        if (Graphic* image = button->targetGraphic()) image->SetColor(free ? Color::White() : WAITING_COLOR);
    // The label is redrawn right below, so the next redraw is due a full second from now.
    _sinceTick = 0;
    DoncnTime();
}

void FreeGemsPanel::DoncnTime() {
    const double left = SecondsLeft();
    if (left > 0) {
        // Rounded up so that the last fraction of a second shows 00:00:01 and not zero while the
        // video is still locked; 299.2 becomes 300 and shows 00:05:00.
        const long long s = static_cast<long long>(std::ceil(left));
        if (Text* label = btnText.Get())
            label->SetText(fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60));
        return;
    }
    // Update calls this method and not AdBtnColor, so a wait that ends while the panel is open
    // gets its white button here.
    if (Button* button = adBtn.Get())
        if (Graphic* image = button->targetGraphic()) image->SetColor(Color::White());
    if (Text* label = btnText.Get()) label->SetText(FREE_TEXT);
}

void FreeGemsPanel::Update() {
    // The countdown on the button, once a second.
    _sinceTick += Time::deltaTime();
    if (_sinceTick >= 1) {
        // The leftover fraction can be dropped because the label is worked out from the clock, not
        // from counted ticks.
        _sinceTick = 0;
        DoncnTime();
    }
    if (DeveloperKeys::On() && Input::GetKeyDown(KeyCode::R))
        CurrencyUI::GiveRewardedGems(VIDEO_GEMS, flyins::CHECK_IN_GEMS);
}

void FreeGemsPanel::ADOcclick() {
    if (!GetTimeNum()) return;
    // The result may arrive after the panel is destroyed; the Ref then yields null and nothing is
    // paid.
    Ref<FreeGemsPanel> self(this);
    services::AdController::ShowRewardedAds(this, [self](services::AdController::ShowResult result) {
        FreeGemsPanel* panel = self.Get();
        if (!panel || result != services::AdController::ShowResult::Finished) return;
        // One payment per wait, even if a second result reaches us.
        if (!panel->GetTimeNum()) return;
        const DateTime now = game::GameClock::DeviceNow();
        // The wait is stored before the gems are given, which is what makes the check above refuse
        // a second result. The save comes after both changes.
        ZeltPlayerPrefs::SetTime(keys::PLAYER_DATA_TIME_ONES, now.AddMinutes(WAIT_MINUTES));
        CurrencyUI::GiveRewardedGems(VIDEO_GEMS, flyins::CHECK_IN_GEMS);
        ZeltPlayerPrefs::SaveAfter("free gems");
        panel->AdBtnColor();
        if (Submenus* submenus = Submenus::Instance()) submenus->Dismiss();
        game::SoundManager::PlayMenuSoundStatic(true);
        panel->Hide();
        services::AdController::UserCustomEvent(IMMEDIATE_DIAMONDS_EVENT);
    });
}

void FreeGemsPanel::Hide() {
    if (GameObject* panel = ui.Get()) panel->SetActive(false);
    gameObject()->SetActive(false);
}

void FreeGemsPanel::Close() {
    // The navigator's submenu goes too: a hidden panel must not leave the board paused under it.
    Submenus* submenus = Submenus::Instance();
    if (submenus && submenus->CurrentSubmenu() == SubmenuType::PREMIUM_CURRENCY) submenus->Dismiss();
    Hide();
}

void FreeGemsPanel::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    // Uses SecondsLeft rather than GetTimeNum, so describing the panel does not store a first
    // time.
    out["free"] = SecondsLeft() <= 0;
    out["secondsLeft"] = SecondsLeft();
}

} // namespace pitlane::menus
