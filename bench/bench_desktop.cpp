// The window's drawing: one rendered frame of a busy canvas, of a busy world, and of the real garage
// (a full board, a full track, coins in flight), with SDL's software renderer into an off-screen
// surface (no display needed) and, where a display is, with the default renderer of a hidden window;
// caches warm as in play.
#include <benchmark/benchmark.h>

#ifdef PITLANE_BENCH_DESKTOP

#include "app/desktop/FrameRenderer.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/store/MemoryPrefsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GamePaths.h"
#include "game/garage/ActionArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/scenes/GameScenes.h"
#include "game/ui/UiKit.h"

#include <SDL.h>
#include <fmt/format.h>
#include <string>

using namespace pitlane;
using namespace pitlane::engine;

namespace {

// A software renderer on a window-sized surface, and the frame renderer with the game's font.
class Offscreen {
  public:
    // software: into a surface; else the default renderer of a hidden window, into a target texture.
    Offscreen(int width, int height, bool software = true) {
        if (software) {
            _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
        } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            _video = true;
            _window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
            if (_window) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_TARGETTEXTURE);
            if (_renderer)
                _target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            width, height);
            if (_target) SDL_SetRenderTarget(_renderer, _target);
        }
        if (!_renderer || (!software && !_target)) return;
        _frame = std::make_unique<desktop::FrameRenderer>(_renderer);
        std::string error;
        if (auto face = desktop::FindDefaultFont()) _hasFont = _frame->OpenFont(*face, error);
        _box = desktop::Letterbox::Fit(width, height);
    }
    ~Offscreen() {
        _frame.reset();
        if (_target) SDL_DestroyTexture(_target);
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_surface) SDL_FreeSurface(_surface);
        if (_window) SDL_DestroyWindow(_window);
        if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::string rendererName() const {
        SDL_RendererInfo info{};
        return _renderer && SDL_GetRendererInfo(_renderer, &info) == 0 && info.name ? info.name : "none";
    }
    bool ok() const { return _frame != nullptr; }
    bool hasFont() const { return _hasFont; }
    void Render() {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        _frame->Render(_box);
        SDL_RenderFlush(_renderer);
        if (_target) {
            // Reading one pixel back waits for the GPU, so the frame is really drawn.
            Uint32 pixel = 0;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(_renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            benchmark::DoNotOptimize(pixel);
        }
    }

  private:
    SDL_Surface* _surface = nullptr;
    SDL_Window* _window = nullptr;
    SDL_Texture* _target = nullptr;
    bool _video = false;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<desktop::FrameRenderer> _frame;
    desktop::Letterbox _box;
    bool _hasFont = false;
};

// The frames a benchmark measures go through here (never inlined), so an instruction count can
// collect just them: valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*'.
[[gnu::noinline]] void MeasuredFrame(Offscreen& screen) {
    screen.Render();
}

RectTransform* Widget(Transform* parent, float x, float y, float w, float h) {
    return game::ui::Placed("W", parent, {0, 0}, {x + w / 2, y + h / 2}, {w, h});
}

void BM_BusyCanvasFrame(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Offscreen screen(540, 960);
    if (!screen.ok()) return state.SkipWithError("no software renderer");
    Runtime rt;
    Canvas* canvas = Canvas::Create("Busy");
    // 300 images: a board of tiles, some as bars and gauges; 50 texts with rich-text colours.
    for (int i = 0; i < 300; ++i) {
        auto* image = Widget(canvas->transform(), static_cast<float>(i % 15) * 72,
                             static_cast<float>(i / 15) * 96, 64, 88)
                          ->gameObject()
                          ->AddComponent<Image>();
        image->SetColor(Color{0.2f + 0.002f * static_cast<float>(i), 0.5f, 0.8f, 0.9f});
        if (i % 7 == 0) image->MakeHorizontalFill(0.6f);
        if (i % 11 == 0) image->MakeRadialFill(0.7f);
    }
    for (int i = 0; i < 50; ++i) {
        auto* text = Widget(canvas->transform(), static_cast<float>(i % 5) * 216,
                            static_cast<float>(i / 5) * 190, 210, 60)
                         ->gameObject()
                         ->AddComponent<Text>();
        text->SetText("等级 " + std::to_string(i + 1) + " <color=#FFD21A>" + std::to_string((i + 1) * 1250) +
                      "</color>");
        text->SetFontSize(36);
        text->SetAlignment(TextAnchor::MIDDLE_CENTER);
    }
    rt.Step();
    screen.Render(); // warms the text cache, as the frames before it would have
    for (auto _ : state)
        screen.Render();
    state.SetLabel(screen.hasFont() ? "300 images, 50 texts" : "300 images, no font for the 50 texts");
}
BENCHMARK(BM_BusyCanvasFrame)->Unit(benchmark::kMillisecond);

