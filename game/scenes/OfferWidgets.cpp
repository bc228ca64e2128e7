/*
 * Builds the special offers: a manager filled with the offer data, and a canvas with two tabs at
 * the right edge and a popup. A click on a tab asks the tabs component to open the boss or the
 * Wrenna offer. In the popup, the purchase buttons call the popup component, while the close
 * button goes through the character overlay controller. Widgets reach their components through
 * public fields filled here. The manager, the tabs and the popup are not linked to one another by
 * this builder.
 */
#include "game/scenes/OfferWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/menus/OfferManager.h"
#include "game/menus/OfferPopup.h"
#include "game/menus/OfferTabs.h"
#include "game/ui/UiKit.h"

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

// Over the garage, its menus and the currency bar: an offer is answered before anything else.
constexpr int OFFERS_SORTING_ORDER = 6;
constexpr const char* OFFER_TITLE = "qz_971";
constexpr const char* BUY_TEXT = "qz_972";
constexpr const char* VIDEO_TEXT = "qz_973";
constexpr const char* REVIEW_TEXT = "qz_974";
constexpr const char* REVIEW_PROMPT = "qz_975";
constexpr const char* SPEED_TEXT = "qz_976";
constexpr const char* BACKDROP_SPRITE = "menu_backdrop";
constexpr const char* CLOSE_SPRITE = "button_close";
constexpr const char* MASCOT_SPRITE = "offer_mascot";
// Number of boss pictures named in the tabs' list, boss_0 to boss_5. It must stay above zero,
// because the boss tab takes its first picture from entry 0.
constexpr int BOSS_COUNT = 6;

Text* Label(const std::string& name, Transform* parent, Vector2 offset, Vector2 size, int font,
            const Color& color = palette::TEXT) {
    return AddLabel(Placed(name, parent, Vector2(0.5f, 0.5f), offset, size), font, color);
}

// Takes the finished caption, not a localisation key, so callers translate first. This lets the
// IAP button pass a literal text.
Button* TextButton(const std::string& name, Transform* parent, Vector2 offset, Vector2 size,
                   const Color& color, const std::string& caption) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0.5f), offset, size);
    AddImage(rect, color, true);
    AddLabel(Stretched("Label", rect), ui::type::LABEL)->SetText(caption);
    return rect->gameObject()->AddComponent<Button>();
}

// A picture panel of the popup: its picture and the texts that name what it gives.
GameObject* Picture(const std::string& name, Transform* window, const char* sprite) {
    // Every picture panel takes this same place in the window, so they are meant to be shown one
    // at a time and each starts hidden. The child's name "Picture" matters too: BuildPopup finds
    // the car's image by it.
    RectTransform* panel = Placed(name, window, Vector2(0.5f, 0.5f), Vector2(0, 230), Vector2(820, 420));
    AddSprite(Placed("Picture", panel, Vector2(0.5f, 0.5f), Vector2(0, 40), Vector2(280, 280)), sprite);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
}

// The height counts from the panel's centre. The picture above ends at -100, so a caption at -150,
// 70 tall, starts at -115 and clears it by 15.
Text* Caption(Transform* panel, const std::string& name, float y, const Color& color = palette::TEXT) {
    return Label(name, panel, Vector2(0, y), Vector2(780, 70), ui::type::HEADING, color);
}

// Builds one tab on the right edge. The boss flag decides both which offer a click opens and which
// set of fields in the tabs component receives the widgets.
void Tab(const std::string& name, Transform* hud, float y, const char* sprite, menus::SpecialOfferTabs* tabs,
         bool boss) {
    RectTransform* tab = Placed(name, hud, Vector2(1, 0.5f), Vector2(-85, y), Vector2(150, 150));
    Image* icon = AddSprite(tab, sprite, true);
    auto* animator = tab->gameObject()->AddComponent<Animator>();
    animator->controller = "SpecialOfferTab";
    RectTransform* timer = Placed("Timer", tab, Vector2(0.5f, 0), Vector2(0, -20), Vector2(180, 44));
    AddImage(timer, Color{0.05f, 0.06f, 0.08f, 0.8f});
    Text* timerText = AddLabel(Stretched("Label", timer), ui::type::CAPTION, palette::ACCENT);
    // AddBadge fills this pointer through its reference parameter. It is needed only for setting
    // the mark's text, since the component keeps the badge object itself.
    Text* newLabel = nullptr;
    GameObject* newMark = ui::AddBadge("New", tab, Vector2(1, 1), Vector2(-20, -20), Vector2(60, 44),
                                       palette::DANGER, newLabel);
    newLabel->SetText("!");
    Ref<menus::SpecialOfferTabs> ref(tabs);
    tab->gameObject()->AddComponent<Button>()->onClick.AddListener([ref, boss] {
        if (menus::SpecialOfferTabs* t = ref.Get()) boss ? t->OpenBossOffer() : t->OpenWrennaOffer();
    });
    // Only the boss tab hands over its icon, which goes with the list of boss sprites in the same
    // component. The other tab's picture is set once, above.
    if (boss) {
        tabs->bossAnimator = animator;
        tabs->bossTimer = timerText;
        tabs->bossIcon = icon;
        tabs->bossTab = tab->gameObject();
        tabs->bossNew = newMark;
    } else {
        tabs->wrennaAnimator = animator;
        tabs->wrennaTimer = timerText;
        tabs->wrennaTab = tab->gameObject();
        tabs->wrennaNew = newMark;
    }
    // The tab is hidden until something switches it on through the object stored just above.
    tab->gameObject()->SetActive(false);
}

