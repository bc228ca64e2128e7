// Every drawing under assets/sprites/ loads with the window's SVG loader and draws something at the
// sizes the window asks for (a file that fails would show as a plain box in the game).

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#if defined(PITLANE_TEST_PNG_READER)
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(PITLANE_TEST_PNG_READER)

// Share of pixels that are not fully transparent.
double Covered(SDL_Surface* surface) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return 0;
    size_t covered = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            covered += row[x * 4 + 3] > 0;
    }
    const double share = static_cast<double>(covered) / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    return share;
}

TEST(DesktopSpritesTest, EveryDrawingLoadsAndDrawsAtTheSizeAskedFor) {
    const fs::path folder = fs::path(PITLANE_ASSETS_DIR) / "sprites";
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(entry.path().extension(), ".svg") << name << ": the sprites folder holds SVG drawings only";
        if (entry.path().extension() != ".svg") continue;
        ++drawings;
        for (int size : {48, 200}) {
            SDL_RWops* rw = SDL_RWFromFile(entry.path().string().c_str(), "rb");
            ASSERT_NE(rw, nullptr) << name;
            SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, size, size);
            SDL_RWclose(rw);
            ASSERT_NE(surface, nullptr) << name << ": " << IMG_GetError();
            // The loader keeps the drawing's proportions: it fills the box along one side.
            EXPECT_EQ(std::max(surface->w, surface->h), size) << name;
            EXPECT_LE(std::min(surface->w, surface->h), size) << name;
            // Every picture covers a fair part of its box: an empty or misplaced drawing does not.
            EXPECT_GT(Covered(surface), 0.08) << name << " at " << size << " pixels draws almost nothing";
            SDL_FreeSurface(surface);
        }
    }
    EXPECT_GT(drawings, 100);
}

#else

TEST(DesktopSpritesTest, NeedsSdlImage) {
    GTEST_SKIP() << "built without SDL_image";
}

#endif

} // namespace
