/*
 * Checks the return notifications that the game schedules, with an in-memory service in place of
 * the platform's. The garage is started and given a forecast above zero, then the pending fire
 * times are read back as whole minutes from the device clock's present time. Scheduling twice with
 * different session counts shows what the count changes, and that the second list replaces the
 * first.
 */
#include "engine/platform/Notifications.h"
#include "game/core/GameController.h"
#include "game/core/GameClock.h"
#include "game/core/Util.h"
#include "game/services/SocialLinks.h"
#include "tests/game/track/TrackFixture.h"

namespace pitlane::game::test {
namespace {

class ReturnRemindersTest : public TrackFixture {
  protected:
    std::vector<long long> MinutesAhead() const {
        const double now = GameClock::DeviceNow().ToUnixSeconds();
        std::vector<long long> minutes;
        for (const auto& n : notifications.Pending())
            minutes.push_back(static_cast<long long>(std::llround((static_cast<double>(n.fireAt) - now) / 60.0)));
        return minutes;
    }
    engine::MemoryNotifications notifications;
};

TEST_F(ReturnRemindersTest, TheScheduleFollowsTheForecastAndTheSessionCount) {
    // Registered before anything is scheduled, so that the requests land in this list.
    runtime().SetService<engine::Notifications>(&notifications);
    StartGarage();
    ASSERT_NE(Road(), nullptr);
    Lend(0, 3);
    ASSERT_GT(Area()->GetForecastOfflineEarnings(180), 0);
    GameController::numSessions = 2;
    services::Notifications::SetUpReturnNotifications();
    const std::vector<long long> early = {45,    240,   720,   1440,  1800,  2520,  2880,  4320,  5760, 10080,
                                          14400, 20160, 27360, 36000, 43200, 53280, 57600, 72000, 86400};
    EXPECT_EQ(MinutesAhead(), early);
    EXPECT_NE(notifications.Pending().back().body.find(Util::FormattedCurrency(
                  Area()->GetForecastOfflineEarnings(180), false)),
              std::string::npos);

    // At 6 sessions the 45-minute entry is gone, so 18 of the 19 times remain and the first is
    // 240. Entries left from the first call would make the list longer.
    GameController::numSessions = 6;
    services::Notifications::SetUpReturnNotifications();
    EXPECT_EQ(MinutesAhead().size(), early.size() - 1);
    EXPECT_EQ(MinutesAhead().front(), 240);
}

} // namespace
} // namespace pitlane::game::test
