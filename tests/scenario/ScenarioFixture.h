#pragma once
// A game fixture for whole-scene tests: touches go through the runtime's input at the screen point of
// a widget's rectangle, and every sound played is recorded.

#include "engine/core/Input.h"
#include "engine/platform/Audio.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace pitlane::game::test {

class ScenarioFixture : public GameFixture {
  protected:
    using Kind = engine::InputEvent::Kind;

    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::AudioOut>(&audio);
    }

    static engine::Vector2 At(const std::string& path) {
        engine::RectTransform* widget = engine::FindWidget(path);
        EXPECT_NE(widget, nullptr) << path;
        return widget ? widget->ScreenCenter() : engine::Vector2(0, 0);
    }
    // Press and release in one go; the input latch hands the release over on the next frame.
    void Tap(const std::string& path) {
        const engine::Vector2 p = At(path);
        runtime().input().Queue({Kind::POINTER_MOVE, p});
        runtime().input().Queue({Kind::POINTER_DOWN, p});
        runtime().input().Queue({Kind::POINTER_UP, p});
        Step(2);
    }
    void Drag(const std::string& from, const std::string& to) {
        const engine::Vector2 a = At(from), b = At(to);
        runtime().input().Queue({Kind::POINTER_MOVE, a});
        runtime().input().Queue({Kind::POINTER_DOWN, a});
        Step();
        for (int i = 1; i <= 6; ++i) {
            runtime().input().Queue({Kind::POINTER_MOVE, a + (b - a) * (static_cast<float>(i) / 6)});
            Step();
        }
        runtime().input().Queue({Kind::POINTER_UP, b});
        Step();
    }

    engine::RecordingAudioOut audio;
};

} // namespace pitlane::game::test
