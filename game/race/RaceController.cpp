/*
 * Runs one race from the grid to the result dialog. SetParameters or SetTutorialParameters fills a
 * process-wide record first; Start then builds the cars, the grid and the opening schedules from
 * it. Update moves the cars by arc length along the road, working from the front of a list that
 * runs from rearmost to leading car. When a car's FinishRace answers true, EndRace waits a second,
 * stores the result keys and opens the dialog. From there the player quits, retries or watches a
 * video; a retry reloads the same scene with the record still in place, which is how the revive
 * boost reaches the next race.
 */
#include "game/race/RaceController.h"

#include "engine/core/Dump.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Random.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"
#include "game/core/JsonHelper.h"
#include "game/core/Localizer.h"
#include "game/core/MusicManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoredKeys.h"
#include "game/core/UITween.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/race/Drafting.h"
#include "game/race/RaceData.h"
#include "game/race/RacePresentation.h"
#include "game/services/AdController.h"
#include "game/services/CustomEvent.h"
#include "game/startup/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::race {

using engine::InverseLerp;
using engine::Lerp;
using services::AdController;

// These belong to the process and not to one controller, because the record has to be filled
// before the race scene exists and has to outlast a retry's reload.
engine::ProcessStatic<bool> RaceController::InRaceMode{false};
engine::ProcessStatic<bool> RaceController::_skipOfflineEarnings{false};
engine::ProcessStatic<RaceParameters> RaceController::parameters{};
engine::ProcessStatic<bool> RaceController::adRaceTrigger{false};
engine::ProcessStatic<engine::Ref<RaceController>> RaceController::_instance{};
engine::Signal<bool> RaceController::raceTutorialCompletionIntent;
engine::Signal<> RaceController::raceTutorialForcedDone;
engine::Signal<const std::string&> RaceController::trackingEvent;
engine::Signal<const CompletedRaceInfo&> RaceController::completedRace;

namespace {

// Does nothing when no runtime is current or no haptics service is registered, so callers need no
// check.
void Haptic(engine::HapticKind kind) {
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* haptics = engine::Runtime::Current().GetService<engine::Haptics>()) haptics->Play(kind);
}

// This helper and the two below skip an unset reference, so a scene that lacks a label, object or
// animator still runs the race.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

void Trigger(const engine::Ref<engine::Animator>& anim, const char* name) {
    if (anim) anim->SetTrigger(name);
}

void StopMusic() {
    if (game::MusicManager* music = game::MusicManager::Instance()) music->StopMusic();
}

} // namespace

// ---- class-wide ----

bool RaceController::SkipOfflineEarnings() {
    // A flag that is used up by reading: SetUpRace raises it, the first call afterwards gets true
    // and lowers it, and the next call gets false until another race is set up.
    if (!*_skipOfflineEarnings) return false;
    _skipOfflineEarnings = false;
    return true;
}

// Null when no controller is registered, so callers must check, as DumpRace does.
RaceController* RaceController::Instance() {
    return _instance->Get();
}

// Must run before the race scene starts, since SetUpRace reads the record once at Start. The
// values stay until the next call, so a retry races with the same levels, rewards and direction.
void RaceController::SetParameters(int eventIndx, int playerLvl, int opponentLvl, float diff,
                                   const std::string& reward1Sprite, double reward1Amount,
                                   const std::string& reward2Sprite, double reward2Amount,
                                   const std::string& opponentSprite, const std::string& opponentName,
                                   bool /*playerBoost*/, bool reverse, engine::Component* _raceEvent,
                                   RaceType _type, int _eventID) {
    game::Util::LogFormat("SetParameters with difficulty {0}", diff);
    // False marks a race from the board; SetTutorialParameters sends true on the same signal.
    raceTutorialCompletionIntent.Emit(false);
    RaceParameters& p = *parameters;
    // The finite check comes first because clamping a NaN would give NaN back. A NaN or infinite
    // input becomes 0.5, while 1.7 becomes 1 and -0.2 becomes 0.
    p.difficulty = std::clamp(std::isfinite(diff) ? diff : 0.5f, 0.0f, 1.0f);
    game::Util::LogFormat("difficulty {0}", p.difficulty);
    p.raceEventIndx = eventIndx;
    p.playerLevel = playerLvl;
    p.opponentLevel = opponentLvl;
    p.reward1Spr = reward1Sprite;
    p.reward1Amnt = reward1Amount;
    p.reward2Spr = reward2Sprite;
    p.reward2Amnt = reward2Amount;
    p.opponentSpr = opponentSprite;
    p.opponentNm = opponentName;
    // Only the revive video switches the boost on.
    p.boost = false;
    p.reverseTrack = reverse;
    p.raceEvent = engine::Ref<engine::Component>(_raceEvent);
    p.raceType = _type;
    p.eventID = _eventID;
}

// Fixed values for the scripted race: the player's level 4 against level 1.
void RaceController::SetTutorialParameters() {
    raceTutorialCompletionIntent.Emit(true);
    RaceParameters& p = *parameters;
    p.playerLevel = 4;
    p.opponentLevel = 1;
    p.boost = false;
    // An amount with an empty picture name makes FillRewardDisplay put in the default picture and
    // show the first reward.
    p.reward1Amnt = 3000;
    p.reward1Spr.clear();
    p.reward2Amnt = 0;
    p.reward2Spr.clear();
    // On a win this index is what ShowEndRaceDialog stores under WON_RACE_EVENT_INDX.
    p.raceEventIndx = SCRIPTED_RACE_INDEX;
    p.opponentSpr.clear();
    p.opponentNm.clear();
    p.difficulty = 0.5f;
    p.reverseTrack = false;
}

