// Animation costs per frame: a screenful of running tweens, and a board's worth of animators.
#include "engine/anim/Animator.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

using namespace pitlane::engine;

namespace {

// Also the number of animators in the last benchmark, so the frame costs compare at equal counts.
constexpr int TWEENS = 200;
// Long enough never to finish while measured.
constexpr float FOREVER = 1e6f;

// 200 tweens of mixed kinds: moves, scales, rotations, endless shakes and two-step sequences.
void Make200Tweens() {
    // i % 5 deals the kinds out evenly, 40 objects to each.
    for (int i = 0; i < TWEENS; ++i) {
        Transform* t = GameObject::Create("Tweened")->transform();
        switch (i % 5) {
        case 0:
            Tweens::LocalMove(t, Vector3(100, 50, 0), FOREVER);
            break;
        case 1:
            Tweens::Scale(t, 1.2f, 0.5f)->SetLoops(-1, LoopType::YOYO);
            break;
        case 2:
            Tweens::LocalRotateZ(t, -7200, FOREVER, RotateMode::FAST_BEYOND_360)->SetEase(Ease::IN_OUT_CIRC);
            break;
        case 3: {
            ShakeSettings s;
            s.strength = Vector3(2, 2, 2);
            s.vibrato = 5;
            s.randomness = 30;
            Tweens::ShakePosition(t, 1.0f, s)->SetLoops(-1);
            break;
        }
        default: {
            // Scale and turn run together for 1/12 second, then the sequence rests for 1.5
            // seconds. At 60 frames a second that is about 5 moving frames in 95, so most frames
            // find these sequences in their pause.
            SequencePtr seq = Tweens::NewSequence();
            seq->Append(Tweens::Scale(t, 1.2f, 1.0f / 12.0f));
            seq->Join(Tweens::LocalRotateZ(t, -6, 1.0f / 12.0f));
            seq->AppendInterval(1.5f);
            seq->SetLoops(-1);
            break;
        }
        }
    }
}

// Times the tween manager alone; set against BM_RuntimeFrameWith200Tweens, it shows what the rest
// of Runtime::Step adds.
void BM_Advance200TweensOneFrame(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    Make200Tweens();
    // One untimed frame keeps first-frame work out of the figures.
    rt.Step();
    TweenManager* manager = TweenManager::Existing();
    for (auto _ : state)
        manager->Advance(Time::FRAME_SECONDS, Time::FRAME_SECONDS);
    // Read after the loop, so the report shows how many tweens were still active at the end.
    state.counters["tweens"] = manager->activeCount();
}
BENCHMARK(BM_Advance200TweensOneFrame);

void BM_RuntimeFrameWith200Tweens(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    Make200Tweens();
    rt.Step();
    for (auto _ : state)
        rt.Step();
}
BENCHMARK(BM_RuntimeFrameWith200Tweens);

void BM_RuntimeFrameWith200Animators(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime rt;
    // Idle loops every second and calls Tick at its middle, so an animator in it fires about once
    // in 60 frames. Nothing here sets Open or On, so the timing covers the looping state and not a
    // triggered change.
    auto result = AnimationLibrary::Parse(R"({ "controllers": { "Space": {
        "parameters": { "Open": "trigger", "On": "bool" },
        "states": { "Idle": { "duration": 1, "loop": true, "events": [ { "time": 0.5, "function": "Tick" } ] },
                    "Open": { "duration": 0.5 } },
        "transitions": [ { "from": "any", "to": "Open", "when": [ { "param": "Open" } ] },
                         { "from": "Open", "to": "Idle", "exitTime": 1 } ] } } })");
    long long ticks = 0;
    for (int i = 0; i < TWEENS; ++i) {
        auto* a = GameObject::Create("Space")->AddComponent<Animator>();
        a->library = result.library;
        a->controller = "Space";
        a->RegisterEvent("Tick", [&ticks](const AnimationEventArgs&) { ++ticks; });
    }
    rt.Step();
    for (auto _ : state)
        rt.Step();
    // Keeps the count that the handlers add to from being optimized away.
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_RuntimeFrameWith200Animators);

} // namespace
