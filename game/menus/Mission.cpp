/*
 * Counts events towards a row's tiers, pays the prize of a reached tier and draws the row.
 * Configure fills in the data, StartRow applies the daily reset, IncrementMission raises the
 * stored count and marks a tier as waiting, and ClaimPrize pays that tier and clears the mark.
 * Progress is read back from stored settings on each query, so the row object holds no count of
 * its own. The methods that change or draw progress run StartRow first if it has not run, so an
 * earlier day's count is dropped before it is used.
 */
#include "game/menus/Mission.h"

#include "game/core/GameClock.h"
#include "game/core/GameSound.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/MissionsManager.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::menus {

using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {
// This name is part of the stored keys, so changing what MissionTypeName returns would cut
// existing saves off from their counts.
std::string TypeKeyPart(MissionType type) {
    return MissionTypeName(type);
}
} // namespace

int Mission::DateStamp(engine::DateTime date) {
    return date.Year() * 10000 + date.Month() * 100 + date.Day();
}

// The text "x25" becomes "888". In UTF-8 the bytes after the first of a character have the form
// 10xxxxxx, and the mask skips those.
std::string Mission::Eights(std::string_view text) {
    std::string out;
    // Count code points, not bytes: a caption may hold more than digits.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) out += '8';
    return out;
}

// Call it before the row starts: type and level choose the stored keys, and isDaily decides on the
// reset. It leaves started alone, so a row configured later gets no daily reset.
void Mission::Configure(const MissionRow& row) {
    type = row.type;
    level = row.level;
    amounts = row.amounts;
    rewardType = row.rewardType;
    rewardAmounts = row.rewardAmounts;
    isDaily = row.isDaily;
}

void Mission::Start() {
    if (!started) StartRow();
}

void Mission::StartRow() {
    started = true;
    if (!isDaily) return;
    const std::string name = TypeKeyPart(type);
    const int today = DateStamp(game::GameClock::UnbiasedNow());
    // Compared for equality, so any other stored date, earlier or later, causes a reset. The
    // default 0 is no date and does so too.
    if (ZeltPlayerPrefs::GetInt(keys::DAILY_MISSION_DAY(name, level), 0) == today) return;
    ZeltPlayerPrefs::SetInt(keys::MISSION_COUNT(name, level), 0);
    ZeltPlayerPrefs::SetInt(keys::DAILY_MISSION_DAY(name, level), today);
    ZeltPlayerPrefs::SetInt(keys::MISSION_UNCLAIMED_PRIZE_TIER(name, level), -1);
}

int Mission::GetCurrentAmount() const {
    return ZeltPlayerPrefs::GetInt(keys::MISSION_COUNT(TypeKeyPart(type), level), 0);
}

int Mission::UnclaimedPrizeTier() const {
    const int tier =
        ZeltPlayerPrefs::GetInt(keys::MISSION_UNCLAIMED_PRIZE_TIER(TypeKeyPart(type), level), -1);
    // A stored tier this row does not have (edited data, a damaged save) waits for nothing.
    return tier >= 0 && tier < static_cast<int>(amounts.size()) ? tier : -1;
}

// With thresholds 10, 50 and 100, a count of 9 gives tier 0, 10 gives tier 1 and 100 gives 3, one
// past the last index.
int Mission::GetCurrentTier() const {
    const int count = GetCurrentAmount();
    for (size_t i = 0; i < amounts.size(); ++i)
        if (amounts[i] > count) return static_cast<int>(i);
    return static_cast<int>(amounts.size());
}

bool Mission::IsMissionFullyCompleted() const {
    return !amounts.empty() && GetCurrentAmount() >= amounts.back();
}

bool Mission::IsMissionFullyCompletedAndClaimed() const {
    return IsMissionFullyCompleted() && !HasUnclaimedPrize();
}

// A waiting prize holds the row on its tier. With thresholds 10 and 50 and a count of 12, tier 0
// is shown until claimed, then tier 1. Without thresholds the result is 0, so callers check
// amounts before indexing with it.
int Mission::ShownTier() const {
    const int waiting = UnclaimedPrizeTier();
    const int tier = waiting != -1 ? waiting : GetCurrentTier();
    return std::clamp(tier, 0, std::max(0, static_cast<int>(amounts.size()) - 1));
}

