/*
 * Handles a few scene-object behaviours: quit prompts, quitting, platform-dependent objects,
 * screen captures and pointer lookup. The two quit buttons hook their own method to the click of a
 * Button on the same object in Awake, and without a Button they do nothing. PromptQuit only calls
 * a replaceable hook, while Quit goes straight to the runtime.
 */
#include "game/core/SceneHelpers.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/ui/Button.h"
#include "game/core/GamePaths.h"
#include "game/core/Util.h"

#include <fmt/format.h>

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
    // A second click while a quit is already under way must not send the quit to the objects
    // again.
    if (!rt.quitRequested()) rt.SendApplicationQuit();
}

// ---- PlatformDependentObject ----

void PlatformDependentObject::Awake() {
    if (android) return;
    // Switched off first: the destroy waits for the end of the frame, and nothing on the object may
    // start meanwhile.
    gameObject()->SetActive(false);
    engine::Destroy(gameObject());
}

// ---- Screenshot ----

std::string Screenshot::FileName(int number) {
    return fmt::format("Screen_{}.png", number);
}

void Screenshot::Update() {
    if (!engine::Input::GetKeyDown(CAPTURE_KEY)) return;
    const std::filesystem::path file =
        GamePaths::DataDir() / FileName(Util::Random().Range(0, FILE_NUMBER_LIMIT));
    auto* capture = engine::Runtime::Current().GetService<engine::ScreenCapture>();
    if (!capture) {
        engine::LogSink::Warning(fmt::format("no screen to capture to {}", file.string()));
        return;
    }
    capture->Capture(file);
}

// ---- ZeltStandaloneInputModule ----

engine::GameObject* ZeltStandaloneInputModule::GameObjectUnderPointer(int pointerId) const {
    // There is no fallback to the primary pointer: a finger id such as 0 gives null even while the
    // mouse is over an object.
    if (pointerId != PRIMARY_POINTER) return nullptr;
    return pointer().pointerCurrentRaycast.gameObject.Get();
}

} // namespace pitlane::game
