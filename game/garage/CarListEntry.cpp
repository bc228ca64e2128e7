/*
 * Fills and animates one text row: SetCar writes the label and resets scale and colour, Update
 * brings a changed scale back to 1, and Flicker flashes the label.
 */
#include "game/garage/CarListEntry.h"

#include "engine/core/Time.h"
#include "game/track/Car.h"

#include <fmt/format.h>

namespace pitlane::garage {

engine::Text* CarListEntry::text() {
    if (!_text) _text = engine::Ref<engine::Text>(GetComponentInChildren<engine::Text>(true));
    return _text.Get();
}

void CarListEntry::SetCar(Car* newCar, int place) {
    car = engine::Ref<Car>(newCar);
    if (engine::Text* label = text()) {
        label->SetText(fmt::format("{0}. {1}", place, newCar ? newCar->DisplayName() : std::string()));
        label->SetColor(engine::Color::Black());
    }
    transform()->SetLocalScale(engine::Vector3(1, 1, 1));
}

void CarListEntry::Update() {
    engine::Transform* t = transform();
    const engine::Vector3 scale = t->localScale();
    if (scale == engine::Vector3(1, 1, 1)) return;
    // Scaling by frame time keeps the speed independent of frame rate: a 0.02 s frame gives a step
    // of 0.06.
    const float step = SCALE_BACK_RATE * engine::Time::deltaTime();
    t->SetLocalScale(engine::MoveTowards(scale, engine::Vector3(1, 1, 1), step));
}

engine::Routine CarListEntry::Flicker() {
    if (engine::Text* label = text()) label->SetColor(engine::Color::White());
    co_await engine::Wait::Seconds(FLICKER_SECONDS);
    // Fetched again, because the label may have gone during the wait.
    if (engine::Text* label = text()) label->SetColor(engine::Color::Black());
}

} // namespace pitlane::garage
