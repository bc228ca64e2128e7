/*
 * Owns the SDL window and its renderer, and draws each picture into a texture the size of the
 * output before copying it to the window. Drawing goes between BeginFrame and EndFrame. Because
 * the texture outlasts the presentation, ReadFrame and SaveFrame can fetch the last picture at any
 * later time, and WindowCapture offers the same as a service.
 */
#include "app/desktop/DesktopWindow.h"

#include "app/desktop/Png.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace pitlane::desktop {

// Goes from the inside out, as the texture belongs to the renderer and the renderer to the window.
// The checks cover an Open that failed partway.
DesktopWindow::~DesktopWindow() {
    if (_frame) SDL_DestroyTexture(_frame);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
}

bool DesktopWindow::Open(const WindowOptions& options, std::string& error) {
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options.width, 90), std::max(options.height, 160),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        error = SDL_GetError();
        return false;
    }
    // Target texture support is required because BeginFrame draws into a texture.
    if (!options.software)
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!_renderer) {
        // No GPU (a virtual display, a remote session): draw in software.
        if (!options.software)
            engine::LogSink::Info(fmt::format("No GPU renderer ({}); drawing in software", SDL_GetError()));
        // Both hints must be set before the renderer is created, as they steer that step.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Straight to the window's pixels: without this SDL would hand every software frame to an
        // OpenGL stack (itself in software here) just to show it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!_renderer) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

std::string DesktopWindow::rendererName() const {
    SDL_RendererInfo info{};
    if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0 || !info.name) return "none";
    return info.name;
}

Letterbox DesktopWindow::letterbox() const {
    int w = 0, h = 0;
    // Asked anew on each call, so a resized window is picked up without handling an event.
    if (_renderer) SDL_GetRendererOutputSize(_renderer, &w, &h);
    return Letterbox::Fit(w, h);
}

engine::Vector2 DesktopWindow::ToReference(int windowX, int windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    Letterbox box = letterbox();
    // Window positions are in points; the output may have more pixels (high-DPI screens).
    float sx = static_cast<float>(box.outputWidth) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(box.outputHeight) / static_cast<float>(std::max(wh, 1));
    return box.ToReference(
        {(static_cast<float>(windowX) + 0.5f) * sx, (static_cast<float>(windowY) + 0.5f) * sy});
}

bool DesktopWindow::BeginFrame() {
    Letterbox box = letterbox();
    // The texture is made on first use and again when the output size changes. Resetting the count
    // marks the new one as empty, so ReadFrame refuses it until EndFrame has run. If creation
    // fails, the next call tries again.
    if (!_frame || box.outputWidth != _frameWidth || box.outputHeight != _frameHeight) {
        if (_frame) SDL_DestroyTexture(_frame);
        _frame = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   box.outputWidth, box.outputHeight);
        if (!_frame) return false;
        _frameWidth = box.outputWidth;
        _frameHeight = box.outputHeight;
        _frames = 0;
    }
    SDL_SetRenderTarget(_renderer, _frame);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    return true;
}

void DesktopWindow::EndFrame() {
    SDL_RenderSetClipRect(_renderer, nullptr);
    // Back to the window itself, which is cleared and filled whole each time because its buffer is
    // undefined after a present.
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
    ++_frames;
}

bool DesktopWindow::ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    if (!_frame || _frames == 0) return false;
    // Pixels are read from the current target, so the texture is selected for the read and the old
    // target restored, even when the read fails.
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, _frame);
    // Four bytes per pixel in the order R, G, B, A; 1080 by 1920 takes 8,294,400 bytes, with rows
    // of 4,320.
    rgba.assign(static_cast<size_t>(_frameWidth) * static_cast<size_t>(_frameHeight) * 4, 0);
    int rc = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _frameWidth * 4);
    SDL_SetRenderTarget(_renderer, previous);
    if (rc != 0) return false;
    // The frame is opaque; what the read gives as alpha is the texture's business, not the picture's.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    width = _frameWidth;
    height = _frameHeight;
    return true;
}

bool DesktopWindow::SaveFrame(const std::filesystem::path& path, std::string& error) const {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadFrame(rgba, w, h)) {
        error = hasFrame() ? std::string("cannot read the window's pixels: ") + SDL_GetError()
                           : "nothing drawn yet";
        return false;
    }
    std::error_code ec;
    // With an error code this does not throw; the outcome reported is that of WritePng.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return WritePng(path, w, h, rgba, error);
}

// Loop draws after its batch of game frames, so a capture asked for during a game frame gets the
// picture drawn before it.
bool WindowCapture::Capture(const std::filesystem::path& path) {
    std::string error;
    if (!_window.SaveFrame(path, error)) {
        engine::LogSink::Warning(fmt::format("Screenshot {} not written: {}", path.string(), error));
        return false;
    }
    engine::LogSink::Info(fmt::format("Screenshot written to {}", path.string()));
    return true;
}

} // namespace pitlane::desktop
