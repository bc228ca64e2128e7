#pragma once
// One row of the missions menu: a counter of one kind of event (merges, cars of a level obtained,
// watched videos) with prize tiers. The count, the tier whose prize waits and, for a daily row, the
// date of its last reset live in stored settings keyed by the row's type and level; the row draws its
// progress towards the next threshold and offers the waiting prize to claim.

#include "engine/core/GameObject.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Ui.h"
#include "game/core/CurrencyType.h"
#include "game/menus/RewardsData.h"

#include <string>
#include <vector>

namespace pitlane::menus {

enum class MissionType;

class Mission : public engine::Component {
  public:
    static constexpr const char* RACE_TEXT_ID = "qz_226";      // obtain {0} cars of level {1}
    static constexpr const char* MERGE_TEXT_ID = "qz_227";     // merge {0} times
    static constexpr const char* WATCH_ADS_TEXT_ID = "qz_228"; // watch {0} videos

    const char* TypeName() const override { return "Mission"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    MissionType type{};
    std::vector<int> amounts; // tier thresholds, ascending, at least one
    int level = 0;            // RACE: the car level to obtain, counted from 1; 0 for the others
    game::CurrencyType rewardType = game::CurrencyType::COMMON;
    std::vector<int> rewardAmounts; // one prize per tier
    bool isDaily = false;
    engine::Ref<engine::Text> descriptionText, amountText, amountSpaceText, rewardText, rewardSpaceText;
    engine::Ref<engine::Image> barFill;
    engine::Ref<engine::Button> claimButton;
    std::string coin = "icon_coin";
    std::string diamond = "icon_gem";
    engine::Ref<engine::Image> rewardIcon;
    std::string eights = "8";
    bool started = false;

    // Takes a data row's fields.
    void Configure(const MissionRow& row);

    void Start() override;
    // First use: a daily row whose stored reset date is not today starts again from 0 (a prize still
    // waiting from an earlier day is lost). Runs once per row.
    void EnsureStarted() {
        if (!started) StartRow();
    }
    // Counts one event; true when the new count reaches a tier threshold (that tier's prize now waits,
    // replacing one still waiting). A fully completed row counts nothing.
    bool IncrementMission();
    // Pays the waiting tier's prize through the fly-ins and clears it; nothing when none waits.
    void ClaimPrize();
    int GetCurrentAmount() const;
    // The first tier whose threshold is above the count; the number of tiers when all are reached.
    int GetCurrentTier() const;
    int UnclaimedPrizeTier() const;
    bool HasUnclaimedPrize() const { return UnclaimedPrizeTier() != -1; }
    bool IsMissionFullyCompleted() const;
    bool IsMissionFullyCompletedAndClaimed() const;
    std::string GetDescription() const;
    void UpdateUI();

    // The date as one number, yyyymmdd (20261217): how a daily row stores its last reset. Old saves
    // hold a day of the month (1..31), which never equals a date, so it reads as a reset due.
    static int DateStamp(engine::DateTime date);
    // Every character of text replaced by one "8" (the dim backdrop of a number of the same width).
    static std::string Eights(std::string_view text);

  private:
    void StartRow();
    // The tier the row shows: the waiting one, else the current one (clamped to the last tier).
    int ShownTier() const;
};

} // namespace pitlane::menus
