#pragma once
// The pictures behind sprite ids: one SVG file per id in the sprites folder (assets/sprites/<id>.svg),
// rasterised with SDL_image at the pixel size it is drawn at and kept per id and size, so a steady
// frame rasterises nothing. A picture drawn at one size for a few frames gets a texture of exactly
// that size (copied unscaled, the cheap path); one whose size keeps changing (a pop, a fly-in) is
// drawn scaled from a texture rounded up to a few steps, so it is rasterised a handful of times, not
// once a frame. The loader keeps a drawing's
// proportions, so a texture fits the box asked for along one side. An id without a file has no
// picture (the caller draws its plain shape); a file that does not load is logged once.

#include <SDL.h>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace pitlane::desktop {

class SpriteCache {
  public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path folder)
        : _renderer(renderer), _folder(std::move(folder)) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The picture of a sprite for a box of this many output pixels; null when the id has none.
    SDL_Texture* Get(const std::string& id, float width, float height);
    // Whether the id has a drawing that loads.
    bool Has(const std::string& id);
    // Drops textures not used for a while; call once per rendered frame.
    void EndFrame();
    size_t cachedTextures() const { return _textures.size(); }

    // The pixel size a box of this size is rasterised at (rounded up to a step).
    static int Step(float pixels);
    // Rasterises SVG text at a size; null (with SDL's error) when it cannot.
    static SDL_Surface* Rasterise(const std::string& svg, int width, int height);

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        long long lastUsed = 0;
    };
    struct Seen {
        int frames = 0; // frames in a row this size was asked for
        long long last = 0;
    };
    // The cached texture of a key, made when missing; null when the id has no drawing.
    SDL_Texture* Make(const std::string& id, int width, int height);
    // The file's text, or null when the id has no (usable) drawing.
    const std::string* Source(const std::string& id);

    SDL_Renderer* _renderer;
    std::filesystem::path _folder;
    std::unordered_map<std::string, std::string> _sources; // empty text: no drawing
    std::map<std::tuple<std::string, int, int>, Texture> _textures;
    std::map<std::tuple<std::string, int, int>, Seen> _seen;
    long long _frame = 0;
};

} // namespace pitlane::desktop