namespace {
// A tracking event by its constant's name: to the listeners, and its text to the publisher SDK.
void Track(const std::string& constant) {
    // Listeners get the constant's name; the SDK gets the text found for it, or the name itself
    // when there is none.
    RaceController::trackingEvent.Emit(constant);
    const char* text = services::CustomEvent::TextOf(constant);
    services::AdController::UserCustomEvent(text ? text : constant);
}
} // namespace

// Builds the name from race kind, boost and result: a FREE race with event id 2, won without the
// boost, gives "NO3_NO_RESURRECTION_SUCCESS". An empty result means the race is not tracked, and
// ShowEndRaceDialog then sends nothing.
std::string RaceController::TrackingEventName(RaceType type, int eventID, bool won, bool boost) {
    std::string number;
    switch (type) {
    case RaceType::BOSS:
        number = "NO1";
        break;
    case RaceType::AD:
        number = "NO2";
        break;
    case RaceType::FREE:
        // A FREE race with an id other than 1 or 2 leaves the number empty and so goes untracked.
        if (eventID == 2) number = "NO3";
        if (eventID == 1) number = "NO4";
        break;
    default:
        break;
    }
    if (number.empty()) return {};
    return number + (boost ? "_RESURRECTION_" : "_NO_RESURRECTION_") + (won ? "SUCCESS" : "FAIL");
}

// ---- grid and pacing rules ----

int RaceController::GridRow(int index) {
    // Index 0 is the player and shares row 0 with the cars at 1 to 4; 5 to 8 form row 1, 9 to 12
    // row 2.
    return index <= 0 ? 0 : (index - 1) / 4;
}

// The player stands on the start line and the rows stand ahead of it, two car lengths apart. With
// a length of 4, index 1 starts at enter + 8.001 and index 5 at enter + 16.005.
float RaceController::GridArcLength(int index, float enter, float collisionLength) {
    // The thousandth per index keeps cars of one row at different arc lengths, so sorting by arc
    // length has a definite order from the first frame.
    const float spread = static_cast<float>(index) * 0.001f;
    if (index == 0) return enter + spread;
    return enter + spread + 2 * collisionLength * static_cast<float>(GridRow(index) + 1);
}

// Returns lanes 0 to 3 once each, in an order set by the two draws. Lane 1 is appended last
// whatever they are: draw3 = 1 and draw2 = 1 give 3, 2, 0, 1, and draw3 = 0 with draw2 = 2 gives
// 0, 3, 2, 1. BuildGrid takes the early cars from the front, so in the first row lane 1 is filled
// last.
std::vector<int> RaceController::FreshLanePool(int draw3, int draw2) {
    std::vector<int> pool{0};
    if (draw3 != 0)
        pool.insert(pool.begin(), 3);
    else
        pool.push_back(3);
    if (draw2 == 1)
        pool.insert(pool.begin() + 1, 2);
    else if (draw2 == 0)
        pool.insert(pool.begin(), 2);
    else
        pool.push_back(2);
    pool.push_back(1);
    return pool;
}

float RaceController::PacingTime(float enter, float exit, float playerSpeed, float speedMultiplier,
                                 float correction) {
    const float speed = playerSpeed * speedMultiplier;
    // Written as a negated comparison so that a NaN speed also ends here, along with zero and
    // negative ones, before the division.
    if (!(speed > 0)) return 0;
    return ((exit - enter) / speed * 0.9f - 7) * correction;
}

// ---- lifecycle ----

void RaceController::Describe(nlohmann::ordered_json& out) const {
    out["raceEnded"] = _raceEnded;
    out["dialogOpen"] = _dialogOpen;
    out["won"] = _won;
    out["place"] = _place;
}

