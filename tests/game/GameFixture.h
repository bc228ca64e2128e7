#pragma once
// Fixture for game code on the real runtime: an in-memory preferences store, a fake device clock with
// the cheat-resistant clock on top of it, seeded random streams and the platform mode "other", all set as
// the runtime's services.
// Class-wide state is reset before and after every test, so each starts from process start.

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/Random.h"
#include "engine/store/MemoryPrefsStore.h"
#include "engine/store/PrefsStore.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace pitlane::game::test {

class GameFixture : public ::testing::Test {
  protected:
    static constexpr std::uint64_t SEED = 1234;

    void SetUp() override {
        engine::ResetProcessState();
        _runtime = std::make_unique<engine::Runtime>();
        _runtime->SetService<engine::PrefsStore>(&store);
        _runtime->SetService<engine::Clock>(&deviceClock);
        _runtime->SetService<engine::CheatResistantClock>(&cheatResistantClock);
        _runtime->SetService<engine::RandomStreams>(&random);
        _runtime->SetService<engine::PlatformMode>(&platform);
    }

    void TearDown() override {
        _runtime.reset();
        engine::ResetProcessState();
    }

    engine::Runtime& runtime() { return *_runtime; }

    // A new object carrying a T; configure sets its fields before its Awake runs, as scene data would.
    template <class T> T* Spawn(const std::string& name, const std::function<void(T&)>& configure = {}) {
        _runtime->BeginBuild();
        T* component = engine::GameObject::Create(name)->AddComponent<T>();
        if (configure) configure(*component);
        _runtime->EndBuild();
        return component;
    }

    void Step(int frames = 1) { _runtime->RunFrames(frames); }
    void RunSeconds(double seconds) { _runtime->RunSeconds(seconds); }

    // Queues a press and a release; the release is seen on the frame after the press.
    void TapKey(engine::KeyCode key) {
        _runtime->input().Queue({engine::InputEvent::Kind::KEY_DOWN, {}, key});
        _runtime->input().Queue({engine::InputEvent::Kind::KEY_UP, {}, key});
    }

    engine::MemoryPrefsStore store;
    engine::FakeClock deviceClock{engine::DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0)};
    engine::CheatResistantClock cheatResistantClock{deviceClock};
    engine::RandomStreams random{SEED};
    engine::PlatformMode platform = engine::PlatformMode::OTHER;

  private:
    std::unique_ptr<engine::Runtime> _runtime;
};

} // namespace pitlane::game::test
