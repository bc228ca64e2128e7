#pragma once
// The start-up flow: asks the loading screen to load the garage with its activation held, drives the
// progress bar through a short fixed sequence of waits and then lets the garage activate. Also records
// the first start ("launchDate"). The panel buttons of the cloud canvas call into it.

#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "game/core/Singleton.h"
#include "game/startup/CloudGameState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::game {

class CloudManager : public Singleton<CloudManager> {
  public:
    const char* TypeName() const override { return "CloudManager"; }

    // Share of the bar that the flow's progress fills.
    static constexpr float BAR_SHARE = 0.9f;
    static constexpr int GARAGE_SCENE = 1;
    // The scene the flow opens: the garage, unless a developer option asks for another.
    static engine::ProcessStatic<int> firstScene;

    // Shown progress, 0..1, moving towards targetProgress at progressSpeed per second.
    float progress = 0;
    float targetProgress = 0;
    float progressSpeed = 0.1f;
    // Set when the terms were already accepted or the player skipped the login.
    bool skipLogin = false;
    // The flow is finished: releases the garage scene and stops the progress drive. Never cleared.
    bool proceededToGame = false;

    // Scene data: the key lists of the cloud-save snapshot, copied to the class-wide lists at creation.
    std::vector<std::string> intKeys;
    std::vector<std::string> floatKeys;
    std::vector<std::string> stringKeys;
    static std::vector<std::string> static_intKeys;
    static std::vector<std::string> static_floatKeys;
    static std::vector<std::string> static_stringKeys;

    // The cloud-save snapshot. No save service sets the remote copy or opens the conflict prompt yet.
    using GameState = CloudGameState;
    static std::optional<GameState> remoteGameState;
    static bool didRetrieveGameState;
    std::optional<GameState> workingGameState;
    bool resolvingConflict = false;

    // Takes the local snapshot, once the flow has proceeded and the player did not skip the login.
    void SaveGameState();
    void RetrieveGameState();
    void PromptForConflictResolution(const GameState* remote, const GameState* local);
    void KeepLocalGameState();
    // Writes the remote snapshot (if one is held) into the store, on the snapshot's own key lists.
    void KeepRemoteGameState();

    // Where the flow's analytics events go ("AgreedToTerms", "PromptedTerms"); set by the analytics
    // layer, empty until then.
    static std::function<void(const std::string& eventName)> analyticsEvent;

    // The load condition the flow hands to the loading screen.
    bool ProceededToGame() const { return proceededToGame; }
    // Raises targetProgress to amount if that is higher, and sets the speed.
    void SetTargetProgress(float amount, float rate);

    // Panel buttons.
    void AcceptTerms();
    void TryLogin();
    void RetryConnection();
    void SkipLogin();
    void ProceedToGame();

    void PromptForTerms();
    void PromptForLogin();
    void PromptForConnectivity();
    bool ShouldShowTermsOfService() const { return true; }
    void QuitAndGoToStorePage() {}
    void ShowSuccessUI() {}
    void ShowSyncingUI() {}
    void ShowConnectingUI() {}

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine StartFlow();
    engine::Routine InitAndSync();
    engine::Routine ResolveConflict();
    void HideCanvas();
    static void SendAnalytics(const std::string& eventName);

    static const bool _resetRegistered;
};

} // namespace pitlane::game
