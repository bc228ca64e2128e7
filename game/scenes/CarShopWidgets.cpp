// Widget paths (under Garage/Canvas): Shop (the tray, with the shop itself) with Shop/Carousel/View/
// Content/Card0 .. CardN (each with Back, Car, Lock, NewRays, FreeRays, Level), Shop/Carousel/ArrowLeft
// and ArrowRight (towards the advert card), Shop/Carousel/MoreLeft and MoreRight (more cards that way),
// Shop/BuyButton (Face/GrayBack, Face/Coin, Face/Gem, Face/Ad, Face/Label), Shop/LockedButton,
// Shop/CloseButton; ShopButton; UpgradePopup/Window/Panel with NormalCar, UpgradeCar, GemsButton
// (Cost), VideoButton and DeclineButton.

#include "game/scenes/CarShopWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/GamePaths.h"
#include "game/core/Localizer.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/CarShopData.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/ScrollArrows.h"
#include "game/garage/ScrollEntry.h"
#include "game/garage/SnappingScrollView.h"
#include "game/ui/UiKit.h"

#include <string>

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;
using garage::CarScrollStore;
using garage::CarShopData;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Placed;
using ui::Stretched;

namespace {

constexpr const char* LOCKED_TEXT = "qz_1341";
constexpr const char* UPGRADE_TITLE_TEXT = "qz_1342";
constexpr const char* DECLINE_TEXT = "qz_1343";
constexpr const char* WATCH_TEXT = "qz_1344";
constexpr const char* VIDEO_SPRITE = "icon_video";
constexpr const char* CLOSE_SPRITE = "button_close";
constexpr const char* UPGRADE_CONTROLLER = "CarUpgradePopup";

// The tray along the bottom edge, between the race button and the trash can; shut, it sits below
// the screen.
constexpr float TRAY_X = 522;
// Half of TRAY_HEIGHT, so a tray centred here rests its lower edge on the bottom of the screen;
// change the two together.
constexpr float TRAY_Y = 150;
constexpr float TRAY_WIDTH = 680;
constexpr float TRAY_HEIGHT = 300;
// The rest of the tray's height, 300 - 190 = 110, holds the buy button: 92 high and centred at 58,
// it spans 12 to 104 from the tray's lower edge.
constexpr float CAROUSEL_HEIGHT = 190;
const Color GREY{0.42f, 0.44f, 0.5f, 1};

// Returns the object it was given, so a widget can be built, hidden and stored in one expression.
GameObject* Hidden(GameObject* go) {
    go->SetActive(false);
    return go;
}

// Builds one card under the carousel's content, with x as the distance of its centre from the
// content's left edge, and fills in its ScrollEntry. The entry keeps references to the rays, back,
// car and lock; the level label is left out, as its text is set once here.
garage::ScrollEntry* BuildCard(const garage::CarShopCard& card, const CarShopData& data, float x,
                               Transform* content) {
    RectTransform* rect = Placed("Card" + std::to_string(card.level), content, Vector2(0, 0.5f),
                                 Vector2(x, 0), Vector2(data.cardWidth, data.cardWidth));
    // Cards start at the unfocused size, so none looks chosen before the focus is first worked
    // out.
    rect->SetLocalScale(
        Vector3(garage::ScrollEntry::UNFOCUSED_SCALE, garage::ScrollEntry::UNFOCUSED_SCALE, 1));
    auto* entry = rect->gameObject()->AddComponent<garage::ScrollEntry>();
    entry->level = card.level;
    entry->carIcon = card.icon;
    entry->prices = data.prices;
    // Both rays start hidden. They are created before Back and Car and so precede them in the
    // card's child order.
    entry->newCarRays = Hidden(AddSprite(Stretched("NewRays", rect, -16), data.newRays)->gameObject());
    entry->freeCarRays = Hidden(AddSprite(Stretched("FreeRays", rect, -16), data.freeRays)->gameObject());
    entry->IamgeBack = AddSprite(Stretched("Back", rect), data.back);
    entry->image = AddSprite(Stretched("Car", rect, 14), card.icon);
    entry->lockIcon = Hidden(
        AddSprite(Placed("Lock", rect, Vector2(1, 1), Vector2(-22, -22), Vector2(44, 44)), ui::sprite::LOCK)
            ->gameObject());
    // Levels count from 0 in the data but from 1 on the card: level 0 shows as 1.
    AddLabel(Placed("Level", rect, Vector2(0.5f, 0), Vector2(0, 16), Vector2(data.cardWidth, 30)),
             ui::type::BADGE)
        ->SetText(std::to_string(card.level + 1));
    // The card's car template, as the offer and the buy button read it.
    GameObject* templ = GameObject::Create("Template", rect);
    // Only the level and the full icon are set. The object is switched off right after, yet its
    // component stays reachable through the entry's mergeObject.
    auto* car = templ->AddComponent<garage::MergeableObject>();
    car->level = card.level;
    car->icon_full = card.icon;
    templ->SetActive(false);
    entry->mergeObject = car;
    return entry;
}

GameObject* Arrow(const std::string& name, Transform* parent, float x, const std::string& sprite,
                  const Color& tint, Vector2 size) {
    // The sign of x picks the edge: 44 is measured from the left edge, -44 from the right, so a
    // mirrored pair differs only in sign and sprite. The arrow comes back hidden.
    RectTransform* rect = Placed(name, parent, Vector2(x < 0 ? 1.0f : 0.0f, 0.5f), Vector2(x, 0), size);
    AddImage(rect, tint)->SetSprite(sprite);
    return Hidden(rect->gameObject());
}

// Fills the tray's upper part with a sideways scrolling strip: a masked view, the content that
// moves under it, the snapping and two pairs of arrows. It writes the scroll rect and the prompt
// arrows into the store, so the store must exist already.
void BuildCarousel(RectTransform* tray, CarScrollStore* store, const CarShopData& data) {
    RectTransform* carousel = Placed("Carousel", tray, Vector2(0.5f, 1), Vector2(0, -CAROUSEL_HEIGHT / 2),
                                     Vector2(TRAY_WIDTH, CAROUSEL_HEIGHT));
    RectTransform* view = Stretched("View", carousel);
    // Fully transparent but touchable, so a drag that begins in a gap between cards reaches the
    // view too.
    AddImage(view, Color{0, 0, 0, 0}, true);
    view->gameObject()->AddComponent<RectMask>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->SetVertical(false);
    scroll->SetHorizontal(true);
    // Clamping stops the strip at its ends: the first and the last card can reach the centre but
    // not pass it.
    scroll->SetMovementType(MovementType::CLAMPED);

    // Card j lies under the view's centre exactly at normalised position j / (cards - 1).
    const float pad = (TRAY_WIDTH - data.cardSpacing) / 2;
    // With a spacing of 150 and 5 cards, pad is 265 and the width 1280, which leaves 600 to scroll
    // in a view of 680. Card 2 is centred at 265 + 150 * 2.5 = 640; at position 2/4 the strip has
    // moved 300, and 300 + 340 is the same 640. A single card gives a width of 680, so nothing
    // scrolls.
    const float width = 2 * pad + data.cardSpacing * static_cast<float>(data.cards.size());
    RectTransform* content = ui::Widget("Content", view);
    // Anchored to the view's left edge and stretched over its height, so the size delta below is
    // the full width in x and no difference from the view in y. With the left pivot, position 0
    // shows the first card centred.
    content->SetAnchors(Vector2(0, 0), Vector2(0, 1));
    content->SetPivot(Vector2(0, 0.5f));
    content->SetSizeDelta(Vector2(width, 0));
    content->SetAnchoredPosition(Vector2(0, 0));
    scroll->SetContent(content);
    for (size_t i = 0; i < data.cards.size(); ++i)
        BuildCard(data.cards[i], data, pad + data.cardSpacing * (static_cast<float>(i) + 0.5f), content);

    store->scrollRect = scroll;
    Ref<CarScrollStore> ref(store);
    // The listener goes through a Ref and checks it on each call, so it does nothing when the
    // store can no longer be reached. The other buttons in this file follow the same pattern.
    scroll->onValueChanged.AddListener(store, [ref](Vector2 position) {
        if (CarScrollStore* s = ref.Get()) s->ScrollValueChanged(position);
    });

    // Sits on the carousel, one level above the view that carries the ScrollRect.
    auto* snapper = carousel->gameObject()->AddComponent<garage::SnappingScrollView>();
    snapper->snapSpeed = data.snapSpeed;
    snapper->velocityCutoff = data.velocityCutoff;

    // These two arrows are handed to the store, while the smaller, dimmer pair below goes to
    // ScrollArrows; the pairs are shown and hidden independently.
    store->promptArrowL = Arrow("ArrowLeft", carousel, 44, data.arrowLeft, Color::White(), Vector2(56, 84));
    store->promptArrowR =
        Arrow("ArrowRight", carousel, -44, data.arrowRight, Color::White(), Vector2(56, 84));
    auto* arrows = carousel->gameObject()->AddComponent<garage::ScrollArrows>();
    arrows->viewport = view;
    arrows->content = content;
    arrows->padding = data.arrowPadding;
    const Color dim{1, 1, 1, 0.45f};
    arrows->arrowLeft_Up = Arrow("MoreLeft", carousel, 12, data.arrowLeft, dim, Vector2(22, 44));
    arrows->arrowRight_Down = Arrow("MoreRight", carousel, -12, data.arrowRight, dim, Vector2(22, 44));
}

// Builds the buy button and, on the same spot, the locked button, and hands their changing parts
// to the store. The icons, the grey cover and the locked button start hidden, and the buy label
// starts without text.
void BuildBuyButton(RectTransform* tray, CarScrollStore* store) {
    RectTransform* rect = Placed("BuyButton", tray, Vector2(0.5f, 0), Vector2(0, 58), Vector2(320, 92));
    AddImage(rect, palette::CONFIRM, true);
    auto* button = rect->gameObject()->AddComponent<Button>();
    Ref<CarScrollStore> ref(store);
    button->onClick.AddListener([ref] {
        // The press names no card: the store settles which entry is current when the press comes.
        if (CarScrollStore* s = ref.Get()) s->TryPurchaseCurrentEntry();
    });
    store->buyButton = button;
    // The grey cover is the first child of the first child: the shop finds it there.
    RectTransform* face = Stretched("Face", rect);
    // Has to be created before the icons and the label, or one of them would become the face's
    // first child instead.
    Hidden(AddImage(Stretched("GrayBack", face), GREY)->gameObject());
    const Vector2 iconAt(48, 0), iconSize(56, 56);
    // Coin, gem and ad share one place and size, so showing one means hiding the other two.
    store->coin = Hidden(
        AddSprite(Placed("Coin", face, Vector2(0, 0.5f), iconAt, iconSize), ui::sprite::COIN)->gameObject());
    store->gem = Hidden(
        AddSprite(Placed("Gem", face, Vector2(0, 0.5f), iconAt, iconSize), ui::sprite::GEM)->gameObject());
    store->ad =
        Hidden(AddSprite(Placed("Ad", face, Vector2(0, 0.5f), iconAt, iconSize), VIDEO_SPRITE)->gameObject());
    store->text = AddLabel(Placed("Label", face, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(230, 84)),
                           ui::type::BODY);

    // Has the anchor, offset and size of BuyButton, so it can stand in for it without the tray
    // shifting. It gets no Button component here, so a press has no listener to call.
    RectTransform* locked = Placed("LockedButton", tray, Vector2(0.5f, 0), Vector2(0, 58), Vector2(320, 92));
    AddImage(locked, GREY, true);
    AddSprite(Placed("Lock", locked, Vector2(0, 0.5f), iconAt, iconSize), ui::sprite::LOCK);
    AddLabel(Placed("Label", locked, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(230, 84)), ui::type::LABEL)
        ->SetText(Localizer::String(LOCKED_TEXT));
    store->lockedButton = Hidden(locked->gameObject());
}

// Makes a button hung from the middle of the parent's lower edge. The label is its first child and
// callers add icons after it; the gems button's cost text is fetched by that position.
Button* TextButton(const std::string& name, Transform* parent, Vector2 offset, Vector2 size,
                   const Color& color, const std::string& caption) {
    RectTransform* rect = Placed(name, parent, Vector2(0.5f, 0), offset, size);
    AddImage(rect, color, true);
    AddLabel(Stretched("Label", rect), ui::type::LABEL)->SetText(caption);
    return rect->gameObject()->AddComponent<Button>();
}

// Builds the upgrade offer. The root keeps the popup component and its Animator and stays active;
// only Window, which holds everything visible, is hidden. That way the component can be reached
// while no offer is on screen.
void BuildUpgradePopup(Transform* canvasRoot) {
    RectTransform* root = Stretched("UpgradePopup", canvasRoot);
    auto* anim = root->gameObject()->AddComponent<Animator>();
    anim->controller = UPGRADE_CONTROLLER;
    auto* popup = root->gameObject()->AddComponent<garage::CarUpgradePopup>();
    popup->upgradeAnim = anim;

    RectTransform* window = Stretched("Window", root);
    AddImage(window, Color{0.03f, 0.04f, 0.06f, 0.7f}, true); // the board takes no touch meanwhile
    RectTransform* panel = Placed("Panel", window, Vector2(0.5f, 0.5f), Vector2(0, 60), Vector2(940, 860));
    AddImage(panel, palette::PANEL, true);
    AddLabel(Placed("Title", panel, Vector2(0.5f, 1), Vector2(0, -70), Vector2(880, 90)), ui::type::TITLE)
        ->SetText(Localizer::String(UPGRADE_TITLE_TEXT));
    AddLabel(Placed("Line", panel, Vector2(0.5f, 1), Vector2(0, -150), Vector2(880, 60)), ui::type::BODY,
             palette::TEXT_DIM)
        ->SetText(Localizer::String(garage::CarUpgradePopup::OFFER_TEXT_ID));
    // Neither car image gets a sprite here; the popup holds both so that an offer can fill them
    // in.
    popup->normalCarImg =
        AddImage(Placed("NormalCar", panel, Vector2(0.5f, 0.5f), Vector2(-250, 90), Vector2(220, 220)),
                 Color::White());
    AddSprite(Placed("Arrow", panel, Vector2(0.5f, 0.5f), Vector2(0, 90), Vector2(90, 120)),
              "shop_arrow_right");
    RectTransform* better =
        Placed("UpgradeCar", panel, Vector2(0.5f, 0.5f), Vector2(250, 90), Vector2(300, 300));
    AddSprite(Stretched("Rays", better, -30), "shop_rays_new");
    popup->upgradeCarImg = AddImage(Stretched("Car", better), Color::White());
    auto* effect = ui::Widget("Effect", better)->gameObject()->AddComponent<ParticleSystem>();
    // Set up as one burst: nothing on awake, no steady emission, no loop, just 24 particles at
    // time 0. It therefore stays quiet until something plays it.
    effect->playOnAwake = false;
    effect->loop = false;
    effect->duration = 0.6f;
    effect->emissionRate = 0;
    effect->bursts = {ParticleSystem::Burst{0, 24}};
    effect->startLifetime = 0.7f;
    effect->startSpeed = 260;
    effect->startSize = 14;
    effect->shapeAngle = 180;
    popup->upgradeEffect = effect;

    Ref<garage::CarUpgradePopup> ref(popup);
    // The caption is left empty because the cost is written later through gemsCostText.
    Button* gems =
        TextButton("GemsButton", panel, Vector2(-200, 250), Vector2(340, 110), palette::ACTION, "");
    AddSprite(Placed("Gem", gems->transform(), Vector2(0, 0.5f), Vector2(60, 0), Vector2(64, 64)),
              ui::sprite::GEM);
    // Child 0 is the label made inside TextButton; the gem picture added above comes after it.
    popup->gemsCostText = gems->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
    gems->onClick.AddListener([ref] {
        if (garage::CarUpgradePopup* p = ref.Get()) p->TryGems();
    });
    Button* video = TextButton("VideoButton", panel, Vector2(200, 250), Vector2(340, 110), palette::ACCENT,
                               Localizer::String(WATCH_TEXT));
    AddSprite(Placed("Ad", video->transform(), Vector2(0, 0.5f), Vector2(60, 0), Vector2(64, 64)),
              VIDEO_SPRITE);
    video->onClick.AddListener([ref] {
        if (garage::CarUpgradePopup* p = ref.Get()) p->TryAds();
    });
    Button* decline = TextButton("DeclineButton", panel, Vector2(0, 100), Vector2(560, 96), GREY,
                                 Localizer::String(DECLINE_TEXT));
    decline->onClick.AddListener([ref] {
        if (garage::CarUpgradePopup* p = ref.Get()) p->CloseNoUpgrade();
    });
    popup->window = Hidden(window->gameObject());
}

} // namespace

