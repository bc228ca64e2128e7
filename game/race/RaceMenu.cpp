/*
 * Runs the garage's race board: it generates the slots' races, draws them, tracks progress against
 * the bosses and launches the race the player picks. Slot 0 is the boss slot, drawn from a row of
 * bossRaces, while the slots from 1 up are the timed ones that the timer routine renews. Progress
 * is kept in stored preferences, so a race's result comes back as a stored slot index that Start
 * reads. Start loads the slots, pays that result, launches the timer and only then regenerates and
 * draws. Opening the menu runs the same regenerate-then-draw step, and DoRace leads out again by
 * filling a RaceLaunch and loading the track's scene.
 */
#include "game/race/RaceMenu.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/RichText.h"
#include "game/core/EventManager.h"
#include "game/core/GameClock.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/core/StoredKeys.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/Submenus.h"
#include "game/race/RaceEvent.h"
#include "game/race/RaceRewardPopup.h"
#include "game/race/Racer.h"
#include "game/startup/LoadingScreen.h"

#include <algorithm>
#include <cmath>

namespace pitlane::race {

using namespace pitlane::engine;
using game::ZeltPlayerPrefs;
namespace keys = game::keys;

namespace {
ProcessStatic<Ref<RaceMenu>> g_instance;
// Written by DoRace itself as well as by the default hand-over hook, so lastLaunch() stays current
// even after another handler replaces that hook.
ProcessStatic<RaceLaunch> g_lastLaunch;

constexpr int FIRST_RACE_SCENE = 2;

// The tables hold colours without the leading '#', so it is added here. Text that does not parse
// gives white.
Color ColorOf(const std::string& hex) {
    return ParseHtmlColor("#" + hex).value_or(Color::White());
}
} // namespace

// With this default, bosses keep the intro levels of their table and beaten slots wait out their
// full rollover time.
Hook<bool()> RaceMenu::aggressiveContent([] { return false; });
Hook<bool()> RaceMenu::canRaceBosses([] { return true; });
Hook<void(const RaceLaunch&)> RaceMenu::setRaceParameters([](const RaceLaunch& launch) {
    *g_lastLaunch = launch;
});
Signal<> RaceMenu::bossRaceBeaten;
Signal<> RaceMenu::acceptedRaceRewards;

RaceMenu* RaceMenu::Instance() {
    return g_instance->Get();
}
const RaceLaunch& RaceMenu::lastLaunch() {
    return *g_lastLaunch;
}

// The order of rewardSprites matters: RewardSprite uses the numeric value of a RewardType as the
// index into it.
void RaceMenu::Configure(const RaceBoardData& data) {
    rewardSprites.assign(data.rewardSprites.begin(), data.rewardSprites.end());
    bossRaces = data.bossRaces;
    tutorialRace = data.tutorialRace;
    carColors = data.carColors;
    carSpeedColors = data.carSpeedColors;
}

void RaceMenu::Awake() {
    *g_instance = Ref<RaceMenu>(this);
    if (GameObject* sub = subRaceMenu.Get()) sub->SetActive(false);
}

// The order matters. The slots need their stored races before a win can be paid to one of them,
// and the payment must come before Open, which generates a new race for each slot and would
// replace the one just won.
void RaceMenu::Start() {
    LoadRaceEventInfo();
    PayFinishedRace();
    Startup();
    Open();
}

// The result the race scene left: -1 none (or lost), -999 the scripted first race, else the won slot.
void RaceMenu::PayFinishedRace() {
    const int won = ZeltPlayerPrefs::GetInt(keys::WON_RACE_EVENT_INDX, NO_RACE_INDEX);
    if (won == NO_RACE_INDEX) return;
    // The scripted race belongs to no slot, so its rewards come from tutorialRace and RaceBeaten
    // is not involved.
    if (won == TUTORIAL_RACE_INDEX) {
        if (RaceRewardsPopup* popup = rewardsPopup.Get()) {
            popup->gameObject()->SetActive(true);
            popup->ShowRaceRewardsWindow(tutorialRace);
        }
        return;
    }
    // Catches other negative values, an index past the end of the list (5 with five slots) and a
    // slot whose reference is empty. The doubling flag and the first-place bonus are cleared along
    // with the result, otherwise they would stay stored and could count towards a later win.
    if (won < 0 || won >= static_cast<int>(raceEvents.size()) || !raceEvents[static_cast<size_t>(won)]) {
        LogSink::Warning(fmt::format(
            "stored race result wonRaceEventIndx {} names no race slot; cleared, nothing paid", won));
        ZeltPlayerPrefs::SetInt(keys::WON_RACE_EVENT_INDX, NO_RACE_INDEX);
        ZeltPlayerPrefs::SetBool(keys::DOUBLE_RACE_REWARD, false);
        ZeltPlayerPrefs::SetInt(keys::FIRST_PLACE_BONUS, 0);
        return;
    }
    raceEvents[static_cast<size_t>(won)]->RaceBeaten();
}

void RaceMenu::Startup() {
    // Without this guard a second call would start a second timer routine beside the first.
    if (started) return;
    started = true;
    StartRoutine(UpdateRaceEventTimers());
}

void RaceMenu::LoadRaceEventInfo() {
    for (const Ref<RaceEvent>& e : raceEvents)
        if (RaceEvent* slot = e.Get()) slot->LoadInfo();
}

// Gives -1 when there is no factory. UpdateUI relies on that value: it then shows no car picture
// and takes the speed and colours of level 0.
int RaceMenu::PlayerCarLevel() const {
    const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    return factory ? factory->MaxUnlockedLevel() : -1;
}

void RaceMenu::CreateNewRaceEventInfo(int raceEventIndx) {
    if (raceEventIndx < 0 || raceEventIndx >= static_cast<int>(raceEvents.size())) return;
    if (RaceEvent* slot = raceEvents[static_cast<size_t>(raceEventIndx)].Get())
        slot->CreateNewRaceEventInfo(PlayerCarLevel());
}

// Only raises a flag. The slots are replaced on the timer's next pass, which also lowers the flag,
// so several calls before that pass cause a single purge.
void RaceMenu::PurgeRaces() {
    game::Util::Log("<color=red> PURGING RACES !!!!!!! ~~~~~~~</color>");
    purgeRaces = true;
}

Routine RaceMenu::UpdateRaceEventTimers() {
    while (true) {
        // The wait compares against a field rather than sleeping a fixed second, so RegenerateAll
        // can bring the next pass forward by setting the field to the current time. The field
        // starts at 0, so the first pass does not have to wait.
        co_await Wait::Until([this] { return Time::timeAsDouble() >= _updateRaceEventTimersWaitTime; });
        const int highestTrack = ZeltPlayerPrefs::GetInt(keys::HIGHEST_TRACK, -1);
        const int racesTrack = ZeltPlayerPrefs::GetInt(keys::RACES_TRACK, -1);
        // Races belong to the track they were made on. If the highest track is 3 while the races
        // were made for 2, the timed slots are replaced and 3 is stored, so the next pass finds
        // the two equal. On a new save both read -1 and nothing is purged.
        const bool purge = highestTrack != racesTrack || purgeRaces;
        if (purge) {
            game::Util::Log("<color=red>Purge races for track switch</color>");
            purgeRaces = false;
            ZeltPlayerPrefs::SetInt(keys::RACES_TRACK, highestTrack);
        }
        const DateTime now = game::GameClock::UnbiasedNow();
        // Starts at 1 because the boss slot does not roll over with time.
        for (size_t i = 1; i < raceEvents.size(); ++i) {
            RaceEvent* slot = raceEvents[i].Get();
            if (!slot) continue;
            const bool beaten = slot->HasBeatenRaceEvent();
            // Shortens the wait for a beaten ordinary race to 10 minutes: with 95 minutes left it
            // drops to 10, with 6 left it stays. The comparison also lets the countdown run out,
            // because one second later less than 10 minutes remain and the time is not pushed back
            // again.
            if (aggressiveContent() && beaten && !slot->info.hardRace && slot->info.canResetEarly &&
                slot->raceEventRolloverTime.SecondsSince(now) > EARLY_RESET_MINUTES * 60)
                slot->raceEventRolloverTime = now.AddMinutes(EARLY_RESET_MINUTES);
            const bool ahead = slot->raceEventRolloverTime.SecondsSince(now) > 0;
            // A slot keeps its race while the rollover lies ahead, and an unbeaten hard race stays
            // even after that time. A purge overrides both.
            if (!purge && (ahead || (slot->info.hardRace && !beaten))) continue;
            game::Util::Log("Creating new race event. Race " + std::to_string(i));
            CreateNewRaceEventInfo(static_cast<int>(i));
            // A race made while the panel is closed counts as unseen, which lights the
            // notification below. With the panel open the player is already looking at the board.
            if (!IsOpen()) ZeltPlayerPrefs::SetBool(keys::NEW_RACE_CHECKED, false);
        }
        // The stored flag means "seen", so it is inverted for the animator. A save without the key
        // therefore shows the notification.
        if (Animator* anim = notification.Get())
            anim->SetBool(NEW_RACE_BOOL, !ZeltPlayerPrefs::GetBool(keys::NEW_RACE_CHECKED, false));
        _updateRaceEventTimersWaitTime = Time::timeAsDouble() + 1.0;
    }
}

bool RaceMenu::IsOpen() const {
    const GameObject* panel = canvas.Get();
    return panel && panel->activeInHierarchy();
}

// Replaces every slot's race, the boss slot included, whatever its rollover time. Marking the
// races as seen clears the notification on the next timer pass, which is made due at once.
void RaceMenu::RegenerateAll() {
    ZeltPlayerPrefs::SetBool(keys::NEW_RACE_CHECKED, true);
    _updateRaceEventTimersWaitTime = Time::timeAsDouble();
    const int player = PlayerCarLevel();
    for (const Ref<RaceEvent>& e : raceEvents)
        if (RaceEvent* slot = e.Get()) slot->CreateNewRaceEventInfo(player);
}

// Made anew first, drawn after: the slot the player taps shows the race it starts.
void RaceMenu::Open() {
    RegenerateAll();
    UpdateUI();
}

// Closing only hides the panel. Opening activates it first, so IsOpen can already report true
// while the slots are regenerated.
void RaceMenu::Open(bool opening) {
    if (!opening) {
        if (GameObject* panel = canvas.Get())
            if (panel->activeSelf()) panel->SetActive(false);
        return;
    }
    game::Util::Log("UpdateUI on open");
    if (GameObject* panel = canvas.Get()) panel->SetActive(true);
    if (Animator* anim = menuAnim.Get()) anim->SetTrigger(OPEN_TRIGGER);
    RegenerateAll();
    UpdateUI();
}

// The car level at which a boss appears, or -1 for an index outside the table. In the test group
// it can come earlier, one level above the car level stored when the previous boss was beaten:
// with a table value of 12 and a win at level 7 the result is 8. A win at level 11 gives 12, which
// is no earlier, so the table value stands.
int RaceMenu::IntroCarLevel(int bossIndex) const {
    if (bossIndex < 0 || bossIndex >= static_cast<int>(bossRaces.size())) return -1;
    const int intro = bossRaces[static_cast<size_t>(bossIndex)].introCarLevel;
    if (aggressiveContent()) {
        const int beatLevel = ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_LEVEL(bossIndex - 1), -1);
        if (beatLevel != -1 && beatLevel + 1 < intro) return beatLevel + 1;
    }
    return intro;
}

