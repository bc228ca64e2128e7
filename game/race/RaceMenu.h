#pragma once
// The garage's race menu: the boss slot and the timed slots, the boss ladder (which boss is
// available, revealed, paid for and beaten), the player's car with its speed, and the boss-button
// state it sends to the earning track. Slots roll over on a once-per-second timer and are made anew
// at every opening, then drawn. At the garage start it pays a finished race through the rewards
// popup; a slot's button hands its race to the race scene.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "engine/ui/Ui.h"
#include "game/race/RaceBoardData.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace pitlane::game {
class ImageChangeComponent;
}

namespace pitlane::race {

class RaceEvent;
class RaceRewardsPopup;

// What a slot hands to the race scene (the race controller's parameters, in their order).
struct RaceLaunch {
    int eventIndx = 0;
    int playerLvl = 0;
    int opponentLvl = 0;
    float diff = 0.3f;
    std::string reward1Sprite;
    double reward1Amount = 0;
    std::string reward2Sprite;
    double reward2Amount = 0;
    std::string opponentSprite;
    std::string opponentName;
    bool playerBoost = false;
    bool reverse = false;
    engine::Ref<engine::Component> raceEvent;
    RaceType type = RaceType::FREE;
    int eventID = 0;
    int scene = 2; // build index of the race scene
};

class RaceMenu : public engine::Component {
  public:
    static constexpr const char* OPEN_TRIGGER = "Open";
    static constexpr const char* NEW_RACE_BOOL = "New Race";
    static constexpr const char* BOSS_INFO_EVENT = "race_area_boss_info";
    static constexpr const char* BOSS_CHALLENGE_TEXT = "挑战赛";
    static constexpr const char* NO_MORE_BOSSES_TEXT = "qz_138";
    static constexpr const char* BOSS_REWARD_TEXT = "qz_129";
    static constexpr int TUTORIAL_RACE_INDEX = -999;
    static constexpr int NO_RACE_INDEX = -1;
    static constexpr float RACE_DIFFICULTY = 0.3f;
    static constexpr double EARLY_RESET_MINUTES = 10;

    const char* TypeName() const override { return "RaceMenu"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- class-wide ----
    static RaceMenu* Instance();
    // Test group "aggressive content": beaten slots come back early, bosses follow the player's car.
    static engine::Hook<bool()> aggressiveContent;
    // The onboarding's gate for boss races (true until the onboarding answers).
    static engine::Hook<bool()> canRaceBosses;
    // The race hand-over: writes the race scene's parameters. Until the race registers, the last
    // launch is kept in lastLaunch().
    static engine::Hook<void(const RaceLaunch&)> setRaceParameters;
    // The onboarding listens: a boss race was won; the race rewards were accepted.
    static engine::Signal<> bossRaceBeaten;
    static engine::Signal<> acceptedRaceRewards;
    static const RaceLaunch& lastLaunch();

    // ---- scene data ----
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::Animator> menuAnim;
    std::vector<engine::Ref<RaceEvent>> raceEvents;
    std::vector<std::string> rewardSprites;
    std::vector<RaceInfo> bossRaces;
    RaceInfo tutorialRace;
    std::vector<std::string> carColors, carSpeedColors;
    engine::Ref<engine::Image> playerCar;
    engine::Ref<RaceRewardsPopup> rewardsPopup;
    engine::Ref<engine::Animator> notification;
    engine::Ref<engine::Text> bossComingSoonText;
    engine::Ref<engine::GameObject> subRaceMenu;
    engine::Ref<game::ImageChangeComponent> bossBtn;
    engine::Ref<engine::GameObject> newTrack;
    engine::Ref<engine::Image> myCarSpeed;

    // ---- run-time ----
    bool started = false;
    bool purgeRaces = false;
    double _updateRaceEventTimersWaitTime = 0;

    const std::vector<engine::Ref<RaceEvent>>& GetRaceEvents() const { return raceEvents; }
    // Fills the editor data from a board file's data.
    void Configure(const RaceBoardData& data);

    void Open();
    void Open(bool opening);
    bool IsOpen() const;
    void UpdateUI();
    void Startup();
    void LoadRaceEventInfo();
    void CreateNewRaceEventInfo(int raceEventIndx);
    void PurgeRaces();
    bool ShouldSuggest() const;
    bool IsBossRaceAvailableAndActive() const;
    bool RevealNextBoss(int& bossIndex, std::string& characterType, std::vector<std::string>& texts) const;
    void SetAvailableBossRace(int boss);
    int GetBossIndex(const RaceEvent* forEvent) const;
    int IntroCarLevel(int bossIndex) const;
    void BeatBossRace();
    void OpenSubRaceMenu();
    void CloseSubRaceMenu();
    // The reward picture of a type, or empty for a type outside the table.
    std::string RewardSprite(RewardType type) const;
    int IndexOf(const RaceEvent* e) const;

    // Launch: the set-up into the race scene's parameters, a save, the race scene of the track.
    void DoRace(RaceEvent* e, bool withBoost);
    // The race scene for a stored "highestTrack": track + 3 for tracks 1 to 6, else scene 2.
    static int RaceSceneFor(int highestTrack);

    void Awake() override;
    void Start() override;

  private:
    engine::Routine UpdateRaceEventTimers();
    void PayFinishedRace();
    int PlayerCarLevel() const;
    void RegenerateAll();
};

} // namespace pitlane::race
