// What a touch costs: raycasting the pointer into a garage-sized UI of 500 widgets on three canvases
// (a board grid, a HUD and a popup layer), and one frame of the event system doing it.

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace pitlane::engine;

RectTransform* Widget(const std::string& name, Transform* parent, Vector2 anchored, Vector2 size) {
    auto* rt = static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(name, parent)->transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchored);
    return rt;
}

// 500 widgets: a 12 x 20 board of spaces with icons (480), a HUD row of buttons with labels (16) and a
// popup of 4 under a canvas group that does not block.
void BuildUi() {
    Canvas* board = Canvas::Create("Board", 0);
    int count = 0;
    for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 12; ++col) {
            Vector2 at(-495.0f + 90.0f * static_cast<float>(col), -855.0f + 90.0f * static_cast<float>(row));
            RectTransform* space = Widget("Space", board->transform(), at, {80, 80});
            space->gameObject()->AddComponent<Image>();
            RectTransform* icon = Widget("Icon", space, {0, 0}, {60, 60});
            icon->SetLocalEulerAngles(Vector3(0, 0, 10.0f * static_cast<float>(col)));
            icon->gameObject()->AddComponent<Image>()->SetRaycastTarget(col % 3 != 0);
            count += 2;
        }
    }
    Canvas* hud = Canvas::Create("Hud", 10);
    for (int i = 0; i < 8; ++i) {
        RectTransform* b =
            Widget("Button", hud->transform(), {-420.0f + 120.0f * static_cast<float>(i), 880}, {100, 100});
        b->gameObject()->AddComponent<Image>();
        b->gameObject()->AddComponent<Button>();
        Widget("Label", b, {0, 0}, {100, 40})
            ->gameObject()
            ->AddComponent<Text>()
            ->SetText("<color=red>9</color>");
        count += 2;
    }
    Canvas* popup = Canvas::Create("Popup", 20);
    RectTransform* panel = Widget("Panel", popup->transform(), {0, 0}, {800, 800});
    panel->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    for (int i = 0; count < 500; ++i, ++count)
        Widget("Item", panel, {0, 100.0f * static_cast<float>(i)}, {600, 80})
            ->gameObject()
            ->AddComponent<Image>();
}

void BM_RaycastAll500Widgets(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    BuildUi();
    rt.Step();
    Vector2 points[] = {{540, 960}, {100, 1860}, {1000, 120}, {300, 500}};
    size_t hits = 0, i = 0;
    for (auto _ : state) {
        auto result = EventSystem::RaycastAll(points[i++ % 4]);
        hits += result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["hits/ray"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaycastAll500Widgets);

// A whole frame with a finger held on the board (the event system raycasts once per frame).
void BM_FrameWithPointerHeld500Widgets(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    BuildUi();
    rt.input().Queue({InputEvent::Kind::POINTER_MOVE, {540, 960}});
    rt.input().Queue({InputEvent::Kind::POINTER_DOWN, {540, 960}});
    rt.Step();
    float x = 540;
    for (auto _ : state) {
        x = x > 900 ? 200 : x + 3;
        rt.input().Queue({InputEvent::Kind::POINTER_MOVE, {x, 960}});
        rt.Step();
    }
}
BENCHMARK(BM_FrameWithPointerHeld500Widgets);

} // namespace
