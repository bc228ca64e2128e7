/*
 * Builds the level badge in the top left corner of the track area: a number on a badge sprite, a
 * progress bar below it and a burst of sparkles. The widgets are made first and then handed to an
 * XPManager on the root object, which the function returns. Tapping anywhere on the root opens the
 * profile menu.
 */
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/menus/Submenus.h"
#include "game/menus/XPManager.h"
#include "game/scenes/ExperienceWidgets.h"
#include "game/ui/UiKit.h"

namespace pitlane::game {

using namespace pitlane::engine;
namespace palette = ui::palette;

namespace {
constexpr const char* BADGE_CONTROLLER = "XPBadge";
// The root, the badge and the bar's width all derive from this, so the parts keep their
// proportions when it changes.
constexpr float BADGE_SIZE = 96;
constexpr float BAR_HEIGHT = 14;
} // namespace

menus::XPManager* BuildXPBadge(Transform* trackArea) {
    RectTransform* root = ui::Placed("Level", trackArea, Vector2(0, 1), Vector2(70, -70),
                                     Vector2(BADGE_SIZE + 20, BADGE_SIZE + 40));
    // The whole badge takes taps: it opens the profile menu.
    ui::AddImage(root, Color{0, 0, 0, 0}, true);
    // The submenus are looked up at each tap, so the badge can be built before they exist; until
    // then a tap does nothing.
    root->gameObject()->AddComponent<Button>()->onClick.AddListener([] {
        if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->OpenProfileMenu();
    });

    // What the animator hops: everything but the tap area, resting where it is placed.
    RectTransform* hop = ui::Stretched("Hop", root);
    RectTransform* badge = ui::Placed("Badge", hop, Vector2(0.5f, 1), Vector2(0, -BADGE_SIZE / 2),
                                      Vector2(BADGE_SIZE, BADGE_SIZE));
    ui::AddSprite(badge, ui::sprite::LEVEL_BADGE);
    Text* number = ui::AddLabel(ui::Stretched("Number", badge), ui::type::HEADING);

    // The bar is placed from the bottom edge and the badge from the top. The root is 136 high, so
    // the badge covers the upper 96 and the bar stays within the 40 left below.
    RectTransform* bar =
        ui::Placed("Bar", hop, Vector2(0.5f, 0), Vector2(0, BAR_HEIGHT), Vector2(BADGE_SIZE, BAR_HEIGHT));
    ui::AddImage(bar, palette::BAR_BACK);
    Image* fill = ui::AddImage(ui::Stretched("Fill", bar, 2), palette::BAR_FILL);
    fill->MakeHorizontalFill(0);

    // Emits nothing by itself: the continuous rate is 0 and it does not play on awake. Each play
    // gives one burst of 8 particles that live 0.4 s, as long as the effect lasts.
    auto* sparkle = ui::Widget("EarnedEffect", badge)->gameObject()->AddComponent<ParticleSystem>();
    sparkle->playOnAwake = false;
    sparkle->loop = false;
    sparkle->duration = 0.4f;
    sparkle->emissionRate = 0;
    sparkle->bursts = {ParticleSystem::Burst{0, 8}};
    sparkle->startLifetime = 0.4f;
    sparkle->startSpeed = 120;
    sparkle->startSize = 10;
    sparkle->shapeAngle = 180;

    auto* animator = root->gameObject()->AddComponent<Animator>();
    animator->controller = BADGE_CONTROLLER;

    auto* xp = root->gameObject()->AddComponent<menus::XPManager>();
    // The manager takes lists of texts and fills; this badge supplies one of each.
    xp->level = {Ref<Text>(number)};
    xp->xpFill = {Ref<Image>(fill)};
    xp->xpAnim = Ref<Animator>(animator);
    xp->xpEarnedEffect = Ref<ParticleSystem>(sparkle);
    return xp;
}

} // namespace pitlane::game
