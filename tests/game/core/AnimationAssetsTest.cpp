// The game's animation file, as shipped, passes every check of the animation library.

#include "engine/anim/AnimationLibrary.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

TEST(AnimationAssetsTest, TheShippedAnimationFileIsValid) {
    const engine::AnimationLoadResult result = engine::AnimationLibrary::Load(
        std::filesystem::path(PITLANE_ASSETS_DIR) / engine::AnimationLibrary::FILE_NAME);
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    EXPECT_FALSE(result.library->controllers().empty());
}

} // namespace
} // namespace pitlane::game::test
