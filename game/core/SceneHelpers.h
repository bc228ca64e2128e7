#pragma once
// Small components placed on scene objects: the back button that asks to quit, the quit button, an
// object kept only on some platforms, the developer screenshot key, and the input module that reports
// the object under a pointer.

#include "engine/core/Input.h"
#include "engine/core/Seams.h"
#include "engine/ui/EventSystem.h"
#include "game/core/BackButton.h"

#include <string>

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

// An object kept only on the platforms it is marked for: without `android` it is gone at creation,
// before any of its other components start.
class PlatformDependentObject : public engine::Component {
  public:
    const char* TypeName() const override { return "PlatformDependentObject"; }

    // Scene data.
    bool android = false;
    bool ios = false; // not consulted

    void Awake() override;
};

// Developer screen capture: when the capture key goes down, saves "Screen_<0..999998>.png" into the
// data folder (the working folder when the host set none) through the screen-capture service.
class Screenshot : public engine::Component {
  public:
    // The engine's keyboard has no letter keys; the capture key is the developer key F12.
    static constexpr engine::KeyCode CAPTURE_KEY = engine::KeyCode::F12;
    static constexpr int FILE_NUMBER_LIMIT = 999999;

    const char* TypeName() const override { return "Screenshot"; }

    // The file name of a capture with this number.
    static std::string FileName(int number);

    void Update() override;
};

// The event system the game uses; adds the query for the object under a pointer.
class ZeltStandaloneInputModule : public engine::EventSystem {
  public:
    // The id of the primary pointer (the touch or mouse).
    static constexpr int PRIMARY_POINTER = -1;

    const char* TypeName() const override { return "ZeltStandaloneInputModule"; }

    // The object hit by the current raycast of that pointer's last event; null when the pointer has
    // had no event (only the primary pointer exists).
    engine::GameObject* GameObjectUnderPointer(int pointerId) const;
    engine::GameObject* GameObjectUnderPointer() const { return GameObjectUnderPointer(PRIMARY_POINTER); }
};

} // namespace pitlane::game
