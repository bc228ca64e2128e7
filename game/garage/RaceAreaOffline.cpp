// The earning track's offline earnings: what the lent cars earn while the game is away, credited or
// offered in the garage HUD's popup, and the popup's payment.

#include "game/core/GameController.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MainMenu.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/RaceArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/Submenus.h"
#include "game/race/RaceController.h"
#include "game/track/RaceTrack.h"

#include <algorithm>

namespace pitlane::garage {

using game::Util;
using game::ZeltPlayerPrefs;

void RaceArea::ProcessOfflineEarnings(double duration) {
    const bool wasVip = ZeltPlayerPrefs::GetBool(game::keys::WAS_VIP, false);
    double total = ZeltPlayerPrefs::GetDouble(game::keys::CACHED_OFFLINE_EARNINGS, 0);
    bool prompt = total > 0;
    const menus::CurrencyUI* bar = menus::CurrencyUI::Instance();
    if (duration > OFFLINE_PROMPT_SECONDS && !(bar && bar->AnyMenusOpen()))
        prompt = total > 0 || !menus::Submenus::SubMenuOpen();
    const RaceTrack* track = currentTrack.Get();
    Util::LogFormat("<color=yellow>Processing offline earnings with track {0}</color>",
                    track ? track->name() : std::string());
    if (track)
        for (const MergeableObject* car : LentCars())
            total += track->GetOfflineEarnings(*car, duration, wasVip);
    double amount = std::max(total, 0.0);

    if (race::RaceController::SkipOfflineEarnings()) {
        amount *= 2;
    } else if (amount > 0 && prompt) {
        if (MainMenu* menu = MainMenu::Instance()) {
            cachedOfflineEarnings = amount;
            Util::LogFormat("<color=red>PROMPTING {0} COINS</color>", amount);
            menu->ShowOfflineEarningsPopup(amount, wasVip);
            ZeltPlayerPrefs::SetDouble(game::keys::CACHED_OFFLINE_EARNINGS, amount, true);
            ZeltPlayerPrefs::SetBool(game::keys::WAS_VIP, false);
            return;
        }
        // No popup in this scene: the coins are credited rather than held for a popup that never comes.
    }

    Util::LogFormat("<color=red>AUTO-CREDITING {0} COINS</color>", amount);
    game::GameController::GetCoins(amount);
    // The cache is cleared before the save that commits the credit, so a kill after it never pays the
    // waiting amount a second time.
    cachedOfflineEarnings = 0;
    ZeltPlayerPrefs::SetDouble(game::keys::CACHED_OFFLINE_EARNINGS, 0, true);
    ZeltPlayerPrefs::SetBool(game::keys::WAS_VIP, false);
    ZeltPlayerPrefs::Save();
}

void RaceArea::AcceptOfflineEarnings(double multiplier) {
    const double paid = engine::RoundMoney(cachedOfflineEarnings * multiplier);
    Util::LogFormat("ACCEPTING {0} OFFLINE COINS ({1}x{2})", paid, cachedOfflineEarnings, multiplier);
    // In the books first, then the cache cleared, both in one commit; the icons only show it.
    game::GameController::GetCoins(paid);
    cachedOfflineEarnings = 0;
    ZeltPlayerPrefs::SetDouble(game::keys::CACHED_OFFLINE_EARNINGS, 0, true);
    ZeltPlayerPrefs::Save();
    menus::CurrencyUI::ShowCreditedCoins(paid, menus::flyins::OFFLINE_COINS);
}

} // namespace pitlane::garage
