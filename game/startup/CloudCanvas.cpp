/*
 * Shows one of several cloud-save panels in a shared window. ShowPanel and PromptConflict store
 * the wanted panel in showObj and call Refresh, which sets animator parameters; the animation's
 * events then call back to open or close the window and to swap panels. Without animation data,
 * Refresh and Hide do the same work at once. PromptConflict also fills in the texts that compare
 * the local and remote saves.
 */
#include "game/startup/CloudCanvas.h"

#include "game/core/GameClock.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/startup/CloudGameState.h"

#include <cmath>

namespace pitlane::game {

void CloudCanvas::Awake() {
    Singleton<CloudCanvas>::Awake();
    // A duplicate must not register handlers, since they capture this and would act on the wrong
    // canvas.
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
    // The flag records that the lookup took place, so a missing animator is not searched for
    // again. An Animator added after the first call goes unnoticed.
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
    // The old value is read before it is set. A closed canvas thus just opens, while an open one
    // gets the refresh trigger; in the other order each opening would fire the trigger too.
    if (animator->GetBool(SHOW_PARAM)) animator->SetTrigger(REFRESH_TRIGGER);
    animator->SetBool(SHOW_PARAM, true);
}

void CloudCanvas::Hide() {
    engine::Animator* animator = GetAnimator();
    if (!animator || !animator->controllerDef()) {
        SetWindowOpen(false);
        return;
    }
    // showObj keeps its panel. With an animator the window itself stays active until the close
    // event arrives.
    animator->SetBool(SHOW_PARAM, false);
}

void CloudCanvas::UpdateVisual() {
    // A new panel has to be added to this list. Otherwise it would still be shown through showObj
    // but not switched off when another one follows.
    const engine::Ref<engine::GameObject>* panels[] = {&expansionObj,    &connectingObj, &loginObj,
                                                       &syncingObj,      &conflictObj,   &successObj,
                                                       &connectivityObj, &termsObj};
    engine::GameObject* shown = showObj.Get();
    for (const auto* panelRef : panels)
        if (engine::GameObject* p = panelRef->Get(); p && p != shown) p->SetActive(false);
    // With showObj empty, the loop has switched off every listed panel and none is shown.
    if (shown) shown->SetActive(true);
}

bool CloudCanvas::IsPromptingForLogin() const {
    const engine::GameObject* login = loginObj.Get();
    // Asks the panel itself and not showObj, which already names the next panel while the
    // animation has yet to swap them.
    return login && login->activeInHierarchy();
}

namespace {

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

// A money text of the snapshot, "0" when it does not parse.
std::string MoneyText(const CloudGameState& state, const StoredKey& key) {
    // The amount is stored as text, and a missing key reads as empty. Infinite values are also
    // shown as "0".
    std::string stored = state.GetString(key.name, "");
    if (stored.empty()) return "0";
    double value = ZeltPlayerPrefs::TextToDouble(stored);
    if (!std::isfinite(value)) return "0";
    return Util::FormattedCurrency(value, true);
}

} // namespace

std::string CloudCanvas::AgeText(engine::TimeSpan age) {
    // A save time ahead of the clock gives a negative age, which gets the same text as one under
    // 20 seconds.
    if (age.Ticks() < 0) return Localizer::String("qz_14");
    const auto totalSeconds = static_cast<long long>(age.TotalSeconds());
    // Only the largest unit that fits is named: 100000 seconds are 1 day and 3 hours, and the
    // result is the one-day text.
    const long long days = totalSeconds / 86400;
    const long long hours = totalSeconds / 3600 % 24;
    const long long minutes = totalSeconds / 60 % 60;
    const long long seconds = totalSeconds % 60;
    auto with = [](const char* key, long long n) { return Localizer::String(key, false, {std::to_string(n)}); };
    // Whole weeks are counted from day 14, so the number is at least 2: 20 days give 2. Days 8 to
    // 13 share one text without a number, and 7 days still count as days.
    if (days > 13) return with("qz_7", days / 7);
    if (days >= 8) return Localizer::String("qz_6");
    if (days >= 2) return with("qz_9", days);
    if (days == 1) return Localizer::String("qz_8");
    if (hours >= 2) return with("qz_11", hours);
    if (hours == 1) return Localizer::String("qz_10");
    if (minutes >= 2) return with("qz_13", minutes);
    if (minutes == 1) return Localizer::String("qz_12");
    if (seconds >= 20) return with("qz_15", seconds);
    return Localizer::String("qz_14");
}

void CloudCanvas::PromptConflict(const CloudGameState* remote, const CloudGameState* local) {
    if (local) {
        SetText(localConflict_buttonText, Localizer::String("qz_18"));
        SetText(localConflict_title, Localizer::String("qz_4"));
        SetText(localConflict_totalCoins, MoneyText(*local, keys::TOTAL_COIN_EARNINGS));
        SetText(localConflict_currentCoins, MoneyText(*local, keys::NUM_COINS));
        // The stored level starts at 0 and is shown from 1, so a save without the key shows level
        // 1.
        SetText(localConflict_carLevel,
                std::to_string(local->GetInt(keys::HIGHEST_MERGE_UNLOCK.name, 0) + 1));
    } else {
        // With no local save there is nothing to compare: its block is hidden and the button gets
        // a different text.
        if (engine::GameObject* obj = localConflictObj.Get()) obj->SetActive(false);
        SetText(localConflict_buttonText, Localizer::String("qz_17"));
    }
    if (remote) {
        const std::string age = AgeText(GameClock::UnbiasedNow() - remote->saveTime);
        // An empty age text, as from an empty translation, selects the title without an age.
        SetText(remoteConflict_title,
                age.empty() ? Localizer::String("qz_16") : Localizer::String("qz_5", false, {age}));
        SetText(remoteConflict_totalCoins, MoneyText(*remote, keys::TOTAL_COIN_EARNINGS));
        SetText(remoteConflict_currentCoins, MoneyText(*remote, keys::NUM_COINS));
        SetText(remoteConflict_carLevel,
                std::to_string(remote->GetInt(keys::HIGHEST_MERGE_UNLOCK.name, 0) + 1));
    }
    // Comes last, so the texts are already in place when the panel appears, even on the immediate
    // path without animation.
    showObj = conflictObj;
    Refresh();
}

} // namespace pitlane::game
