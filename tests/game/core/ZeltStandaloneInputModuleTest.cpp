// The event system's query for the object under a pointer.

#include "game/core/ZeltStandaloneInputModule.h"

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

class ZeltStandaloneInputModuleTest : public StartupFixture {};

TEST_F(ZeltStandaloneInputModuleTest, InputModuleReportsTheObjectUnderThePrimaryPointer) {
    auto* module = Spawn<ZeltStandaloneInputModule>("EventSystem");
    EXPECT_EQ(module->GameObjectUnderPointer(), nullptr) << "no pointer event yet";
    engine::Canvas* canvas = engine::Canvas::Create("Canvas");
    GameObject* widget = GameObject::CreateWith<engine::RectTransform>("Widget", canvas->transform());
    auto* rect = static_cast<engine::RectTransform*>(widget->transform());
    // The size gives the widget an area to hit, and the press below lands on the centre that
    // ScreenCenter reports, so no screen coordinates are hard-coded.
    rect->SetSizeDelta(engine::Vector2(200, 200));
    rect->SetAnchoredPosition(engine::Vector2(0, 0));
    widget->AddComponent<engine::Image>();
    // This frame runs before any input is queued, so the module is already the current event
    // system when the pointer events arrive.
    Step();
    ASSERT_EQ(engine::EventSystem::current(), module);

    const engine::Vector2 centre = rect->ScreenCenter();
    // Queued events wait for the next Step, so the move and the press at the same point go in
    // together.
    runtime().input().Queue({engine::InputEvent::Kind::POINTER_MOVE, centre});
    runtime().input().Queue({engine::InputEvent::Kind::POINTER_DOWN, centre});
    Step();
    EXPECT_EQ(module->GameObjectUnderPointer(), widget);
    EXPECT_EQ(module->GameObjectUnderPointer(ZeltStandaloneInputModule::PRIMARY_POINTER), widget);
    // Id 3 gives null even while the widget is pressed, whereas the call without an id answers as
    // for PRIMARY_POINTER.
    EXPECT_EQ(module->GameObjectUnderPointer(3), nullptr) << "only the primary pointer exists";
}

} // namespace
} // namespace pitlane::game::test
