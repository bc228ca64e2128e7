#pragma once
// Short vibrations the game asks for on taps, merges and rewards. The phone plays them; the desktop
// has none, and tests and the runner record them.

#include <cstddef>
#include <vector>

namespace pitlane::engine {

enum class HapticKind { LIGHT, MEDIUM, HEAVY, SUCCESS, SELECTION };

// "light", "medium", ... as the runner's dumps write them.
const char* HapticKindName(HapticKind kind);

class Haptics {
  public:
    virtual ~Haptics() = default;

    virtual void Play(HapticKind kind) = 0;

    void Light() { Play(HapticKind::LIGHT); }
    void Medium() { Play(HapticKind::MEDIUM); }
    void Heavy() { Play(HapticKind::HEAVY); }
    void Success() { Play(HapticKind::SUCCESS); }
    void Selection() { Play(HapticKind::SELECTION); }
};

// The desktop's: a window cannot vibrate.
class NullHaptics final : public Haptics {
  public:
    void Play(HapticKind) override {}
};

// Keeps every request in order.
class RecordingHaptics final : public Haptics {
  public:
    void Play(HapticKind kind) override { _kinds.push_back(kind); }

    const std::vector<HapticKind>& kinds() const { return _kinds; }
    size_t Count(HapticKind kind) const;
    void Clear() { _kinds.clear(); }

  private:
    std::vector<HapticKind> _kinds;
};

} // namespace pitlane::engine
