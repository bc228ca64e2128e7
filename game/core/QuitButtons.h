#pragma once
// The back-key target that asks to quit and the button that ends the application.

#include "engine/core/Seams.h"
#include "game/core/BackButton.h"

namespace pitlane::game {

// A back-key target that opens the quit confirmation; bound to its button's click.
class BackQuitButton : public BackButton {
  public:
    const char* TypeName() const override { return "BackQuitButton"; }

    // Opens the quit-confirmation menu; the submenu system answers when it exists, until then nothing
    // opens.
    static inline engine::Hook<void()> openExitMenu{[] {}};

    void PromptQuit();
    void Awake() override;
};

// Ends the application (bound to its button's click): the quit reaches every object, so the stored
// settings are saved as when the window closes.
class QuitButton : public engine::Component {
  public:
    const char* TypeName() const override { return "QuitButton"; }

    void Quit();
    void Awake() override;
};

} // namespace pitlane::game
