/*
 * Sends each toast request through a class-wide hook to the scene's instance, which fills the
 * label, shows the panel and starts the clip. Update then watches the clip and hides the panel
 * once it has stopped.
 */
#include "game/menus/InfoAnimController.h"

#include "game/core/Localizer.h"

namespace pitlane::menus {

void InfoAnimController::Awake() {
    Singleton<InfoAnimController>::Awake();
    // A duplicate must leave before the hook is set, or requests could go to the wrong instance.
    if (isDuplicate()) return;
    // A stand-in registered first (a test recording toasts) keeps the hook.
    if (!showInfo.IsSet()) showInfo.Set(this, [this](const std::string& message) { Play(message); });
}

void InfoAnimController::ShowNotEnoughCoins() {
    ShowInfo(game::Localizer::String(NOT_ENOUGH_COINS_TEXT));
}
void InfoAnimController::ShowNotEnoughGems() {
    ShowInfo(game::Localizer::String(NOT_ENOUGH_GEMS_TEXT));
}
void InfoAnimController::ShowNoVideoAvailable() {
    ShowInfo(game::Localizer::String(NO_VIDEO_TEXT));
}

void InfoAnimController::Play(const std::string& message) {
    _lastText = message;
    if (engine::Text* label = text.Get()) label->SetText(message);
    // The panel is shown and the clip started in the same call, so Update does not find an active
    // panel with an idle player in between.
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    if (engine::OneClipPlayer* player = anim.Get()) player->Play();
}

void InfoAnimController::Update() {
    engine::GameObject* p = panel.Get();
    const engine::OneClipPlayer* player = anim.Get();
    if (p && player && p->activeSelf() && !player->isPlaying()) p->SetActive(false);
}

void InfoAnimController::Describe(nlohmann::ordered_json& out) const {
    out["lastText"] = _lastText;
}

} // namespace pitlane::menus