// The defaults make boss 0 open on a new save, since -1 is below 0. BeatBossRace makes both values
// equal, which closes the boss race until SetAvailableBossRace stores a higher index.
bool RaceMenu::IsBossRaceAvailableAndActive() const {
    return ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_RACE, -1) <
           ZeltPlayerPrefs::GetInt(keys::AVAILABLE_BOSS_RACE, 0);
}

void RaceMenu::UpdateUI() {
    const int player = PlayerCarLevel();
    int available = ZeltPlayerPrefs::GetInt(keys::AVAILABLE_BOSS_RACE, 0);
    if (available < 0) {
        available = 0;
        ZeltPlayerPrefs::SetInt(keys::AVAILABLE_BOSS_RACE, 0);
    }
    // The lock line is the object that holds the text, so hiding the parent removes the whole line
    // and not just its words.
    GameObject* lockLine = nullptr;
    if (Text* t = bossComingSoonText.Get())
        if (Transform* parent = t->transform()->parent()) lockLine = parent->gameObject();
    int boss = available;
    if (IsBossRaceAvailableAndActive()) {
        if (game::ImageChangeComponent* btn = bossBtn.Get()) btn->gameObject()->SetActive(true);
        if (GameObject* n = newTrack.Get()) n->SetActive(false);
        if (lockLine) lockLine->SetActive(false);
    } else {
        if (lockLine) lockLine->SetActive(true);
        if (GameObject* n = newTrack.Get()) n->SetActive(true);
        const int beaten = ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_RACE, -1);
        bool found = false;
        // Looks for the first unbeaten boss that still needs a higher car than the player has
        // unlocked, and previews it in the boss slot. Levels are stored from 0 but shown from 1,
        // so an intro level of 14 reads "限 15 级". If no such boss exists, the slot keeps the
        // available one and the text says there are no more.
        for (int i = std::max(0, beaten + 1); i < static_cast<int>(bossRaces.size()); ++i) {
            if (IntroCarLevel(i) > garage::MergeableObject::HighestUnlockLevel()) {
                if (Text* t = bossComingSoonText.Get())
                    t->SetText(fmt::format("限 {} 级", IntroCarLevel(i) + 1));
                boss = i;
                found = true;
                break;
            }
        }
        if (!found)
            if (Text* t = bossComingSoonText.Get()) t->SetText(game::Localizer::String(NO_MORE_BOSSES_TEXT));
    }
    RaceEvent* bossSlot = raceEvents.empty() ? nullptr : raceEvents[0].Get();
    // The stored index may lie past the end of the table, for example when the table is empty. The
    // boss slot is then left as it is.
    if (bossSlot && boss >= 0 && boss < static_cast<int>(bossRaces.size())) {
        bossSlot->gameObject()->SetActive(true);
        bossSlot->UpdateUI(&bossRaces[static_cast<size_t>(boss)]);
    }
    for (size_t i = 1; i < raceEvents.size(); ++i) {
        RaceEvent* slot = raceEvents[i].Get();
        if (!slot) continue;
        slot->gameObject()->SetActive(true);
        slot->UpdateUI(nullptr);
        if (slot->info.raceType == RaceType::AD)
            if (menus::Submenus* submenus = menus::Submenus::Instance()) submenus->OpenPopupHandle(0);
    }
    // Runs after the lock line was set above and may overrule it, this time comparing the player's
    // car with the level of the race in the boss slot. For a boss at level 9, a player at 8 sees
    // "限10级" and a player at 9 sees the line hidden. The event carries the same verdict and text,
    // so its listeners agree with the button.
    if (bossSlot && bossSlot->info.raceType == RaceType::BOSS) {
        const int level = bossSlot->info.carLevel;
        game::EventInfo event;
        if (player < level) {
            const std::string lock = fmt::format("限{}级", level + 1);
            if (game::ImageChangeComponent* btn = bossBtn.Get())
                btn->ChangeSprite(game::ImageType::Type_2, "");
            if (lockLine) lockLine->SetActive(true);
            if (Text* t = bossComingSoonText.Get()) t->SetText(lock);
            event = {false, {}, lock};
        } else {
            if (game::ImageChangeComponent* btn = bossBtn.Get())
                btn->ChangeSprite(game::ImageType::Type_1, "");
            if (lockLine) lockLine->SetActive(false);
            event = {true, {}, BOSS_CHALLENGE_TEXT};
        }
        game::EventManager::Instance().DispatchEvent(BOSS_INFO_EVENT, event);
    }
    const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
    if (Image* car = playerCar.Get())
        car->SetSprite(factory && player >= 0 ? factory->GetSprite(player) : "");
    if (Image* speed = myCarSpeed.Get()) {
        // The colour tables cover levels 0 to 49; a level outside them takes the nearest row.
        auto pick = [](const std::vector<std::string>& table, int level) -> std::string {
            if (table.empty()) return "FFFFFF";
            return table[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(table.size()) - 1))];
        };
        speed->SetColor(ColorOf(pick(carColors, player)));
        // The speed label is expected as the first child of the speed picture; without it only the
        // picture is coloured.
        if (speed->transform()->childCount() > 0)
            if (Text* label = speed->transform()->GetChild(0)->gameObject()->GetComponent<Text>()) {
                // The cast drops the fraction of the speed, and a player level of -1 is raised to
                // 0 before the lookup.
                label->SetText(std::to_string(static_cast<int>(Racer::CalaSpeed(std::max(0, player)))) +
                               "km/h");
                label->SetColor(ColorOf(pick(carSpeedColors, player)));
            }
    }
}

