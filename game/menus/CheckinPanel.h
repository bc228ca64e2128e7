#pragma once
// The daily check-in: seven day cells of gems. The player claims today's cell once per calendar day of
// the device clock, or claims it doubled by watching a rewarded video; the cycle starts again at cell
// 1 after every seventh claim, and days without a claim do not advance it. The state lives in the
// stored keys "Checkin_Day" (claims so far) and "Checkin_Day_On<yyyy-MM-dd>" (that day was claimed).
// The buttons are told apart by their object's name ("ADBtn", "X", "Btn").

#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Ui.h"
#include "game/menus/MenuShells.h"

#include <string>
#include <vector>

namespace pitlane::menus {

class CheckinPanel : public SubmenuShell {
  public:
    static constexpr const char* AD_BUTTON_NAME = "ADBtn";
    static constexpr const char* CLOSE_BUTTON_NAME = "X";
    static constexpr const char* CLAIM_BUTTON_NAME = "Btn";
    static constexpr const char* DOUBLE_SIGN_IN_EVENT = "Double_Sign_in";

    const char* TypeName() const override { return "CheckinPanel"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Announced after a claim (the onboarding's check-in step waits for it).
    static inline engine::Signal<> checkedIn;

    // ---- scene data (the panel is the shell's ui, and carries this component) ----
    engine::Ref<engine::Button> AdBtn;
    engine::Ref<engine::Button> X;
    engine::Ref<engine::Button> Btn;
    // The day cells in order: child 0 holds the reward label, child 1 the claimed mark.
    std::vector<engine::Ref<engine::GameObject>> DyaTrf;
    // Gems of each cell, in cell order.
    std::vector<int> Reward;

    // Whether today's cell can still be claimed (the garage start opens the panel then).
    bool TodayUnclaimed() const { return !ToCheckDay(true); }
    // Today's cell, 1 to the number of cells.
    int GetCheckiGinDay() const;
    // isOn: whether today is claimed. Otherwise records today's claim and returns false.
    bool ToCheckDay(bool isOn) const;
    // A button of the panel, by its object's name.
    void OnClick(engine::Button* button);
    // Draws the cells, the marks and the claim buttons for today.
    void Refresh();

    // The date part of today's key, "2026-12-17".
    static std::string DateKeyPart(engine::DateTime date);

    void Start() override;
    void OnEnable() override;

  private:
    // Pays today's cell (times factor) once: nothing when today is already claimed.
    bool Claim(int factor);
    void Hide();
    // The close button: the panel and, when it is the check-in submenu that is up, the navigator.
    void Close();
};

} // namespace pitlane::menus
