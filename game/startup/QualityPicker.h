#pragma once
// Picks the frame rate and a quality level (0 to 2) from the device's memory and processor when it
// starts.

#include "engine/core/GameObject.h"

#include <cstdint>

namespace pitlane::engine {
class DeviceInfo;
}

namespace pitlane::game {

class QualityPicker : public engine::Component {
  public:
    static constexpr int TARGET_FRAME_RATE = 60;
    // Ratings from which the higher levels apply.
    static constexpr std::int32_t LEVEL_1_RATING = 13000;
    static constexpr std::int32_t LEVEL_2_RATING = 14500;

    const char* TypeName() const override { return "QualityPicker"; }

    static std::int32_t performanceRating;
    // The quality level in force. The engine has no quality settings of its own yet, so the level is
    // kept here for whatever renders by it.
    static int qualityLevel;

    // round(lerp(round(lerp(system MB, graphics MB, 0.4)), MHz x processors, 0.7)) in single
    // precision, halves to even.
    static std::int32_t RatingFor(int systemMemoryMb, int graphicsMemoryMb, int processorMhz,
                                  int processorCount);
    static int QualityLevelFor(std::int32_t rating);
    // The runtime's device info service, or this machine's as read once.
    static const engine::DeviceInfo& Device();

    void Start() override;

  private:
    static const bool _resetRegistered;
};

} // namespace pitlane::game
