#include "game/startup/LoadingScreen.h"

#include "engine/core/Runtime.h"
#include "game/core/ZeltPlayerPrefs.h"

namespace pitlane::game {

bool LoadingScreen::_loadingScene = false;
const bool LoadingScreen::_resetRegistered = engine::RegisterProcessReset([] { _loadingScene = false; });

namespace {
// Animation events of the overlay's controller.
constexpr const char* SHOW_PANEL_EVENT = "ShowLoadingPanel";
constexpr const char* HIDE_PANEL_EVENT = "HideLoadingPanel";
} // namespace

void LoadingScreen::Awake() {
    Singleton<LoadingScreen>::Awake();
    if (isDuplicate()) return;
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    if (engine::Animator* animator = GetAnimator()) {
        animator->RegisterEvent(
            SHOW_PANEL_EVENT, [this](const engine::AnimationEventArgs&) { SetPanelShown(true); }, this);
        animator->RegisterEvent(
            HIDE_PANEL_EVENT, [this](const engine::AnimationEventArgs&) { SetPanelShown(false); }, this);
    }
    // The terms prompt is never shown in this build, and the review offer counts as seen.
    ZeltPlayerPrefs::SetBool(keys::AGREED_TO_TERMS, true);
    ZeltPlayerPrefs::SetBool(keys::REVIEW_OFFER_SHOWN, true);
}

engine::Animator* LoadingScreen::GetAnimator() {
    if (!_animatorLookedUp) {
        _animatorLookedUp = true;
        _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    }
    return _animator.Get();
}

void LoadingScreen::SetPanelShown(bool shown) {
    if (engine::GameObject* p = panel.Get()) p->SetActive(shown);
}

void LoadingScreen::Show() {
    engine::Animator* animator = GetAnimator();
    if (animator && animator->controllerDef())
        animator->SetBool(ACTIVE_PARAM, true);
    else
        SetPanelShown(true); // no animation data: show the overlay at once
}

void LoadingScreen::Hide() {
    engine::Animator* animator = GetAnimator();
    if (animator && animator->controllerDef())
        animator->SetBool(ACTIVE_PARAM, false);
    else
        SetPanelShown(false);
}

void LoadingScreen::SetLoadingProgress(float amount) {
    if (engine::Image* fill = progressFill.Get()) fill->SetFillAmount(amount);
}

void LoadingScreen::LoadScene(int sceneBuildIndex, SceneLoadCondition loadCondition) {
    if (_loadingScene) return;
    StartRoutine(LoadingRoutine(sceneBuildIndex, std::move(loadCondition)));
}

engine::Routine LoadingScreen::LoadingRoutine(int sceneBuildIndex, SceneLoadCondition loadCondition) {
    _loadingScene = true;
    // Should the routine end early (its object destroyed), the flag must not stay set for good.
    struct LoadingFlagGuard {
        ~LoadingFlagGuard() { _loadingScene = false; }
    } guard;
    SetLoadingProgress(_firstLoad ? FIRST_LOAD_FILL : 0.0f);
    Show();
    co_await engine::Wait::Seconds(SHOW_SECONDS);

    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(sceneBuildIndex);
    if (loadCondition) load->allowSceneActivation = false;
    while (!load->isDone()) {
        if (loadCondition && !load->allowSceneActivation && loadCondition())
            load->allowSceneActivation = true;
        // The first load leaves the bar to the start-up flow while the scene is held at 0.9.
        if (!_firstLoad || load->progress() > 0.9f) SetLoadingProgress(load->progress());
        co_await engine::Wait::NextFrame();
    }

    SetLoadingProgress(1);
    co_await engine::Wait::Seconds(HOLD_AFTER_LOAD_SECONDS);
    Hide();
    _firstLoad = false;
}

} // namespace pitlane::game
