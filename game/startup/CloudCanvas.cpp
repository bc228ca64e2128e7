#include "game/startup/CloudCanvas.h"

namespace pitlane::game {

void CloudCanvas::Awake() {
    Singleton<CloudCanvas>::Awake();
    if (isDuplicate()) return;
    if (engine::Animator* animator = GetAnimator()) {
        animator->RegisterEvent(
            UPDATE_VISUAL_EVENT, [this](const engine::AnimationEventArgs&) { UpdateVisual(); }, this);
        animator->RegisterEvent(
            OPEN_EVENT, [this](const engine::AnimationEventArgs&) { SetWindowOpen(true); }, this);
        animator->RegisterEvent(
            CLOSE_EVENT, [this](const engine::AnimationEventArgs&) { SetWindowOpen(false); }, this);
    }
}

engine::Animator* CloudCanvas::GetAnimator() {
    if (!_animatorLookedUp) {
        _animatorLookedUp = true;
        _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    }
    return _animator.Get();
}

void CloudCanvas::SetWindowOpen(bool open) {
    if (engine::GameObject* w = window.Get()) w->SetActive(open);
}

void CloudCanvas::ShowPanel(const engine::Ref<engine::GameObject>& target) {
    showObj = target;
    Refresh();
}

void CloudCanvas::Refresh() {
    engine::Animator* animator = GetAnimator();
    if (!animator || !animator->controllerDef()) {
        // No animation data: switch at once.
        SetWindowOpen(true);
        UpdateVisual();
        return;
    }
    if (animator->GetBool(SHOW_PARAM)) animator->SetTrigger(REFRESH_TRIGGER);
    animator->SetBool(SHOW_PARAM, true);
}

void CloudCanvas::Hide() {
    engine::Animator* animator = GetAnimator();
    if (!animator || !animator->controllerDef()) {
        SetWindowOpen(false);
        return;
    }
    animator->SetBool(SHOW_PARAM, false);
}

void CloudCanvas::UpdateVisual() {
    const engine::Ref<engine::GameObject>* panels[] = {&expansionObj,    &connectingObj, &loginObj,
                                                       &syncingObj,      &conflictObj,   &successObj,
                                                       &connectivityObj, &termsObj};
    engine::GameObject* shown = showObj.Get();
    for (const auto* panelRef : panels)
        if (engine::GameObject* p = panelRef->Get(); p && p != shown) p->SetActive(false);
    if (shown) shown->SetActive(true);
}

bool CloudCanvas::IsPromptingForLogin() const {
    const engine::GameObject* login = loginObj.Get();
    return login && login->activeInHierarchy();
}

} // namespace pitlane::game