// The component and its animator sit on the root, while the window they control is a child.
// Switching the window off therefore leaves the component itself active.
void BuildPopup(Transform* canvas) {
    RectTransform* root = Stretched("Popup", canvas);
    auto* popup = root->gameObject()->AddComponent<menus::SpecialOfferPopup>();
    auto* animator = root->gameObject()->AddComponent<Animator>();
    animator->controller = "SpecialOfferPopup";
    popup->animator = animator;

    RectTransform* shade = Stretched("Window", root);
    AddSprite(shade, BACKDROP_SPRITE, true); // swallows taps meant for the garage below
    popup->window = shade->gameObject();
    // Mind the names: this local window is the object called "Panel", whereas popup->window is the
    // full-screen shade around it. Hiding the shade hides everything placed in this panel as well.
    RectTransform* window = Placed("Panel", shade, Vector2(0.5f, 0.5f), Vector2(0, -40), Vector2(940, 1240));
    AddImage(window, palette::PANEL, true);
    Label("Title", window, Vector2(0, 540), Vector2(860, 100), ui::type::TITLE, palette::ACCENT)
        ->SetText(Localizer::String(OFFER_TITLE));
    popup->timerText =
        Label("Timer", window, Vector2(0, 460), Vector2(600, 60), ui::type::BODY, palette::TEXT_DIM);

    // The same amount can appear in several panels, so the popup keeps lists of labels rather than
    // single ones. Gems are shown in three panels and warp hours in two; a new panel showing
    // either must add its label to the matching list, or its text stays empty.
    popup->offer_gemsTime = Picture("GemsTime", window, "offer_time_warp");
    popup->gemTexts.emplace_back(Caption(popup->offer_gemsTime->transform(), "Gems", -150, palette::GEM));
    popup->timeWarpTexts.emplace_back(Caption(popup->offer_gemsTime->transform(), "Hours", -210));
    popup->offer_gems = Picture("Gems", window, ui::sprite::GEM);
    popup->gemTexts.emplace_back(Caption(popup->offer_gems->transform(), "Gems", -150, palette::GEM));
    popup->offer_car = Picture("Car", window, "car_00");
    // The image is fetched by child name and used without a null check, so the name here and in
    // Picture must change together.
    popup->carIcon = popup->offer_car->transform()->Find("Picture")->gameObject()->GetComponent<Image>();
    popup->offer_time = Picture("Time", window, "offer_time_warp");
    popup->timeWarpTexts.emplace_back(Caption(popup->offer_time->transform(), "Hours", -150));
    popup->offer_speed = Picture("Speed", window, "offer_speed");
    // This caption is a fixed text, so unlike the amounts it is not handed to the popup.
    Caption(popup->offer_speed->transform(), "Caption", -150, palette::SPEED)
        ->SetText(Localizer::String(SPEED_TEXT));
    popup->offer_5x = Picture("X5", window, "offer_5x");
    popup->earningsBoostTexts.emplace_back(
        Caption(popup->offer_5x->transform(), "Caption", -150, palette::X5));
    popup->offer_boxes = Picture("Boxes", window, "offer_boxes");
    popup->mysteryBoxTexts.emplace_back(
        Caption(popup->offer_boxes->transform(), "Caption", -150, palette::ULTRA));
    popup->offer_review = Picture("Review", window, "offer_review");
    Transform* review = popup->offer_review->transform();
    popup->gemTexts.emplace_back(Caption(review, "Gems", -150, palette::GEM));
    Label("Prompt", review, Vector2(0, -210), Vector2(800, 60), ui::type::BODY)
        ->SetText(Localizer::String(REVIEW_PROMPT));

    // The price row: the gem price, the undiscounted one and the discount.
    RectTransform* price = Placed("Price", window, Vector2(0.5f, 0.5f), Vector2(0, -110), Vector2(860, 90));
    AddSprite(Placed("Icon", price, Vector2(0.5f, 0.5f), Vector2(-250, 0), Vector2(70, 70)), ui::sprite::GEM);
    popup->priceText_gems =
        Label("Gems", price, Vector2(-120, 0), Vector2(180, 80), ui::type::HEADING, palette::GEM);
    popup->strikethroughText_gems =
        Label("Full", price, Vector2(60, 0), Vector2(160, 70), ui::type::BODY, palette::TEXT_DIM);
    RectTransform* discount =
        Placed("Discount", price, Vector2(0.5f, 0.5f), Vector2(280, 0), Vector2(220, 70));
    AddImage(discount, palette::DANGER);
    popup->discountTexts.emplace_back(AddLabel(Stretched("Label", discount), ui::type::LABEL));
    // The IAP prices use the same columns as the gem prices, 70 lower. They are children of the
    // price row, so hiding the row hides them even when they are switched on.
    popup->priceText_iap = Label("Iap", price, Vector2(-120, -70), Vector2(180, 50), ui::type::CAPTION);
    popup->strikethroughText_iap =
        Label("IapFull", price, Vector2(60, -70), Vector2(160, 50), ui::type::CAPTION, palette::TEXT_DIM);
    popup->priceText_iap->gameObject()->SetActive(false);
    popup->strikethroughText_iap->gameObject()->SetActive(false);

    // One Ref serves the four purchase listeners. Each checks it first, so a click after the popup
    // is destroyed is ignored.
    Ref<menus::SpecialOfferPopup> ref(popup);
    popup->button_gems = TextButton("GemsButton", window, Vector2(0, -300), Vector2(460, 120),
                                    palette::CONFIRM, Localizer::String(BUY_TEXT));
    popup->button_gems->onClick.AddListener([ref] {
        if (menus::SpecialOfferPopup* p = ref.Get()) p->TryPurchase_Gems();
    });
    popup->button_ad = TextButton("AdButton", window, Vector2(0, -450), Vector2(460, 110), palette::ACTION,
                                  Localizer::String(VIDEO_TEXT));
    popup->button_ad->onClick.AddListener([ref] {
        if (menus::SpecialOfferPopup* p = ref.Get()) p->TryPurchase_Ad();
    });
    // Shares its position and size with the gems button, so only one of the two can be visible
    // without covering the other. The advert button sits 150 lower and can appear beside either.
    popup->button_iap =
        TextButton("IapButton", window, Vector2(0, -300), Vector2(460, 120), palette::CONFIRM, "-.--");
    popup->button_iap->onClick.AddListener([ref] {
        if (menus::SpecialOfferPopup* p = ref.Get()) p->TryPurchase_IAP();
    });
    // The review panel's own button.
    popup->button_review = TextButton("ReviewButton", review, Vector2(0, -290), Vector2(460, 110),
                                      palette::CONFIRM, Localizer::String(REVIEW_TEXT));
    // This button is a child of the review panel, so its offset counts from that panel's centre:
    // -290 there is -60 in the window, as the panel is centred at 230.
    popup->button_review->onClick.AddListener([ref] {
        if (menus::SpecialOfferPopup* p = ref.Get()) p->TryPurchase_Review();
    });
    // The review button is left out because its parent panel is already hidden and it appears
    // together with that panel.
    for (Button* b : {popup->button_gems.Get(), popup->button_ad.Get(), popup->button_iap.Get()})
        b->gameObject()->SetActive(false);

    RectTransform* close = Placed("CloseButton", window, Vector2(1, 1), Vector2(-60, -60), Vector2(100, 100));
    AddSprite(close, CLOSE_SPRITE, true);
    // Closing calls a static function of the overlay controller instead of hiding the window
    // directly, so this listener captures nothing and needs no Ref.
    close->gameObject()->AddComponent<Button>()->onClick.AddListener(
        [] { guidance::CharacterOverlayController::CloseSpecialOffer(); });
}

} // namespace

