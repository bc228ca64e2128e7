#pragma once
// The ids of the game's sound effects, played by id through the sound manager. Values are fixed: scene
// data and the sound table refer to them by name and number.

#include <array>
#include <optional>
#include <string_view>

namespace pitlane::game {

enum class GameSound {
    Menu_Forward = 0,
    Menu_Back = 1,
    Menu_Coin_ChaChing = 2,
    BoxOpen = 3,
    MergeSpace = 4,
    NewCarUnlocked = 5,
    AddToTrack = 6,
    LapReward = 7,
    ReturnCar = 8,
    TrashCar = 9,
    SpendGems = 10,
    Menu_CoinEarn = 11,
    Menu_GemEarn = 12,
    RewardCoins = 13,
    RewardGems = 14,
    ButtonPress = 15,
    MenuSlide = 16,
    LevelUpMenu = 17,
    PopUpMenu = 18,
    ErrorParking = 19,
    ErrorRacing = 20,
    ErrorCurrency = 21,
    StartRaceMode = 22,
    AddSpeedBoost = 23,
    PopUpMenuOff = 24,
    RaceWin = 25,
    RaceLose = 26,
    RaceStart = 27,
    CollectOfflineEarnings = 28,
    DraftBoostArrow1 = 29,
    DraftBoostArrow2 = 30,
    DraftBoostArrow3 = 31,
    CharacterIn = 32,
    CharacterOut = 33,
    DraftBoostStart = 34,
    RewardUltra = 35,
    Race3 = 36,
    Race2 = 37,
    Race1 = 38,
    RaceGo = 39,
};

constexpr int GAME_SOUND_COUNT = 40;

// Names by value, as the sound table writes them.
inline constexpr std::array<std::string_view, GAME_SOUND_COUNT> GAME_SOUND_NAMES = {
    "Menu_Forward",
    "Menu_Back",
    "Menu_Coin_ChaChing",
    "BoxOpen",
    "MergeSpace",
    "NewCarUnlocked",
    "AddToTrack",
    "LapReward",
    "ReturnCar",
    "TrashCar",
    "SpendGems",
    "Menu_CoinEarn",
    "Menu_GemEarn",
    "RewardCoins",
    "RewardGems",
    "ButtonPress",
    "MenuSlide",
    "LevelUpMenu",
    "PopUpMenu",
    "ErrorParking",
    "ErrorRacing",
    "ErrorCurrency",
    "StartRaceMode",
    "AddSpeedBoost",
    "PopUpMenuOff",
    "RaceWin",
    "RaceLose",
    "RaceStart",
    "CollectOfflineEarnings",
    "DraftBoostArrow1",
    "DraftBoostArrow2",
    "DraftBoostArrow3",
    "CharacterIn",
    "CharacterOut",
    "DraftBoostStart",
    "RewardUltra",
    "Race3",
    "Race2",
    "Race1",
    "RaceGo",
};

// "Menu_Forward" for GameSound::Menu_Forward; "?" for a value outside the enum.
constexpr std::string_view GameSoundName(GameSound sound) {
    const int value = static_cast<int>(sound);
    return value >= 0 && value < GAME_SOUND_COUNT ? GAME_SOUND_NAMES[static_cast<size_t>(value)] : "?";
}

// The id with this name; nothing for an unknown name.
constexpr std::optional<GameSound> ParseGameSound(std::string_view name) {
    for (int i = 0; i < GAME_SOUND_COUNT; ++i)
        if (GAME_SOUND_NAMES[static_cast<size_t>(i)] == name) return static_cast<GameSound>(i);
    return std::nullopt;
}

} // namespace pitlane::game
