/*
 * Computes repeatable 2D gradient noise from a table shuffled at compile time. A point is split
 * into a lattice cell and an offset within it, and the table hashes the cell's four corners to
 * gradient directions. Each corner's gradient is dotted with the offset from that corner, and the
 * four results are blended with eased weights and mapped to 0..1. Changing the seed, the mixing
 * constants or the gradient order changes the noise.
 */
#include "engine/math/Noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace pitlane::engine {

namespace {

// The permutation is a fixed shuffle of 0..255, built at compile time from a constant seed and
// repeated once so corner look-ups need no wrapping.
constexpr std::array<std::uint8_t, 512> MakePermutation() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    // The unsigned arithmetic below wraps on overflow by definition, which keeps the sequence
    // identical everywhere and valid at compile time.
    std::uint64_t state = 0x5049544c414e45ULL;
    for (int i = 255; i > 0; --i) {
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        // j lies in 0..i, so entries are only ever swapped and the table keeps each value 0..255
        // exactly once.
        const int j = static_cast<int>(z % static_cast<std::uint64_t>(i + 1));
        const std::uint8_t swap = table[i];
        table[i] = table[j];
        table[j] = swap;
    }
    // The largest index PerlinNoise uses is 255 + 255 + 1 = 511, the last entry here.
    std::array<std::uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i)
        doubled[i] = table[i & 255];
    return doubled;
}

constexpr std::array<std::uint8_t, 512> PERMUTATION = MakePermutation();

// Eight gradient directions: the diagonals and the axes.
constexpr double GRADIENTS[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without visible seams.
double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double Dot(int hash, double dx, double dy) {
    const double* g = GRADIENTS[hash & 7];
    return g[0] * dx + g[1] * dy;
}

// Whole-number lattice coordinate reduced to 0..255 (the table repeats every 256 units).
int Cell(double whole) {
    double wrapped = std::fmod(whole, 256.0);
    // fmod keeps the sign of its input: -1 stays -1 and becomes 255, so the pattern continues
    // across zero.
    if (wrapped < 0) wrapped += 256.0;
    return static_cast<int>(wrapped) & 255;
}

} // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const double floorX = std::floor(static_cast<double>(x));
    const double floorY = std::floor(static_cast<double>(y));
    const double dx = x - floorX;
    const double dy = y - floorY;
    const int cx = Cell(floorX);
    const int cy = Cell(floorY);

    // Hashing x first and then adding y makes the corner depend on both. Neighbouring cells
    // compute the same hash for a shared corner, which keeps the noise continuous.
    const int h00 = PERMUTATION[PERMUTATION[cx] + cy];
    const int h10 = PERMUTATION[PERMUTATION[cx + 1] + cy];
    const int h01 = PERMUTATION[PERMUTATION[cx] + cy + 1];
    const int h11 = PERMUTATION[PERMUTATION[cx + 1] + cy + 1];

    const double u = Fade(dx);
    const double v = Fade(dy);
    // Blends along x on the lower and then the upper edge, then along y. At whole coordinates dx,
    // dy, u and v are 0, so the noise is 0 and the result 0.5.
    const double bottom = Dot(h00, dx, dy) + (Dot(h10, dx - 1, dy) - Dot(h00, dx, dy)) * u;
    const double top = Dot(h01, dx, dy - 1) + (Dot(h11, dx - 1, dy - 1) - Dot(h01, dx, dy - 1)) * u;
    const double noise = bottom + (top - bottom) * v; // within [-1, 1] for these gradients

    const double mapped = noise * 0.5 + 0.5;
    // Guards the promised range against rounding at the ends.
    return static_cast<float>(mapped < 0 ? 0 : mapped > 1 ? 1 : mapped);
}

} // namespace pitlane::engine
