/*
 * Draws one frame by running the world renderer and then the UI renderer through a single Painter
 * clipped to the canvas.
 */
#include "app/desktop/FrameRenderer.h"

#include "game/core/GamePaths.h"

namespace pitlane::desktop {

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, std::filesystem::path spriteFolder)
    : _renderer(renderer), _corners(renderer),
      _sprites(renderer, spriteFolder.empty() ? game::GamePaths::AssetsDir() / "sprites" : spriteFolder),
      _text(renderer), _world(&_text, &_sprites), _ui(_text, &_sprites) {}

void FrameRenderer::Render(const Letterbox& box) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    {
        Painter painter(_renderer, box, &_corners);
        painter.SetClip(std::nullopt); // nothing spills onto the bars
        _world.Draw(painter);
        // Sends out the batched world triangles before the UI starts, so they stay beneath it.
        painter.Flush();
        _ui.Draw(painter);
    }
    // The clip is renderer state and would otherwise outlast this frame.
    SDL_RenderSetClipRect(_renderer, nullptr);
    _text.EndFrame();
    _sprites.EndFrame();
}

} // namespace pitlane::desktop
