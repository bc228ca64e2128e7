#pragma once
// The store menu: ultra-currency packs for gems, the current big special offer when it is marked for
// the store (its picture, price, discount and count-down, payable with gems), and the free-gems panel,
// shown only while there is a store offer. Its own controls open and close it; the offer manager
// refreshes its offer panel once per second.

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/menus/MenuShells.h"
#include "game/menus/OfferRecord.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace pitlane::menus {

class StoreMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "StoreMenu"; }

    // Scene data (the panel is also the shell's ui).
    engine::Ref<engine::GameObject> menuCanvas;
    engine::Ref<engine::GameObject> specialOfferObj;
    engine::Ref<engine::GameObject> Addiamond;
    engine::Ref<engine::Text> timerText;
    std::vector<engine::Ref<engine::Text>> discountTexts, gemTexts, timeWarpTexts, speedBoostTexts,
        earningsBoostTexts, mysteryBoxTexts;
    engine::Ref<engine::GameObject> offer_gemsTime, offer_gems, offer_car, offer_time;
    engine::Ref<engine::Button> button_iap, button_gems;
    engine::Ref<engine::Text> priceText_iap, priceText_gems;
    // The ultra-currency packs, in button order (1, 2, 3).
    std::vector<StorePack> packs;

    static StoreMenu* Instance() { return _storeMenu.Get(); }

    void Open(bool opening) override;
    void UpdateUI();
    void UpdateSpecialOffer();
    void SetSpecialOfferState();
    // i counts from 1; other values do nothing.
    void PressedBuyTokens(int i);
    void TryPurchaseSpecialOffer_Gems();
    void TryPurchaseSpecialOffer_IAP() {}
    void TryOpenOfferWall() {}

    const OfferPtr& specialOffer() const { return _specialOffer; }

    void Awake() override;
    void Describe(nlohmann::ordered_json& out) const override;

  private:
    static inline engine::Ref<StoreMenu> _storeMenu;
    OfferPtr _specialOffer;
};

} // namespace pitlane::menus
