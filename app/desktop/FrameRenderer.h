#pragma once
// One rendered frame of the game on any SDL renderer: the world through its cameras, then the
// canvases, letterboxed into the output. The window and the benchmark share it.

#include "app/desktop/FontLocator.h"
#include "app/desktop/Letterbox.h"
#include "app/desktop/SpriteCache.h"
#include "app/desktop/TextRenderer.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/WorldRenderer.h"

#include <SDL.h>

namespace pitlane::desktop {

class FrameRenderer {
  public:
    // Sprites are drawn from the SVG files of this folder (none: the game's assets/sprites).
    explicit FrameRenderer(SDL_Renderer* renderer, std::filesystem::path spriteFolder = {});

    // The face texts are drawn with; without one texts are left out (with one log line).
    bool OpenFont(const FontFace& face, std::string& error) { return _text.Open(face, error); }
    TextRenderer& text() { return _text; }
    SpriteCache& sprites() { return _sprites; }

    // Draws into the renderer's current target, which the caller has cleared (the bars stay so).
    void Render(const Letterbox& box);

  private:
    SDL_Renderer* _renderer;
    CornerCache _corners;
    SpriteCache _sprites;
    TextRenderer _text;
    WorldRenderer _world;
    UiRenderer _ui;
};

} // namespace pitlane::desktop