// True for an open boss race, for a timed slot not yet beaten, or for new races the player has not
// seen.
bool RaceMenu::ShouldSuggest() const {
    if (IsBossRaceAvailableAndActive()) return true;
    for (size_t i = 1; i < raceEvents.size(); ++i)
        if (const RaceEvent* slot = raceEvents[i].Get())
            if (!slot->HasBeatenRaceEvent()) return true;
    return !ZeltPlayerPrefs::GetBool(keys::NEW_RACE_CHECKED, false);
}

// Picks the highest boss whose car level and track are both reached, so bosses in between can be
// skipped: with boss 1 available and both 2 and 3 reached, it reports 3. Nothing is stored here;
// SetAvailableBossRace does that. When it returns false the outputs are still overwritten, with
// boss 0, "BOSS_1" and no texts.
bool RaceMenu::RevealNextBoss(int& bossIndex, std::string& characterType,
                              std::vector<std::string>& texts) const {
    const int highestTrack = ZeltPlayerPrefs::GetInt(keys::HIGHEST_TRACK, 0);
    int last = -1;
    // Boss 0 is left out because it is available by default and needs no reveal.
    for (int a = 1; a < static_cast<int>(bossRaces.size()); ++a) {
        const int intro = IntroCarLevel(a);
        const int track = bossRaces[static_cast<size_t>(a)].introTrackLevel;
        if (intro >= 0 && intro <= garage::MergeableObject::HighestUnlockLevel() && track >= 0 &&
            track <= highestTrack)
            last = a;
    }
    if (last > 0 && ZeltPlayerPrefs::GetInt(keys::AVAILABLE_BOSS_RACE, 0) < last) {
        bossIndex = last;
        characterType = bossRaces[static_cast<size_t>(last)].bossCharacterType;
        texts = bossRaces[static_cast<size_t>(last)].bossIntroTexts;
        return true;
    }
    bossIndex = 0;
    characterType = "BOSS_1";
    texts.clear();
    return false;
}

