// The race scene on the real runtime: set-up, grid and pacing, the start hold, contact, overtakes,
// bends, lane changes and the opponent's choice, drafting, the result and the end dialog's buttons.

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarTemplates.h"
#include "game/race/Drafting.h"
#include "game/race/RaceData.h"
#include "tests/game/race/RaceFixture.h"
#include "game/race/RacePresentation.h"

#include <cmath>
#include <set>

namespace pitlane::game::test {
namespace {

using RaceTest = RaceFixture;

// Plays race scenes frame by frame and checks how the cars are lined up, paced, slowed, blocked
// and boosted. A typical test starts a race, runs past the start signal or the start hold, frees
// the cars from their schedules with Arrange, writes lanes, arc lengths and multipliers by hand,
// then steps and reads the fields back. The controller's list of racers is shared state and runs
// from the last car to the leader, so cars go to Arrange in the order of the positions they are
// given. The expected speed of a level is computed here independently of the racers.
float FreshSpeed(int level) {
    const int top = garage::CarTemplates::Catalogue().TopLevel();
    // The scale runs from 1.5 at level 0 to 7 at level 49, or at the catalogue's top level if that
    // is higher. With 49 as the end, level 12 gives 1.5 + 5.5 x 12 / 49, about 2.85.
    return engine::Lerp(
        1.5f, 7.0f, engine::InverseLerp(0, static_cast<float>(std::max(49, top)), static_cast<float>(level)));
}

TEST_F(RaceTest, SetUpLinesUpTwelveCarsBehindTheStartLine) {
    RaceController* race = StartRace(12, 12);
    ASSERT_NE(race, nullptr);
    const auto& racers = race->racers;
    ASSERT_EQ(racers.size(), 12u);
    EXPECT_EQ(racers[0]->type, Racer::E_TYPE::PLAYER);
    EXPECT_EQ(racers[7]->type, Racer::E_TYPE::OPPONENT);
    const float length = L();
    ASSERT_GT(length, 0);
    const float enter = race->track->dioramaEnterArcLength;
    // The scene's own track has its start line nine lengths earlier than the shared road, which
    // makes room for the grid.
    EXPECT_NEAR(enter, race::RaceData::Road(0).dioramaEnterArcLength - 9 * length, 1e-3f);
    // Player on the moved start line in lane 1; a filler in lane 1 two lengths ahead of it.
    EXPECT_EQ(racers[0]->lane, 1);
    EXPECT_NEAR(racers[0]->arcLength, enter, 1e-4f);
    // Car 4 is the fourth of the first row and so takes the last lane of a fresh pool, which is
    // lane 1. The player therefore always starts behind a car.
    EXPECT_EQ(racers[4]->lane, 1);
    EXPECT_NEAR(racers[4]->arcLength, enter + 0.004f + 2 * length, 1e-3f);
    // Eleven cars fill rows of four, four and three. A set drops duplicates, so a size equal to
    // the row's car count proves that no two of its cars share a lane.
    std::set<int> rows[3];
    for (size_t i = 1; i < racers.size(); ++i) {
        const int row = static_cast<int>(i - 1) / 4;
        EXPECT_EQ(racers[i]->startingRow, row);
        EXPECT_NEAR(racers[i]->arcLength, enter + 0.001f * static_cast<float>(i) + 2 * length * (row + 1),
                    1e-3f);
        rows[row].insert(racers[i]->lane);
    }
    EXPECT_EQ(rows[0].size(), 4u);
    EXPECT_EQ(rows[1].size(), 4u);
    EXPECT_EQ(rows[2].size(), 3u);
    // Fillers drive six levels below the player, their models one to six below.
    std::set<std::string> icons;
    // For a player at level 12 the models come from levels 6 to 11, while every filler drives at
    // level 6. What a filler looks like and how fast it is are separate.
    for (const auto& car : garage::CarTemplates::Catalogue().cars)
        if (car.level >= 6 && car.level <= 11) icons.insert(car.icon);
    for (const Racer* r : racers) {
        if (r->type != Racer::E_TYPE::NPC) continue;
        EXPECT_EQ(r->level(), 6);
        EXPECT_TRUE(icons.count(r->GetSprite())) << r->GetSprite();
    }
    EXPECT_TRUE(*RaceController::InRaceMode);
    // The first call returns true and uses the flag up, so the second returns false.
    EXPECT_TRUE(RaceController::SkipOfflineEarnings());
    EXPECT_FALSE(RaceController::SkipOfflineEarnings());
}

TEST_F(RaceTest, TheReviveBoostRaisesThePlayerAndTheFillersOneLevel) {
    // Fillers drive six levels below the player's level after the boost, and never below 0: 12
    // boosted is 13, so fillers get 7; 5 without a boost would give -1 and becomes 0.
    const struct {
        int playerLevel;
        bool boost;
        int playerDrives, fillersDrive;
    } cases[] = {{12, false, 12, 6}, {12, true, 13, 7}, {5, false, 5, 0}, {6, true, 7, 1}};
    for (const auto& c : cases) {
        RaceController::SetParameters(0, c.playerLevel, 3, 0.5f, "", 0, "", 0, "", "", true, false, nullptr,
                                      race::RaceType::FREE, 0);
        EXPECT_FALSE(RaceController::parameters->boost); // only the revive video turns it on
        // Has to be written between SetParameters, which leaves it false, and the scene load,
        // where the levels are given out.
        RaceController::parameters->boost = c.boost;
        OpenRaceScene();
        EXPECT_EQ(player().level(), c.playerDrives);
        EXPECT_EQ(player().startBoost, c.boost);
        EXPECT_EQ(Filler(0)->level(), c.fillersDrive);
    }
}

TEST_F(RaceTest, PacedCarsFollowTheirScheduleAndThePlayerDrivesFree) {
    RaceController* race = StartRace(12, 12);
    const float t0 = race->raceStartTime - RaceController::raceStartDelay;
    const auto& road = *race->track;
    // The player's own speed sets how long the pacing lasts; the speed two levels above it is the
    // reference that the paced cars follow.
    const float vp = FreshSpeed(12), vr = FreshSpeed(14), s = road.speedMultiplier;
    const float T = RaceController::PacingTime(road.dioramaEnterArcLength, road.dioramaExitArcLength, vp, s,
                                               road.carSchedulingCorrection);
    ASSERT_GT(T, 10);
    for (size_t i = 0; i < race->racers.size(); ++i) {
        const Racer* r = race->racers[i];
        // The car's share of the pacing, from 0 for the player to 1 for the front car. Target time
        // and target distance both grow with it, so all paced cars aim at about the same speed,
        // but cars further ahead hold it longer. The player's schedule ends the moment it starts,
        // which leaves it free.
        const float f = static_cast<float>(i) / 11;
        EXPECT_NEAR(r->schedStartTime, t0 + 5, 0.02f);
        EXPECT_NEAR(r->schedTargetTime, t0 + 5 + (i == 0 ? 0 : f * T), 0.02f) << i;
        if (i > 0) {
            EXPECT_NEAR(r->scheduleTargetArcLength(), road.dioramaEnterArcLength + f * T * vr * s, 0.5f) << i;
        }
    }
    // Everyone waits on the grid until the signal.
    const float gridArc = race->racers[11]->arcLength;
    // Stops just short of the signal, so the next checks still see the grid.
    RunUntil([&] { return now() >= race->raceStartTime - 0.02f; }, 6);
    EXPECT_FLOAT_EQ(race->racers[11]->arcLength, gridArc);
    EXPECT_FALSE(player().startedRace);
    // The scheduled speed is the line's slope from the first frame on: no spike from a stale last position.
    Racer* last = race->racers[11];
    // Distance over time, divided by the road's multiplier to get back to the units of a car's
    // speed. It comes out slightly below the reference, because the target is measured from the
    // start line while this car already stands six lengths past it.
    const float slope =
        (last->scheduleTargetArcLength() - gridArc) / (last->schedTargetTime - last->schedStartTime) / s;
    EXPECT_NEAR(slope, vr, vr * 0.05f); // about the reference speed
    for (int frame = 0; frame < 4; ++frame) {
        Step();
        EXPECT_TRUE(std::isfinite(player().ModifiedSpeed()));
        // The upper bound holds from the first frame, which is where a spike would show. The near
        // match is asked for only from the second frame on, as the signal may fall inside the
        // first.
        EXPECT_LE(last->scheduleSpeed, slope * 1.01f) << frame;
        if (frame > 0) {
            EXPECT_NEAR(last->scheduleSpeed, slope, slope * 0.01f) << frame;
        }
    }
    EXPECT_TRUE(player().startedRace);
    EXPECT_FALSE(player().InSchedule());
    // A frame without time keeps the last speed rather than dividing by zero.
    const float before = last->scheduleSpeed;
    engine::Time::SetTimeScale(0);
    Step();
    engine::Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(last->scheduleSpeed, before);
}

TEST_F(RaceTest, DuringTheStartHoldThePlayerKeepsTwoLengthsFromTheFourCarsAhead) {
    StartRace(12, 12);
    // The player's car drives as the top level: faster than every paced car.
    player().FakeLevel(garage::CarTemplates::Catalogue().TopLevel());
    const float length = L();
    RunToStart();
    float closest = 1e9f;
    for (;;) {
        Step();
        // Checked after the step and before measuring, so no frame beyond the hold is judged.
        if (now() > controller().raceStartTime + RaceController::raceDeadTime) break;
        const auto& list = controller().racers;
        const auto at = std::find(list.begin(), list.end(), &player()) - list.begin();
        // Entries after the player are the cars ahead of it, nearest first. Near the front there
        // may be fewer than four, hence the check against the list size.
        for (auto j = at + 1; j < static_cast<long>(list.size()) && j <= at + 4; ++j) {
            const float gap = list[static_cast<size_t>(j)]->arcLength - player().arcLength;
            EXPECT_GE(gap, 2 * length - 0.01f);
            closest = std::min(closest, gap);
        }
    }
    EXPECT_LT(closest, 2 * length + 1); // the hold did hold the player back
    // A multiplier below 1 is the mark of a contact. The two-second limit makes the test fail
    // rather than wait on if none happens.
    RunUntil([&] { return player().collisionMultiplier < 1; }, 2);
    EXPECT_LT(player().collisionMultiplier, 1); // afterwards it runs into the car ahead
}

TEST_F(RaceTest, ContactSetsTheCarBehindBackSlowsItAndPlaysEffectsOnlyWithThePlayer) {
    // The rumble is expected when the player is hit from behind or runs into a slower car. In the
    // third case the player is behind but slower: it is still set back and slowed, without the
    // rumble.
    const struct {
        bool behindIsPlayer, aheadIsPlayer;
        bool behindFaster;
        bool effect;
    } cases[] = {{false, false, true, false},
                 {true, false, true, true},
                 {true, false, false, false},
                 {false, true, true, true}};
    for (const auto& c : cases) {
        StartRace(20, 20);
        RunToStart(true);
        Racer* behind = c.behindIsPlayer ? &player() : Filler(0);
        Racer* ahead = c.aheadIsPlayer ? &player() : Filler(1);
        Arrange({behind, ahead});
        behind->SetLane(2);
        ahead->SetLane(2);
        ahead->arcLength = 1000;
        // Half a length of overlap, so the contact is found in the very next step.
        behind->arcLength = 1000 - 0.5f * L();
        behind->collisionMultiplier = 1;
        // The multipliers decide which car is faster. Either the one ahead is cut to half speed,
        // or the one behind is cut to 0.4 by its turn multiplier.
        ahead->collisionMultiplier = c.behindFaster ? 0.5f : 1;
        behind->turnMultiplier = c.behindFaster ? 1 : 0.4f;
        haptics.Clear();
        Step();
        EXPECT_NEAR(behind->arcLength, ahead->arcLength - L(), 1e-3f);
        EXPECT_NEAR(behind->collisionMultiplier, 0.7f, 0.01f);
        EXPECT_EQ(behind->bodyRumble > 0.5f, c.effect);
        EXPECT_EQ(haptics.Count(engine::HapticKind::HEAVY), 1u);
        // Recovery at 0.1 per second, once apart.
        ahead->arcLength += 20 * L();
        RunSeconds(1);
        EXPECT_NEAR(behind->collisionMultiplier, 0.8f, 0.02f);
    }
}

TEST_F(RaceTest, AScheduledCarNeverCollidesButWaitsALengthBehind) {
    StartRace(20, 20);
    RunToStart();
    Step(10);
    Racer* paced = controller().racers[10];
    Racer* ahead = controller().racers[11];
    ASSERT_TRUE(paced->InSchedule());
    // Off its schedule, the car ahead keeps the place and the near standstill given below instead
    // of following its timetable.
    ahead->schedStartTime = -1;
    ahead->SetLane(paced->lane);
    // The gap is only a fifth of a length. The paced car has to be put back to a full length, and
    // its multiplier has to stay at 1, so it waits without the penalty of a collision.
    ahead->arcLength = paced->arcLength + 0.2f * L();
    ahead->turnMultiplier = 0.01f; // almost standing
    Step();
    EXPECT_NEAR(paced->arcLength, ahead->arcLength - L(), 1e-3f);
    EXPECT_FLOAT_EQ(paced->collisionMultiplier, 1);
}

TEST_F(RaceTest, OvertakingSwapsTheTwoCarsInTheList) {
    StartRace(20, 20);
    RunToStart(true);
    Racer* fast = Filler(0);
    Racer* slow = Filler(1);
    Arrange({fast, slow});
    // Lanes 0 and 2 do not touch, so the faster car can pass without a contact.
    fast->SetLane(0);
    slow->SetLane(2);
    slow->arcLength = 1000;
    // Only 0.1 behind a car at a tenth of its speed, so a single frame is enough to go past.
    fast->arcLength = 999.9f;
    slow->turnMultiplier = 0.1f;
    Step();
    const auto& list = controller().racers;
    // The list must follow the new order at once, because the cars ahead are looked up by their
    // position in it.
    EXPECT_EQ(list.back(), fast);
    EXPECT_EQ(list[list.size() - 2], slow);
}

TEST_F(RaceTest, TopLevelCarsSlowInSharpBendsAndLevelZeroCarsDoNot) {
    StartRace(20, 20);
    RunToStart(true);
    const garage::TrackData& road = race::RaceData::Road(0);
    // The sharpest turn of the road.
    size_t sharp = 0;
    for (size_t i = 0; i < road.forward.size(); ++i)
        if (std::abs(road.forward.angleDiffs[i]) > std::abs(road.forward.angleDiffs[sharp])) sharp = i;
    // Without a turn beyond 3 there would be no bend worth slowing for, and the checks below would
    // say nothing.
    ASSERT_GT(std::abs(road.forward.angleDiffs[sharp]), 3);
    const int top = garage::CarTemplates::Catalogue().TopLevel();
    Racer* fast = Filler(0);
    Racer* slow = Filler(1);
    fast->FakeLevel(top);
    slow->FakeLevel(0);
    Arrange({slow, fast});
    for (Racer* r : {fast, slow})
        r->SetLane(r == fast ? 0 : 3);
    // Each frame puts both cars back to half a second of travel before the bend. The target stays
    // the same that way, and the turn multiplier, which moves towards it gradually, has time to
    // get there.
    for (int frame = 0; frame < 300; ++frame) {
        for (Racer* r : {fast, slow})
            r->arcLength = road.forward.arcLengths[sharp] - r->ModifiedSpeed() * road.speedMultiplier * 0.5f;
        Step();
    }
    EXPECT_GE(fast->targetTurnMultiplier, 0.6f - 1e-4f);
    EXPECT_LE(fast->targetTurnMultiplier, 0.8f + 1e-4f);
    EXPECT_LT(fast->turnMultiplier, 0.95f);
    EXPECT_FLOAT_EQ(slow->targetTurnMultiplier, 1);
    EXPECT_NEAR(slow->turnMultiplier, 1, 1e-4f);
}

TEST_F(RaceTest, SwipesPastTheThresholdAndArrowKeysChangeOneLane) {
    // A dpi of 160 gives 60 pixels, while 32 and 0 both give 24. A screen that reports a very low
    // dpi or none still gets a usable threshold.
    const struct {
        float dpi;
        float threshold;
    } screens[] = {{160, 60}, {32, 24}, {0, 24}};
    for (const auto& screen : screens) {
        // Set before the scene opens, so the new controller works with this screen's value.
        runtime().input().dpi = screen.dpi;
        StartRace(20, 20);
        EXPECT_FLOAT_EQ(controller().swipeThreshold(), screen.threshold);
        // Before the start: ignored.
        Swipe(screen.threshold * 3);
        EXPECT_EQ(player().lane, 1);
        RunToStart(true);
        // Parks all other cars at the end of the road, so no lane change at 500 is refused because
        // of a neighbour.
        Arrange({&player()});
        player().arcLength = 500;
        // The helper also drifts 30 pixels vertically. With a threshold of 24 this swipe is 22
        // across and about 37 in all, and it must not count, so only the horizontal part matters.
        Swipe(screen.threshold - 2);
        EXPECT_EQ(player().lane, 1);
        Swipe(screen.threshold + 2);
        EXPECT_EQ(player().lane, 2);
        Swipe(screen.threshold * 8, 12); // one swipe, one lane
        EXPECT_EQ(player().lane, 3);
        Swipe(screen.threshold * 2); // no lane 4
        EXPECT_EQ(player().lane, 3);
        Swipe(-screen.threshold * 2);
        EXPECT_EQ(player().lane, 2);
        TapKey(engine::KeyCode::LEFT);
        Step(2);
        EXPECT_EQ(player().lane, 1);
        TapKey(engine::KeyCode::RIGHT);
        Step(2);
        EXPECT_EQ(player().lane, 2);
    }
}

TEST_F(RaceTest, ALaneIsBlockedByACarAlongsideAndFreeBehindIt) {
    // A lane is blocked only by a car from level with the player up to less than one length ahead.
    // One just behind, at -0.05, no longer blocks it.
    const struct {
        float offsetInLengths;
        bool blocked;
    } cases[] = {{0, true}, {0.5f, true}, {0.99f, true}, {1.05f, false}, {-0.05f, false}, {-0.6f, false}};
    for (const auto& c : cases) {
        StartRace(20, 20);
        RunToStart(true);
        Racer* other = Filler(0);
        Arrange({other, &player()});
        player().arcLength = 1000;
        other->SetLane(2);
        other->arcLength = 1000 + c.offsetInLengths * L();
        // Both cars settle at their places (a car turns to the road over a few frames).
        for (int frame = 0; frame < 40; ++frame) {
            // Both cars drive on during each step, so they are put back every time.
            player().arcLength = 1000;
            other->arcLength = 1000 + c.offsetInLengths * L();
            Step();
        }
        // The last step moved the cars once more. The offsets must be exact here, since 0.99 and
        // 1.05 lie close to the limit on either side.
        player().arcLength = 1000;
        other->arcLength = 1000 + c.offsetInLengths * L();
        // The player is in lane 1 and the other car in lane 2, so true asks for the lane to the
        // right.
        EXPECT_EQ(player().CheckLane(true), !c.blocked) << c.offsetInLengths;
    }
}

TEST_F(RaceTest, TheOpponentLeavesItsLaneByItsRulesAndNeverForLaneZero) {
    const struct {
        int lane;
        float leftGap, rightGap; // lengths ahead of the opponent; 0 = nobody in that lane
        int playerLane;          // -1: far away
        int expected;
    } cases[] = {
        {1, 0, 0, -1, 2},                     // lane 0 free: not taken; right is free
        {2, 0, 6, -1, 1},                     // left free
        {2, 0, 0, 1, 3},                      // player alongside on the left: go right
        {2, 1.5f, 0, 3, 2},                   // player alongside on the right, left car too near: stay
        {2, 4, 0, 3, 1},                      // player alongside on the right, left car far enough: left
        {2, 6, 4, -1, 1},                     // both taken: the further one
        {2, 4, 6, -1, 3},   {0, 0, 0, -1, 1}, // from lane 0 only to the right
    };
    for (const auto& c : cases) {
        StartRace(20, 20);
        RunToStart(true);
        Racer& opp = opponent();
        std::vector<Racer*> order;
        Racer* blocker = Filler(0);
        Racer* left = Filler(1);
        Racer* right = Filler(2);
        opp.SetLane(c.lane);
        opp.arcLength = 1000;
        blocker->SetLane(c.lane);
        // A car two lengths ahead in the same lane gives the opponent its reason to leave.
        blocker->arcLength = 1000 + 2 * L();
        order = {&opp, blocker};
        // A gap of 0 means no car at all, so the table cannot describe one exactly level with the
        // opponent.
        if (c.leftGap) {
            left->SetLane(c.lane - 1);
            left->arcLength = 1000 + c.leftGap * L();
            order.push_back(left);
        }
        if (c.rightGap) {
            right->SetLane(c.lane + 1);
            right->arcLength = 1000 + c.rightGap * L();
            order.push_back(right);
        }
        // Arrange does not sort. It takes the order as given, with the leader last.
        std::sort(order.begin(), order.end(), [](Racer* a, Racer* b) { return a->arcLength < b->arcLength; });
        if (c.playerLane >= 0) {
            player().SetLane(c.playerLane);
            player().arcLength = 1000 - 0.5f * L();
            // Half a length behind the opponent is further back than any other placed car, so the
            // player goes to the front of the order without sorting again.
            order.insert(order.begin(), &player());
        }
        Arrange(order);
        // Arrange parks a player that is not in the order at the end of the road. Arc length 0
        // moves it far behind instead, which also fits its early place in the list.
        if (c.playerLane < 0) player().arcLength = 0;
        // Called directly, without a step in between, so the choice is made on exactly the gaps in
        // the table.
        opp.SwitchToBestLane();
        EXPECT_EQ(opp.lane, c.expected)
            << c.lane << " " << c.leftGap << " " << c.rightGap << " " << c.playerLane;
    }
}

TEST_F(RaceTest, DraftingChargesTheQueueAndALaneChangeReleasesIt) {
    StartRace(20, 20);
    RunToStart();
    Racer* ahead = Filler(0);
    Arrange({&player(), ahead});
    ahead->SetLane(1);
    player().SetLane(1);
    ahead->arcLength = 1000 + 1.5f * L();
    player().arcLength = 1000;
    ahead->turnMultiplier = player().turnMultiplier = 1;
    Step();
    EXPECT_EQ(player().queuedDraftBoost, 0); // no charge during the start hold
    RunToStart(true);
    Step(30); // the marker builds its rig 3 s into the race
    for (int frame = 0; frame < 3; ++frame) {
        // The gap is renewed every frame, because the cars drive at different speeds and the
        // charge depends on the distance.
        ahead->arcLength = player().arcLength + 1.3f * L();
        Step();
    }
    const float queued = player().queuedDraftBoost;
    // At 1.3 lengths the charge lies between 0.6 and 0.8. It is only queued so far: draftBoost
    // stays 0 and the car is no faster yet.
    EXPECT_GT(queued, 0.6f);
    EXPECT_LE(queued, 0.8f);
    EXPECT_EQ(player().draftRacer.Get(), ahead);
    EXPECT_EQ(player().draftBoost, 0);
    ASSERT_TRUE(ahead->draftingUI);
    EXPECT_TRUE(ahead->draftingUI->IsActive());
    const float plain = player().ModifiedSpeed();
    TapKey(engine::KeyCode::RIGHT);
    // The queue is released in the course of the lane change, not on the key press itself, so the
    // test waits for it, for at most a second.
    ASSERT_TRUE(RunUntil([&] { return player().draftBoost > 0; }, 1));
    // The released boost starts to decay at once, hence the tolerance.
    EXPECT_NEAR(player().draftBoost, queued, 0.05f);
    EXPECT_EQ(player().queuedDraftBoost, 0);
    EXPECT_GT(player().ModifiedSpeed(), plain * 1.1f);
    // It decays, and a collision wipes whatever is left.
    const float released = player().draftBoost;
    Step(30);
    EXPECT_LT(player().draftBoost, released);
    // Some boost must still be left for this to prove anything, which is why the decay runs for
    // only 30 frames.
    player().Collide(0.7f, true);
    EXPECT_EQ(player().draftBoost, 0);
    EXPECT_EQ(player().queuedDraftBoost, 0);
}

TEST_F(RaceTest, ChargingMidLaneChangeLeavesTheQueueAlone) {
    StartRace(20, 20);
    RunToStart(true);
    Racer* ahead = Filler(0);
    player().queuedDraftBoost = 0.3f;
    engine::Vector3 p = player().carParent->localPosition();
    // Half a lane off its place, the car counts as being in the middle of a lane change.
    p.x += Racer::laneWidth * 0.5f;
    player().carParent->SetLocalPosition(p);
    // With false the charge is ignored during the change and 0.3 stays. The same call with true
    // writes 0.7 all the same.
    player().QueueDraftBoost(0.7f, false, ahead);
    EXPECT_FLOAT_EQ(player().queuedDraftBoost, 0.3f);
    player().QueueDraftBoost(0.7f, true, ahead);
    EXPECT_FLOAT_EQ(player().queuedDraftBoost, 0.7f);
    // Releases add up to at most 1.2.
    player().draftBoost = 0.9f;
    // Adds the queued 0.7 to the 0.9 already there; 1.6 is cut to the limit of 1.2.
    player().ApplyDraftBoost();
    EXPECT_FLOAT_EQ(player().draftBoost, 1.2f);
    EXPECT_FLOAT_EQ(player().targetDraftBoost, 0);
}

} // namespace
} // namespace pitlane::game::test
