// Engine core costs per frame: many updating objects, many waiting routines.
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

using namespace pitlane::engine;

namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override {
        angle += 90.0f * Time::deltaTime();
        transform()->SetLocalEulerAngles(Vector3(0, angle, 0));
    }
};

struct Waiter : Component {
    long long resumes = 0;
    Routine Loop() {
        for (;;) {
            co_await Wait::NextFrame();
            ++resumes;
        }
    }
};

void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    for (int i = 0; i < 1000; ++i)
        GameObject::Create("Spinner")->AddComponent<Spinner>();
    rt.Step();
    for (auto _ : state)
        rt.Step();
}
BENCHMARK(BM_FrameWith1000UpdatingObjects);

void BM_Resume1000WaitingRoutines(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    for (int i = 0; i < 1000; ++i) {
        auto* w = GameObject::Create("Waiter")->AddComponent<Waiter>();
        w->StartRoutine(w->Loop());
    }
    rt.Step();
    for (auto _ : state)
        rt.Step();
}
BENCHMARK(BM_Resume1000WaitingRoutines);

} // namespace
