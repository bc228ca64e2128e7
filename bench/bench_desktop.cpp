// The window's drawing: one rendered frame of a busy canvas and one of a busy world, with SDL's
// software renderer into an off-screen surface (no display needed), the text cache warm as in play.
#include <benchmark/benchmark.h>

#ifdef PITLANE_BENCH_DESKTOP

#include "app/desktop/FrameRenderer.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <SDL.h>
#include <string>

using namespace pitlane;
using namespace pitlane::engine;

namespace {

// A software renderer on a window-sized surface, and the frame renderer with the game's font.
class Offscreen {
  public:
    Offscreen(int width, int height) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
        if (!_renderer) return;
        _frame = std::make_unique<desktop::FrameRenderer>(_renderer);
        std::string error;
        if (auto face = desktop::FindDefaultFont()) _hasFont = _frame->OpenFont(*face, error);
        _box = desktop::Letterbox::Fit(width, height);
    }
    ~Offscreen() {
        _frame.reset();
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_surface) SDL_FreeSurface(_surface);
    }
    bool ok() const { return _frame != nullptr; }
    bool hasFont() const { return _hasFont; }
    void Render() {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        _frame->Render(_box);
        SDL_RenderFlush(_renderer);
    }

  private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<desktop::FrameRenderer> _frame;
    desktop::Letterbox _box;
    bool _hasFont = false;
};

RectTransform* Widget(Transform* parent, float x, float y, float w, float h) {
    GameObject* go = GameObject::CreateWith<RectTransform>("W", parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    return rt;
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
