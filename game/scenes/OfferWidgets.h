#pragma once
// The special offers' widgets in the garage: the offer manager, the two offer tabs and the offer popup
// on a canvas of their own (OfferWidgets.cpp), and the store menu with its button (StoreMenuWidgets.cpp).
//
// Widget paths: Garage/Offers/Tabs/BossTab and .../WrennaTab (each with Timer and New);
// Garage/Offers/Popup/Window/Panel with the picture panels (GemsTime, Gems, Car, Time, Speed, X5, Boxes,
// Review with its ReviewButton), Price (Gems, Full, Discount), Timer, GemsButton, AdButton, IapButton and
// CloseButton; Garage/Offers/Store/Panel/Window with Pack1 .. Pack3 (each with BuyButton), Offer
// (GemsTime, Gems, Car, Time, Price, Discount, Timer, GemsButton, IapButton), FreeGems and CloseButton;
// Garage/Canvas/StoreButton.

#include "engine/core/GameObject.h"

namespace pitlane::menus {
class StoreMenu;
}

namespace pitlane::game {

// Returns the offers' canvas. root: the garage's root object.
engine::Transform* BuildSpecialOffers(engine::Transform* root);
// canvas: the offers' canvas; hud: the garage canvas (for the store button).
menus::StoreMenu* BuildStoreMenu(engine::Transform* canvas, engine::Transform* hud);

} // namespace pitlane::game
