#pragma once
// The exchange panel of the ultra-currency menu: the player picks how many units of ultra currency to
// buy with coins at a fixed price per unit, with plus and minus buttons that repeat and speed up while
// held, minimum and maximum buttons, and an exchange that spends the coins and flies the ultra currency
// into the bar. An exchange the coins do not cover is refused; closing the panel ends a held repeat.

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "engine/ui/Text.h"

namespace pitlane::menus {

class UltraCurrencyMenu : public engine::Component {
  public:
    static constexpr float REPEAT_SECONDS = 0.5f;
    // The held step grows tenfold from this many passes on, every this many passes.
    static constexpr int SPEED_UP_AFTER = 20;
    static constexpr int SPEED_UP_EVERY = 10;

    const char* TypeName() const override { return "UltraCurrencyMenu"; }
    // "open", "exchangeAmount", "cost", "changing".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::GameObject> UltraCurrencyExchangeUI;
    double ultraCost = 1; // coins per unit (the builder takes it from the boosts data)
    engine::Ref<engine::Text> ultraCostText;
    engine::Ref<engine::Text> exchangeAmountText;
    engine::Ref<engine::Text> costText;

    // ---- state ----
    double exchangeAmount = 1;
    double cost = 0;
    bool plus = true;
    // A held button is repeating.
    static inline engine::ProcessStatic<bool> changing{false};

    void Open(bool opening);
    void UpdateUI();
    void SetExchangeAmountAndCost(double amount);
    void OnChangeExchange(bool increase);
    void OnDoneChangeExchange();
    void OnMaxPressed();
    void OnMinPressed();
    void ExchangePressed();

  private:
    engine::Routine Repeat(double step);
    // Ends the repeat at once (not at its next pass, where a new press would find it going on).
    void StopRepeat();

    engine::RoutineHandle _repeat;
};

} // namespace pitlane::menus
