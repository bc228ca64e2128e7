#pragma once
// A race scene on the real runtime: the race parameters set as the garage sets them, the scene built by
// its builder, real frames on the fake clock. Helpers reach the racers and arrange race situations.

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Ui.h"
#include "tests/game/GameFixture.h"
#include "game/race/RaceController.h"
#include "game/race/Racer.h"
#include "game/scenes/GameScenes.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace pitlane::game::test {

class RaceFixture : public GameFixture {
  protected:
    using Racer = race::Racer;
    using RaceController = race::RaceController;
    using Kind = engine::InputEvent::Kind;

    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::AudioOut>(&audio);
        runtime().SetService<engine::Haptics>(&haptics);
        RegisterGameScenes();
    }

    // A free race without reward icons on the scene's road; one frame runs the set-up.
    RaceController* StartRace(int playerLevel, int opponentLevel, int scene = SCENE_RACE) {
        RaceController::SetParameters(0, playerLevel, opponentLevel, 0.5f, "", 0, "", 0, "", "", false, false,
                                      nullptr, race::RaceType::FREE, 0);
        return OpenRaceScene(scene);
    }
    RaceController* OpenRaceScene(int scene = SCENE_RACE) {
        runtime().LoadFirstScene(scene);
        Step();
        RaceController* controller = RaceController::Instance();
        EXPECT_NE(controller, nullptr);
        return controller;
    }

    RaceController& controller() { return *RaceController::Instance(); }
    Racer& player() { return *controller().myRacer; }
    Racer& opponent() { return *controller().opponent; }
    float now() const { return engine::Time::time(); }
    float L() { return player().collisionLength(); }

    // Runs frames until the race start signal (and the start hold, with hold) has passed.
    void RunToStart(bool pastHold = false) {
        const float until =
            controller().raceStartTime + (pastHold ? RaceController::raceDeadTime : 0) + 0.05f;
        while (now() < until)
            Step();
    }
    // Steps until the predicate holds or the seconds run out; returns whether it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < end) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Every racer off its schedule (free); the others parked at the end of the road, where nothing moves
    // them, so a test places only the cars it needs. The list keeps the given racers in that order at its
    // end (the leader last).
    void Arrange(const std::vector<Racer*>& inOrder) {
        auto& list = controller().racers;
        for (Racer* r : list) {
            r->schedStartTime = -1;
            r->scheduleMix = 0;
            if (std::find(inOrder.begin(), inOrder.end(), r) == inOrder.end()) {
                r->arcLength = controller().track->TotalArcLength();
                r->SetLane(3);
            }
        }
        std::vector<Racer*> rest;
        for (Racer* r : list)
            if (std::find(inOrder.begin(), inOrder.end(), r) == inOrder.end()) rest.push_back(r);
        rest.insert(rest.end(), inOrder.begin(), inOrder.end());
        list = rest;
    }
    Racer* Filler(int n) {
        int seen = 0;
        for (Racer* r : controller().racers)
            if (r->type == Racer::E_TYPE::NPC && seen++ == n) return r;
        return nullptr;
    }

    bool RunUntilDialog() {
        return RunUntil([] { return RaceController::Instance() && RaceController::Instance()->DialogOpen(); },
                        120);
    }
    // A tap on a button's rectangle, through the event system.
    void Click(engine::Button* button) {
        ASSERT_NE(button, nullptr);
        auto* rect = dynamic_cast<engine::RectTransform*>(button->transform());
        ASSERT_NE(rect, nullptr);
        const engine::Vector2 p = rect->ScreenCenter();
        runtime().input().Queue({Kind::POINTER_MOVE, p});
        runtime().input().Queue({Kind::POINTER_DOWN, p});
        runtime().input().Queue({Kind::POINTER_UP, p});
        Step(2);
    }

    void Swipe(float dx, int steps = 6) {
        const engine::Vector2 from(540, 900);
        runtime().input().Queue({Kind::POINTER_MOVE, from});
        runtime().input().Queue({Kind::POINTER_DOWN, from});
        Step();
        for (int i = 1; i <= steps; ++i) {
            runtime().input().Queue(
                {Kind::POINTER_MOVE, from + engine::Vector2(dx * i / steps, 30.0f * i / steps)});
            Step();
        }
        runtime().input().Queue({Kind::POINTER_UP, from + engine::Vector2(dx, 30)});
        Step();
    }

    engine::RecordingAudioOut audio;
    engine::RecordingHaptics haptics;
};

} // namespace pitlane::game::test