void RaceMenu::SetAvailableBossRace(int boss) {
    if (boss >= 0 && boss < static_cast<int>(bossRaces.size()))
        ZeltPlayerPrefs::SetInt(keys::AVAILABLE_BOSS_RACE, boss);
}

// Finds the boss by its picture, so each row of bossRaces needs a distinct sprite; with duplicates
// the first row wins. Rows with an empty sprite are skipped, otherwise a race without a boss
// picture would match them.
int RaceMenu::GetBossIndex(const RaceEvent* forEvent) const {
    if (!forEvent) return -1;
    for (size_t i = 0; i < bossRaces.size(); ++i)
        if (!bossRaces[i].bossSprite.empty() && bossRaces[i].bossSprite == forEvent->info.bossSprite)
            return static_cast<int>(i);
    return -1;
}

void RaceMenu::BeatBossRace() {
    game::Util::Log("RaceMenu BeatBossRace");
    const int available = ZeltPlayerPrefs::GetInt(keys::AVAILABLE_BOSS_RACE, 0);
    // IntroCarLevel reads this level to place the next boss, so it is stored under the index of
    // the boss just beaten.
    if (aggressiveContent())
        ZeltPlayerPrefs::SetInt(keys::BEAT_BOSS_LEVEL(available),
                                garage::MergeableObject::HighestUnlockLevel());
    ZeltPlayerPrefs::SetInt(keys::BEAT_BOSS_RACE, available);
    ZeltPlayerPrefs::SetInt(keys::NEXT_BOSS_OFFER, available);
    // Emitted after the stores so that listeners already read the new progress.
    bossRaceBeaten.Emit();
}

