/*
 * Builds the store menu's widgets and hands them to a StoreMenu component, which the code here
 * calls but does not drive. BuildStoreMenu creates the component first, loads its packs, and then
 * lets BuildPacks and BuildOfferPanel fill the window and store pointers to the parts that change
 * later. Taps reach the menu through a Ref that is looked up at the moment of the tap, so a
 * handler does nothing once the menu is gone. The panel starts hidden, and the button that opens
 * it is placed on the HUD.
 */
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/menus/OfferRecord.h"
#include "game/menus/StoreMenu.h"
#include "game/scenes/OfferWidgets.h"
#include "game/ui/UiKit.h"

#include <fmt/format.h>
#include <string>

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Placed;
using ui::Stretched;

namespace {

constexpr const char* ULTRA_TITLE = "qz_977";
constexpr const char* OFFER_TITLE = "qz_978";
constexpr const char* BUY_TEXT = "qz_972";
constexpr const char* CLOSE_SPRITE = "button_close";
constexpr const char* PACK_SPRITE = "ultra_pack";

Text* Label(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, int font,
            const Color& color = palette::TEXT) {
    return AddLabel(Placed(name, parent, Vector2(0.5f, 0.5f), offset, size), font, color);
}

// The image on rect has to take the taps, since the Button sits on the same object. The caption is
// a child named "Label", a name BuildOfferPanel relies on to find the text again.
Button* Pressable(RectTransform* rect, const Color& color, const std::string& caption) {
    AddImage(rect, color, true);
    AddLabel(Stretched("Label", rect), ui::type::LABEL)->SetText(caption);
    return rect->gameObject()->AddComponent<Button>();
}

// Wraps the sprite in a holder and returns the holder, hidden, so the menu can switch a whole
// picture on or off. The position is fixed: all pictures made here share one place, and only one
// is meant to be seen at a time.
GameObject* Picture(const std::string& name, Transform* panel, const char* sprite) {
    RectTransform* rect = Placed(name, panel, Vector2(0.5f, 0.5f), Vector2(-250, 20), Vector2(300, 300));
    AddSprite(Placed("Picture", rect, Vector2(0.5f, 0.5f), Vector2(0, 30), Vector2(200, 200)), sprite);
    rect->gameObject()->SetActive(false);
    return rect->gameObject();
}

// Reads store->packs, so the packs must be assigned before this call. Amounts and prices are
// written once here; changing the packs later does not update the cards.
void BuildPacks(Transform* window, menus::StoreMenu* store) {
    Label("PacksTitle", window, Vector2(0, 560), Vector2(860, 90), ui::type::TITLE, palette::ULTRA)
        ->SetText(Localizer::String(ULTRA_TITLE));
    Ref<menus::StoreMenu> ref(store);
    for (size_t i = 0; i < store->packs.size(); ++i) {
        const menus::StorePack& pack = store->packs[i];
        // PressedBuyTokens takes the pack's number counted from 1, so the first card sends 1, not
        // 0.
        const int number = static_cast<int>(i) + 1;
        // The centres fall at -300, 0 and 300, and cards 270 wide leave gaps of 30. Three cards
        // fill the row: a fourth would be centred at 600, beyond the window's half width of 490.
        const float x = -300.0f + 300.0f * static_cast<float>(i);
        RectTransform* card = Placed("Pack" + std::to_string(number), window, Vector2(0.5f, 0.5f),
                                     Vector2(x, 360), Vector2(270, 300));
        AddImage(card, palette::SPACE, false);
        AddSprite(Placed("Icon", card, Vector2(0.5f, 0.5f), Vector2(0, 60), Vector2(130, 130)), PACK_SPRITE);
        Label("Amount", card, Vector2(0, -30), Vector2(250, 60), ui::type::BODY, palette::ULTRA)
            ->SetText(fmt::format("+ {}", Util::FormattedCurrency(pack.ultra, true)));
        RectTransform* buy = Placed("BuyButton", card, Vector2(0.5f, 0), Vector2(0, 55), Vector2(220, 80));
        // The caption is the price in gems, while the card's own label shows the amount of ultra
        // currency received.
        Pressable(buy, palette::CONFIRM, Util::FormattedCurrency(pack.gems, true))
            ->onClick.AddListener([ref, number] {
                if (menus::StoreMenu* s = ref.Get()) s->PressedBuyTokens(number);
            });
        AddSprite(Placed("Gem", buy, Vector2(0, 0.5f), Vector2(30, 0), Vector2(44, 44)), ui::sprite::GEM);
    }
}

// Creates every widget an offer may need, whatever its type, and stores each in the menu's fields.
// The alternatives overlap, so they start hidden, as does the panel itself; the texts without a
// value here are left for the menu to write.
void BuildOfferPanel(Transform* window, menus::StoreMenu* store) {
    RectTransform* panel = Placed("Offer", window, Vector2(0.5f, 0.5f), Vector2(0, -140), Vector2(900, 560));
    AddImage(panel, Color{0.2f, 0.16f, 0.3f, 1}, false);
    store->specialOfferObj = panel->gameObject();
    Label("Title", panel, Vector2(0, 230), Vector2(860, 80), ui::type::HEADING, palette::ACCENT)
        ->SetText(Localizer::String(OFFER_TITLE));
    store->timerText =
        Label("Timer", panel, Vector2(0, 170), Vector2(600, 50), ui::type::BODY, palette::TEXT_DIM);
    store->offer_gemsTime = Picture("GemsTime", panel, "offer_time_warp");
    store->offer_gems = Picture("Gems", panel, ui::sprite::GEM);
    store->offer_car = Picture("Car", panel, "car_00");
    store->offer_time = Picture("Time", panel, "offer_time_warp");
    // The menu keeps lists of gem, hour and discount texts; this panel adds one entry to each.
    store->gemTexts.emplace_back(
        Label("Gems", panel, Vector2(170, 80), Vector2(480, 70), ui::type::HEADING, palette::GEM));
    store->timeWarpTexts.emplace_back(
        Label("Hours", panel, Vector2(170, 10), Vector2(480, 60), ui::type::BODY));
    RectTransform* discount =
        Placed("Discount", panel, Vector2(0.5f, 0.5f), Vector2(320, -80), Vector2(200, 60));
    AddImage(discount, palette::DANGER);
    store->discountTexts.emplace_back(AddLabel(Stretched("Label", discount), ui::type::LABEL));
    Ref<menus::StoreMenu> ref(store);
    RectTransform* gems =
        Placed("GemsButton", panel, Vector2(0.5f, 0.5f), Vector2(60, -190), Vector2(360, 110));
    // The gem button and the IAP button below have the same place and size, so they must not be
    // shown together.
    store->button_gems = Pressable(gems, palette::CONFIRM, Localizer::String(BUY_TEXT));
    store->button_gems->onClick.AddListener([ref] {
        if (menus::StoreMenu* s = ref.Get()) s->TryPurchaseSpecialOffer_Gems();
    });
    // The price is 200 wide around -220 and so ends at -120, just where the 360 wide button around
    // 60 begins.
    store->priceText_gems =
        Label("Price", panel, Vector2(-220, -190), Vector2(200, 70), ui::type::HEADING, palette::GEM);
    RectTransform* iap =
        Placed("IapButton", panel, Vector2(0.5f, 0.5f), Vector2(60, -190), Vector2(360, 110));
    // The caption is a placeholder for the store price, which is written through priceText_iap.
    store->button_iap = Pressable(iap, palette::CONFIRM, "-.--");
    store->button_iap->onClick.AddListener([ref] {
        if (menus::StoreMenu* s = ref.Get()) s->TryPurchaseSpecialOffer_IAP();
    });
    // The IAP button has no separate price label: its own caption shows the price. The name must
    // match the one Pressable gives that child.
    store->priceText_iap = store->button_iap->transform()->Find("Label")->gameObject()->GetComponent<Text>();
    store->button_gems->gameObject()->SetActive(false);
    store->button_iap->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(false);
}

} // namespace

