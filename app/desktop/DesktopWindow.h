#pragma once
// The window and its renderer. Each frame is drawn into an off-screen texture the size of the
// window's pixels and then shown, so the last finished frame can be read back at any time (for
// screenshots, also from game code through engine::ScreenCapture).

#include "app/desktop/Letterbox.h"
#include "engine/platform/ScreenCapture.h"

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::desktop {

struct WindowOptions {
    int width = 540;
    int height = 960;
    bool software = false; // skip the GPU renderer
    std::string title = "Pitlane";
};

class DesktopWindow {
  public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Needs SDL's video system; false with the reason when no window or renderer could be made.
    bool Open(const WindowOptions& options, std::string& error);

    SDL_Window* window() const { return _window; }
    SDL_Renderer* renderer() const { return _renderer; }
    std::string rendererName() const;
    // The canvas's place in the window's pixels now.
    Letterbox letterbox() const;
    // A window position (mouse events) in reference pixels, clamped to the canvas.
    engine::Vector2 ToReference(int windowX, int windowY) const;

    // Targets the frame texture (remade when the window's size changed) and clears it.
    bool BeginFrame();
    // Shows the frame.
    void EndFrame();
    bool hasFrame() const { return _frames > 0; }

    // The last finished frame as RGBA rows, top first.
    bool ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    // Writes the last finished frame as a PNG; false with the reason.
    bool SaveFrame(const std::filesystem::path& path, std::string& error) const;

  private:
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _frame = nullptr;
    int _frameWidth = 0;
    int _frameHeight = 0;
    long long _frames = 0;
};

// What the game's capture service writes through: the window's last frame.
class WindowCapture final : public engine::ScreenCapture {
  public:
    explicit WindowCapture(const DesktopWindow& window) : _window(window) {}
    bool Capture(const std::filesystem::path& path) override;

  private:
    const DesktopWindow& _window;
};

} // namespace pitlane::desktop
