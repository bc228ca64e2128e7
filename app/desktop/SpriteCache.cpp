/*
 * Turns sprite ids into textures in two cached stages: the SVG text per id, then a texture per id
 * and pixel size. Get picks the size, exact once it has held steady and stepped before that, and
 * Make finds or rasterises the texture. The frame counter ties this together: it dates each use,
 * counts steady runs and decides what EndFrame drops. Since EndFrame can destroy textures, a
 * pointer from Get should not be kept beyond it.
 */
#include "app/desktop/SpriteCache.h"

#include "engine/platform/Log.h"

#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pitlane::desktop {

namespace {
constexpr size_t TEXTURE_LIMIT = 512;
constexpr long long TEXTURE_IDLE_FRAMES = 300;
constexpr int MAX_PIXELS = 2048;
constexpr int STABLE_FRAMES = 3; // frames at one size before it gets a texture of its own

// Ids name files, so only plain names are looked up (no folders, no way out of the sprites folder).
bool PlainId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}
} // namespace

// The renderer must still exist here, because SDL destroys a renderer's textures along with it.
SpriteCache::~SpriteCache() {
    for (auto& [key, t] : _textures)
        SDL_DestroyTexture(t.texture);
}

// Steps grow with size: 20 becomes 24, 100 becomes 112 and 300 becomes 320. Zero, negative and NaN
// sizes give 0, which Make refuses.
int SpriteCache::Step(float pixels) {
    if (!(pixels > 0)) return 0;
    const float step = pixels < 64 ? 8.0f : pixels < 256 ? 16.0f : 32.0f;
    return std::min(MAX_PIXELS, static_cast<int>(std::ceil(pixels / step) * step));
}

SDL_Surface* SpriteCache::Rasterise(const std::string& svg, int width, int height) {
    // The stream reads svg in place, so the text must stay alive until it is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
}

const std::string* SpriteCache::Source(const std::string& id) {
    // Failures are remembered as empty text, so a missing or broken file is not read again, even
    // if it appears later.
    if (auto it = _sources.find(id); it != _sources.end()) return it->second.empty() ? nullptr : &it->second;
    std::string text;
    if (PlainId(id)) {
        std::ifstream in(_folder / (id + ".svg"), std::ios::binary);
        if (in) {
            std::ostringstream read;
            read << in.rdbuf();
            text = read.str();
            // A probe at a small size: a broken file is reported once and then drawn as a plain shape.
            SDL_Surface* probe = text.empty() ? nullptr : Rasterise(text, 8, 8);
            if (!probe) {
                engine::LogSink::Warning(fmt::format(
                    "Sprite {} cannot be drawn ({}); it shows as a plain shape", id, SDL_GetError()));
                text.clear();
            }
            SDL_FreeSurface(probe);
        }
    }
    // References into an unordered_map survive rehashing, so the returned pointer stays good as
    // other ids are added.
    auto& slot = _sources[id] = std::move(text);
    return slot.empty() ? nullptr : &slot;
}

bool SpriteCache::Has(const std::string& id) {
    return Source(id) != nullptr;
}

SDL_Texture* SpriteCache::Get(const std::string& id, float width, float height) {
    // Written as negations so that NaN is refused too.
    if (!(width >= 1) || !(height >= 1)) return nullptr;
    const int w = std::min(MAX_PIXELS, static_cast<int>(std::lround(width)));
    const int h = std::min(MAX_PIXELS, static_cast<int>(std::lround(height)));
    auto exact = std::make_tuple(id, w, h);
    if (auto it = _textures.find(exact); it != _textures.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    Seen& seen = _seen[exact];
    // A size last seen in the previous frame extends its run; otherwise the run starts at 1. Asked
    // for once in each of frames 10, 11 and 12, it reaches 3 and gets its exact texture in frame
    // 12.
    seen.frames = seen.last == _frame - 1 ? seen.frames + 1 : 1;
    seen.last = _frame;
    if (seen.frames >= STABLE_FRAMES) return Make(id, w, h);
    return Make(id, Step(width), Step(height));
}

SDL_Texture* SpriteCache::Make(const std::string& id, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto key = std::make_tuple(id, w, h);
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    const std::string* svg = Source(id);
    if (!svg) return nullptr;
    SDL_Surface* surface = Rasterise(*svg, w, h);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    _textures.emplace(key, Texture{texture, _frame});
    return texture;
}

void SpriteCache::EndFrame() {
    // Sizes not asked for in this frame lose their run. This has to happen before the counter
    // moves on, or every entry would look old.
    for (auto it = _seen.begin(); it != _seen.end();)
        it = it->second.last < _frame ? _seen.erase(it) : std::next(it);
    ++_frame;
    if (_textures.size() <= TEXTURE_LIMIT) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Up to 512 textures nothing is dropped. Above that, those idle for over 300 frames go;
        // above 1024, textures go in key order, recently used or not, until 1024 are left.
        if (_frame - it->second.lastUsed > TEXTURE_IDLE_FRAMES || _textures.size() > TEXTURE_LIMIT * 2) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace pitlane::desktop