// Loads the card data, then builds the shop button, the tray with its store, and the upgrade
// popup. The store is created and given its positions before the carousel and the buy button, as
// both write into it.
void BuildCarShop(Transform* canvasRoot) {
    const CarShopData data =
        CarShopData::Load(GamePaths::AssetsDir() / CarShopData::FILE_NAME, garage::CarTemplates::Catalogue());

    // The button that opens the shut tray.
    const ui::ButtonArt* art = ui::FindGarageButton("Shop");
    RectTransform* shopButton =
        Placed("ShopButton", canvasRoot, Vector2(0, 0), Vector2(280, 100), Vector2(150, 150));
    AddSprite(shopButton, art->sprite, true);
    ui::AddCaption(shopButton, art->caption, ui::type::LABEL);

    RectTransform* tray =
        Placed("Shop", canvasRoot, Vector2(0, 0), Vector2(TRAY_X, TRAY_Y), Vector2(TRAY_WIDTH, TRAY_HEIGHT));
    AddImage(tray, palette::STRIP, true);
    auto* store = tray->gameObject()->AddComponent<CarScrollStore>();
    store->tray = tray;
    store->trayShownPosition = Vector2(TRAY_X, TRAY_Y);
    // Same x as when shown, so the tray only moves vertically. Centred 300 below the screen's edge
    // and 300 high, its top ends up 150 below that edge.
    store->trayHiddenPosition = Vector2(TRAY_X, -TRAY_HEIGHT);
    store->shopButton = shopButton->gameObject();
    store->ImageBack = data.back;
    store->ImageBackLight = data.backLight;
    BuildCarousel(tray, store, data);
    BuildBuyButton(tray, store);

    RectTransform* close = Placed("CloseButton", tray, Vector2(1, 1), Vector2(-28, -28), Vector2(52, 52));
    AddSprite(close, CLOSE_SPRITE, true);
    Ref<CarScrollStore> ref(store);
    close->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (CarScrollStore* s = ref.Get()) s->ShowShop(false);
    });
    // The opening button hangs on the canvas rather than on the tray, so it does not slide away
    // with it.
    shopButton->gameObject()->AddComponent<Button>()->onClick.AddListener([ref] {
        if (CarScrollStore* s = ref.Get()) s->ShowShop(true);
    });

    BuildUpgradePopup(canvasRoot);
}

} // namespace pitlane::game
