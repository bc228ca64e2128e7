#pragma once
// A text row naming a car on the earning track ("3. Car name"). The track clears the rows when a car
// leaves and calls the earn hook of a lapping car's row; nothing in the garage makes rows yet.

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

namespace pitlane::garage {

class Car;

class CarListEntry : public engine::Component {
  public:
    // Scale units per second the row grows or shrinks back to 1.
    static constexpr float SCALE_BACK_RATE = 3.0f;
    static constexpr float FLICKER_SECONDS = 0.5f;

    const char* TypeName() const override { return "CarListEntry"; }

    engine::Ref<Car> car;

    // "{place}. {display name}", scale 1, black text.
    void SetCar(Car* newCar, int place);
    // Empty hooks of the row's effects.
    void DoNewEffect() {}
    void DoEarnEffect() {}
    // The row's label, found on first use.
    engine::Text* text();
    // The label white for a moment, then black again.
    engine::Routine Flicker();

    void Update() override;

  private:
    engine::Ref<engine::Text> _text;
};

} // namespace pitlane::garage
