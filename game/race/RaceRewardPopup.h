#pragma once
// The race-rewards popup of the garage: shows the won race's rewards (times the doubling video's
// factor and the prize wheel's factor) and the first-place bonus, and pays exactly the amounts it
// shows through the currency fly-ins when the player accepts. The accept button works once per
// showing: a second tap, or an animation event meeting a tap, pays nothing more.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"
#include "game/race/RaceBoardData.h"

#include <nlohmann/json.hpp>

namespace pitlane::race {

class RaceRewardsPopup : public engine::Component {
  public:
    static constexpr const char* OPEN_BOOL = "Open";
    static constexpr const char* ACCEPT_TRIGGER = "Accept";
    static constexpr int DOUBLE_FACTOR = 5; // the doubling video multiplies the first reward by 5

    // What one showing pays, fixed when it opens.
    struct Payout {
        RewardType reward1Type = RewardType::NONE;
        double reward1 = 0;
        RewardType reward2Type = RewardType::NONE;
        double reward2 = 0;
        int bonusGems = 0;
    };

    const char* TypeName() const override { return "RaceRewardsPopup"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::Image> reward1Image, reward2Image, reward3Image;
    engine::Ref<engine::Text> reward1Text, reward2Text, reward3Text;
    engine::Ref<engine::GameObject> acceptWindow;
    engine::Ref<engine::Button> acceptButton;
    engine::Ref<engine::Animator> raceRewardsAnim;
    // Reward pictures by reward type (the race menu's table).
    std::vector<std::string> rewardSprites;

    // ---- run-time ----
    static bool isPopup();
    RaceInfo info;
    int mult = 1;
    int bonus = 0;

    static RaceRewardsPopup* Instance();
    void ShowRaceRewardsWindow(const RaceInfo& raceInfo);
    void PressedAccept(bool skipAnimations);
    void CallClosePopup();
    void PlayOpenSound();
    void PlayCloseSound();
    // The amounts the current showing pays (and shows).
    const Payout& payout() const { return _payout; }
    bool paid() const { return _paid; }

    void Awake() override;

  private:
    engine::Routine ClosePopup();
    Payout _payout;
    bool _paid = true;
};

} // namespace pitlane::race
