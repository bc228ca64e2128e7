#pragma once
// Seeded random numbers, one stream per purpose, so that cosmetic effects never shift the draws of a
// race set-up. Everything here is our own arithmetic (xoshiro256** seeded by splitmix64, FNV-1a for
// names), so a seed gives the same numbers with every compiler and standard library.
//
// Range conventions: integer ranges exclude the upper end unless the name says Inclusive; float
// ranges include both ends.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pitlane::engine {

// Fixed 64-bit FNV-1a hash of the bytes of text.
std::uint64_t StableHash64(std::string_view text);
// One splitmix64 step: advances state and returns the next output.
std::uint64_t SplitMix64(std::uint64_t& state);

class RandomStream {
  public:
    explicit RandomStream(std::uint64_t seed = 0) { Reseed(seed); }

    void Reseed(std::uint64_t seed);
    std::uint64_t Seed() const { return _seed; }

    // 64 raw bits.
    std::uint64_t NextUInt64();
    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive]; minInclusive when maxInclusive < minInclusive.
    int RangeInclusive(int minInclusive, int maxInclusive);
    // Uniform between min and max, both ends included (either order).
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value();
    // True with probability p (never for p <= 0, always for p >= 1). Always takes one draw, so the
    // stream advances the same whatever p is.
    bool Chance(float p);

    // The mapping behind Value(): the low 24 bits of bits, spread evenly over [0, 1].
    static float UnitFloatFromBits(std::uint32_t bits);

  private:
    std::uint64_t UniformBelow(std::uint64_t bound); // bound > 0
    std::uint64_t _seed = 0;
    std::array<std::uint64_t, 4> _state{};
};

// The runtime's streams, created on demand by purpose name from one master seed.
class RandomStreams {
  public:
    explicit RandomStreams(std::uint64_t masterSeed = 0) : _masterSeed(masterSeed) {}

    // The stream for this purpose; the reference stays valid for the life of this object.
    RandomStream& Stream(std::string_view purpose);
    // Restarts every stream, existing or future, from a new master seed.
    void Reseed(std::uint64_t masterSeed);
    std::uint64_t MasterSeed() const { return _masterSeed; }

    // The seed a purpose's stream starts from.
    static std::uint64_t SeedFor(std::uint64_t masterSeed, std::string_view purpose);

  private:
    std::uint64_t _masterSeed;
    std::map<std::string, RandomStream, std::less<>> _streams; // map nodes never move
};

// The current runtime's stream for a purpose. Without a runtime or without a RandomStreams service
// (a bare test, a tool) one process-wide set of streams with master seed 0 stands in, and the first
// such draw logs that it did; ResetProcessState restarts it.
RandomStream& StreamFor(std::string_view purpose);

} // namespace pitlane::engine
