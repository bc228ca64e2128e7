#pragma once
// A keyframed curve: keys of (time, value, in and out tangents) joined by cubic Hermite segments,
// flat beyond the first and last key. Used for engine sounds, camera moves and tween easing.

#include <vector>

namespace pitlane::engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per second) arriving at and leaving the key.
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys are kept sorted by time (keys of equal time stay in the given order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Flat tangents: a smooth start and stop between the two keys.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // A straight line between the two keys.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 without keys; the first (last) key's value before (after) the keys.
    float Evaluate(float time) const;

    // Inserts a key in time order and returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    const std::vector<Keyframe>& keys() const { return _keys; }
    int length() const { return static_cast<int>(_keys.size()); }
    bool empty() const { return _keys.empty(); }

  private:
    std::vector<Keyframe> _keys;
};

} // namespace pitlane::engine