// Returns the canvas transform holding the tabs and popup. The manager lives on a separate object
// under root, so switching the canvas off does not deactivate the manager.
Transform* BuildSpecialOffers(Transform* root) {
    auto* manager = GameObject::Create("SpecialOffers", root)->AddComponent<menus::SpecialOfferManager>();
    const menus::OfferData& data = menus::OfferData::Assets();
    manager->bigOffers = data.bigOffers;
    manager->smallOfferRules = data.smallOffers;

    Canvas* canvas = Canvas::Create("Offers", OFFERS_SORTING_ORDER, RenderMode::SCREEN_SPACE_OVERLAY);
    canvas->rectTransform()->SetParent(root, true);
    Transform* offers = canvas->transform();

    RectTransform* tabsRoot = Stretched("Tabs", offers);
    auto* tabs = tabsRoot->gameObject()->AddComponent<menus::SpecialOfferTabs>();
    // This list must be filled before the boss tab is built, as the tab reads entry 0. The
    // character pointer passed there comes from that string, so the list must not change during
    // the call.
    for (int i = 0; i < BOSS_COUNT; ++i)
        tabs->bossSprites.push_back("boss_" + std::to_string(i));
    // Both tabs are 150 tall. At heights 300 and 110 they leave 40 between them, and the upper
    // tab's timer hangs into that gap.
    Tab("BossTab", tabsRoot, 300, tabs->bossSprites[0].c_str(), tabs, true);
    Tab("WrennaTab", tabsRoot, 110, MASCOT_SPRITE, tabs, false);
    BuildPopup(offers);
    return offers;
}

} // namespace pitlane::game