void BM_BusyWorldFrame(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Offscreen screen(540, 960);
    if (!screen.ok()) return state.SkipWithError("no software renderer");
    Runtime rt;
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->transform()->SetPosition({0, 30, -40});
    cameraObject->transform()->SetEulerAngles({35, 0, 0});
    cameraObject->AddComponent<Camera>();
    // A track ribbon of 400 points and 60 cars on it.
    GameObject* track = GameObject::Create("Track");
    auto* ribbon = track->AddComponent<MeshRenderer>();
    ribbon->shape = "ribbon";
    ribbon->size = {6, 0, 0};
    for (int i = 0; i < 400; ++i) {
        float a = static_cast<float>(i) / 399.0f * 2 * PI;
        ribbon->points.push_back({std::cos(a) * 30, 0, std::sin(a) * 20});
    }
    for (int i = 0; i < 60; ++i) {
        GameObject* car = GameObject::Create("Car");
        float a = static_cast<float>(i) / 60.0f * 2 * PI;
        car->transform()->SetPosition({std::cos(a) * 30, 0.5f, std::sin(a) * 20});
        car->transform()->SetEulerAngles({0, -a * RAD2DEG, 0});
        auto* mesh = car->AddComponent<MeshRenderer>();
        mesh->size = {1.6f, 1, 3};
        mesh->SetColor(Color{0.9f, 0.3f + 0.01f * static_cast<float>(i), 0.2f, 1});
    }
    rt.Step();
    for (auto _ : state)
        screen.Render();
}
BENCHMARK(BM_BusyWorldFrame)->Unit(benchmark::kMillisecond);

// The garage as a player sees it at its busiest: a full 15-space board, ten cars on the track, and a
// coin, gem and ultra-currency fly-in in flight; range 0 the software renderer, 1 the default one.
void BM_DrawnGarageFrame(benchmark::State& state) {
    LogSink::SetQuiet(true);
    ResetProcessState();
    const bool software = state.range(0) == 0;
    {
        Offscreen screen(540, 960, software);
        if (!screen.ok()) {
            state.SkipWithError(software ? "no software renderer" : "no display for the default renderer");
            ResetProcessState();
            return;
        }
        MemoryPrefsStore store;
        FakeClock deviceClock{DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0)};
        CheatResistantClock cheatResistantClock{deviceClock};
        RandomStreams random(1);
        PlatformMode platform = PlatformMode::OTHER;
        constexpr int SPACES = 15;
        constexpr int LENT = 10;
        store.SetInt("numSpaces", SPACES);
        store.SetInt("highestMergeUnlock", 49);
        store.SetInt("trackCapacity", LENT);
        std::string board = R"({"spaceStates":[)";
        for (int i = 0; i < SPACES; ++i)
            board += fmt::format(R"({}{{"lvl":{},"recall":{},"crateState":0}})", i ? "," : "", 3 * i % 40,
                                 i < LENT ? "true" : "false");
        store.SetString("mergeAreaState", board + "]}");
        Runtime runtime;
        runtime.SetService<PrefsStore>(&store);
        runtime.SetService<Clock>(&deviceClock);
        runtime.SetService<CheatResistantClock>(&cheatResistantClock);
        runtime.SetService<RandomStreams>(&random);
        runtime.SetService<PlatformMode>(&platform);
        game::RegisterGameScenes();
        runtime.LoadFirstScene(game::SCENE_GARAGE);
        runtime.RunSeconds(30);
        const auto* track = garage::ActionArea::Instance();
        if (!track || static_cast<int>(track->LentCars().size()) != LENT) {
            state.SkipWithError("the garage did not lend the cars");
            ResetProcessState();
            return;
        }
        menus::CurrencyUI::GiveRewardedCoins(5000, 0, 0, 20, 1, 0, 360, 1, true, false);
        menus::CurrencyUI::GiveRewardedGems(20, 1, 0, 10, 1, 0, 360, 1, true);
        menus::CurrencyUI::GiveRewardedUltraCurrency(5, 2, 0, 5, 1, 0, 360, 1, true);
        runtime.RunSeconds(0.4);
        // Warms the caches, as the frames before it would have (pictures get their own size's texture
        // after a few frames at it).
        for (int i = 0; i < 6; ++i)
            screen.Render();
        for (auto _ : state)
            MeasuredFrame(screen);
        state.SetLabel(screen.rendererName());
    }
    ResetProcessState();
}
BENCHMARK(BM_DrawnGarageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

#else

namespace {
void BM_BusyCanvasFrame(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.SkipWithError("built without the desktop window");
}
BENCHMARK(BM_BusyCanvasFrame);
} // namespace

#endif
