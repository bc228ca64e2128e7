/*
 * Draws a list of UI items in list order, so later items cover earlier ones. Draw converts each
 * item's corners, keeps the painter's clip in step with the item, and then chooses a path: texts
 * go to the text renderer, the focus circle material to a dimming layer, images with an available
 * picture to the painter's Picture, and the rest to a rounded rectangle. FillOf carries partial
 * fills over to the painter's own type. The local clip in Draw mirrors what the painter was last
 * told, so code that changes the painter's clip must put it back.
 */
#include "app/desktop/UiRenderer.h"

#include "app/desktop/SpriteCache.h"
#include "app/desktop/TextRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace pitlane::desktop {

namespace {

// The look of an image whose material is the focus circle's, and the parameter it reads.
constexpr const char* FOCUS_CIRCLE_MATERIAL = "UI/FocusCircle";
constexpr const char* FOCUS_CIRCLE_PARAMETERS = "_Parameters";
FillShape FillOf(const engine::Image& image) {
    FillShape fill;
    // Other image types keep the defaults of FillShape; their fill settings are not read.
    if (image.type() != engine::ImageType::FILLED) return fill;
    using M = engine::FillMethod;
    switch (image.fillMethod()) {
    case M::HORIZONTAL:
        fill.kind = FillShape::Kind::HORIZONTAL;
        break;
    case M::VERTICAL:
        fill.kind = FillShape::Kind::VERTICAL;
        break;
    case M::RADIAL_90:
        fill.kind = FillShape::Kind::RADIAL_90;
        break;
    case M::RADIAL_180:
        fill.kind = FillShape::Kind::RADIAL_180;
        break;
    case M::RADIAL_360:
        fill.kind = FillShape::Kind::RADIAL_360;
        break;
    }
    fill.amount = image.fillAmount();
    fill.origin = image.fillOrigin();
    fill.clockwise = image.fillClockwise();
    return fill;
}
} // namespace

namespace {

// The dimming layer of the focus circle: its material's "_Parameters" hold the circle's centre (x, y),
// radius (z) and the softness of its edge (w), in reference pixels. The layer is clipped to its own
// rectangle.
void DrawFocusCircle(Painter& painter, const engine::UiDrawItem& item, const Corners& corners,
                     const engine::Material& material, const engine::Color& color,
                     const std::optional<engine::Rect>& clip) {
    const engine::Vector4 p = material.GetVector(FOCUS_CIRCLE_PARAMETERS);
    // A turned layer has no upright edges to clip to, so the box around its corners is used.
    engine::Vector2 lo = corners[0], hi = corners[0];
    for (const engine::Vector2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    engine::Rect own = engine::Rect::MinMax(lo, hi);
    if (clip) {
        const engine::Vector2 a = glm::max(own.min(), clip->min());
        const engine::Vector2 b = glm::min(own.max(), clip->max());
        // When the two areas do not meet, b lies before a; taking the larger gives an empty
        // rectangle instead of an inverted one. Spans 0..100 and 150..300 become 150..150.
        own = engine::Rect::MinMax(a, glm::max(a, b));
    }
    painter.SetClip(own);
    painter.DimOutsideCircle(corners, {p.x, p.y}, p.z, p.w, color);
    // Draw sets the clip only when it changes between items, so the next item relies on finding
    // this one restored.
    painter.SetClip(item.clip);
}

} // namespace

float UiRenderer::CornerRadius(float width, float height) {
    // A full-screen layer stays square so that no gaps show at the screen's corners; the 1 allows
    // for rounding.
    if (width >= Letterbox::REFERENCE_WIDTH - 1 && height >= Letterbox::REFERENCE_HEIGHT - 1) return 0;
    // The shorter side decides, up to 18: a bar 60 high gets 10.8, and from 100 upwards it is 18.
    return std::min(18.0f, std::min(width, height) * 0.18f);
}

void UiRenderer::Draw(Painter& painter) {
    Draw(painter, engine::CollectUiDrawList());
}

void UiRenderer::Draw(Painter& painter, const std::vector<engine::UiDrawItem>& items) {
    std::optional<engine::Rect> clip;
    painter.SetClip(clip);
    for (const engine::UiDrawItem& item : items) {
        if (!item.graphic || !item.graphic->IsAlive()) continue;
        if (item.clip != clip) {
            clip = item.clip;
            painter.SetClip(clip);
        }
        Corners corners;
        for (int i = 0; i < 4; ++i)
            corners[static_cast<size_t>(i)] = {item.corners[static_cast<size_t>(i)].x,
                                               item.corners[static_cast<size_t>(i)].y};
        if (auto* text = dynamic_cast<engine::Text*>(item.graphic)) {
            const engine::RectTransform* rt = text->rectTransform();
            // Handled before the item's colour is looked at, since each run brings its own; just
            // the item's alpha is passed on. A width of 0 makes the text renderer assume a scale
            // of 1.
            _text.Draw(painter, *text, corners, rt ? rt->rect().width : 0, item.alpha);
            continue;
        }
        engine::Color color = item.graphic->color();
        // The item's alpha multiplies the graphic's own, and a result of zero skips the drawing
        // work.
        color.a *= item.alpha;
        if (color.a <= 0) continue;
        const float width = glm::length(corners[3] - corners[0]);
        const float height = glm::length(corners[1] - corners[0]);
        FillShape fill;
        if (auto* image = dynamic_cast<engine::Image*>(item.graphic)) {
            if (const engine::Material* material = image->material().get();
                material && material->name == FOCUS_CIRCLE_MATERIAL) {
                DrawFocusCircle(painter, item, corners, *material, color, clip);
                continue;
            }
            fill = FillOf(*image);
            if (_sprites && image->hasSprite()) {
                const engine::Vector2 pixels = painter.OutputSize(corners);
                // The size on screen is passed along with the sprite. Without a picture, control
                // falls through to the plain rectangle below, which uses the same fill and colour.
                if (SDL_Texture* picture = _sprites->Get(image->sprite(), pixels.x, pixels.y)) {
                    painter.Picture(picture, corners, fill, color);
                    continue;
                }
            }
        }
        painter.Rect(corners, CornerRadius(width, height), fill, color);
    }
    // Leaves the painter unclipped for whatever is drawn next.
    if (clip) painter.SetClip(std::nullopt);
    painter.Flush();
}

} // namespace pitlane::desktop
