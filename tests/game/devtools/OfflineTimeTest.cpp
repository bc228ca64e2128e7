/*
 * Checks the time away that is worked out from a stored stamp, by moving a fake device clock
 * between saving and reading. A missing or unreadable stamp must give zero.
 */
#include "tests/game/GameFixture.h"
#include "game/core/OfflineTime.h"

namespace pitlane::game::test {
namespace {

class OfflineTimeTest : public GameFixture {
  protected:
    OfflineTime* stamp = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        stamp = Spawn<OfflineTime>("OfflineTime");
        // Fractions of a second that the stored text drops.
        deviceClock.Advance(0.4);
    }
};

TEST_F(OfflineTimeTest, NoStampMeansNoTimeAway) {
    EXPECT_NEAR(stamp->GetSecondsOffset(), 0, 1e-6);
    EXPECT_NEAR(stamp->GetHoursOffset(), 0, 1e-6);
}

TEST_F(OfflineTimeTest, AStampReadNinetySecondsLater) {
    stamp->SaveTime();
    EXPECT_TRUE(store.HasKey("offline_time"));
    deviceClock.Advance(90);
    EXPECT_GE(stamp->GetSecondsOffset(), 90);
    // The stored text drops the fraction of a second, so the offset may exceed 90 by up to one
    // second.
    EXPECT_LE(stamp->GetSecondsOffset(), 91);
    EXPECT_NEAR(stamp->GetMinutesOffset(), 1.5, 1.0 / 60);
    // 90 / 3600 is 0.025 hours, with one second, as hours, of tolerance.
    EXPECT_NEAR(stamp->GetHoursOffset(), 0.025, 1.0 / 3600);
}

TEST_F(OfflineTimeTest, ACorruptedStampCountsAsNow) {
    store.SetString("offline_time", "not a time \xff");
    deviceClock.Advance(500);
    EXPECT_NEAR(stamp->GetSecondsOffset(), 0, 1e-6);
    stamp->CheckOffline();
}

} // namespace
} // namespace pitlane::game::test