// Reports the stored parameters even when no race is running; the live part needs a controller.
void RaceController::DumpRace(nlohmann::ordered_json& out) {
    // Indexed by the numeric value of RaceType, so the order has to follow the enum and a new kind
    // needs an entry here.
    static const char* const TYPES[] = {"BOSS", "AD", "FREE", "MISSION", "VIP"};
    const RaceParameters& p = *parameters;
    out["parameters"] = {{"playerLevel", p.playerLevel},
                         {"opponentLevel", p.opponentLevel},
                         {"difficulty", p.difficulty},
                         {"boost", p.boost},
                         {"raceEventIndx", p.raceEventIndx},
                         {"reward1Amnt", p.reward1Amnt},
                         {"reward2Amnt", p.reward2Amnt},
                         {"reward1Spr", p.reward1Spr},
                         {"reward2Spr", p.reward2Spr},
                         {"reverseTrack", p.reverseTrack},
                         {"raceType", TYPES[static_cast<int>(p.raceType)]},
                         {"eventID", p.eventID}};
    out["inRaceMode"] = *InRaceMode;
    RaceController* controller = Instance();
    if (!controller) {
        out["running"] = false;
        return;
    }
    out["running"] = true;
    out["raceEnded"] = controller->_raceEnded;
    out["dialogOpen"] = controller->_dialogOpen;
    out["won"] = controller->_won;
    out["place"] = controller->_place;
    out["raceStartTime"] = controller->raceStartTime;
    if (controller->track) {
        out["road"] = controller->track->gameObject()->name();
        out["startLine"] = controller->track->dioramaEnterArcLength;
        out["finishLine"] = controller->track->dioramaExitArcLength;
        out["roadLength"] = controller->track->TotalArcLength();
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const int count = static_cast<int>(controller->racers.size());
    // The list ends with the leader, so walking it backwards gives position 1 to the last element.
    for (int i = count - 1; i >= 0; --i) {
        const Racer* r = controller->racers[static_cast<size_t>(i)];
        nlohmann::ordered_json entry;
        entry["name"] = r->gameObject()->name();
        entry["position"] = count - i;
        r->Describe(entry);
        list.push_back(std::move(entry));
    }
    out["racers"] = std::move(list);
}

void RaceController::Awake() {
    // The first controller keeps the slot while it lives; a second one does not replace it, and
    // OnDestroy clears the slot only for its holder.
    if (!_instance->Get()) _instance = engine::Ref<RaceController>(this);
    opponentSpeedMultiplier = 1;
    // The callback captures nothing and DumpRace looks the controller up on each call, so the
    // section still works after this controller is destroyed.
    engine::RegisterDumpSection("race", [](nlohmann::ordered_json& out) { DumpRace(out); });
}

void RaceController::Start() {
    SetUpRace();
}

void RaceController::OnDestroy() {
    InRaceMode = false;
    if (_instance->Get() == this) _instance->Reset();
}

// Clamps the level, so a caller may pass one below zero: a filler computed as 2 - 6 is built at
// level 0. Returns null when there is no template or the new object has no Racer component.
Racer* RaceController::CreateRacer(int carLevel, Racer::E_TYPE type, garage::RaceTrack* raceTrack, int lane) {
    carLevel = std::clamp(carLevel, 0, Racer::TopLevel());
    if (!racerTemplate) return nullptr;
    engine::GameObject* go = engine::Instantiate(racerTemplate);
    auto* racer = go->GetComponent<Racer>();
    if (!racer) return nullptr;
    racer->SetUp(carLevel, type, raceTrack, lane);
    return racer;
}

// The order of steps matters. The road is reversed before a position is read from it. The start
// line is then moved back by nine of the player's car lengths, so the player's car has to exist
// first, and BuildGrid and ScheduleRacers both read the moved line. The opponent joins the list
// only after the fillers, and the grid and schedules depend on the finished order.
void RaceController::SetUpRace() {
    const RaceParameters& p = *parameters;
    const float now = engine::Time::time();
    _debugStartTime = now;
    // 1.
    if (game::LoadingScreen* loading = game::LoadingScreen::Instance()) loading->Hide();
    StopMusic();
    InRaceMode = true;
    // Read and lowered by SkipOfflineEarnings.
    _skipOfflineEarnings = true;
    // 2.
    if (snowEffect) snowEffect->emissionRate = 80;
    // 3.
    track = engine::GameObject::FindObjectOfType<garage::RaceTrack>();
    // Returning here leaves the racer list empty, and Update then does nothing.
    if (!track) {
        engine::LogSink::Error("the race scene has no race road; the race cannot start");
        return;
    }
    if (p.reverseTrack) track->Reverse();
    engine::Vector3 startPosition;
    track->GetPositionByArcLength(0, startPosition, false);
    const engine::Quaternion startRotation = RoadRotation(*track, 0);
    // A temporary pose at the road's beginning; BuildGrid gives each car its real arc length and
    // lane.
    auto place = [&](Racer* r) {
        r->transform()->SetPosition(startPosition);
        r->transform()->SetRotation(startRotation);
        r->arcLength = 0;
    };
    // 4.
    Racer* player = CreateRacer(p.playerLevel, Racer::E_TYPE::PLAYER, track.Get(), 0);
    if (!player) {
        engine::LogSink::Error("the race scene has no racer template; the race cannot start");
        return;
    }
    player->gameObject()->SetName("Player");
    place(player);
    // The boost is also applied as a fake level one above the player's own, a few lines below.
    player->startBoost = p.boost;
    myRacer = player;
    // 5.
    track->dioramaEnterArcLength -= 9 * player->collisionLength();
    // 6.
    if (p.boost) player->FakeLevel(player->level() + 1);
    // 7.
    racers.clear();
    racers.push_back(player);
    // Kept out of the list until the fillers are in, then inserted at OPPONENT_INDEX. That index
    // must not exceed FILLER_CARS + 1, the length of the list at that moment.
    Racer* opp = CreateRacer(p.opponentLevel, Racer::E_TYPE::OPPONENT, track.Get(), 1);
    opp->gameObject()->SetName("Opponent");
    place(opp);
    opponent = opp;
    // Replaces the neutral 1 from Awake; RaceFrame applies it to the opponent once its schedule
    // has ended.
    opponentSpeedMultiplier = opponentPace;
    game::Util::LogFormat("opponentSpeedMultiplier: {0}", opponentSpeedMultiplier);
    if (opponentMarker) {
        opponentMarker->SetOpponent(opp);
        opponentMarker->SetVisual(p.opponentSpr, p.opponentNm);
    }
    // 8.
    engine::RandomStream& grid = RaceStream("race.grid");
    for (int n = 0; n < FILLER_CARS; ++n) {
        // Two draws per car in a fixed order from the grid stream; adding or moving a draw changes
        // each later car. k puts the filler 1 to 6 levels below the player, and the lane drawn
        // next is replaced in BuildGrid.
        const int k = grid.RangeInclusive(1, 6);
        const int lane = grid.RangeInclusive(0, 3);
        Racer* filler = CreateRacer(p.playerLevel - k, Racer::E_TYPE::NPC, track.Get(), lane);
        filler->gameObject()->SetName("Racer" + std::to_string(n + 1));
        place(filler);
        // Each filler gets the same fake level, six below the player's but not under 0: a level 10
        // player gives 4, a level 3 player gives 0.
        filler->FakeLevel(std::max(0, player->level() - 6));
        racers.push_back(filler);
    }
    // 9.
    racers.insert(racers.begin() + OPPONENT_INDEX, opp);
    // 10.
    FillRewardDisplay();
    // 11.
    BuildGrid();
    // 12.
    ScheduleRacers();
    // 13.
    Trigger(uiAnim, "Start");
    engine::Component::StartRoutine(FadeInHud());
    if (hud) hud->racing = true;
    game::SoundManager::PlaySound2D(game::GameSound::RaceStart, 1);
    // The moment when the player's schedule ends. RaceFrame keeps the start hold until
    // raceDeadTime after it.
    raceStartTime = now + raceStartDelay;
}

// World rotation; RaceFrame calls the local version instead and multiplies by a road rotation it
// fetched once for the frame.
engine::Quaternion RaceController::RoadRotation(const garage::RaceTrack& road, float arc) {
    return road.transform()->rotation() * LocalRoadRotation(road, arc);
}

// The facing is the direction from this point to one 10 units further on. On a road of 500, arc
// 495 would look past the end, so the stretch from 490 to 500 is used.
engine::Quaternion RaceController::LocalRoadRotation(const garage::RaceTrack& road, float arc) {
    // An open road has no wrap: near its end the facing comes from the stretch just before.
    constexpr float LOOK = 10;
    const float total = road.TotalArcLength();
    float from = arc, to = arc + LOOK;
    if (to > total) {
        to = total;
        from = total - LOOK;
    }
    if (road.arcTable.empty()) return engine::IdentityQuaternion();
    bool wrapped = false;
    const engine::Vector3 a =
        garage::Spline::TablePoint(road.arcTable, road.arcLengthTable, from, false, wrapped);
    const engine::Vector3 b =
        garage::Spline::TablePoint(road.arcTable, road.arcLengthTable, to, false, wrapped);
    // Two nearly equal points give no direction to look along, so the road's own orientation is
    // kept.
    if (glm::distance(a, b) < 1e-5f) return engine::IdentityQuaternion();
    return engine::LookRotation(b - a);
}

// Besides filling the widgets this can write to the stored parameters, and ShowEndRaceDialog later
// depends on that.
void RaceController::FillRewardDisplay() {
    RaceParameters& p = *parameters;
    if (winnerCar && myRacer) winnerCar->SetSprite(myRacer->GetSprite());
    if (loserCar && opponent) loserCar->SetSprite(opponent->GetSprite());
    SetText(winnerPlace, "-");
    SetText(loserPlace, "-");
    if (!p.reward1Spr.empty()) {
        if (reward1Image) reward1Image->SetSprite(p.reward1Spr);
        SetText(reward1Text, game::Util::FormattedCurrency(p.reward1Amnt, true));
        SetShown(reward1Obj, true);
    } else {
        if (reward1Image) reward1Image->SetSprite(defaultRewardSprite);
        SetText(reward1Text, game::Util::FormattedCurrency(3000, true));
        // A reward with an amount but no picture gets the default one in the record too. The check
        // for two empty pictures below and the double button's check at the end then treat it as a
        // real reward.
        if (p.reward1Amnt > 0) {
            p.reward1Spr = defaultRewardSprite;
            SetShown(reward1Obj, true);
        }
    }
    if (!p.reward2Spr.empty()) {
        if (reward2Image) reward2Image->SetSprite(p.reward2Spr);
        SetText(reward2Text, game::Util::FormattedCurrency(p.reward2Amnt, true));
        SetShown(reward2Obj, true);
    } else {
        SetShown(reward2Obj, false);
    }
    // Has to come after the default picture is filled in; otherwise a race paying only an amount
    // would show the track reward.
    if (p.reward1Spr.empty() && p.reward2Spr.empty()) SetShown(trackReward, true);
}

// Gives each car its lane, row, arc length and pose from its index in the list, replacing what
// SetUpRace set.
void RaceController::BuildGrid() {
    engine::RandomStream& lanes = RaceStream("race.lanes");
    const float enter = track->dioramaEnterArcLength;
    const float length = myRacer ? myRacer->collisionLength() : 0;
    _lanePool.clear();
    for (size_t i = 0; i < racers.size(); ++i) {
        Racer* r = racers[i];
        const int index = static_cast<int>(i);
        if (r->type == Racer::E_TYPE::PLAYER) {
            // The player is at index 0 here and so starts in lane 1, the lane FreshLanePool hands
            // out last.
            r->SetLane((index + 1) % Racer::LANE_COUNT);
            r->startingRow = 0;
        } else {
            // A new pool is drawn only when the old one is used up, so the cars at 1 to 4 take
            // four different lanes, and so do those at 5 to 8.
            if (_lanePool.empty()) {
                const int draw3 = lanes.RangeInclusive(0, 1);
                const int draw2 = lanes.RangeInclusive(0, 2);
                _lanePool = FreshLanePool(draw3, draw2);
            }
            size_t pick = 0;
            // Cars 1 to 5 take the front of the pool; from index 6 on the lane is picked at random
            // from those left. The upper bound must stay exclusive, as pick is used as an index.
            if (index >= 6) pick = static_cast<size_t>(lanes.Range(0, static_cast<int>(_lanePool.size())));
            r->SetLane(_lanePool[pick]);
            _lanePool.erase(_lanePool.begin() + static_cast<std::ptrdiff_t>(pick));
            r->startingRow = GridRow(index);
        }
        r->arcLength = GridArcLength(index, enter, length);
        engine::Vector3 position;
        track->GetPositionByArcLength(r->arcLength, position, false);
        r->transform()->SetPosition(position);
        r->transform()->SetRotation(RoadRotation(*track, r->arcLength));
    }
}

// Gives the cars ahead of the player a flying start at a shared pace. Car i of n gets the share f
// = i / (n - 1), so those further up the grid stay scheduled longer and go further. Needs the
// player and the opponent to be set, which also keeps n - 1 above zero.
void RaceController::ScheduleRacers() {
    const float now = engine::Time::time();
    const float s = track->speedMultiplier;
    const float c = track->carSchedulingCorrection;
    const float enter = track->dioramaEnterArcLength;
    const float exit = track->dioramaExitArcLength;
    const float playerSpeed = myRacer->ModifiedSpeed();
    const int top = Racer::TopLevel();
    // The pace comes from a level above both cars. With player 10, opponent 8 and a top level of
    // 49, the reference is 11 and the speed factor is read at 12; both steps stop at the top
    // level.
    const int reference = std::min(std::max(myRacer->level() + 1, opponent->level()), top);
    const float referenceSpeed = Racer::LevelSpeedFactor(std::min(reference + 1, top));
    const float T = PacingTime(enter, exit, playerSpeed, s, c);
    const float start = now + raceStartDelay;
    const int count = static_cast<int>(racers.size());
    for (int i = 0; i < count; ++i) {
        Racer* r = racers[static_cast<size_t>(i)];
        if (r->type == Racer::E_TYPE::PLAYER) {
            // A schedule with no duration: the player starts to drive at the start time.
            r->Schedule(0, start, start);
            continue;
        }
        const float f = static_cast<float>(i) / static_cast<float>(count - 1);
        // Distance and time share the factor f, so the average speed measured from the start line
        // is the same for each scheduled car. With T = 38, a reference speed of 20, s = 1 and f =
        // 0.5, the target is enter + 380, reached 19 seconds after the start.
        r->Schedule(enter + f * T * referenceSpeed * s, start, start + f * T);
    }
    game::Util::LogFormat("Should take you about {0} seconds to reach the finish unimpeded ({1} arc length "
                          "at {2} units per second)",
                          (exit - enter) / (playerSpeed * s), exit - enter, playerSpeed * s);
    game::Util::LogFormat("Should take opponent about {0} seconds to reach the finish unimpeded",
                          track->TotalArcLength() / (opponent->ModifiedSpeed() * s));
}

engine::Routine RaceController::FadeInHud() {
    // Counted from SetUpRace, which starts this routine, and not from raceStartTime.
    co_await engine::Wait::Seconds(5.5);
    if (hud) hud->targetAlpha = 1;
    if (snowEffect) snowEffect->emissionRate = 300;
}

// ---- the race frame ----

void RaceController::Update() {
    // Covers the two early returns of SetUpRace, which leave either no road or no cars.
    if (!track || racers.empty()) return;
    RaceFrame(engine::Time::time(), engine::Time::deltaTime());
}

// Finds the nearest car ahead of r in each lane by walking the list towards the leader and keeping
// the first hit per lane. It relies on the list's order. A lane with nobody ahead stays empty, and
// so do all of them when r is not in the list.
void RaceController::GetNextRacers(const Racer* r,
                                   std::array<engine::Ref<Racer>, Racer::LANE_COUNT>& nextRacers) const {
    for (auto& slot : nextRacers)
        slot.Reset();
    auto it = std::find(racers.begin(), racers.end(), r);
    if (it == racers.end()) return;
    int filled = 0;
    for (++it; it != racers.end() && filled < Racer::LANE_COUNT; ++it) {
        Racer* other = *it;
        if (other->lane < 0 || other->lane >= Racer::LANE_COUNT) continue;
        auto& slot = nextRacers[static_cast<size_t>(other->lane)];
        if (!slot) {
            slot = other;
            ++filled;
        }
    }
}

// One step of the race: order, input, then each car's move, finish, contact and pose.
void RaceController::RaceFrame(float now, float dt) {
    // A full sort runs only every SORT_SECONDS; in between, the overtake swap below keeps the
    // order up to date. The sort is stable, so cars at equal arc length do not trade places.
    if (now >= _nextRacersSort) {
        std::stable_sort(racers.begin(), racers.end(),
                         [](const Racer* a, const Racer* b) { return a->arcLength < b->arcLength; });
        _nextRacersSort = now + SORT_SECONDS;
    }
    activatedDraftingUI = false;
    // Read before the cars move, so a lane change already counts in this frame's contact checks.
    ProcessInput();

    const float total = track->TotalArcLength();
    const float exit = track->dioramaExitArcLength;
    const float s = track->speedMultiplier;
    // The road's pose, once per frame: every car is placed from the tables in the road's own space.
    const glm::mat4 roadToWorld = track->transform()->localToWorldMatrix();
    const engine::Quaternion roadRotation = track->transform()->rotation();
    const bool holdTime = now <= raceStartTime + raceDeadTime;
    const int count = static_cast<int>(racers.size());
    Racer* player = myRacer.Get();

    // The place follows from the list: with 12 cars, index 11 is place 1 and index 9 is place 3.
    auto finish = [&](Racer* r0, int index) {
        if (r0->FinishRace()) {
            // Winning means being ahead of the opponent, whatever the place. A player in third
            // with the opponent behind has won, but gets no first place bonus.
            const bool won = opponent && r0->arcLength > opponent->arcLength;
            engine::Component::StartRoutine(EndRace(won, count - index));
        } else if (r0 == opponent.Get() && !_opponentFinished) {
            // Runs once for the opponent. This lambda is called on each frame a car spends past
            // the line, and the flag keeps the place from its first crossing. The number goes in
            // the loser's row if the player has already finished, otherwise in the winner's.
            const std::string text = std::to_string(count - index);
            SetText(player && player->finishedRace ? loserPlace : winnerPlace, text);
            _opponentFinished = true;
        }
    };

    // Front to back, so the cars ahead already stand at this frame's positions when a follower is
    // checked against them.
    for (int i = count - 1; i >= 0; --i) {
        Racer* r0 = racers[static_cast<size_t>(i)];
        const int a = i + 1;
        // A car at the end of the road is no longer moved but stays in the list, so the places
        // behind it still count it.
        if (r0->arcLength >= total) continue;
        const float length = r0->collisionLength();
        float next = r0->arcLength;
        float scheduled = 0;
        if (r0->ProgressSchedule(scheduled)) {
            next = scheduled;
            // A scheduled car queues behind the first car ahead in its lane and does not collide:
            // target 100, a car at 103 and a length of 5 put it at 98.
            for (int j = a; j < count; ++j) {
                Racer* ahead = racers[static_cast<size_t>(j)];
                if (ahead->lane != r0->lane || !(ahead->arcLength > next)) continue;
                if (ahead->arcLength - next < length) next = ahead->arcLength - length;
                break;
            }
        } else {
            const float pace = r0 == opponent.Get() ? opponentSpeedMultiplier : 1.0f;
            // Distance for this frame: speed 20, a multiplier of 1.2 and a frame of 0.02 seconds
            // give 0.48 units, scaled by the pace.
            next = r0->arcLength + s * r0->ModifiedSpeed() * dt * pace;
            if (next >= total) {
                // The end of the road: the car stays put. One that would jump the finish line into the
                // end in one step still finishes, so a race can never hang short of its result.
                if (r0->arcLength < exit && !r0->finishedRace) {
                    // Raised to the finish line before finish runs, because the result is decided
                    // by comparing this arc length with the opponent's.
                    r0->arcLength = std::max(r0->arcLength, exit);
                    finish(r0, i);
                }
                continue;
            }
            // The finish, as the car stood before this frame's move.
            if (r0->arcLength >= exit) finish(r0, i);
            // The start hold: no closer than two lengths to the four cars just ahead.
            if (holdTime && r0 == player) {
                // Takes the smallest of the four, since between sorts the next car in the list
                // need not be the closest.
                float nearest = std::numeric_limits<float>::max();
                for (int j = a; j < count && j <= i + 4; ++j)
                    nearest = std::min(nearest, racers[static_cast<size_t>(j)]->arcLength);
                // With the nearest car at 110 and a length of 5, a move to 101 is cut back to
                // 99.999. The small extra keeps the car strictly below the limit.
                if (a < count && next >= nearest - 2 * length) next = nearest - 2 * length - 0.001f;
            }
            // Overtake.
            if (a < count && next > racers[static_cast<size_t>(a)]->arcLength)
                std::swap(racers[static_cast<size_t>(i)], racers[static_cast<size_t>(a)]);
            // Contact with the first car ahead in the lane; the player drafts on the way.
            for (int j = a; j < count; ++j) {
                // After an overtake r0 itself sits at index a, so r1 can be r0; the checks below
                // have to pass over that case.
                Racer* r1 = racers[static_cast<size_t>(j)];
                if (r0 == player && r1 != r0) {
                    if (!holdTime && r1->lane == r0->lane && r1->arcLength > r0->arcLength) {
                        r1->ActivateDraftingUI();
                        activatedDraftingUI = true;
                    }
                    if (r1->lane == r0->lane) {
                        // The gap is measured from where the player stood before this frame's
                        // move, as r0's arc length is written only at the end.
                        draftLength = r1->GetDraftLength(*r0);
                        const float gap = r1->arcLength - r0->arcLength;
                        if (gap > draftLength) {
                            // Out of the draft the boost is cleared and the search ends. A faint
                            // 0.01 is shown while the gap is within 1.2 draft lengths: with a
                            // draft length of 20, a gap of 22 shows it and one of 30 shows zero.
                            r1->ShowDraftBoost(gap <= 1.2f * draftLength ? 0.01f : 0.0f);
                            r0->ClearDraftBoost(r1);
                            break;
                        }
                    } else {
                        draftLength = 0;
                    }
                }
                // Cars in other lanes and cars that would end up behind r0's new position cannot
                // be hit.
                if (r1 == r0 || r1->lane != r0->lane || r1->arcLength < next) continue;
                const float d = std::abs(r1->arcLength - next);
                if (d < length) {
                    if (!_raceEnded) {
                        const bool withPlayer = r0 == player || r1 == player;
                        // Contacts between two other cars always pass true. With the player
                        // involved it is true only when the car behind is the slower one.
                        const bool noEffect = withPlayer ? r0->ModifiedSpeed() < r1->ModifiedSpeed() : true;
                        r0->Collide(0.7f, noEffect);
                    }
                    // The follower is set one car length behind, so the two do not overlap.
                    next = r1->arcLength - length;
                    if (r0->arcLength < exit) Haptic(engine::HapticKind::HEAVY);
                } else if (r0 == player) {
                    // The strength grows as the player closes in, from 0 at the draft length to 1
                    // at 1.2 car lengths. With a draft length of 20, a car length of 5 and a
                    // distance of 13, it is (13 - 20) / (6 - 20) = 0.5, and 0.4 is queued.
                    float strength = InverseLerp(draftLength, 1.2f * length, d);
                    // Nothing is gained from drafting while the start hold lasts.
                    if (holdTime) strength = 0;
                    r0->QueueDraftBoost(0.8f * strength, false, r1);
                    r1->ShowDraftBoost(strength);
                }
                break;
            }
        }
        bool wrapped = false;
        const engine::Vector3 local =
            track->arcTable.empty()
                ? engine::Vector3(0)
                : garage::Spline::TablePoint(track->arcTable, track->arcLengthTable, next, false, wrapped);
        // The position is set directly while the heading is eased: at 60 frames a second the car
        // turns a fifth of the remaining angle per frame, which smooths the steps between table
        // points.
        engine::Transform* t = r0->transform();
        t->SetPosition(engine::Vector3(roadToWorld * glm::vec4(local, 1)));
        t->SetRotation(engine::Slerp(t->rotation(), roadRotation * LocalRoadRotation(*track, next), 12 * dt));
        // Written last, because the finish, gap and haptic checks above need the position from
        // before the move.
        r0->arcLength = next;
        if (r0 == player) SetSpeedoAndTach(*r0);
    }
    // Reached with the flag still down when no car ahead shared the player's lane, or during the
    // start hold.
    if (!activatedDraftingUI) DraftingUI::DeactivateAll();
}

void RaceController::SetSpeedoAndTach(Racer& racer) {
    // Eased by frame time. The speed shown is worked out from the smoothed value, so both gauges
    // move together.
    smoothTachVal = Lerp(smoothTachVal, racer.TachVal(), 5 * engine::Time::deltaTime());
    if (hud) hud->SetSpeedoAndTach(smoothTachVal, racer.SpeedoSpeed(smoothTachVal));
}

// ---- swipes ----

float RaceController::swipeThreshold() {
    return _swipes.swipeThreshold();
}

void RaceController::ProcessInput() {
    // Zero means no swipe this frame; a positive side passes true to SwitchLanes and a negative
    // one false.
    if (const int side = _swipes.ProcessInput(); side != 0 && myRacer) myRacer->SwitchLanes(side > 0);
}

// ---- the end ----

engine::Routine RaceController::EndRace(bool won, int place) {
    // Set before the wait, because Update keeps moving the cars during it; with the race ended,
    // contacts no longer call Collide.
    _raceEnded = true;
    _won = won;
    _place = place;
    if (snowEffect) snowEffect->emissionRate = 80;
    // Sent on every win, not just in the scripted race.
    if (won) raceTutorialForcedDone.Emit();
    StopMusic();
    if (hud) {
        hud->racing = false;
        hud->targetAlpha = 0;
    }
    Haptic(engine::HapticKind::MEDIUM);
    co_await engine::Wait::Seconds(1.0);
    // The buttons are animated only after this call, which may hide the double button.
    ShowEndRaceDialog(won, place);
    if (doubleButton) game::UITween::Snake(doubleButton->gameObject());
    if (ResurrectionBtn) game::UITween::Snake(ResurrectionBtn->gameObject());
    if (game::MusicManager* music = game::MusicManager::Instance()) {
        if (won)
            music->PlayRaceMusicSucceed(1);
        else
            music->PlayRaceMusicFail(1);
    }
    if (won) {
        game::SoundManager::PlaySound2D(game::GameSound::RaceWin, 1);
        adRaceTrigger = true;
    } else {
        game::SoundManager::PlaySound2D(game::GameSound::RaceLose, 1);
        // A loss stores the device's current time under the ad race key; a win leaves that key
        // alone.
        if (auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>())
            store->SetString(std::string(game::keys::AD_RACE_COUNT_DOWN.name),
                             game::JsonHelper::Serialize(game::GameClock::DeviceNow()));
        adRaceTrigger = false;
    }
}

// Stores the result, then fills the dialog with the player's car in the winner's or the loser's
// half.
void RaceController::ShowEndRaceDialog(bool won, int place) {
    const RaceParameters& p = *parameters;
    SetShown(endRaceDialog, true);
    _dialogOpen = true;
    const std::string event = TrackingEventName(p.raceType, p.eventID, won, p.boost);
    if (!event.empty()) Track(event);
    // The three result keys are written together, so nothing of an earlier race is paid again.
    const bool firstPlace = won && place == 1;
    // A loss stores -1, which replaces the index left by an earlier win.
    game::ZeltPlayerPrefs::SetInt(game::keys::WON_RACE_EVENT_INDX, won ? p.raceEventIndx : -1);
    game::ZeltPlayerPrefs::SetInt(game::keys::FIRST_PLACE_BONUS, firstPlace ? 1 : 0);
    // Reset here for each race; WatchedRewardedAd raises it again after a finished video.
    game::ZeltPlayerPrefs::SetBool(game::keys::DOUBLE_RACE_REWARD, false);
    const std::string sprite = myRacer ? myRacer->GetSprite() : std::string();
    const std::string opponentSprite = opponent ? opponent->GetSprite() : std::string();
    if (won) {
        if (firstPlace) {
            SetShown(bonusPrize, true);
            bonusPrizeAmnt = 1;
            SetText(bonusPrizeAmount, "1");
            SetText(endRaceMessage, game::Localizer::String("qz_217", true));
        } else {
            SetShown(bonusPrize, false);
            bonusPrizeAmnt = 0;
        }
        if (winnerCar) winnerCar->SetSprite(sprite);
        if (loserCar) loserCar->SetSprite(opponentSprite);
        SetText(winnerPlace, std::to_string(place));
        // qz_219 labels the player's half and qz_216 the opponent's, in both branches.
        SetText(winnerText, game::Localizer::String("qz_219", true));
        SetText(loserText, game::Localizer::String("qz_216", true));
        Trigger(endRaceAnim, "Win");
        CompletedRaceInfo info;
        info.playerLevel = myRacer ? myRacer->level() : 0;
        info.opponentLevel = opponent ? opponent->level() : 0;
        info.place = place;
        info.usedBoost = p.boost;
        // Judged by what the dialog shows: FillRewardDisplay activates neither reward object when
        // both pictures are empty and the first amount is zero.
        info.wasBossRace =
            !(reward1Obj && reward1Obj->activeSelf()) && !(reward2Obj && reward2Obj->activeSelf());
        completedRace.Emit(info);
    } else {
        SetShown(bonusPrize, false);
        bonusPrizeAmnt = 0;
        // Only the player's place is written here. The opponent's comes from RaceFrame when it
        // crosses the line, and stays "-" until then.
        if (winnerCar) winnerCar->SetSprite(opponentSprite);
        if (loserCar) loserCar->SetSprite(sprite);
        SetText(loserPlace, std::to_string(place));
        SetText(winnerText, game::Localizer::String("qz_216", true));
        SetText(loserText, game::Localizer::String("qz_219", true));
        Trigger(endRaceAnim, "Lose");
    }
    // The offer is withdrawn when no video is ready or when neither reward has a picture, after
    // the default one was filled in.
    if (doubleButton &&
        (!AdController::IsRewardedVideoAvailable() || (p.reward1Spr.empty() && p.reward2Spr.empty())))
        doubleButton->gameObject()->SetActive(false);
}

void RaceController::ShowLoading() {
    if (game::LoadingScreen* loading = game::LoadingScreen::Instance()) loading->Show();
}

void RaceController::LoadScene(int buildIndex) {
    // Blocks the other buttons from here on, so a second press cannot start another load or a
    // video.
    _leaving = true;
    if (game::LoadingScreen* loading = game::LoadingScreen::Instance())
        loading->LoadScene(buildIndex);
    else
        engine::SceneManager::LoadSceneAsync(buildIndex);
}

void RaceController::QuitRace() {
    if (_leaving) return;
    ShowLoading();
    Trigger(endRaceAnim, "Reset");
    StopMusic();
    LoadScene(GARAGE_SCENE);
}

// Reloads the active scene without touching the parameters, so levels, rewards and a boost set
// just before carry over.
void RaceController::RetryRace() {
    if (_leaving) return;
    ShowLoading();
    // WatchedRewardedAd multiplies the bonus by this stored value, so a retry puts it back to 1.
    if (auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>())
        store->SetInt(std::string(game::keys::LEVEL_REWARD_AMOUNT.name), 1);
    Trigger(endRaceAnim, "Reset");
    StopMusic();
    LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
}

void RaceController::RetryWithBoost() {
    if (_boostVideoPending || _leaving) return;
    // Tracked on each accepted press, even if no video turns out to be ready.
    Track("MATCH_REVIVE");
    StopMusic();
    // With no video ready the request does nothing and nothing would ever answer it.
    if (!AdController::IsRewardedVideoAvailable()) return;
    // Raised before the request, because the callback ignores an answer that arrives while it is
    // down.
    _boostVideoPending = true;
    if (ResurrectionBtn) ResurrectionBtn->SetInteractable(false);
    AdController::ShowRewardedAds(
        [self = engine::Ref<RaceController>(this)](AdController::ShowResult result) {
            // The reference is empty if the controller is gone by the time the answer comes. The
            // pending flag drops a repeated answer after a video that was not finished, and such a
            // video gives the button back.
            if (!self || !self->_boostVideoPending) return;
            if (result == AdController::ShowResult::Finished) {
                self->WatchedAdForBoost();
                return;
            }
            self->_boostVideoPending = false;
            if (self->ResurrectionBtn) self->ResurrectionBtn->SetInteractable(true);
        });
}

void RaceController::WatchedAdForBoost() {
    // Has to be set before the reload; the next SetUpRace turns it into a start boost and a fake
    // level one higher. SetParameters clears it for the next board race.
    parameters->boost = true;
    RetryRace();
}

// Follows the same pattern as RetryWithBoost, with its own pending flag.
void RaceController::PressedWatchRewardedAd() {
    if (_doubleVideoPending || _leaving) return;
    if (!AdController::IsRewardedVideoAvailable()) return;
    _doubleVideoPending = true;
    if (doubleButton) doubleButton->SetInteractable(false);
    AdController::ShowRewardedAds(
        [self = engine::Ref<RaceController>(this)](AdController::ShowResult result) {
            if (!self || !self->_doubleVideoPending) return;
            if (result == AdController::ShowResult::Finished) {
                self->WatchedRewardedAd();
                return;
            }
            self->_doubleVideoPending = false;
            if (self->doubleButton) self->doubleButton->SetInteractable(true);
        });
}

void RaceController::WatchedRewardedAd() {
    // Paid once per race, whatever answers come after.
    if (_doubled) return;
    _doubled = true;
    int levelReward = 1;
    if (auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>())
        levelReward = store->GetInt(std::string(game::keys::LEVEL_REWARD_AMOUNT.name), 1);
    // The bonus is 1 for first place and 0 otherwise, so with a stored level reward of 1 it
    // becomes 5 or stays 0.
    bonusPrizeAmnt = bonusPrizeAmnt * levelReward * 5;
    SetText(bonusPrizeAmount, std::to_string(bonusPrizeAmnt));
    if (doubleButton) doubleButton->gameObject()->SetActive(false);
    // Overrides the false written when the dialog opened, so this must not run before
    // ShowEndRaceDialog.
    game::ZeltPlayerPrefs::SetBool(game::keys::DOUBLE_RACE_REWARD, true);
    Trigger(endRaceAnim, "Double");
    Track("DOUBLE_SETTLEMENT");
}

// Changes the label only: a first reward of 3000 is shown as 15000 while the stored amount stays
// 3000.
void RaceController::DoubleRewardText(int rewardNum) {
    const RaceParameters& p = *parameters;
    if (rewardNum == 0) SetText(reward1Text, game::Util::FormattedCurrency(p.reward1Amnt * 5, true));
    if (rewardNum == 1) SetText(reward2Text, game::Util::FormattedCurrency(p.reward2Amnt, true));
}

} // namespace pitlane::race
