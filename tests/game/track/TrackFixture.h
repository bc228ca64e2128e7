#pragma once
// Fixture for the earning track on the real garage scene: lends cars the way the board does, places them
// on the current road by hand and records the lap coins the track sends to the currency display.

#include "game/garage/RaceArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/track/Car.h"
#include "game/track/RaceTrack.h"
#include "tests/game/garage/BoardFixture.h"

#include <vector>

namespace pitlane::game::test {

// The coin fly-ins the track asks for.
class CoinRecorder : public engine::Component {
  public:
    void GiveRewardedCoins(double amount, const menus::FlyInStyle& style) {
        paid.push_back(amount);
        origins.push_back(style.originIndx);
        icons.push_back(style.maxCurrencyShown);
    }
    std::vector<double> paid;
    std::vector<int> origins;
    std::vector<int> icons;
};

class TrackFixture : public BoardFixture {
  protected:
    void TearDown() override {
        menus::SpeedBoostMenu::Reset();
        BoardFixture::TearDown();
    }

    garage::RaceArea* Area() const { return dynamic_cast<garage::RaceArea*>(Track()); }
    garage::RaceTrack* Road() const { return Area() ? Area()->currentTrack.Get() : nullptr; }

    // A car of this level parked in the space and lent from there, as a drop on the track does; one
    // frame runs so that the car has started before a test places it.
    garage::Car* Lend(size_t space, int level) {
        Put(space, level);
        Step();
        MergeableObject* car = Space(space)->Vacate();
        Area()->AddMergeableObject(car, true);
        Space(space)->ParkRecallObject(car);
        return dynamic_cast<garage::Car*>(car);
    }

    // Marks at fixed fractions of the loop, so every test knows where they are whatever the road.
    void SetMarks() {
        garage::RaceTrack* road = Road();
        L = road->TotalArcLength();
        road->lapLineArcLength = 0.05f * L;
        road->dioramaEnterArcLength = 0.25f * L;
        road->dioramaExitArcLength = 0.6f * L;
        lap = road->lapLineArcLength;
        enter = road->dioramaEnterArcLength;
        exit = road->dioramaExitArcLength;
    }

    // Puts a car at an arc length, shown or hidden, with a braking factor (target and current).
    static void Place(garage::Car* car, float arc, bool visible, float speed = 1) {
        car->arcLengthPosition = arc;
        car->SetVisual(visible, false);
        car->SetBraking(speed, true);
    }
    void IntoDiorama(garage::Car* car, float arc) {
        Place(car, arc, true);
        Area()->dioramaCars.emplace_back(car);
    }

    CoinRecorder* RecordCoins() {
        auto* coins = recorder->gameObject()->AddComponent<CoinRecorder>();
        menus::CurrencyUI::coinDisplay.Set(coins, [coins](double amount, const menus::FlyInStyle& style) {
            coins->GiveRewardedCoins(amount, style);
        });
        return coins;
    }

    float L = 0, lap = 0, enter = 0, exit = 0;
};

} // namespace pitlane::game::test
