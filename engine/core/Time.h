#pragma once
// Game time as the running frame sees it. Read through the current runtime.

namespace pitlane::engine {

struct TimeState {
    double time = 0;         // scaled seconds since launch
    double unscaledTime = 0; // real game seconds since launch
    double deltaTime = 0;    // scaled seconds of this frame (fixedDeltaTime inside FixedUpdate)
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double timeScale = 1;
    long long frameCount = 0;
    long long fixedStepCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = 60;
};

class Time {
  public:
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;

    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

} // namespace pitlane::engine
