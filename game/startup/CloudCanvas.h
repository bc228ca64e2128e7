#pragma once
// The start-up flow's panel canvas: one of eight panels (terms, login, connecting, ...) shown at a time
// through its animator (bool "show", trigger "refresh"); the animation switches panels by calling
// UpdateVisual. The cloud-save conflict panel's texts are filled elsewhere.

#include "engine/anim/Animator.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"

namespace pitlane::game {

struct CloudGameState;

class CloudCanvas : public Singleton<CloudCanvas> {
  public:
    static constexpr const char* SHOW_PARAM = "show";
    static constexpr const char* REFRESH_TRIGGER = "refresh";
    // Animation events: the panel switch, and the whole canvas opening and closing.
    static constexpr const char* UPDATE_VISUAL_EVENT = "UpdateVisual";
    static constexpr const char* OPEN_EVENT = "OpenCloudWindow";
    static constexpr const char* CLOSE_EVENT = "CloseCloudWindow";

    const char* TypeName() const override { return "CloudCanvas"; }

    // Scene data: the panels.
    engine::Ref<engine::GameObject> expansionObj;
    engine::Ref<engine::GameObject> connectingObj;
    engine::Ref<engine::GameObject> loginObj;
    engine::Ref<engine::GameObject> syncingObj;
    engine::Ref<engine::GameObject> conflictObj;
    engine::Ref<engine::GameObject> successObj;
    engine::Ref<engine::GameObject> connectivityObj;
    engine::Ref<engine::GameObject> termsObj;
    // Scene data: the object holding the panels, shown while the canvas is open.
    engine::Ref<engine::GameObject> window;
    // The panel to show.
    engine::Ref<engine::GameObject> showObj;
    // Scene data: the conflict panel's texts; a missing one is skipped.
    engine::Ref<engine::Text> remoteConflict_title;
    engine::Ref<engine::Text> remoteConflict_totalCoins;
    engine::Ref<engine::Text> remoteConflict_currentCoins;
    engine::Ref<engine::Text> remoteConflict_carLevel;
    engine::Ref<engine::GameObject> localConflictObj;
    engine::Ref<engine::Text> localConflict_title;
    engine::Ref<engine::Text> localConflict_totalCoins;
    engine::Ref<engine::Text> localConflict_currentCoins;
    engine::Ref<engine::Text> localConflict_carLevel;
    engine::Ref<engine::Text> localConflict_buttonText;

    // Fills the conflict panel from the two snapshots (the local one may be missing) and shows it.
    void PromptConflict(const CloudGameState* remote, const CloudGameState* local);
    // The age text of a snapshot taken `age` ago (empty when there is nothing to say).
    static std::string AgeText(engine::TimeSpan age);

    void ShowExpansion() { ShowPanel(expansionObj); }
    void ShowConnecting() { ShowPanel(connectingObj); }
    void PromptLogin() { ShowPanel(loginObj); }
    void ShowSyncing() { ShowPanel(syncingObj); }
    void ShowSuccess() { ShowPanel(successObj); }
    void PromptConnectivity() { ShowPanel(connectivityObj); }
    void PromptTerms() { ShowPanel(termsObj); }

    // Fires "refresh" when "show" is already true, then sets "show".
    void Refresh();
    // Clears "show".
    void Hide();
    // Activates showObj and deactivates the other seven panels (called by the animation).
    void UpdateVisual();
    bool IsPromptingForLogin() const;

    void Awake() override;

  private:
    void ShowPanel(const engine::Ref<engine::GameObject>& target);
    engine::Animator* GetAnimator();
    void SetWindowOpen(bool open);

    bool _animatorLookedUp = false;
    engine::Ref<engine::Animator> _animator;
};

} // namespace pitlane::game
