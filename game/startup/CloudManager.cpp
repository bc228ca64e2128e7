/*
 * Runs the start-up sequence and keeps the first scene from activating until proceededToGame is
 * set. StartFlow gives the loading screen that flag as its condition and starts InitAndSync, which
 * either runs to the end or stops at the terms panel. The button handlers then start InitAndSync
 * again, or finish directly through ProceedToGame. The conflict buttons finish through
 * ResolveConflict instead. Meanwhile Update moves the loading bar until the flag is set.
 */
#include "game/startup/CloudManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/startup/CloudCanvas.h"
#include "game/startup/LoadingScreen.h"

namespace pitlane::game {

engine::ProcessStatic<int> CloudManager::firstScene{GARAGE_SCENE};

std::vector<std::string> CloudManager::static_intKeys;
std::vector<std::string> CloudManager::static_floatKeys;
std::vector<std::string> CloudManager::static_stringKeys;
std::function<void(const std::string&)> CloudManager::analyticsEvent;
std::optional<CloudGameState> CloudManager::remoteGameState;
bool CloudManager::didRetrieveGameState = false;

// These statics outlive any one instance, so a process reset has to clear them; the flow's own
// flags live in the instance.
const bool CloudManager::_resetRegistered = engine::RegisterProcessReset([] {
    static_intKeys.clear();
    static_floatKeys.clear();
    static_stringKeys.clear();
    analyticsEvent = nullptr;
    remoteGameState.reset();
    didRetrieveGameState = false;
});

void CloudManager::Awake() {
    Singleton<CloudManager>::Awake();
    // A duplicate leaves before the copy, so its scene lists can't replace those of the instance
    // in use.
    if (isDuplicate()) return;
    static_intKeys = intKeys;
    static_floatKeys = floatKeys;
    static_stringKeys = stringKeys;
    // The first start is recorded once and never rewritten.
    auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>();
    if (store && !ZeltPlayerPrefs::HasKey(keys::LAUNCH_DATE))
        ZeltPlayerPrefs::SetTime(keys::LAUNCH_DATE, GameClock::UnbiasedNow());
}

void CloudManager::Start() {
    StartRoutine(StartFlow());
}

engine::Routine CloudManager::StartFlow() {
    // The condition captures a Ref instead of a bare this because the loading screen may ask after
    // this object is gone.
    if (LoadingScreen* loading = LoadingScreen::Instance())
        loading->LoadScene(*firstScene, [self = engine::Ref<CloudManager>(this)] {
            // Should the flow be gone, nothing holds the garage back any more.
            return !self || self->ProceededToGame();
        });
    // InitAndSync runs as its own routine, so the wait below doesn't delay it.
    StartRoutine(InitAndSync());
    co_await engine::Wait::Seconds(2.0);
}

engine::Routine CloudManager::InitAndSync() {
    if (ZeltPlayerPrefs::GetBool(keys::AGREED_TO_TERMS, false)) {
        skipLogin = true;
        co_await engine::Wait::Seconds(0.1);
    } else {
        PromptForTerms();
        SendAnalytics("PromptedTerms");
        // Ending here leaves proceededToGame false, so the scene stays held until a panel button
        // continues the flow.
        co_return;
    }
    co_await engine::Wait::Seconds(0.1);
    // At speed 1, progress starting from 0 gains about 0.5 during the next wait, which puts the
    // bar near 0.45 when the flow ends.
    SetTargetProgress(1, 1);
    co_await engine::Wait::Seconds(0.5);
    HideCanvas();
    proceededToGame = true;
}

void CloudManager::Update() {
    if (proceededToGame) return;
    progress = engine::MoveTowards(progress, targetProgress, engine::Time::deltaTime() * progressSpeed);
    if (LoadingScreen* loading = LoadingScreen::Instance()) loading->SetLoadingProgress(BAR_SHARE * progress);
}

// The target only rises, so a late call with a smaller amount can't pull the bar back, though its
// rate still takes effect.
void CloudManager::SetTargetProgress(float amount, float rate) {
    if (amount > targetProgress) targetProgress = amount;
    progressSpeed = rate;
}

void CloudManager::HideCanvas() {
    if (CloudCanvas* canvas = CloudCanvas::Instance()) canvas->Hide();
}

void CloudManager::SendAnalytics(const std::string& eventName) {
    if (analyticsEvent) analyticsEvent(eventName);
}

void CloudManager::AcceptTerms() {
    // The flag has to be stored before InitAndSync restarts, or the routine would take the terms
    // branch again.
    ZeltPlayerPrefs::SetBool(keys::AGREED_TO_TERMS, true);
    SendAnalytics("AgreedToTerms");
    HideCanvas();
    StartRoutine(InitAndSync());
}

void CloudManager::TryLogin() {
    HideCanvas();
    StartRoutine(InitAndSync());
}

void CloudManager::RetryConnection() {
    HideCanvas();
    StartRoutine(InitAndSync());
}

// Skipping the login doesn't skip the terms: InitAndSync still prompts for them if they were not
// accepted.
void CloudManager::SkipLogin() {
    HideCanvas();
    skipLogin = true;
    StartRoutine(InitAndSync());
}

void CloudManager::ProceedToGame() {
    HideCanvas();
    proceededToGame = true;
}

void CloudManager::SaveGameState() {
    if (!proceededToGame || skipLogin) return;
    auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>();
    if (!store) return;
    // The working snapshot is created on the first save and refilled on later ones.
    if (!workingGameState) workingGameState.emplace();
    workingGameState->FillFromStore(*store, static_intKeys, static_floatKeys, static_stringKeys);
}

void CloudManager::RetrieveGameState() {
    didRetrieveGameState = false;
}

void CloudManager::PromptForConflictResolution(const GameState* remote, const GameState* local) {
    resolvingConflict = true;
    if (CloudCanvas* canvas = CloudCanvas::Instance()) canvas->PromptConflict(remote, local);
}

void CloudManager::KeepLocalGameState() {
    // Ignores a press when no conflict is open, so a second click can't start ResolveConflict
    // twice. Nothing is written, as the store keeps its current values.
    if (!resolvingConflict) return;
    resolvingConflict = false;
    StartRoutine(ResolveConflict());
}

void CloudManager::KeepRemoteGameState() {
    if (!resolvingConflict) return;
    // The write comes before ResolveConflict, so the remote values are in the store before the
    // scene is released. Without a remote snapshot or a store, the flow still finishes.
    if (remoteGameState)
        if (auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>())
            remoteGameState->WriteToStore(*store, static_intKeys, static_floatKeys, static_stringKeys);
    resolvingConflict = false;
    StartRoutine(ResolveConflict());
}

engine::Routine CloudManager::ResolveConflict() {
    HideCanvas();
    SetTargetProgress(1, 1);
    // One second at speed 1 is about enough for progress to go from 0 to 1 before the scene is
    // released.
    co_await engine::Wait::Seconds(1.0);
    HideCanvas();
    proceededToGame = true;
}

void CloudManager::PromptForTerms() {
    if (CloudCanvas* canvas = CloudCanvas::Instance()) canvas->PromptTerms();
}

void CloudManager::PromptForLogin() {
    if (CloudCanvas* canvas = CloudCanvas::Instance()) canvas->PromptLogin();
}

void CloudManager::PromptForConnectivity() {
    if (CloudCanvas* canvas = CloudCanvas::Instance()) canvas->PromptConnectivity();
}

} // namespace pitlane::game
