#pragma once
// Smooth 2D gradient noise for wobbles and shimmer: the same inputs give the same value on every
// machine (fixed permutation table, no random state).

namespace pitlane::engine {

// Gradient noise in [0, 1]; 0.5 at whole-number coordinates, changing smoothly between them and
// repeating every 256 units. Non-finite input gives 0.5.
float PerlinNoise(float x, float y);

} // namespace pitlane::engine
