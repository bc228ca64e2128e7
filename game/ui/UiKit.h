#pragma once
// The kit every scene and menu builder draws with: one palette, one type scale, the sprite ids of the
// shared pictures (each has a drawing in assets/sprites/<id>.svg), and the small builders for widgets
// (a rect transform placed or stretched on its parent), images, sprites, labels and badges. Game code
// only: no drawing happens here, the front end draws what these describe.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Ui.h"

#include <string>
#include <vector>

namespace pitlane::game::ui {

// The game's colours, by role.
namespace palette {
inline constexpr engine::Color BACKGROUND{0.12f, 0.13f, 0.17f, 1}; // behind everything
inline constexpr engine::Color GROUND{0.33f, 0.55f, 0.3f, 1};      // the grass around the roads
inline constexpr engine::Color ASPHALT{0.27f, 0.29f, 0.33f, 1};
inline constexpr engine::Color FLOOR{0.16f, 0.18f, 0.23f, 1}; // the garage floor under the board
inline constexpr engine::Color PANEL{0.12f, 0.13f, 0.18f, 0.95f};
inline constexpr engine::Color PANEL_LIGHT{0.95f, 0.95f, 0.97f, 1};
inline constexpr engine::Color STRIP{0.08f, 0.09f, 0.12f, 0.9f}; // bars along the screen's edges
inline constexpr engine::Color SPACE{0.22f, 0.24f, 0.3f, 1};
inline constexpr engine::Color HIGHLIGHT{1.0f, 0.9f, 0.35f, 0.35f};
inline constexpr engine::Color COMPATIBLE{0.35f, 1.0f, 0.45f, 0.3f};
inline constexpr engine::Color TRACK_TINT{0.18f, 0.2f, 0.24f, 0}; // clear: the world shows, drops land
inline constexpr engine::Color ACCENT{0.95f, 0.75f, 0.2f, 1};     // gold: VIP, challenge
inline constexpr engine::Color DANGER{0.55f, 0.2f, 0.2f, 1};
inline constexpr engine::Color ACTION{0.2f, 0.6f, 0.95f, 1};  // buttons that go on
inline constexpr engine::Color CONFIRM{0.3f, 0.75f, 0.4f, 1}; // buttons that accept
inline constexpr engine::Color TEXT{1, 1, 1, 1};
inline constexpr engine::Color TEXT_DIM{0.78f, 0.8f, 0.86f, 1};
inline constexpr engine::Color TEXT_DARK{0.1f, 0.11f, 0.14f, 1};
inline constexpr engine::Color COIN{1.0f, 0.82f, 0.25f, 1};
inline constexpr engine::Color GEM{0.5f, 0.9f, 1.0f, 1};
inline constexpr engine::Color ULTRA{0.8f, 0.5f, 1.0f, 1};
inline constexpr engine::Color SPEED{0.3f, 0.7f, 1, 1};
inline constexpr engine::Color EARNINGS{0.3f, 0.85f, 0.4f, 1};
inline constexpr engine::Color X5{0.95f, 0.5f, 0.2f, 1};
inline constexpr engine::Color OVERLAY{0.07f, 0.08f, 0.12f, 1};
inline constexpr engine::Color BAR_BACK{0.2f, 0.22f, 0.28f, 1};
inline constexpr engine::Color BAR_FILL{0.98f, 0.75f, 0.15f, 1};
} // namespace palette

// Font sizes in reference pixels (the canvas is 1080 wide), largest first.
namespace type {
inline constexpr int DISPLAY = 96; // a number that is the point of a window
inline constexpr int TITLE = 72;
inline constexpr int HEADING = 56; // the currency counters
inline constexpr int BODY = 40;
inline constexpr int LABEL = 34; // controls' captions
inline constexpr int CAPTION = 28;
inline constexpr int BADGE = 26; // numbers on small badges
} // namespace type

// Sprite ids of the shared pictures.
namespace sprite {
inline constexpr const char* SPACE = "space_tile";
inline constexpr const char* CRATE_RANDOM = "crate_random";
inline constexpr const char* CRATE_PURCHASE = "crate_purchase";
inline constexpr const char* CRATE_PRIZE = "crate_prize";
inline constexpr const char* LENT = "lent_marker";
inline constexpr const char* VIP = "vip_tile";
inline constexpr const char* TRASH = "trash_can";
inline constexpr const char* TRACK_DROP = "track_drop";
inline constexpr const char* LOCK = "lock";
inline constexpr const char* COIN = "icon_coin";
inline constexpr const char* GEM = "icon_gem";
inline constexpr const char* ULTRA = "icon_ultra";
inline constexpr const char* LEVEL_BADGE = "badge_level";
inline constexpr const char* BADGE = "badge"; // white, tinted by its image's colour
inline constexpr const char* SLOT_EMPTY = "slot_empty";
inline constexpr const char* SLOT_FULL = "slot_full";
inline constexpr const char* TRACK_CURSOR = "track_cursor";
inline constexpr const char* CAMERA = "button_camera";
} // namespace sprite

// The buttons of the garage screen, each with its picture and its caption (a localisation id); the
// menus that own them place them.
struct ButtonArt {
    const char* name;
    const char* sprite;
    const char* caption;
};
const std::vector<ButtonArt>& GarageButtons();
// The entry of a button by name ("Race", "Shop", ...); null when there is none.
const ButtonArt* FindGarageButton(std::string_view name);

// ---- builders ----

engine::RectTransform* Widget(const std::string& name, engine::Transform* parent);
// Stretched over the parent, inset by margin on every side.
engine::RectTransform* Stretched(const std::string& name, engine::Transform* parent, float margin = 0);
// A widget of this size, centred on a point given from its anchor on the parent.
engine::RectTransform* Placed(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                              engine::Vector2 offset, engine::Vector2 size);
// A square centred on a point of its parent's rectangle (origin bottom-left).
engine::RectTransform* Square(const std::string& name, engine::Transform* parent, engine::Vector2 centre,
                              float size);

engine::Image* AddImage(engine::RectTransform* rect, const engine::Color& color, bool raycastTarget = false);
// An image showing a sprite in its own colours (white tint).
engine::Image* AddSprite(engine::RectTransform* rect, const std::string& sprite, bool raycastTarget = false);
// A centred, non-raycast label.
engine::Text* AddLabel(engine::RectTransform* rect, int fontSize, const engine::Color& color = palette::TEXT);
// A caption hanging just below a control: the localised text of an id.
engine::Text* AddCaption(engine::RectTransform* control, const std::string& localisationId,
                         int fontSize = type::CAPTION, float height = 44);
// A tag: the badge picture in a colour with its label; hidden until shown.
engine::GameObject* AddBadge(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                             engine::Vector2 offset, engine::Vector2 size, const engine::Color& color,
                             engine::Text*& label);

} // namespace pitlane::game::ui
