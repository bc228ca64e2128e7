/*
 * Connects the button on the same object, if there is one, to its action on waking: one class
 * opens the exit menu, the other quits the application.
 */
#include "game/core/QuitButtons.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"

namespace pitlane::game {

// ---- BackQuitButton ----

void BackQuitButton::Awake() {
    if (engine::Button* button = GetComponent<engine::Button>())
        button->onClick.AddListener(this, [this] { PromptQuit(); });
}

void BackQuitButton::PromptQuit() {
    openExitMenu();
}

// ---- QuitButton ----

void QuitButton::Awake() {
    if (engine::Button* button = GetComponent<engine::Button>())
        button->onClick.AddListener(this, [this] { Quit(); });
}

void QuitButton::Quit() {
    engine::Runtime& rt = engine::Runtime::Current();
    // Further clicks do not send the quit again.
    if (!rt.quitRequested()) rt.SendApplicationQuit();
}

} // namespace pitlane::game
