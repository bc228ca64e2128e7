#include "game/menus/UltraCurrencyMenu.h"

#include "engine/math/Math.h"
#include "game/core/GameController.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/InfoAnimController.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using game::GameController;

namespace {
void SetText(const engine::Ref<engine::Text>& label, double value) {
    if (engine::Text* t = label.Get()) t->SetText(game::Util::FormattedCurrency(value, true));
}
} // namespace

void UltraCurrencyMenu::Open(bool opening) {
    engine::GameObject* panel = UltraCurrencyExchangeUI.Get();
    if (!opening) {
        // A release that never arrives (the panel closed under the finger) must not leave it repeating.
        StopRepeat();
        if (panel && panel->activeSelf()) panel->SetActive(false);
        return;
    }
    if (panel) panel->SetActive(true);
    exchangeAmount = 1;
    cost = ultraCost;
    UpdateUI();
}

void UltraCurrencyMenu::UpdateUI() {
    SetText(ultraCostText, ultraCost);
    SetText(exchangeAmountText, exchangeAmount);
    SetText(costText, cost);
}

void UltraCurrencyMenu::SetExchangeAmountAndCost(double amount) {
    if (!(amount >= 1)) return;
    exchangeAmount = amount;
    cost = engine::RoundMoney(ultraCost * amount);
}

void UltraCurrencyMenu::OnChangeExchange(bool increase) {
    if (*changing) return;
    StopRepeat();
    changing = true;
    plus = increase;
    _repeat = StartRoutine(Repeat(increase ? 1.0 : -1.0));
}

engine::Routine UltraCurrencyMenu::Repeat(double step) {
    int count = 0;
    while (*changing) {
        if (GameController::numCoins >= cost + ultraCost * step) {
            const double next = exchangeAmount + step;
            if (next >= 1) SetExchangeAmountAndCost(next);
            UpdateUI();
            if (count >= SPEED_UP_AFTER && count % SPEED_UP_EVERY == 0) step *= 10;
            ++count;
        }
        co_await engine::Wait::Seconds(REPEAT_SECONDS);
    }
}

void UltraCurrencyMenu::OnDoneChangeExchange() {
    StopRepeat();
}

void UltraCurrencyMenu::StopRepeat() {
    changing = false;
    if (_repeat.IsRunning()) StopRoutine(_repeat);
}

void UltraCurrencyMenu::OnMaxPressed() {
    const double affordable = ultraCost > 0 ? std::floor(GameController::numCoins / ultraCost) : 1;
    SetExchangeAmountAndCost(std::max(1.0, affordable));
    UpdateUI();
}

void UltraCurrencyMenu::OnMinPressed() {
    SetExchangeAmountAndCost(1);
    UpdateUI();
}

void UltraCurrencyMenu::ExchangePressed() {
    // The amount of 1 and the maximum's floor of 1 are offered whatever the coins: an exchange they do
    // not cover is refused rather than leave a debt.
    if (GameController::numCoins < cost) {
        game::SoundManager::PlaySound2D(game::GameSound::ErrorCurrency, 1);
        InfoAnimController::ShowNotEnoughCoins();
        return;
    }
    // Exactly the units bought, credited with the coins spent; the icons only show them (a plain
    // fly-in's five-icon minimum would pay five units for one).
    GameController::GetCoins(-cost);
    GameController::GetUltraCurrency(exchangeAmount);
    CurrencyUI::ShowCreditedUltraCurrency(exchangeAmount, flyins::EXCHANGE_ULTRA);
    SetExchangeAmountAndCost(1);
    UpdateUI();
}

void UltraCurrencyMenu::Describe(nlohmann::ordered_json& out) const {
    const engine::GameObject* panel = UltraCurrencyExchangeUI.Get();
    out["open"] = panel && panel->activeInHierarchy();
    out["exchangeAmount"] = exchangeAmount;
    out["cost"] = cost;
    out["changing"] = *changing;
}

} // namespace pitlane::menus