void RaceMenu::OpenSubRaceMenu() {
    GameObject* sub = subRaceMenu.Get();
    if (!sub) return;
    sub->SetActive(true);
    game::UITween::AlphaFade(sub, 0.0f, 1.0f, 0.4f);
    if (Transform* bg = game::Util::FindChildRecursive(sub->transform(), "bg"))
        if (auto* rect = dynamic_cast<RectTransform*>(bg)) {
            // Placed off to the side before the tween starts, so the panel slides in while the
            // whole sub-menu fades in over the same 0.4 seconds.
            rect->SetAnchoredPosition(Vector2(3000, 0));
            game::UITween::UIMove(rect, Vector2(-9, 0), 0.4f);
        }
}

void RaceMenu::CloseSubRaceMenu() {
    GameObject* sub = subRaceMenu.Get();
    if (!sub) return;
    Ref<GameObject> ref(sub);
    if (Transform* bg = game::Util::FindChildRecursive(sub->transform(), "bg"))
        if (auto* rect = dynamic_cast<RectTransform*>(bg)) {
            // The sub-menu is hidden only when the slide ends, since hiding it now would cut the
            // motion off. The callback goes through a reference and checks it because the object
            // may be gone by then. Without a movable "bg" the sub-menu is hidden at once.
            game::UITween::UIMove(rect, Vector2(3000, 0), 0.2f, [ref] {
                if (GameObject* go = ref.Get()) go->SetActive(false);
            });
            return;
        }
    sub->SetActive(false);
}

