#pragma once
// The car shop: a carousel of one card per car level at the bottom of the garage, a buy button that
// shows the price of the centred card, and arrows towards the card offered for a rewarded video. A
// car is bought for coins (dearer with each purchase of its level), for gems (the two highest levels
// for sale) or for a video (one level a few steps below those, again at most every five minutes), and
// lands in the first free space of the board as a purchase crate. A coin purchase may become the
// upgrade offer (CarUpgradePopup) instead. The shop sits in a tray that the garage's shop button opens
// and its close button shuts; it keeps running while shut.
//
// Other parts reach it through the class-wide UpdateUI (a redraw after a first unlock) and the scene's
// instance (SnapToSuggestedBuy, the upgrade offer's grants); the advert controller pays the rewards
// FREE_STORE_CAR and UPGRADE_CAR into PurchaseCarWithAd.

#include "engine/core/Seams.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"
#include "game/garage/ScrollEntry.h"

#include <limits>
#include <string>
#include <vector>

namespace pitlane::garage {

class SnappingScrollView;

class CarScrollStore : public game::Singleton<CarScrollStore> {
  public:
    static constexpr double adSpacingMinutes = 5;
    // The advert card comes back sooner for players in the aggressive-content test group.
    static constexpr double AGGRESSIVE_AD_SPACING_MINUTES = 3;
    static constexpr float QUICK_REFRESH_SECONDS = 30;
    static constexpr float SLOW_REFRESH_SECONDS = 301;
    static constexpr float BUY_WATCH_PERIOD = 0.5f;
    static constexpr int FOCUS_FRAMES = 5;
    static constexpr const char* FREE_LABEL = "免费";
    static constexpr const char* NO_SPACE_TEXT_ID = "qz_195";
    static constexpr const char* PURCHASE_LOG = "尝试购买当前条目";
    static constexpr const char* SUGGESTION_LOG = "<color=cyan> Focus on entry {0} for suggestion</color>";
    static constexpr const char* VIDEO_PURCHASE_EVENT = "Immediate_vehicle";

    // The redraw of the scene's shop; nothing while there is none (tests may answer it).
    static inline engine::Hook<void(bool forceAdUpdate)> redraw{[](bool) {}};
    // Redraws the cards and the buy button (forceAdUpdate has no effect).
    static void UpdateUI(bool forceAdUpdate) { redraw(forceAdUpdate); }
    // Centres the card worth buying (force: also when the centred card is worth buying); false when
    // there is none, or no shop.
    static inline engine::Hook<bool(bool force)> snapToSuggestedBuy{[](bool) { return false; }};
    static bool SnapToSuggestedBuy(bool force) { return snapToSuggestedBuy(force); }

    // The advert step between the gem levels and the advert card: 1, 2 or 3 as h grows.
    static int AdStep(int highestPurchasableLevel);

    const char* TypeName() const override { return "CarScrollStore"; }
    // "shown", "current", "purchaseType", "purchaseAmount", "label", "adEntry", "pendingQuickRefresh".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::GameObject> lockedButton;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::GameObject> gem, ad, coin;
    engine::Ref<engine::GameObject> promptArrowL, promptArrowR;
    engine::Ref<engine::ScrollRect> scrollRect;
    std::string ImageBackLight, ImageBack; // sprite ids of the card backs, focused and not
    // The tray that carries the shop, and its anchored positions open and shut.
    engine::Ref<engine::RectTransform> tray;
    engine::Vector2 trayShownPosition{0, 0};
    engine::Vector2 trayHiddenPosition{0, 0};
    engine::Ref<engine::GameObject> shopButton; // shown while the tray is shut
    bool startShown = true;

    // ---- found at start ----
    engine::Ref<engine::GameObject> GrayBack;
    std::vector<engine::Ref<ScrollEntry>> scrollEntries;
    engine::Ref<SnappingScrollView> snapper;

    // ---- state ----
    engine::Ref<ScrollEntry> currentEntry;
    E_PURCHASETYPE currentPurchaseType = E_PURCHASETYPE::COINS;
    double currentPurchaseAmount = std::numeric_limits<double>::max();
    E_PURCHASETYPE purchaseType = E_PURCHASETYPE::COINS; // of the last price query
    bool hasAd = false;
    engine::Ref<ScrollEntry> _adEntry;
    int _upgradeIncr = 1;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // The price rule of a level for the highest purchasable level h (stamps the advert card).
    void GetPurchaseInfo(int objLevel, int highestPurchasableLevel, E_PURCHASETYPE& type, double& amount);
    // The buy button.
    void TryPurchaseCurrentEntry();
    // Grants the cached card after a finished video; with upgrade the upgraded car.
    void PurchaseCarWithAd(bool upgrade);
    void CacheAdEntry(ScrollEntry* adEntry) { _adEntry = engine::Ref<ScrollEntry>(adEntry); }
    // The upgrade offer's answer: the cached card's car, or with upgrade the upgraded one.
    void RegularlyPurchaseUpgradeCar(bool upgrade);
    // The scene's shop's answer to SnapToSuggestedBuy.
    bool SuggestBuy(bool force);
    // Bound to the scroll view: the card nearest the shop's centre becomes the centred one.
    void ScrollValueChanged(engine::Vector2 position);
    // A redraw after 30 s (quick; at most one pending) or 301 s.
    void RefreshStateLater(bool quick);

    // The tray.
    void ShowShop(bool shown);
    bool shown() const { return _shown; }

    // Levels as the shop counts them: u the highest level made, h the highest for sale.
    static int HighestUnlockLevel();
    static int HighestPurchasableLevel();
    ScrollEntry* EntryOfLevel(int level) const;

    // The redraw itself (UpdateUI reaches it through the redraw hook).
    void Redraw();
    int redraws() const { return _redraws; }

  private:
    engine::Routine FocusOnBestEntry(int index);
    engine::Routine RefreshLater(bool quick);
    engine::Routine WatchBuyButton();
    void Grant(int level, double coinPrice, const char* moment);
    void PointArrows(const ScrollEntry* advertCard);

    engine::RoutineHandle _quickRefresh;
    bool _shown = true;
    int _redraws = 0;
};

} // namespace pitlane::garage
