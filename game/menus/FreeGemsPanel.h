#pragma once
// The free-gems panel of the premium-currency menu (also shown in the store while a big offer exists):
// 10 gems for a rewarded video, then a 5-minute wait of device time counted down on its button. The
// time from which the next video is free is kept under "Player_Data_Time_Ones".

#include "engine/core/GameObject.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Ui.h"
#include "game/menus/MenuShells.h"

namespace pitlane::menus {

class FreeGemsPanel : public SubmenuShell {
  public:
    static constexpr double VIDEO_GEMS = 10;
    static constexpr double WAIT_MINUTES = 5;
    static constexpr const char* FREE_TEXT = "免费";
    static constexpr const char* IMMEDIATE_DIAMONDS_EVENT = "Immediate_diamonds";
    static constexpr engine::Color WAITING_COLOR{0.5f, 0.3f, 0.16f, 1};

    const char* TypeName() const override { return "FreeGemsPanel"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data (the panel is the shell's ui, and carries this component) ----
    engine::Ref<engine::Button> adBtn;
    engine::Ref<engine::Button> XBtn;
    engine::Ref<engine::Text> adDiamondText;
    engine::Ref<engine::Text> btnText;

    // Whether the video is free now; a first look stores now (the first video is free).
    bool GetTimeNum() const;
    // Colours the video button by whether it is free and redraws its countdown.
    void AdBtnColor();
    // The video button: a finished video pays 10 gems and starts the wait.
    void ADOcclick();
    // Seconds until the next free video (0 when free); an unreadable stored time counts as free.
    double SecondsLeft() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    // Redraws the button's label once: the wait as 00:04:59, or "免费".
    void DoncnTime();
    void Hide();
    // The close button: the panel and, when it is the premium-currency submenu that is up, the navigator.
    void Close();

    float _sinceTick = 0;
};

} // namespace pitlane::menus
