#pragma once
// A one-line message window ("Prize Unlocked!"): Open writes the message and switches the window on.
// The newest one created is the class-wide instance.

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

namespace pitlane::menus {

class ConfirmationWindow : public engine::Component {
  public:
    const char* TypeName() const override { return "ConfirmationWindow"; }

    // Scene data.
    engine::Ref<engine::Text> text;
    engine::Ref<engine::GameObject> window;

    static ConfirmationWindow* Instance();
    void Open(const std::string& message);
    void Close();

    void Awake() override;
};

} // namespace pitlane::menus
