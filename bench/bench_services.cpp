// What a trip through the publisher SDK bridge costs: a video request that goes out by method name and
// whose result comes back as a one-text message to the receiver object, is parsed and reaches the
// requester's handler; and the incoming half alone (one message read and dispatched).

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/SdkTransport.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/services/AdController.h"
#include "game/services/PellumSDKCallback.h"
#include "game/services/PellumSDKInterface.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pitlane;

// A phone side that answers a video at once: always ready, watched to the end.
class EchoSdk final : public engine::SdkTransport {
  public:
    void Call(const std::string& method, const std::vector<engine::SdkArg>&) override {
        if (method == "showVideo")
            engine::DeliverSdkMessage(services::PellumSDKCallback::OBJECT_NAME, "OnPlayVideoSuc",
                                      R"({"videoResult":1})");
    }
    bool CallBool(const std::string&) override { return true; }
};

struct Phone {
    engine::MemoryPrefsStore store;
    engine::PlatformMode platform = engine::PlatformMode::PHONE;
    EchoSdk sdk;
    std::unique_ptr<engine::Runtime> runtime;
    Phone() {
        engine::LogSink::SetQuiet(true);
        engine::ResetProcessState();
        runtime = std::make_unique<engine::Runtime>();
        runtime->SetService<engine::PrefsStore>(&store);
        runtime->SetService<engine::PlatformMode>(&platform);
        runtime->SetService<engine::SdkTransport>(&sdk);
        runtime->BeginBuild();
        engine::GameObject::Create("AdController")
            ->AddComponent<services::AdController>()
            ->dontDestroyOnLoad = true;
        runtime->EndBuild();
        runtime->Step();
    }
    ~Phone() {
        runtime.reset();
        engine::ResetProcessState();
        engine::LogSink::SetQuiet(false);
    }
};

void BM_VideoRequestRoundTrip(benchmark::State& state) {
    Phone phone;
    int finished = 0;
    for (auto _ : state) {
        services::AdController::ShowRewardedAds([&](services::AdController::ShowResult r) {
            finished += r == services::AdController::ShowResult::Finished;
        });
    }
    if (finished != static_cast<int>(state.iterations())) state.SkipWithError("a video result went missing");
}
BENCHMARK(BM_VideoRequestRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_IncomingMessageDispatch(benchmark::State& state) {
    Phone phone;
    int heard = 0;
    services::PellumSDKInterface::Instance()->OnVideoCallBack = [&](services::CallBackStatus) { ++heard; };
    for (auto _ : state)
        engine::DeliverSdkMessage(services::PellumSDKCallback::OBJECT_NAME, "OnPlayVideoSuc",
                                  R"({"videoResult":1})");
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_IncomingMessageDispatch)->Unit(benchmark::kMicrosecond);

} // namespace
