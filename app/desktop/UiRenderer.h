#pragma once
// Draws the canvases over the world in the engine's UI draw order: images with a sprite as its
// picture tinted by their colour, images without one (or whose sprite has no drawing) as rounded
// rectangles in their colour (times the canvas groups' alpha), either filled in part for bars and
// radial sweeps; texts through the text renderer; masks as clip rectangles.

#include "app/desktop/Painter.h"
#include "engine/ui/Canvas.h"

#include <vector>

namespace pitlane::desktop {

class TextRenderer;
class SpriteCache;

class UiRenderer {
  public:
    explicit UiRenderer(TextRenderer& text, SpriteCache* sprites = nullptr)
        : _text(text), _sprites(sprites) {}
    // Every active graphic of the loaded scenes.
    void Draw(Painter& painter);
    void Draw(Painter& painter, const std::vector<engine::UiDrawItem>& items);

    // Corner radius of an image of this size in reference pixels: gentle, and none for full-screen
    // backgrounds so the screen's corners stay square.
    static float CornerRadius(float width, float height);

  private:
    TextRenderer& _text;
    SpriteCache* _sprites;
};

} // namespace pitlane::desktop
