#pragma once
// One slot of the race board: its race record, generated from the player's best car and kept in the
// stored slot keys ("race{0}Time", "raceEvent{0}CarLevel", ...), its rollover time, and its drawing
// (opponent car, rewards, timer or boss line). Pressing its button charges what the race costs and
// starts the race through the menu.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Ui.h"
#include "game/core/StoredKeys.h"
#include "game/race/RaceBoardData.h"

#include <nlohmann/json.hpp>

namespace pitlane::race {

class RaceMenu;
class RaceRewardsPopup;

class RaceEvent : public engine::Component {
  public:
    static constexpr int BOSS_INDEX_UNKNOWN = -69;
    static constexpr const char* SHINE_TRIGGER = "Shine";
    static constexpr int SLOT_HOUR_STEP = 3;           // a timed slot rolls over every 3 h
    static constexpr double COIN_REWARD_SECONDS = 420; // a slot pays 7 minutes of its car's earnings
    static constexpr float HARD_DIFFICULTY = 1.0f;
    static constexpr float NORMAL_DIFFICULTY = 0.5f;
    static constexpr float LOADED_DIFFICULTY_CAP = 0.3f;
    static constexpr double GEMS_REWARD = 10;
    static constexpr double HARD_RACE_HOLD_HOURS = 3;

    const char* TypeName() const override { return "RaceEvent"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<RaceMenu> raceMenu;
    engine::Ref<RaceRewardsPopup> rewardsPopup;
    int raceEventId = 0;
    bool bossEvent = false;
    engine::Ref<engine::Image> bossImage;
    engine::Ref<engine::Text> bossText, bossName;
    engine::Ref<engine::Image> carImage;
    engine::Ref<engine::Image> reward1Image;
    engine::Ref<engine::Text> reward1Text;
    engine::Ref<engine::Image> reward2Image; // optional
    engine::Ref<engine::Text> reward2Text;   // optional
    engine::Ref<engine::Image> costImage;    // optional
    engine::Ref<engine::Text> costText;      // optional
    engine::Ref<engine::Text> timer;
    engine::Ref<engine::Button> raceButton;
    engine::Ref<engine::Animator> shineAnim;
    float shineWaitTime = 0;

    // ---- run-time ----
    engine::DateTime raceEventRolloverTime;
    RaceInfo info;

    int bossIndex();

    void CreateNewRaceEventInfo(int playerCarLevel);
    void LoadInfo();
    void UpdateUI(const RaceInfo* raceInfo);
    bool HasBeatenRaceEvent() const;
    bool HasInfo() const;

    // The race button: an advert race asks for a video first, a boss race not yet paid for charges
    // its entry price (refused, with the not-enough toast, when the ultra currency does not cover it).
    void PressedRace();
    void StartRace();
    // The race was won: marks the slot (or the boss) and opens the rewards popup.
    void RaceBeaten();

    // The rollover hour of a timed slot generated at hour H: raceEventId + 3k for the smallest k with
    // a result above H (it may pass 23 and land on the next day).
    static int RolloverHour(int raceEventId, int hour);

    void Start() override;

  private:
    engine::Routine Shine();

    int _bossIndex = BOSS_INDEX_UNKNOWN;
};

} // namespace pitlane::race
