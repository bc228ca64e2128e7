/*
 * Shows one special offer at a time and takes its payment. ShowOffer picks a panel from the
 * offer's contents, fills the texts and buttons for its costs and keeps the shared pointer in
 * _currentOffer; the count-down, the purchases and the check that blocks the board read that
 * pointer, and Close clears it. The gem, video and review purchases work on their own copy of the
 * pointer, so the offer outlives a popup that closes meanwhile. Gems pay at once, while a video
 * and a review finish later through a stored callback or a routine.
 */
#include "game/menus/OfferPopup.h"

#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/OfferManager.h"
#include "game/services/AdController.h"

#include <cmath>
#include <fmt/format.h>

namespace pitlane::menus {

using game::Localizer;
using game::Util;

// ---- shared texts ----

OfferPanel PopupPanelFor(const SpecialOffer& o) {
    // Order decides when an offer has two contents. Gems with a time warp have a panel of their
    // own, so the pair is tested before either one alone; a car with a time warp gets the car
    // panel because the car test comes first.
    const bool gems = o.HasContent(E_OFFER_CONTENT::GEMS);
    const bool warp = o.HasContent(E_OFFER_CONTENT::TIME_WARP);
    if (gems && warp) return OfferPanel::GEMS_TIME;
    if (gems) return OfferPanel::REVIEW;
    if (o.HasContent(E_OFFER_CONTENT::CAR)) return OfferPanel::CAR;
    if (warp) return OfferPanel::TIME;
    if (o.HasContent(E_OFFER_CONTENT::SPEED_BOOST)) return OfferPanel::SPEED;
    if (o.HasContent(E_OFFER_CONTENT::EARNINGS_5X)) return OfferPanel::X5;
    if (o.HasContent(E_OFFER_CONTENT::MYSTERY_CARS)) return OfferPanel::BOXES;
    return OfferPanel::NONE;
}

int DiscountPercent(double price, double undiscounted) {
    // Besides avoiding a division by zero, this keeps a missing price from reading as 100 percent
    // off. A price of 150 against 200 gives (1 - 0.75) * 100 = 25; a price above the full one
    // would give a negative number.
    if (price == 0 || undiscounted == 0) return 0;
    return static_cast<int>(engine::RoundMoney((1.0 - price / undiscounted) * 100.0));
}

std::string TimeWarpCaption(double hours) {
    // The hours are matched exactly, and anything but 48 or 24 takes the WARP_4 text, so a new
    // duration needs its own case here.
    const char* id = hours == 48   ? SpecialOfferPopup::WARP_48_TEXT_ID
                     : hours == 24 ? SpecialOfferPopup::WARP_24_TEXT_ID
                                   : SpecialOfferPopup::WARP_4_TEXT_ID;
    return Localizer::String(id, true);
}

std::string OfferTimerText(const SpecialOffer& offer) {
    // Past the expiry the difference is negative; it is held at 0 so that the text stops at zero.
    const double left = std::max(0.0, offer.expiryTime.SecondsSince(game::GameClock::UnbiasedNow()));
    return fmt::format(" {}", Util::TimeToString(static_cast<float>(left), true));
}

std::string PriceText(double amount) {
    return fmt::format("{}", amount);
}

// Without an overlay the popup presents its offer itself.
void ShowSpecialOfferPopup(const std::shared_ptr<SpecialOffer>& offer) {
    if (SpecialOfferPopup* popup = SpecialOfferPopup::Instance()) popup->ShowOffer(offer);
}

void CloseSpecialOfferPopup(const SpecialOffer* offer) {
    SpecialOfferPopup* popup = SpecialOfferPopup::Instance();
    // A null offer closes whatever is up. Otherwise the popup closes only if it shows an equal
    // offer, compared by value, so a separate copy of the record matches too.
    if (popup && (!offer || popup->IsShowingOffer(offer))) popup->Close();
}

namespace {

// References that give no object are skipped, so a scene may leave some of these texts unset.
void SetTexts(const std::vector<engine::Ref<engine::Text>>& texts, const std::string& value) {
    for (const auto& t : texts)
        if (engine::Text* text = t.Get()) text->SetText(value);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& value) {
    if (engine::Text* text = t.Get()) text->SetText(value);
}

void Show(const engine::Ref<engine::GameObject>& obj, bool show) {
    if (engine::GameObject* o = obj.Get()) o->SetActive(show);
}

// The button is made interactable even while being hidden, which revives a review button that an
// earlier purchase switched off.
void ShowButton(const engine::Ref<engine::Button>& button, bool show) {
    if (engine::Button* b = button.Get()) {
        b->gameObject()->SetActive(show);
        b->SetInteractable(true);
    }
}

} // namespace

// ---- the popup ----

void SpecialOfferPopup::Awake() {
    Singleton::Awake();
    // A duplicate must stop here, or it would take over the reward target and the board block from
    // the real popup.
    if (isDuplicate()) return;
    // The callbacks below may run after this popup is gone, so they hold a Ref and check it on
    // each call instead of using a raw pointer.
    engine::Ref<SpecialOfferPopup> self(this);
    services::AdController::SetRewardTarget(services::AdController::RewardID::SPECIAL_OFFER, this, [self] {
        if (SpecialOfferPopup* popup = self.Get()) popup->OnWatchedAd();
    });
    // The board takes no touch while an offer is up.
    guidance::CharacterOverlayController::specialOfferUp.Set(this, [self] {
        const SpecialOfferPopup* popup = self.Get();
        return popup && popup->_currentOffer != nullptr;
    });
    Show(window, false);
}

void SpecialOfferPopup::ShowOffer(const OfferPtr& offer) {
    if (!offer) return;
    const OfferPanel panel = PopupPanelFor(*offer);
    const std::pair<OfferPanel, const engine::Ref<engine::GameObject>*> panels[] = {
        {OfferPanel::GEMS_TIME, &offer_gemsTime},
        {OfferPanel::GEMS, &offer_gems},
        {OfferPanel::CAR, &offer_car},
        {OfferPanel::TIME, &offer_time},
        {OfferPanel::SPEED, &offer_speed},
        {OfferPanel::X5, &offer_5x},
        {OfferPanel::BOXES, &offer_boxes},
        {OfferPanel::REVIEW, &offer_review}};
    // Leaving before anything is changed keeps an offer that is already showing intact.
    if (panel == OfferPanel::NONE) {
        Util::LogFormat("找不到可以打开的界面：con1:{0},con2:{1}", OfferContentName(offer->content1),
                        OfferContentName(offer->content2));
        return;
    }
    Util::LogFormat("打开的界面 offer test  ：con1:{0},con2:{1}", OfferContentName(offer->content1),
                    OfferContentName(offer->content2));
    for (const auto& [kind, obj] : panels)
        Show(*obj, kind == panel);

    for (const auto* b : {&button_iap, &button_gems, &button_ad, &button_review})
        ShowButton(*b, false);
    _reviewPending = false;

    // There is no discount only if both undiscounted amounts are 0 and no undiscounted purchase id
    // is given; one of the three is enough to show the struck-through price and the discount.
    const bool noDiscount = offer->cost1Amount_noDiscount == 0 && offer->cost2Amount_noDiscount == 0 &&
                            (!offer->purchaseId_noDiscount || offer->purchaseId_noDiscount->empty());
    // The floor is written into the shared record, not into a copy, so other holders of this offer
    // see it too: a stored price of 0 becomes 1.
    offer->cost1Amount = std::max(1.0, offer->cost1Amount);
    for (const auto* t : {&strikethroughText_iap, &strikethroughText_gems})
        if (engine::Text* text = t->Get()) text->gameObject()->SetActive(!noDiscount);
    // The parent is switched rather than the text, so that whatever else sits under it goes away
    // with the number.
    for (const auto& t : discountTexts)
        if (engine::Text* text = t.Get())
            if (engine::Transform* parent = text->transform()->parent())
                parent->gameObject()->SetActive(!noDiscount);

    // Placeholders stand in for the store price. If the offer can also be paid with gems, the next
    // block overwrites the discount text, since both write to discountTexts.
    if (offer->HasCost(E_OFFER_COST::IAP)) {
        ShowButton(button_iap, true);
        SetText(priceText_iap, "-.--");
        SetText(strikethroughText_iap, "-.--");
        SetTexts(discountTexts, "--%");
    }
    if (offer->HasCost(E_OFFER_COST::GEMS)) {
        ShowButton(button_gems, true);
        // Gems may be in either cost slot, and the first wins if both hold them. With cost1 as
        // gems at 150 and 200 undiscounted, the texts show 150, 200 and 25 percent.
        const bool first = offer->cost1 == E_OFFER_COST::GEMS;
        const double price = first ? offer->cost1Amount : offer->cost2Amount;
        const double full = first ? offer->cost1Amount_noDiscount : offer->cost2Amount_noDiscount;
        SetText(priceText_gems, PriceText(price));
        SetText(strikethroughText_gems, PriceText(full));
        SetTexts(discountTexts,
                 Localizer::String(DISCOUNT_TEXT_ID, true, {std::to_string(DiscountPercent(price, full))}));
    }
    if (offer->HasCost(E_OFFER_COST::AD)) ShowButton(button_ad, true);
    // The review panel carries its own button.
    if (offer->HasCost(E_OFFER_COST::REVIEW))
        if (engine::Button* b = button_review.Get()) b->SetInteractable(true);

    // Both slots are filled in turn, so a panel for two contents gets both of its texts.
    for (const auto& [content, amount] : {std::pair{offer->content1, offer->content1Amount},
                                          std::pair{offer->content2, offer->content2Amount}}) {
        switch (content) {
        case E_OFFER_CONTENT::GEMS:
            SetTexts(gemTexts, fmt::format("+ {}", Util::FormattedCurrency(amount, true)));
            break;
        case E_OFFER_CONTENT::CAR:
            if (garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance()) {
                // For a car the amount is its level, not a count. Without a sprite the icon keeps
                // its previous picture.
                const std::string sprite = factory->GetSprite(static_cast<int>(amount));
                if (!sprite.empty())
                    if (engine::Image* icon = carIcon.Get()) icon->SetSprite(sprite);
            }
            break;
        case E_OFFER_CONTENT::TIME_WARP:
            SetTexts(timeWarpTexts, TimeWarpCaption(amount));
            break;
        case E_OFFER_CONTENT::EARNINGS_5X:
            SetTexts(earningsBoostTexts, Localizer::String(EARNINGS_TEXT_ID, true));
            break;
        case E_OFFER_CONTENT::MYSTERY_CARS:
            SetTexts(mysteryBoxTexts, Localizer::String(MYSTERY_TEXT_ID, true));
            break;
        default:
            break;
        }
    }
    // The first count-down text is set here so that the window does not open with the time of an
    // earlier offer.
    SetText(timerText, OfferTimerText(*offer));
    if (engine::Animator* a = animator.Get()) a->SetBool(SHOWING_BOOL, true);
    Show(window, true);
    // From here on specialOfferUp reports true and the purchase methods accept taps.
    _currentOffer = offer;
}

bool SpecialOfferPopup::IsShowingOffer(const SpecialOffer* offer) const {
    // Passing null gives false, because Equals does not match null with a real offer.
    return _currentOffer && SpecialOffer::Equals(_currentOffer.get(), offer);
}

void SpecialOfferPopup::Close() {
    if (engine::Animator* a = animator.Get()) a->SetBool(SHOWING_BOOL, false);
    Show(window, false);
    // Dropping the pointer turns UpdateTimer and later purchase calls into no-ops. A remembered
    // video purchase is left alone, so its reward still reaches the offer it was started for.
    _currentOffer.reset();
}

void SpecialOfferPopup::UpdateTimer() {
    if (!_currentOffer) return;
    float t = static_cast<float>(_currentOffer->expiryTime.SecondsSince(game::GameClock::UnbiasedNow()));
    // At exactly 0 the offer still counts as running, which agrees with SpecialOffer::Expired.
    // Once past, the text is set to zero and the overlay is asked to close the offer, rather than
    // this popup closing itself.
    if (t < 0) {
        t = 0;
        SetText(timerText, fmt::format(" {}", Util::TimeToString(t, true)));
        guidance::CharacterOverlayController::CloseSpecialOffer();
        return;
    }
    _timerSeconds = t;
    SetText(timerText, fmt::format(" {}", Util::TimeToString(t, true)));
}

void SpecialOfferPopup::TryPurchase_Gems() {
    const OfferPtr offer = _currentOffer;
    if (!offer || !offer->HasCost(E_OFFER_COST::GEMS)) return;
    const double price = offer->GemPrice();
    if (offer->HasContent(E_OFFER_CONTENT::CAR)) {
        // A car needs a free place on the board. This is tested before any gems are taken, so a
        // full board costs the player nothing.
        garage::MergeArea* board = garage::MergeArea::Instance();
        if (board && !board->HasOpenSpace()) {
            InfoAnimController::ShowInfo(Localizer::String(FULL_BOARD_TEXT_ID));
            game::SoundManager::PlaySound2D(game::GameSound::ErrorParking, 1);
            return;
        }
    }
    // A price of 0 or less is refused like one the player cannot afford; negating it below would
    // otherwise add gems or give the offer for free.
    if (price <= 0 || price > game::GameController::numGems) {
        InfoAnimController::ShowNotEnoughGems();
        return;
    }
    game::GameController::GetGems(-price);
    if (SpecialOfferManager* manager = SpecialOfferManager::Instance())
        manager->AwardAndRemoveOffer(offer, E_OFFER_COST::GEMS);
    guidance::CharacterOverlayController::CloseSpecialOffer();
}

void SpecialOfferPopup::TryPurchase_Ad() {
    if (!services::AdController::IsRewardedVideoAvailable()) {
        InfoAnimController::ShowNoVideoAvailable();
        return;
    }
    const OfferPtr offer = _currentOffer;
    if (!offer || !offer->HasCost(E_OFFER_COST::AD)) return;
    // The purchase must be stored before the video starts, because OnWatchedAd finds it there. It
    // captures the offer itself, so it does not depend on what the popup shows when the reward
    // arrives.
    _adPurchaseCallback = [offer] {
        if (SpecialOfferManager* manager = SpecialOfferManager::Instance())
            manager->AwardAndRemoveOffer(offer, E_OFFER_COST::AD);
    };
    services::AdController::ShowRewardedVideoAd(services::AdController::RewardID::SPECIAL_OFFER);
}

void SpecialOfferPopup::OnWatchedAd() {
    // The callback is moved out and the member cleared before it runs, so a second reward report
    // finds nothing to pay. The explicit nullptr matters because a moved-from std::function has no
    // specified content.
    std::function<void()> action = std::move(_adPurchaseCallback);
    _adPurchaseCallback = nullptr;
    if (action) action();
}

void SpecialOfferPopup::TryPurchase_Review() {
    const OfferPtr offer = _currentOffer;
    if (!offer || !offer->HasCost(E_OFFER_COST::REVIEW) || _reviewPending) return;
    // One tap pays: the button goes dead at once, and the award checks that the offer is still there.
    _reviewPending = true;
    if (engine::Button* b = button_review.Get()) b->SetInteractable(false);
    StartRoutine(WaitThenDo(REVIEW_WAIT, [offer] {
        SpecialOfferManager* manager = SpecialOfferManager::Instance();
        // The offer may have expired or been removed during the wait, in which case nothing is
        // awarded.
        if (!manager || !manager->IsActive(offer.get())) return;
        manager->AwardAndRemoveOffer(offer, E_OFFER_COST::REVIEW);
        guidance::CharacterOverlayController::CloseSpecialOffer();
    }));
}

// The action is taken by value so that the coroutine owns it across the wait; a reference to the
// caller's temporary would dangle after the first suspension.
engine::Routine SpecialOfferPopup::WaitThenDo(float waitTime, std::function<void()> action) {
    co_await engine::Wait::Seconds(waitTime);
    // Cleared before the action, so the flag is reset even if the action returns early.
    _reviewPending = false;
    if (action) action();
}

void SpecialOfferPopup::Describe(nlohmann::ordered_json& out) const {
    out["showing"] = _currentOffer != nullptr;
    if (_currentOffer) out["offer"] = _currentOffer->ToString();
}

} // namespace pitlane::menus
