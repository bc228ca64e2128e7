#pragma once
// The loading overlay with its progress bar. It stays alive across scene loads and runs every scene
// change: it shows itself, loads the scene (holding its activation until a condition allows it when
// one is given), fills the bar and hides a second after the load is done. While a load runs,
// IsLoadingScene() is true and further loads are dropped.

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "game/core/Singleton.h"

#include <functional>

namespace pitlane::game {

class LoadingScreen : public Singleton<LoadingScreen> {
  public:
    using SceneLoadCondition = std::function<bool()>;

    // Seconds the overlay shows before the load begins, and after it is done.
    static constexpr float SHOW_SECONDS = 0.4f;
    static constexpr float HOLD_AFTER_LOAD_SECONDS = 1.0f;
    // The bar on the first load of the process, before the start-up flow drives it.
    static constexpr float FIRST_LOAD_FILL = 0.5f;
    static constexpr const char* ACTIVE_PARAM = "Active";

    const char* TypeName() const override { return "LoadingScreen"; }

    // Scene data.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> progressFill;

    // True from the first step of a loading routine until its end.
    static bool IsLoadingScene() { return _loadingScene; }

    // Loads the scene of this build index, replacing the current one; dropped while a load runs. With a
    // condition the new scene activates only once the condition returns true.
    void LoadScene(int sceneBuildIndex, SceneLoadCondition loadCondition = {});
    // The animator's "Active": shows or hides the overlay.
    void Show();
    void Hide();
    // The bar's fill, 0..1.
    void SetLoadingProgress(float amount);

    void Awake() override;

  private:
    engine::Routine LoadingRoutine(int sceneBuildIndex, SceneLoadCondition loadCondition);
    engine::Animator* GetAnimator();
    void SetPanelShown(bool shown);

    static bool _loadingScene;
    static const bool _resetRegistered;
    bool _firstLoad = true;
    bool _animatorLookedUp = false;
    engine::Ref<engine::Animator> _animator;
};

} // namespace pitlane::game
