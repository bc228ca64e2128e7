#include "engine/platform/Random.h"

#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace pitlane::engine {

namespace {
constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

std::uint64_t StableHash64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t SplitMix64(std::uint64_t& state) {
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void RandomStream::Reseed(std::uint64_t seed) {
    _seed = seed;
    std::uint64_t mix = seed;
    for (auto& word : _state)
        word = SplitMix64(mix);
    // splitmix64 is a bijection of a counter, so four consecutive outputs are never all zero; the
    // generator would stick at zero otherwise.
}

std::uint64_t RandomStream::NextUInt64() {
    // xoshiro256**
    const std::uint64_t result = RotateLeft(_state[1] * 5, 7) * 9;
    const std::uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = RotateLeft(_state[3], 45);
    return result;
}

std::uint64_t RandomStream::UniformBelow(std::uint64_t bound) {
    // Rejects the few lowest values that would make the modulo favour small results.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = NextUInt64();
        if (r >= threshold) return r % bound;
    }
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(UniformBelow(span)));
}

int RandomStream::RangeInclusive(int minInclusive, int maxInclusive) {
    if (maxInclusive < minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - minInclusive) + 1;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(UniformBelow(span)));
}

float RandomStream::UnitFloatFromBits(std::uint32_t bits) {
    constexpr std::uint32_t MASK = (1u << 24) - 1;
    // 24 bits fit a float exactly, and dividing by the largest of them reaches 1 itself.
    return static_cast<float>(static_cast<double>(bits & MASK) / static_cast<double>(MASK));
}

float RandomStream::Value() {
    return UnitFloatFromBits(static_cast<std::uint32_t>(NextUInt64() >> 40));
}

float RandomStream::Range(float min, float max) {
    const float t = Value();
    if (t >= 1.0f) return max;
    // Rounding of min + span * t may land a hair outside; keep the result between the two ends.
    const float value = min + (max - min) * t;
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

bool RandomStream::Chance(float p) {
    const float v = Value();
    return p >= 1.0f || v < p;
}

RandomStream& RandomStreams::Stream(std::string_view purpose) {
    auto it = _streams.find(purpose);
    if (it == _streams.end()) {
        it = _streams.emplace(std::string(purpose), RandomStream(SeedFor(_masterSeed, purpose))).first;
    }
    return it->second;
}

void RandomStreams::Reseed(std::uint64_t masterSeed) {
    _masterSeed = masterSeed;
    for (auto& [purpose, stream] : _streams)
        stream.Reseed(SeedFor(masterSeed, purpose));
}

std::uint64_t RandomStreams::SeedFor(std::uint64_t masterSeed, std::string_view purpose) {
    // Mix the master seed first so that seeds 1 and 2 do not give related purpose seeds.
    std::uint64_t state = masterSeed;
    const std::uint64_t mixedMaster = SplitMix64(state);
    std::uint64_t combined = mixedMaster ^ StableHash64(purpose);
    return SplitMix64(combined);
}

namespace {
struct FallbackStreams {
    RandomStreams streams{0};
    bool warned = false;
};
ProcessStatic<FallbackStreams>& Fallback() {
    static ProcessStatic<FallbackStreams> fallback;
    return fallback;
}
} // namespace

RandomStream& StreamFor(std::string_view purpose) {
    if (Runtime::HasCurrent())
        if (auto* streams = Runtime::Current().GetService<RandomStreams>()) return streams->Stream(purpose);
    auto& fallback = Fallback();
    if (!fallback->warned) {
        fallback->warned = true;
        LogSink::Warning("no random streams service; using fixed-seed streams (master seed 0)");
    }
    return fallback->streams.Stream(purpose);
}

} // namespace pitlane::engine
