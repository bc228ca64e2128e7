/*
 * Answers price queries with fixed text and turns a purchase by product id into an analytics
 * event, a log line and a toast. The indexed price getters build an id from prefix and number and
 * share GetProductPrice, while BuyGemPack goes through BuyProductID. The only state is the static
 * VIP flag, read from the preferences in Awake.
 */
#include "game/services/Purchaser.h"

#include "engine/core/Runtime.h"
#include "game/core/Localizer.h"
#include "game/core/StoredKeys.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/InfoAnimController.h"
#include "game/services/AnalyticsManager.h"

namespace pitlane::services {

bool Purchaser::_isVip = false;
// The flag is static and outlives the component, so a process reset must clear it or the next run
// would start with the previous membership.
const bool Purchaser::_resetRegistered = engine::RegisterProcessReset([] { _isVip = false; });

void Purchaser::Awake() {
    Singleton<Purchaser>::Awake();
    if (isDuplicate()) return;
    InitializePurchasing();
}

void Purchaser::InitializePurchasing() {
    _isVip = game::ZeltPlayerPrefs::GetBool(game::keys::IS_VIP, false);
}

std::string Purchaser::GetProductPrice(const std::string&) const {
    return "-.--";
}

void Purchaser::GetProductPriceStringAndDecimal(const std::string&, std::string& price,
                                                double& amount) const {
    // Both outputs are overwritten, so a caller that reuses its variables never shows an older
    // price.
    price.clear();
    amount = 0;
}

std::string Purchaser::GetGemPackPrice(int i) const {
    return GetProductPrice(GemPackID(i));
}
std::string Purchaser::GetSpecialOfferPrice(int i) const {
    return GetProductPrice(SPECIAL_OFFER_PREFIX + std::to_string(i));
}
std::string Purchaser::GetDiscountGemsPrice(int i) const {
    return GetProductPrice(DISCOUNT_GEMS_PREFIX + std::to_string(i));
}

std::string Purchaser::GetPrice(const std::string&) const {
    return "";
}

void Purchaser::BuyGemPack(int i) {
    BuyProductID(GemPackID(i));
}

void Purchaser::BuyProductID(const std::string& productId) {
    AnalyticsManager::EventData data;
    data["IAP_ID"] = productId;
    AnalyticsManager::CustomEvent("AttemptedIAPPurchase", data);
    game::Util::Log("BuyProductID FAIL. Not initialized.");
    menus::InfoAnimController::ShowInfo(game::Localizer::String(STORE_UNAVAILABLE_TEXT));
}

void Purchaser::RestorePurchases() {
    game::Util::Log("RestorePurchases FAIL. Not initialized.");
}

} // namespace pitlane::services