std::string RaceMenu::RewardSprite(RewardType type) const {
    const size_t i = static_cast<size_t>(type);
    return i < rewardSprites.size() ? rewardSprites[i] : std::string();
}

// A null argument would match an empty slot reference, which is why DoRace tests for null besides
// checking the index.
int RaceMenu::IndexOf(const RaceEvent* e) const {
    for (size_t i = 0; i < raceEvents.size(); ++i)
        if (raceEvents[i].Get() == e) return static_cast<int>(i);
    return -1;
}

int RaceMenu::RaceSceneFor(int highestTrack) {
    // Track 1 gives scene 4 and track 6 gives scene 9, while 0 or 7 falls back to scene 2.
    return highestTrack >= 1 && highestTrack <= 6 ? highestTrack + 3 : FIRST_RACE_SCENE;
}

void RaceMenu::DoRace(RaceEvent* e, bool /*withBoost*/) {
    const int index = IndexOf(e);
    if (!e || index < 0) {
        // A slot outside the menu has no result index the garage could pay from.
        LogSink::Warning("a race was asked for from a slot that is not on the race menu; not started");
        return;
    }
    const RaceInfo& r = e->info;
    const bool boss = e->bossEvent;
    RaceLaunch launch;
    // This is the position in raceEvents, whereas eventID below is the slot's own raceEventId. The
    // two need not be equal.
    launch.eventIndx = index;
    launch.playerLvl = PlayerCarLevel();
    launch.opponentLvl = r.carLevel;
    launch.diff = RACE_DIFFICULTY;
    // A boss race is launched with empty reward pictures and zero amounts. Only the other races
    // carry their rewards into the race scene.
    launch.reward1Sprite = boss ? std::string() : RewardSprite(r.reward1Type);
    PrefsStore* store = Runtime::Current().GetService<PrefsStore>();
    // The stored multiplier applies to the first reward only and is held at 1 or more, so a
    // missing store or a stored 0 cannot wipe out the reward. With a factor of 3, a reward of 200
    // becomes 600.
    const int factor = store ? std::max(1, store->GetInt(std::string(keys::LEVEL_REWARD_AMOUNT), 1)) : 1;
    launch.reward1Amount = boss ? 0 : r.reward1Amount * factor;
    launch.reward2Sprite = boss ? std::string() : RewardSprite(r.reward2Type);
    launch.reward2Amount = boss ? 0 : r.reward2Amount;
    launch.opponentSprite = r.bossHeadshotSprite;
    launch.opponentName = boss ? game::Localizer::String(r.bossNameId) : std::string();
    launch.playerBoost = false;
    launch.reverse = r.reverse;
    launch.raceEvent = Ref<Component>(e);
    launch.type = r.raceType;
    launch.eventID = e->raceEventId;
    launch.scene = RaceSceneFor(ZeltPlayerPrefs::GetInt(keys::HIGHEST_TRACK, 0));
    *g_lastLaunch = launch;
    setRaceParameters(launch);
    // Saved before the scene change so that the progress made in the garage is written out before
    // the race begins.
    ZeltPlayerPrefs::Save();
    if (game::LoadingScreen* loading = game::LoadingScreen::Instance())
        loading->LoadScene(launch.scene);
    else
        SceneManager::LoadScene(launch.scene);
}

void RaceMenu::Describe(nlohmann::ordered_json& out) const {
    out["open"] = IsOpen();
    out["slots"] = static_cast<int>(raceEvents.size());
    out["bosses"] = static_cast<int>(bossRaces.size());
    // Kept for the whole process rather than per menu, and reads 2, the default of RaceLaunch,
    // until a race is launched.
    out["lastLaunchScene"] = g_lastLaunch->scene;
}

} // namespace pitlane::race
