/*
 * Shows a message by writing the text before switching the window object on, and hides it by
 * switching that object off; a missing text or window is skipped, and Awake replaces the shared
 * instance.
 */
#include "game/menus/ConfirmationWindow.h"

#include "engine/core/Seams.h"

namespace pitlane::menus {

namespace {
engine::ProcessStatic<engine::Ref<ConfirmationWindow>> g_instance;
} // namespace

ConfirmationWindow* ConfirmationWindow::Instance() {
    return g_instance->Get();
}

void ConfirmationWindow::Awake() {
    *g_instance = engine::Ref<ConfirmationWindow>(this);
}

void ConfirmationWindow::Open(const std::string& message) {
    if (engine::Text* t = text.Get()) t->SetText(message);
    if (engine::GameObject* w = window.Get()) w->SetActive(true);
}

void ConfirmationWindow::Close() {
    if (engine::GameObject* w = window.Get()) w->SetActive(false);
}

} // namespace pitlane::menus
