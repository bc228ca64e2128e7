#pragma once
// The game's front to an in-app store. There is no store behind it in this build: prices read as
// placeholders, every purchase attempt sends "AttemptedIAPPurchase" and is refused with a toast, and the
// VIP membership is only read from the stored "isVip".

#include "game/core/Singleton.h"

#include <string>

namespace pitlane::services {

class Purchaser : public game::Singleton<Purchaser> {
  public:
    const char* TypeName() const override { return "Purchaser"; }

    static constexpr const char* vipID = "zelt_qz_vipmembership";
    static constexpr const char* GEM_PACK_PREFIX = "zelt_qz_gempack";
    static constexpr const char* SPECIAL_OFFER_PREFIX = "zelt_qz_specialoffer";
    static constexpr const char* DISCOUNT_GEMS_PREFIX = "zelt_qz_discountgems";
    static constexpr double vipSpeedMultiplier = 1.5;
    // The toast of a refused purchase.
    static constexpr const char* STORE_UNAVAILABLE_TEXT = "qz_233";

    static bool IsVip() { return _isVip; }

    void InitializePurchasing();
    bool IsInitialized() const { return false; }
    std::string GetProductPrice(const std::string& productID) const;
    void GetProductPriceStringAndDecimal(const std::string& productID, std::string& price,
                                         double& amount) const;
    std::string GetGemPackPrice(int i) const;
    std::string GetSpecialOfferPrice(int i) const;
    std::string GetDiscountGemsPrice(int i) const;
    std::string GetVIPPrice() const { return "--"; }
    std::string GetPrice(const std::string& id) const;
    void BuyGemPack(int i);
    void BuyProductID(const std::string& productId);
    void RestorePurchases();
    bool ProcessSubscription() { return true; }
    void BuySubscription() {}
    void UpdatePurchaseUIs() {}

    static std::string GemPackID(int i) { return GEM_PACK_PREFIX + std::to_string(i); }

    void Awake() override;

  private:
    static bool _isVip;
    static const bool _resetRegistered;
};

} // namespace pitlane::services
