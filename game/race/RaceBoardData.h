#pragma once
// The race board's records and editor data: the race record RaceInfo (one per slot, one per boss of
// the ladder, one for the scripted first race), the reward kinds, the reward pictures and the car
// colour tables, read from assets/race_board.json through the checked reader. A board file that
// breaks a rule (a slot without a record, a boss ladder out of order, an unknown reward type) is
// refused whole with report lines naming the file and the entry.

#include "engine/data/JsonReader.h"
#include "game/race/RaceTypes.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::race {

enum class RewardType {
    NEW_TRACK = 0,
    GEMS = 1,
    COINS = 2,
    ULTRA = 3,
    EARNINGS_5X = 4,
    PRICE_DISCOUNT = 5,
    CAR_SPEED = 6,
    OFFLINE_EARNINGS = 7,
    NONE = 8,
};
inline constexpr int REWARD_TYPE_COUNT = 9;
const char* RewardTypeName(RewardType type);
const char* RaceTypeName(RaceType type);

struct RaceInfo {
    RaceType raceType = RaceType::FREE;
    bool hardRace = false;
    double costAmount = 0;
    std::string costSprite;
    RewardType reward1Type = RewardType::COINS;
    double reward1Amount = 0;
    RewardType reward2Type = RewardType::NONE;
    double reward2Amount = 0;
    int carLevel = 0;
    float difficulty = 0;
    std::string carSprite;
    std::string bossSprite; // also the key that finds a slot's record in the boss ladder
    std::string bossHeadshotSprite;
    std::string bossTextId;
    std::string bossNameId;
    int introCarLevel = -1;
    int introTrackLevel = -1;
    std::string bossCharacterType = "BOSS_1";
    std::vector<std::string> bossIntroTexts;
    std::string bossEarningString = "some";
    bool canResetEarly = false;
    bool reverse = false;
};

struct RaceSlotDef {
    int raceEventId = 0;
    bool bossEvent = false;
    RaceInfo record;
};

struct RaceBoardData {
    static constexpr const char* FILE_NAME = "race_board.json";
    static constexpr int COLOR_LEVELS = 50; // car levels 0..49

    std::vector<RaceSlotDef> slots; // slot 0 the boss slot
    std::vector<RaceInfo> bossRaces;
    RaceInfo tutorialRace;
    std::array<std::string, REWARD_TYPE_COUNT> rewardSprites{};
    std::vector<std::string> carColors;      // six hex digits per car level
    std::vector<std::string> carSpeedColors; // six hex digits per car level

    // Reads and checks a board file; on any error the result is empty (no slots) and the report says
    // why.
    static RaceBoardData Load(const std::filesystem::path& file, engine::LoadReport& report);
    static RaceBoardData Parse(const engine::Json& root, engine::LoadReport& report);
    // The board of the game's assets, read once per process (errors logged).
    static const RaceBoardData& Assets();

    // The colour of a car level, clamped to the table (a player without a car reads level 0).
    const std::string& CarColor(int level) const;
    const std::string& CarSpeedColor(int level) const;
};

} // namespace pitlane::race
