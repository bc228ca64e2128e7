#pragma once
// The special-offer popup: one picture panel for the offer's contents, the price with its discount,
// the count-down, and a button for each way the offer can be paid (gems, a rewarded video, a review).
// Paying awards the offer through the offer manager. The character overlay shows and closes it; the
// manager refreshes its count-down once per second.

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"
#include "game/core/Singleton.h"
#include "game/menus/OfferRecord.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace pitlane::menus {

class SpecialOfferPopup : public game::Singleton<SpecialOfferPopup> {
  public:
    static constexpr const char* SHOWING_BOOL = "Showing";
    static constexpr const char* DISCOUNT_TEXT_ID = "qz_104";
    static constexpr const char* FULL_BOARD_TEXT_ID = "qz_195";
    static constexpr const char* WARP_48_TEXT_ID = "qz_111";
    static constexpr const char* WARP_24_TEXT_ID = "qz_110";
    static constexpr const char* WARP_4_TEXT_ID = "qz_112";
    static constexpr const char* EARNINGS_TEXT_ID = "qz_80";
    static constexpr const char* MYSTERY_TEXT_ID = "qz_83";
    static constexpr float REVIEW_WAIT = 0.5f;

    const char* TypeName() const override { return "SpecialOfferPopup"; }

    // Scene data.
    engine::Ref<engine::Animator> animator;
    // The popup's window, shown while an offer is (the animator's state shows it on a phone).
    engine::Ref<engine::GameObject> window;
    engine::Ref<engine::Text> timerText;
    std::vector<engine::Ref<engine::Text>> discountTexts;
    engine::Ref<engine::GameObject> offer_gemsTime, offer_gems, offer_car, offer_time, offer_speed, offer_5x,
        offer_boxes, offer_review;
    engine::Ref<engine::Button> button_iap, button_gems, button_ad, button_review;
    engine::Ref<engine::Text> priceText_iap, priceText_gems, strikethroughText_iap, strikethroughText_gems;
    std::vector<engine::Ref<engine::Text>> gemTexts, timeWarpTexts, earningsBoostTexts, mysteryBoxTexts;
    engine::Ref<engine::Image> carIcon;

    // The offer shown, or none.
    const OfferPtr& currentOffer() const { return _currentOffer; }
    float timerSeconds() const { return _timerSeconds; }

    void ShowOffer(const OfferPtr& offer);
    // An offer is shown and it equals this one.
    bool IsShowingOffer(const SpecialOffer* offer) const;
    void Close();
    void UpdateTimer();

    void TryPurchase_Gems();
    void TryPurchase_Ad();
    void TryPurchase_Review();
    void TryPurchase_IAP() {}
    // A video for the special offer was watched: runs the remembered purchase once.
    void OnWatchedAd();
    engine::Routine WaitThenDo(float waitTime, std::function<void()> action);

    void Awake() override;
    void Describe(nlohmann::ordered_json& out) const override;

  private:
    OfferPtr _currentOffer;
    float _timerSeconds = 0;
    std::function<void()> _adPurchaseCallback;
    // A review purchase is on its way (the button's first tap counts).
    bool _reviewPending = false;
};

// The panel for an offer's contents (offer_gemsTime, offer_gems, ... as named on a popup); shared with
// the store, which knows fewer panels.
enum class OfferPanel { NONE, GEMS_TIME, GEMS, REVIEW, CAR, TIME, SPEED, X5, BOXES };
OfferPanel PopupPanelFor(const SpecialOffer& offer);
// The discount in whole percent of a price against its undiscounted price; 0 when either is 0.
int DiscountPercent(double price, double undiscounted);
// The localised caption of a time warp of this many hours.
std::string TimeWarpCaption(double hours);
// " 01:02:03": the count-down text of an offer's remaining time (0 once it is past).
std::string OfferTimerText(const SpecialOffer& offer);
// Plain decimal text of a price ("12", "12.5").
std::string PriceText(double amount);

} // namespace pitlane::menus
