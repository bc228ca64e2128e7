#pragma once
// The boss-race popup: the boss race's car, opponent and reward line with a start button, over the
// paused board. Its start asks the navigator's debounced race route for the boss slot (entry price,
// then the race).

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

#include <string>

namespace pitlane::race {

class BossRacePopup : public engine::Component {
  public:
    const char* TypeName() const override { return "BossRacePopup"; }

    // ---- scene data ----
    engine::Ref<engine::Text> carInfo, rewardInfo;
    engine::Ref<engine::Image> carImg;
    engine::Ref<engine::Button> startRaceBtn;
    engine::Ref<engine::Button> closeBtn; // optional

    void Init(const std::string& car, const std::string& info, const std::string& reward);
    void StartRace();
    void Close();

    void Awake() override;
    void Start() override;
};

} // namespace pitlane::race
