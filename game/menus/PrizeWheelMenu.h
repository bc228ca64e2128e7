#pragma once
// The prize wheel (the navigator's VIP menu): a six-slot wheel that spins for 10 gems or for a
// rewarded video, the video draw then cooling down for 5 minutes of device time. The spin turns the
// wheel twenty times in 5 s and stops on a slot chosen by the slots' chances; a popup names the prize
// and its claim button pays it: hours of the earning track's coins, gems, or a multiplier of the next
// race's coin reward kept in "level_reward_amount" for the race.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "engine/platform/DateTime.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/menus/MenuShells.h"
#include "game/menus/RewardsData.h"

#include <vector>

namespace pitlane::game {
class ImageChangeComponent;
}

namespace pitlane::menus {

class PrizeWheelMenu : public SubmenuShell {
  public:
    static constexpr const char* OPEN_VIP_TRIGGER = "Open_VIP";
    static constexpr const char* BOUGHT_TRIGGER = "Bought";
    static constexpr const char* FREE_TEXT = "免 费";
    static constexpr double DRAW_PRICE = 10;
    static constexpr double VIDEO_COOLDOWN_MINUTES = 5;
    static constexpr float SPIN_SECONDS = 5;
    static constexpr float SLOT_DEGREES = 60;
    static constexpr float SPIN_TURNS_DEGREES = 7200; // twenty turns before the slot

    const char* TypeName() const override { return "PrizeWheelMenu"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Announced when a spin's prize is shown (the onboarding's wheel steps wait for it).
    static inline engine::Signal<> prizeShown;

    // ---- scene data (the menu canvas is the shell's ui) ----
    engine::Ref<engine::GameObject> vipParticles;
    engine::Ref<game::ImageChangeComponent> nonVipUI; // the free-draw element: Type_1 free, Type_2 cooling
    engine::Ref<engine::GameObject> vipUI;
    engine::Ref<engine::Button> drawVideoBtn;
    engine::Ref<engine::Button> drawDiamondBtn;
    engine::Ref<engine::Transform> wheel;
    engine::Ref<engine::GameObject> popup;
    engine::Ref<game::ImageChangeComponent> rewardItem; // Type_1 coins, Type_2 gems, Type_3 multiplier
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::Text> RewardText;
    // The slots in artwork order (slot i stops at 60 x i degrees).
    std::vector<WheelSlot> slots = RewardsData::BuiltIn().wheel;
    // A forced slot; -1 draws at random.
    int index = -1;

    // ---- state ----
    float _timerSeconds = 0;
    engine::DateTime timer;
    bool isCountDown = false;
    DrawType currDrawType = DrawType::Null;
    bool isStartCountDown = false;
    float downTimer = 0;
    double rewardCoin = 0;
    double rewardJewel = 0;
    bool isClose = true;
    int endAngle = 0;

    static PrizeWheelMenu* Instance();

    void Open(bool opening) override;
    // The gem draw: 10 gems, then a spin; nothing with fewer gems or while a spin runs.
    void DiamondDraw();
    // The video draw: a finished video starts the cooldown and a spin; nothing while it cools down.
    void PurchaseSuccess();
    // Spins the wheel to a drawn slot.
    void Draw();
    // The slot of a draw: index itself unless -1, else a random slot by the chances.
    int SetProbability(int forced) const;
    // The slot holding the draw value r (0..99) by the chances.
    int SlotOfDraw(int r) const;
    // End of the spin: the draw buttons come back (the video one only once its cooldown is over) and the
    // popup names the prize.
    void Finish();
    // The popup's claim button: pays the prize shown.
    void GetReward();
    void ClosePopup();
    void StopSparkles();
    void VIPBought();
    bool spinning() const { return _spinning; }

    void Awake() override;
    void Update() override;

  protected:
    void OnOpened() override;

  private:
    // Seconds from now (device clock) to the stored end of the video cooldown; an unreadable stored
    // text counts as a cooldown that is over.
    float StoredCooldownSeconds() const;
    void ShowFree();
    void SetDrawButtons();

    bool _spinning = false;
};

} // namespace pitlane::menus
