/*
 * Fills the store's offer panel and carries out its two gem purchases, packs and the special
 * offer. The offer is read from SpecialOfferManager into _specialOffer, by UpdateUI when the store
 * opens and by UpdateSpecialOffer on later refreshes; SetSpecialOfferState then turns that cached
 * record into picture, buttons and texts. Buying works from the cached record too, so it first
 * asks the manager whether the record is still active. Both purchases test GameController::numGems
 * before they spend.
 */
#include "game/menus/StoreMenu.h"

#include "engine/core/Seams.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/OfferManager.h"
#include "game/menus/OfferPopup.h"

#include <fmt/format.h>

namespace pitlane::menus {

using game::Localizer;
using game::Util;

namespace {

void SetTexts(const std::vector<engine::Ref<engine::Text>>& texts, const std::string& value) {
    for (const auto& t : texts)
        if (engine::Text* text = t.Get()) text->SetText(value);
}

void Show(const engine::Ref<engine::GameObject>& obj, bool show) {
    if (engine::GameObject* o = obj.Get()) o->SetActive(show);
}

// Reads the object's own active flag, so an offer panel inside a hidden store still counts as
// shown. A missing object counts as hidden.
bool Shown(const engine::Ref<engine::GameObject>& obj) {
    const engine::GameObject* o = obj.Get();
    return o && o->activeSelf();
}

} // namespace

void StoreMenu::Awake() {
    // The static local makes the registration happen once, however many store menus wake. The
    // reset clears the class-wide reference, which would otherwise outlive the process state it
    // belongs to.
    static const bool resetRegistered = engine::RegisterProcessReset([] { _storeMenu.Reset(); });
    (void)resetRegistered;
    _storeMenu = engine::Ref<StoreMenu>(this);
}

void StoreMenu::Open(bool opening) {
    // Done before the shell's Open so that it finds a panel even when the scene set only
    // menuCanvas.
    if (!ui) ui = menuCanvas;
    SubmenuShell::Open(opening);
    if (opening) UpdateUI();
}

void StoreMenu::UpdateUI() {
    SpecialOfferManager* manager = SpecialOfferManager::Instance();
    _specialOffer = manager ? manager->BigOffer() : nullptr;
    // Filled before it is shown, so the panel does not appear with the previous offer's texts.
    if (_specialOffer) SetSpecialOfferState();
    Show(specialOfferObj, _specialOffer != nullptr);
    Show(Addiamond, _specialOffer != nullptr);
}

void StoreMenu::UpdateSpecialOffer() {
    SpecialOfferManager* manager = SpecialOfferManager::Instance();
    _specialOffer = manager ? manager->BigOffer() : nullptr;
    if (_specialOffer) {
        // While the panel is up only the count-down is rewritten. The full fill is kept for the
        // change from hidden to shown.
        if (Shown(specialOfferObj)) {
            if (engine::Text* t = timerText.Get()) t->SetText(OfferTimerText(*_specialOffer));
        } else {
            SetSpecialOfferState();
            Show(specialOfferObj, true);
        }
    } else if (Shown(specialOfferObj)) {
        Show(specialOfferObj, false);
    }
}

void StoreMenu::SetSpecialOfferState() {
    const OfferPtr offer = _specialOffer;
    if (!offer) return;
    const bool gems = offer->HasContent(E_OFFER_CONTENT::GEMS);
    const bool warp = offer->HasContent(E_OFFER_CONTENT::TIME_WARP);
    // Order decides here: the pair of gems and warp is tested before either alone, and a car comes
    // before a lone warp. CAR with TIME_WARP therefore shows offer_car, while GEMS with CAR shows
    // offer_gems.
    const engine::Ref<engine::GameObject>* panel = gems && warp                              ? &offer_gemsTime
                                                   : gems                                    ? &offer_gems
                                                   : offer->HasContent(E_OFFER_CONTENT::CAR) ? &offer_car
                                                   : warp                                    ? &offer_time
                                                                                             : nullptr;
    // The store has no picture for the boosts or the mystery cars: the panel stays as it was.
    if (!panel) return;
    for (const auto* p : {&offer_gemsTime, &offer_gems, &offer_car, &offer_time})
        Show(*p, p == panel);

    // Both buttons are hidden first, so one left from an earlier offer cannot stay. An offer with
    // both costs gets both back.
    for (const auto* b : {&button_iap, &button_gems})
        if (engine::Button* button = b->Get()) button->gameObject()->SetActive(false);
    if (offer->HasCost(E_OFFER_COST::IAP)) {
        if (engine::Button* b = button_iap.Get()) b->gameObject()->SetActive(true);
        if (engine::Text* t = priceText_iap.Get()) t->SetText("-.--");
        // With both costs this placeholder is overwritten by the gem discount below, as the two
        // share discountTexts.
        SetTexts(discountTexts, "--%");
    }
    if (offer->HasCost(E_OFFER_COST::GEMS)) {
        if (engine::Button* b = button_gems.Get()) b->gameObject()->SetActive(true);
        // The gem price may sit in either cost slot; price and undiscounted price must come from
        // the same one.
        const bool first = offer->cost1 == E_OFFER_COST::GEMS;
        const double price = first ? offer->cost1Amount : offer->cost2Amount;
        const double full = first ? offer->cost1Amount_noDiscount : offer->cost2Amount_noDiscount;
        if (engine::Text* t = priceText_gems.Get()) t->SetText(PriceText(price));
        SetTexts(discountTexts, Localizer::String(SpecialOfferPopup::DISCOUNT_TEXT_ID, true,
                                                  {std::to_string(DiscountPercent(price, full))}));
    }
    // Both content slots are written. EARNINGS_5X and MYSTERY_CARS get here only beside gems, a
    // warp or a car, since the missing picture returned earlier otherwise.
    for (const auto& [content, amount] : {std::pair{offer->content1, offer->content1Amount},
                                          std::pair{offer->content2, offer->content2Amount}}) {
        switch (content) {
        case E_OFFER_CONTENT::GEMS:
            SetTexts(gemTexts, fmt::format("+ {}", Util::FormattedCurrency(amount, true)));
            break;
        case E_OFFER_CONTENT::TIME_WARP:
            SetTexts(timeWarpTexts, TimeWarpCaption(amount));
            break;
        case E_OFFER_CONTENT::EARNINGS_5X:
            SetTexts(earningsBoostTexts, Localizer::String(SpecialOfferPopup::EARNINGS_TEXT_ID, true));
            break;
        case E_OFFER_CONTENT::MYSTERY_CARS:
            SetTexts(mysteryBoxTexts, Localizer::String(SpecialOfferPopup::MYSTERY_TEXT_ID, true));
            break;
        default:
            break;
        }
    }
    if (engine::Text* t = timerText.Get()) t->SetText(OfferTimerText(*offer));
}

void StoreMenu::PressedBuyTokens(int i) {
    // With three packs, 3 reads packs[2], while 0 and 4 return here before the index is formed.
    if (i < 1 || i > static_cast<int>(packs.size())) return;
    const StorePack& pack = packs[static_cast<size_t>(i - 1)];
    // Too few gems: nothing happens and nothing is shown.
    if (game::GameController::numGems < pack.gems) return;
    // A negative amount spends. The save comes last so that it follows both the payment and the
    // reward.
    game::GameController::GetGems(-pack.gems);
    CurrencyUI::GiveRewardedUltraCurrency(pack.ultra, flyins::ULTRA);
    game::ZeltPlayerPrefs::SaveAfter("store pack");
}

void StoreMenu::TryPurchaseSpecialOffer_Gems() {
    const OfferPtr offer = _specialOffer;
    if (!offer || !offer->HasCost(E_OFFER_COST::GEMS)) return;
    // The store's offer is the manager's active record: once bought it is gone, so a second tap pays nothing.
    SpecialOfferManager* manager = SpecialOfferManager::Instance();
    if (!manager || !manager->IsActive(offer.get())) return;
    const double price = offer->GemPrice();
    // A gem price of zero or less is refused with the same notice, so such an offer is never given
    // away. A price equal to the balance passes.
    if (price <= 0 || price > game::GameController::numGems) {
        InfoAnimController::ShowNotEnoughGems();
        return;
    }
    game::GameController::GetGems(-price);
    manager->AwardAndRemoveOffer(offer, E_OFFER_COST::GEMS);
    guidance::CharacterOverlayController::CloseSpecialOffer();
    // Reads the manager again at once, so the panel follows the removal without waiting for the
    // next refresh. The local offer still refers to the bought record while the member is
    // replaced.
    UpdateSpecialOffer();
}

void StoreMenu::Describe(nlohmann::ordered_json& out) const {
    SubmenuShell::Describe(out);
    out["offer"] = _specialOffer != nullptr;
}

} // namespace pitlane::menus
