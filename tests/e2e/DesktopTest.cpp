// The window under a virtual display: the built-in drawing check scene, screenshot, pixels.

#include "app/desktop/TestScene.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#if defined(PITLANE_DESKTOP_BIN) && defined(PITLANE_TEST_PNG_READER)
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace fs = std::filesystem;
using pitlane::desktop::TestSceneLayout;

namespace {

#if defined(PITLANE_DESKTOP_BIN) && defined(PITLANE_TEST_PNG_READER)

using Pixel = std::array<int, 3>;

// A decoded screenshot, read at reference-canvas points through the window's letterbox.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Pixel At(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The canvas (1080x1920, origin bottom-left) fitted and centred in the picture.
    Pixel AtReference(float x, float y) const {
        float scale = std::min(width / 1080.0f, height / 1920.0f);
        float offsetX = (width - 1080 * scale) / 2, offsetY = (height - 1920 * scale) / 2;
        return At(static_cast<int>(offsetX + x * scale), static_cast<int>(offsetY + (1920 - y) * scale));
    }
};

bool ReadPng(const fs::path& file, Shot& shot) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    shot.width = rgba->w;
    shot.height = rgba->h;
    shot.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(shot.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

bool IsRed(const Pixel& p) {
    return p[0] > 200 && p[1] < 70 && p[2] < 70;
}
bool IsYellow(const Pixel& p) {
    return p[0] > 200 && p[1] > 170 && p[2] < 90;
}
bool IsCyan(const Pixel& p) {
    return p[0] < 80 && p[1] > 170 && p[2] > 170;
}
bool IsWhite(const Pixel& p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
bool IsBackground(const Pixel& p) {
    return p[0] < 60 && p[1] < 70 && p[2] < 90 && p[2] > p[0];
}

std::string Describe(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(PITLANE_TEST_TMP) / "e2e-desktop" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// env: variables set for the window only, "NAME=value ...". In sanitizer builds the window keeps its
// memory checks but not the leak report: X11, D-Bus, fontconfig and the GL driver hold allocations
// for the life of the process (leaks of our own code are caught by the other suites).
int RunWindow(const fs::path& dir, const std::string& args, const std::string& env = "") {
    std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + env +
                      " xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(PITLANE_DESKTOP_BIN) +
                      "' --test-scene --data-dir '" + dir.string() + "' " + args + " >'" +
                      (dir / "log.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadLog(const fs::path& dir) {
    std::ifstream in(dir / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct WindowCase {
    const char* name;
    const char* extraArgs;
    int width;
    int height;
    // SDL's silent audio driver stands in for a sound card, so the sound path runs too.
    bool dummySound;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class DesktopTest : public ::testing::TestWithParam<WindowCase> {
  protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            FAIL() << "xvfb-run is missing: scripts/bootstrap installs it (package xvfb)";
    }
};

TEST_P(DesktopTest, ScreenshotShowsTheTestSceneWhereTheLetterboxPutsIt) {
    const WindowCase& c = GetParam();
    fs::path dir = FreshDir(c.name);
    fs::path png = dir / "shot.png";
    ASSERT_EQ(RunWindow(dir,
                        std::string("--screenshot-at 0.5 '") + png.string() + "' --seconds 1 --dump '" +
                            (dir / "dump.json").string() + "' " + c.extraArgs,
                        c.dummySound ? "SDL_AUDIODRIVER=dummy" : ""),
              0)
        << ReadLog(dir);
    if (c.dummySound) {
        EXPECT_NE(ReadLog(dir).find("sound on"), std::string::npos) << ReadLog(dir);
    }
    Shot shot;
    ASSERT_TRUE(ReadPng(png, shot)) << "no readable screenshot: " << IMG_GetError() << "\n" << ReadLog(dir);
    ASSERT_EQ(shot.width, c.width);
    ASSERT_EQ(shot.height, c.height);

    using L = TestSceneLayout;
    Pixel red = shot.AtReference(L::RED_X + L::RED_W / 2, L::RED_Y + L::RED_H / 2);
    EXPECT_TRUE(IsRed(red)) << Describe(red);
    Pixel background = shot.AtReference(950, 150);
    EXPECT_TRUE(IsBackground(background)) << Describe(background);

    // A quarter sweep from the top, clockwise: the top-right quarter only.
    Pixel gaugeIn = shot.AtReference(L::GAUGE_X + L::GAUGE_SIZE * 0.75f, L::GAUGE_Y + L::GAUGE_SIZE * 0.75f);
    Pixel gaugeOut = shot.AtReference(L::GAUGE_X + L::GAUGE_SIZE * 0.25f, L::GAUGE_Y + L::GAUGE_SIZE * 0.75f);
    EXPECT_TRUE(IsYellow(gaugeIn)) << Describe(gaugeIn);
    EXPECT_TRUE(IsBackground(gaugeOut)) << Describe(gaugeOut);
    // Half a bar from the left.
    Pixel barIn = shot.AtReference(L::BAR_X + L::BAR_W * 0.25f, L::BAR_Y + L::BAR_H / 2);
    Pixel barOut = shot.AtReference(L::BAR_X + L::BAR_W * 0.75f, L::BAR_Y + L::BAR_H / 2);
    EXPECT_TRUE(IsCyan(barIn)) << Describe(barIn);
    EXPECT_TRUE(IsBackground(barOut)) << Describe(barOut);

    // The world box, seen through the translucent background, straight below the screen's centre.
    const float boxY = 960 * (1 - L::BOX_DROP / (10 * std::tan(30 * 3.14159265f / 180)));
    Pixel box = shot.AtReference(540, boxY);
    EXPECT_GT(box[1], box[0] + 30) << Describe(box);
    EXPECT_GT(box[1], box[2] + 30) << Describe(box);

    // The label: white letters and the yellow run of its colour tag, inside its rectangle.
    int white = 0, yellow = 0;
    for (float y = L::TEXT_Y; y < L::TEXT_Y + L::TEXT_H; y += 2)
        for (float x = L::TEXT_X; x < L::TEXT_X + L::TEXT_W; x += 2) {
            Pixel p = shot.AtReference(x, y);
            white += IsWhite(p);
            yellow += IsYellow(p);
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(yellow, 40);

    // Around a canvas that does not fill the window the bars stay black.
    const float scale = std::min(shot.width / 1080.0f, shot.height / 1920.0f);
    if ((shot.width - 1080 * scale) / 2 > 2) {
        Pixel bar = shot.At(1, shot.height / 2);
        EXPECT_EQ(bar, (Pixel{0, 0, 0})) << Describe(bar);
    }
    if ((shot.height - 1920 * scale) / 2 > 2) {
        Pixel bar = shot.At(shot.width / 2, 1);
        EXPECT_EQ(bar, (Pixel{0, 0, 0})) << Describe(bar);
    }

    std::ifstream dumpFile(dir / "dump.json");
    auto dump = nlohmann::json::parse(dumpFile, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["frame"], 60);
    EXPECT_EQ(dump["scene"]["buildIndex"], L::BUILD_INDEX);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DesktopTest,
    ::testing::Values(
        WindowCase{"default", "", 540, 960, true},
        WindowCase{"wide_software", "--quiet --software --window-size 800x960", 800, 960, false},
        WindowCase{"tall_software", "--quiet --software --window-size 400x1000", 400, 1000, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The game itself (no test scene) under a timed script.
int RunGame(const fs::path& dir, const std::string& args) {
    std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a -s "
                      "'-screen 0 1280x1024x24' '" +
                      std::string(PITLANE_DESKTOP_BIN) + "' --data-dir '" + dir.string() + "' " + args +
                      " >'" + (dir / "log.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A new game: the first crate is opened and its car dragged onto the track; the shot shows the lent
// car's picture in its space, the track drop area's caption and the car driving on the road.
TEST(DesktopGarageTest, AfterACrateOpensAndACarIsLentTheGarageShowsItsArt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        FAIL() << "xvfb-run is missing: scripts/bootstrap installs it (package xvfb)";
    fs::path dir = FreshDir("garage");
    {
        std::ofstream script(dir / "play.txt");
        script << "at 0 set tutorial_step 58\n" // past the onboarding
                  "at 12 tap Garage/Canvas/Board/Space0\n"
                  "at 14 drag Garage/Canvas/Board/Space0 Garage/Canvas/TrackArea\n";
    }
    const fs::path png = dir / "garage.png";
    ASSERT_EQ(RunGame(dir, "--quiet --software --no-audio --seconds 19.2 --script '" +
                               (dir / "play.txt").string() + "' --screenshot-at 19 '" + png.string() +
                               "' --dump '" + (dir / "dump.json").string() + "'"),
              0)
        << ReadLog(dir);
    Shot shot;
    ASSERT_TRUE(ReadPng(png, shot)) << ReadLog(dir);
    std::ifstream dumpFile(dir / "dump.json");
    const auto dump = nlohmann::json::parse(dumpFile, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());

    // The first space of a new game's board (assets/layouts.json): a picture of many colours with dark
    // tyres, not a flat fill.
    std::set<int> colours;
    int tyre = 0;
    for (float y = 880; y < 1060; y += 3)
        for (float x = 110; x < 290; x += 3) {
            Pixel p = shot.AtReference(x, y);
            colours.insert((p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16));
            tyre += p[0] < 50 && p[1] < 50 && p[2] < 55;
        }
    EXPECT_GT(colours.size(), 12u) << "the space shows " << colours.size() << " colours";
    EXPECT_GT(tyre, 15);

    // The drop area's caption: white letters on its dark tag at the area's bottom edge.
    int letters = 0;
    for (float y = 1352; y < 1400; y += 2)
        for (float x = 460; x < 840; x += 2)
            letters += IsWhite(shot.AtReference(x, y));
    EXPECT_GT(letters, 25);

    // The lent car on the road in the area above the board: its body colour (the catalogue's first car,
    // #EB5642, lit or shaded), which neither the kerbs, the grass nor the asphalt have.
    int body = 0;
    for (float y = 1345; y < 1715; y += 2)
        for (float x = 70; x < 1010; x += 2) {
            Pixel p = shot.AtReference(x, y);
            const double r = p[0];
            body += r > 90 && p[0] - p[1] > 50 && p[1] / r > 0.28 && p[1] / r < 0.46 && p[2] / r > 0.18 &&
                    p[2] / r < 0.36;
        }
    EXPECT_GT(body, 8) << "no car-coloured pixels on the track";
}

TEST(DesktopRunTest, ScreenshotsAtSeveralTimesAndBadOptions) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        FAIL() << "xvfb-run is missing: scripts/bootstrap installs it (package xvfb)";
    fs::path dir = FreshDir("several");
    // The later shot is asked for first and lies beyond the run: it shows the last frame.
    ASSERT_EQ(RunWindow(dir, "--quiet --seconds 0.3 --screenshot-at 5 '" + (dir / "b.png").string() +
                                 "' --screenshot-at 0.1 '" + (dir / "a.png").string() + "'"),
              0)
        << ReadLog(dir);
    Shot a, b;
    EXPECT_TRUE(ReadPng(dir / "a.png", a));
    EXPECT_TRUE(ReadPng(dir / "b.png", b));
    EXPECT_NE(RunWindow(dir, "--window-size 12"), 0);
    EXPECT_NE(RunWindow(dir, "--screenshot-at soon x.png"), 0);
}

#else

TEST(DesktopTest, NeedsTheWindowAndAPngReader) {
    GTEST_SKIP() << "built without the desktop window or without SDL_image to read its screenshots";
}

#endif

} // namespace