bool Mission::IncrementMission() {
    if (!started) StartRow();
    if (amounts.empty() || IsMissionFullyCompleted()) return false;
    const std::string name = TypeKeyPart(type);
    const int count = GetCurrentAmount() + 1;
    ZeltPlayerPrefs::SetInt(keys::MISSION_COUNT(name, level), count);
    // Equality is enough because the count grows by one and cannot step over a threshold. With 3
    // and 10, the third event stores tier 0 and the tenth stores tier 1.
    for (size_t i = 0; i < amounts.size(); ++i)
        if (amounts[i] == count) {
            ZeltPlayerPrefs::SetInt(keys::MISSION_UNCLAIMED_PRIZE_TIER(name, level), static_cast<int>(i));
            return true;
        }
    return false;
}

void Mission::ClaimPrize() {
    if (!started) StartRow();
    const int tier = UnclaimedPrizeTier();
    // A tier without a reward entry returns here and keeps waiting, with nothing paid.
    if (tier == -1 || tier >= static_cast<int>(rewardAmounts.size())) return;
    game::SoundManager::PlaySound2D(game::GameSound::ButtonPress, 1);
    const double prize = rewardAmounts[static_cast<size_t>(tier)];
    if (rewardType == game::CurrencyType::PREMIUM)
        CurrencyUI::GiveRewardedGems(prize, flyins::MISSION_GEMS);
    else if (rewardType == game::CurrencyType::COMMON)
        CurrencyUI::GiveRewardedCoins(prize, flyins::MISSION_COINS);
    // Cleared before the redraw below, since the shown tier and the claim button both depend on
    // the waiting tier.
    ZeltPlayerPrefs::SetInt(keys::MISSION_UNCLAIMED_PRIZE_TIER(TypeKeyPart(type), level), -1);
    ZeltPlayerPrefs::SaveAfter("mission prize");
    // The claim may finish this row, which hides it and can bring up another, so the manager
    // redraws the whole list. Without a manager only this row is redrawn.
    if (MissionsManager* manager = MissionsManager::Instance()) {
        manager->UpdateUI();
        manager->UpdateAlertUI();
    } else {
        UpdateUI();
    }
}

std::string Mission::GetDescription() const {
    if (amounts.empty()) return {};
    switch (type) {
    case MissionType::RACE:
        return game::Localizer::String(
            RACE_TEXT_ID, false,
            {std::to_string(amounts[static_cast<size_t>(ShownTier())]), std::to_string(level)});
    case MissionType::MERGE:
        return game::Localizer::String(MERGE_TEXT_ID, false, {std::to_string(amounts[0])});
    case MissionType::WATCH_ADS:
        return game::Localizer::String(WATCH_ADS_TEXT_ID, false, {std::to_string(amounts[0])});
    }
    return {};
}

void Mission::UpdateUI() {
    if (!started) StartRow();
    if (amounts.empty()) return;
    if (engine::Image* icon = rewardIcon.Get())
        icon->SetSprite(rewardType == game::CurrencyType::PREMIUM ? diamond : coin);
    if (engine::Text* t = descriptionText.Get()) t->SetText(GetDescription());
    const int tier = ShownTier();
    const int target = amounts[static_cast<size_t>(tier)];
    const int count = GetCurrentAmount();
    // The count is capped at the target: with tier 0 of 10 still waiting and 12 counted, the text
    // is "10/10". The backdrop below uses the target's width on both sides, "88/88".
    if (engine::Text* t = amountText.Get()) t->SetText(fmt::format("{}/{}", std::min(count, target), target));
    const std::string targetEights = Eights(std::to_string(target));
    if (engine::Text* t = amountSpaceText.Get()) t->SetText(fmt::format("{0}/{0}", targetEights));
    const std::string prize = fmt::format(
        "x{}", tier < static_cast<int>(rewardAmounts.size()) ? rewardAmounts[static_cast<size_t>(tier)] : 0);
    if (engine::Text* t = rewardText.Get()) t->SetText(prize);
    if (engine::Text* t = rewardSpaceText.Get()) t->SetText(Eights(prize));
    // A count of 3 towards 12 fills 0.25 of the bar. A target of 0 gives an empty bar instead of a
    // division by zero.
    if (engine::Image* bar = barFill.Get())
        bar->SetFillAmount(
            target > 0 ? std::clamp(static_cast<float>(count) / static_cast<float>(target), 0.0f, 1.0f)
                       : 0.0f);
    if (engine::Button* button = claimButton.Get()) button->SetInteractable(HasUnclaimedPrize());
}

void Mission::Describe(nlohmann::ordered_json& out) const {
    out["type"] = MissionTypeName(type);
    out["level"] = level;
    out["daily"] = isDaily;
    out["count"] = GetCurrentAmount();
    out["unclaimedTier"] = UnclaimedPrizeTier();
}

} // namespace pitlane::menus
