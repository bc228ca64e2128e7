// The developer screen capture key.

#include "game/core/Screenshot.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::GameObject;

class ScreenshotTest : public StartupFixture {};

TEST_F(ScreenshotTest, ScreenshotKeySavesANumberedCapture) {
    GamePaths::SetDataDir("/data");
    Spawn<Screenshot>("Screenshot");
    Step();
    // A frame without the key must not produce a capture.
    EXPECT_TRUE(capture.paths().empty());
    TapKey(Screenshot::CAPTURE_KEY);
    Step(2);
    ASSERT_EQ(capture.paths().size(), 1u) << "one capture per key press";
    const std::filesystem::path file = capture.paths()[0];
    EXPECT_EQ(file.parent_path(), std::filesystem::path("/data"));
    const std::string name = file.filename().string();
    // The assertion stops the test unless the prefix is there, which also ensures that the name is
    // long enough for the substr calls below.
    ASSERT_EQ(name.rfind("Screen_", 0), 0u) << name;
    ASSERT_EQ(name.substr(name.size() - 4), ".png");
    // Cuts away the 7 characters of "Screen_" and the 4 of ".png": "Screen_42.png" has 13, so 2
    // are left, "42". The number is not known in advance, hence the range check.
    const int number = std::stoi(name.substr(7, name.size() - 11));
    EXPECT_GE(number, 0);
    EXPECT_LT(number, Screenshot::FILE_NUMBER_LIMIT);
    EXPECT_EQ(Screenshot::FileName(42), "Screen_42.png");
}

} // namespace
} // namespace pitlane::game::test