menus::StoreMenu* BuildStoreMenu(Transform* canvas, Transform* hud) {
    // The menu lives on an object that stays active (the offer manager refreshes it while it is shut);
    // its panel is what opens and closes.
    RectTransform* root = Stretched("Store", canvas);
    auto* store = root->gameObject()->AddComponent<menus::StoreMenu>();
    RectTransform* panel = Stretched("Panel", root);
    AddSprite(panel, "menu_backdrop", true);
    store->menuCanvas = panel->gameObject();
    store->ui = panel->gameObject();
    // Has to come before BuildPacks, which makes one card per entry and would otherwise find
    // whatever the new component starts with.
    store->packs = menus::OfferData::Assets().storePacks;
    // The sections share the window's height of 1400: title around 560, cards around 360, offer
    // around -140, and the free-gems strip measured from the bottom edge. Moving or enlarging one
    // means checking its neighbours.
    RectTransform* window = Placed("Window", panel, Vector2(0.5f, 0.5f), Vector2(0, -60), Vector2(980, 1400));
    AddImage(window, palette::PANEL, true);
    BuildPacks(window, store);
    BuildOfferPanel(window, store);
    // The free-gems panel's place: the free-gems menu fills it when it is built.
    RectTransform* freeGems =
        Placed("FreeGems", window, Vector2(0.5f, 0), Vector2(0, 110), Vector2(900, 120));
    AddImage(freeGems, palette::SPACE, false);
    store->Addiamond = freeGems->gameObject();
    freeGems->gameObject()->SetActive(false);

    Ref<menus::StoreMenu> ref(store);
    RectTransform* close = Placed("CloseButton", window, Vector2(1, 1), Vector2(-60, -60), Vector2(100, 100));
    AddSprite(close, CLOSE_SPRITE, true);
    close->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (menus::StoreMenu* s = ref.Get()) s->Open(false);
    });
    // Hidden only after everything is built; the root stays active, so the component can still be
    // reached by the opening button.
    panel->gameObject()->SetActive(false);

    // The garage button list must have an entry named "Store", as its sprite and caption are used
    // directly below.
    const ui::ButtonArt* art = ui::FindGarageButton("Store");
    // Parented to the HUD rather than the panel, because a button inside the hidden panel could
    // not open it.
    RectTransform* button = Placed("StoreButton", hud, Vector2(0, 0), Vector2(100, 320), Vector2(150, 150));
    AddSprite(button, art->sprite, true);
    ui::AddCaption(button, art->caption, ui::type::LABEL);
    button->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (menus::StoreMenu* s = ref.Get()) s->Open(true);
    });
    return store;
}

} // namespace pitlane::game
