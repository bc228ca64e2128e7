#include "app/desktop/FrameRenderer.h"

namespace pitlane::desktop {

FrameRenderer::FrameRenderer(SDL_Renderer* renderer)
    : _renderer(renderer), _text(renderer), _world(&_text), _ui(_text) {}

void FrameRenderer::Render(const Letterbox& box) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    {
        Painter painter(_renderer, box);
        painter.SetClip(std::nullopt); // nothing spills onto the bars
        _world.Draw(painter);
        painter.Flush();
        _ui.Draw(painter);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    _text.EndFrame();
}

} // namespace pitlane::desktop
