/*
 * Rates the device by its memory and processor speed and turns the rating into a quality level.
 * Start asks Device() for the figures, passes them through RatingFor and QualityLevelFor, and
 * leaves both results in statics that other code can read without an instance. Until Start has
 * run, and again after a process reset, both are 0.
 */
#include "game/startup/QualityPicker.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/DeviceInfo.h"
#include "game/core/Util.h"

namespace pitlane::game {

std::int32_t QualityPicker::performanceRating = 0;
int QualityPicker::qualityLevel = 0;

const bool QualityPicker::_resetRegistered = engine::RegisterProcessReset([] {
    performanceRating = 0;
    qualityLevel = 0;
});

namespace {
// The rating's own lerp: unclamped, single precision.
float RatingLerp(float x, float y, float t) {
    return x + (y - x) * t;
}
} // namespace

std::int32_t QualityPicker::RatingFor(int systemMemoryMb, int graphicsMemoryMb, int processorMhz,
                                      int processorCount) {
    // With 8000 MB of system and 4000 MB of graphics memory this gives 6400; eight cores at 2400
    // MHz make 19200, so the rating is 6400 + 12800 x 0.7 = 15360, which is level 2.
    const int memory = engine::RoundToInt(
        RatingLerp(static_cast<float>(systemMemoryMb), static_cast<float>(graphicsMemoryMb), 0.4f));
    // Both factors become float before the product, so a large clock times many cores cannot
    // overflow an int.
    const float processor = static_cast<float>(processorMhz) * static_cast<float>(processorCount);
    return engine::RoundToInt(RatingLerp(static_cast<float>(memory), processor, 0.7f));
}

int QualityPicker::QualityLevelFor(std::int32_t rating) {
    // The higher threshold has to be tested first, since a rating that passes it passes the lower
    // one too.
    if (rating >= LEVEL_2_RATING) return 2;
    if (rating >= LEVEL_1_RATING) return 1;
    return 0;
}

const engine::DeviceInfo& QualityPicker::Device() {
    if (engine::Runtime::HasCurrent())
        if (const auto* info = engine::Runtime::Current().GetService<engine::DeviceInfo>()) return *info;
    static const engine::SystemDeviceInfo thisMachine;
    return thisMachine;
}

void QualityPicker::Start() {
    engine::Time::SetTargetFrameRate(TARGET_FRAME_RATE);
    const engine::DeviceInfo& device = Device();
    performanceRating = RatingFor(device.systemMemorySize(), device.graphicsMemorySize(),
                                  device.processorFrequency(), device.processorCount());
    Util::LogFormat("设备性能评级: {0}", performanceRating);
    qualityLevel = QualityLevelFor(performanceRating);
    Util::LogFormat("将质量设置设置为 {0}", qualityLevel);
}

} // namespace pitlane::game
