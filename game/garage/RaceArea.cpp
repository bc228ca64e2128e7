/*
 * Moves the lent cars round the current track once per frame and keeps the track's slot, earnings
 * and boost read-outs in step with them. Awake gathers the tracks and selects one before Progress
 * can move anything. Progress then takes each car through braking, markers and movement, and
 * lastly decides whether the waiting car may enter the visible stretch. Lending and removal
 * rebuild currentCars, the list that both the simulation and the earnings sum walk, while
 * dioramaCars and queuedCar decide who is shown and who halts. A track switch takes every car off
 * and lends it again, so no position carries over from one road to another.
 */
#include "game/garage/RaceArea.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/GameClock.h"
#include "game/core/GameSound.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarListEntry.h"
#include "game/garage/MergeArea.h"
#include "game/garage/TrackCursor.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/track/Car.h"
#include "game/track/RaceTrack.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using engine::Ref;
using engine::Vector3;
using game::GameSound;
using game::SoundManager;

double RaceArea::earningsPerSecond = 0;
double RaceArea::earningsPerSecond_raw = 0;
// Both totals are static and outlive any one RaceArea, so a process reset has to zero them here;
// constructing a new area does not.
const bool RaceArea::_resetRegistered = engine::RegisterProcessReset([] {
    earningsPerSecond = 0;
    earningsPerSecond_raw = 0;
});

namespace {

const Vector3 WORLD_UP{0, 1, 0};
// The stored end of the 5x period, written by the boosts menu.

// "x2", "x7.5": the factor cut (not rounded) to three decimals.
std::string FactorText(double factor) {
    // Truncation keeps a badge from promising more than is applied: 1.2349 becomes 1234.9, then
    // 1234, and shows as 1.234.
    return fmt::format("x{}", std::trunc(factor * 1000.0) / 1000.0);
}

// Degrees between two directions, 0 when either has no length.
float AngleBetween(const Vector3& a, const Vector3& b) {
    // A zero length would divide by zero below. Such a pair counts as straight road, so
    // BrakeForBends does not slow the car for it.
    const float la = glm::length(a), lb = glm::length(b);
    if (la <= 0 || lb <= 0) return 0;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN; the clamp
    // keeps parallel directions at 0 degrees.
    const float cosine = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

// Like SetText below, does nothing when the reference is empty, so callers need not check which
// scene objects are assigned.
void SetActive(const Ref<engine::GameObject>& obj, bool active) {
    if (engine::GameObject* go = obj.Get()) go->SetActive(active);
}

void SetText(const Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(text));
}

} // namespace

// ---- creation ----

void RaceArea::Awake() {
    tracks.clear();
    if (engine::Transform* parent = trackParent.Get())
        for (engine::Transform* child : parent->children())
            if (RaceTrack* track = child->gameObject()->GetComponent<RaceTrack>()) tracks.emplace_back(track);
    // The first track is the fallback. SwitchToHighestTrack replaces it further down only if a
    // usable index is stored.
    if (!tracks.empty()) SwitchTracks(tracks.front().Get());
    RecalculateEarningsPerSecond();
    RefreshActiveCarsCapacity();
    SwitchToHighestTrack();
    // Every garage load attaches the handler of its own track; the bus skips those of tracks gone with
    // earlier loads.
    game::EventManager::Instance().AddEventListener(
        game::EventManager::RACE_AREA_BOSS_INFO,
        game::EventHandlerDelegate::Of(this, &RaceArea::BossInfoHandle));
}

// ---- lending ----

void RaceArea::AddMergeableObject(MergeableObject* obj, bool batch) {
    // The base goes first because Cars() reads the lent list; rebuilding currentCars before this
    // call would leave the new car out.
    ActionArea::AddMergeableObject(obj, batch);
    currentCars.clear();
    for (Car* car : Cars())
        currentCars.emplace_back(car);
    // Lowest level drives first. The stable sort keeps cars of equal level in lending order, so
    // their processing order does not flip between rebuilds.
    std::stable_sort(currentCars.begin(), currentCars.end(),
                     [](const Ref<Car>& a, const Ref<Car>& b) { return a->level < b->level; });
    RecalculateEarningsPerSecond();
    // SwitchTracks lends several cars in a row and marks all but the last as batch, so the
    // animation and sound play once for the group.
    if (batch) return;
    if (engine::Animator* anim = carAdded.Get()) anim->SetTrigger(ICON_ADD);
    SoundManager::PlaySound2D(GameSound::AddToTrack, 1.0f);
}

void RaceArea::RemoveMergeableObject(MergeableObject* obj, bool batch, bool noRefresh) {
    ActionArea::RemoveMergeableObject(obj, batch, noRefresh);
    // Runs for batch removals too, so after a track switch no car still counts as inside the
    // visible stretch of the old road. Dead references go in the same pass.
    std::erase_if(dioramaCars, [obj](const Ref<Car>& c) { return !c || c.Get() == obj; });
    if (queuedCar && queuedCar.Get() == obj) queuedCar.Reset();
    // A batch caller must rebuild the lists itself. SwitchTracks does so by lending the cars
    // again, which refills currentCars.
    if (batch) return;
    currentCars.clear();
    for (Car* car : Cars())
        currentCars.emplace_back(car);
    ClearCarList();
    RecalculateEarningsPerSecond();
    // RefreshActiveCarsCapacity itself removes surplus cars through this method and passes
    // noRefresh, otherwise it would re-enter itself in the middle of its loop.
    if (!noRefresh) RefreshActiveCarsCapacity();
}

// Needs currentTrack to be set already, since scale, position, rotation and tires come from it.
// Without a track the car is only parented, reset and shown at scale 1; an object that is not a
// car is left untouched.
void RaceArea::Init(MergeableObject* obj) {
    auto* car = dynamic_cast<Car*>(obj);
    RaceTrack* track = currentTrack.Get();
    if (!car) return;
    car->transform()->SetParent(trackParent.Get(), false);
    car->ResetLastEarningsTime();
    // The stored arc length and the transform must agree, because MoveAlong derives the heading
    // from the step between the two; both are put at 0 here.
    car->arcLengthPosition = 0;
    car->SetBraking(0, true);
    const float scale = track ? track->carScaleFactor : 1.0f;
    car->transform()->SetLocalScale(Vector3(scale, scale, scale));
    if (track) {
        Vector3 start;
        track->GetPositionByArcLength(0, start, true);
        car->transform()->SetPosition(start);
        car->transform()->SetRotation(track->GetRotationByArcLength(0));
        car->RecomputeTires(track->arcLengthCorrectiveMultiplier);
    }
    car->SetVisual(true, false);
}

std::vector<Car*> RaceArea::Cars() const {
    std::vector<Car*> cars;
    for (MergeableObject* obj : LentCars())
        if (auto* car = dynamic_cast<Car*>(obj)) cars.push_back(car);
    return cars;
}

bool RaceArea::InDiorama(const Car* car) const {
    return std::any_of(dioramaCars.begin(), dioramaCars.end(), [car](const Ref<Car>& c) { return c == car; });
}

// ---- the per-frame simulation ----

void RaceArea::Progress() {
    // Comes before the track check, so the earnings text follows a boost starting or ending even
    // while there is no track.
    FollowBoosts();
    RaceTrack* track = currentTrack.Get();
    if (!track || track->TotalArcLength() <= 0) return;
    const float dt = engine::Time::deltaTime();
    // A dead entry would keep the list non-empty and hold the waiting car at the entrance, as
    // ReleaseQueuedCar returns when the last car inside is gone.
    std::erase_if(dioramaCars, [](const Ref<Car>& c) { return !c; });

    // Indexed: a lap payment may not change the list, but a pool return during it must not invalidate.
    for (size_t i = 0; i < currentCars.size(); ++i) {
        // queuedCar is tested anew for each car, so one that starts waiting in this pass already
        // halts the hidden cars after it. That also keeps a later car from overwriting queuedCar.
        Car* car = currentCars[i].Get();
        if (!car) continue;
        // While a car waits to enter, everything outside the visible stretch halts.
        if (!dioramaCars.empty() && !InDiorama(car) && queuedCar) continue;
        AdvanceCar(*track, car, dt);
    }

    // After all moves, so the gap to the last car inside is measured on this frame's positions.
    ReleaseQueuedCar();
}

void RaceArea::FollowBoosts() {
    const bool inBoost = menus::SpeedBoostMenu::InBoostTime();
    const bool inMultiplier = menus::SpeedBoostMenu::InMultiplierTime();
    const bool in5x = menus::SpeedBoostMenu::In5xTime();
    // The recalculation and effect refresh run only on a change of state. The remembered flags
    // start false, so a boost already running at the first frame counts as a change.
    if (inBoost == _wasInSpeedBoost && inMultiplier == _wasInMultiplier && in5x == _wasIn5x) return;
    RecalculateEarningsPerSecond();
    _wasInSpeedBoost = inBoost;
    _wasInMultiplier = inMultiplier;
    _wasIn5x = in5x;
    for (const Ref<Car>& c : currentCars)
        if (Car* car = c.Get()) car->RefreshEffects();
}

// The order matters: braking is set before the speed is read, and markers are tested on the span
// from the old to the new position before the car moves. A car entering or leaving the stretch
// therefore has its visibility switched before MoveAlong chooses how to turn it.
void RaceArea::AdvanceCar(RaceTrack& track, Car* car, float dt) {
    const float p = car->arcLengthPosition;
    BrakeForBends(track, car);
    // Speed is in arc length per second: a multiplier of 1, a modified speed of 60 and a frame of
    // 0.02 s advance the car by 1.2.
    const float next = p + track.speedMultiplier * car->ModifiedSpeed() * dt;
    CrossMarkers(track, car, p, next);
    MoveAlong(track, car, next, dt);
    if (car->IsVisible()) ResolveCollisions(car);
}

void RaceArea::BrakeForBends(RaceTrack& track, Car* car) {
    // Hidden cars skip the four road look-ups and take the same value, 1, that a straight road
    // gives.
    if (!car->IsVisible()) {
        car->SetBraking(1, false);
        return;
    }
    const float total = track.TotalArcLength();
    const float p = car->arcLengthPosition;
    Vector3 b0, b1, a0, a1;
    // Adding the full length keeps the look-behind from going negative near the start. On a road
    // of 1000 with the car at 10, this asks for 985 rather than -15.
    track.GetPositionByArcLength(p + total - LOOK_BEHIND_FAR, b0, true);
    track.GetPositionByArcLength(p + total - LOOK_BEHIND_NEAR, b1, true);
    track.GetPositionByArcLength(p + total + LOOK_AHEAD_NEAR, a0, true);
    track.GetPositionByArcLength(p + total + LOOK_AHEAD_FAR, a1, true);
    // Compares the road's direction just behind the car with its direction further ahead, so
    // braking starts before the bend is reached.
    const float angle = AngleBetween(b1 - b0, a1 - a0);
    // Maps 0 degrees to 1 and 180 degrees to 0; a right-angle bend gives 0.5. Lower values mean
    // stronger braking.
    car->SetBrakingCurved(engine::Lerp(0, 1, engine::InverseLerp(180, 0, angle)));
}

void RaceArea::CrossMarkers(RaceTrack& track, Car* car, float from, float to) {
    // First match only: a lap and an entrance in one frame count as the lap.
    if (track.Crossed(from, to, track.lapLineArcLength)) {
        PayLap(car);
        return;
    }
    if (track.Crossed(from, to, track.dioramaEnterArcLength)) {
        // An empty stretch is entered at once. Otherwise the car finishes this frame's move,
        // ending just past the entrance, and then halts; once let in it drives on without crossing
        // the marker again.
        if (dioramaCars.empty())
            EnterDiorama(car);
        else
            queuedCar = Ref<Car>(car);
        return;
    }
    if (track.Crossed(from, to, track.dioramaExitArcLength)) {
        // Frees the stretch: when the last car inside leaves, ReleaseQueuedCar admits the waiting
        // car in the same frame.
        std::erase_if(dioramaCars, [car](const Ref<Car>& c) { return c == car; });
        car->SetVisual(false, false);
    }
}

void RaceArea::MoveAlong(RaceTrack& track, Car* car, float next, float dt) {
    Vector3 nextPosition;
    const bool wrapped = track.GetPositionByArcLength(next, nextPosition, true);
    // Brings the position back into one lap, for example 1004 on a road of 1000 becomes 4, so
    // marker and distance comparisons keep working on later laps.
    car->arcLengthPosition = wrapped ? std::fmod(next, track.TotalArcLength()) : next;

    engine::Transform* t = car->transform();
    const Vector3 position = t->position();
    const bool visible = car->IsVisible();
    // Without movement there is no direction to look along, so the old rotation stays.
    if (nextPosition != position) {
        const engine::Quaternion facing = engine::LookRotation(nextPosition - position, WORLD_UP);
        if (visible) {
            // Visible cars turn by a share of the remaining angle that grows with speed:
            // multiplier 1, speed 50 and 0.02 s give 50 * 0.04 * 0.02 = 0.04, or 4 percent this
            // frame. The clamp stops a long frame from overshooting. Hidden cars snap to the
            // heading, since nobody sees the jump.
            const float fraction =
                engine::Clamp01(track.speedMultiplier * car->ModifiedSpeed() * ROTATION_EASING * dt);
            t->SetRotation(engine::Slerp(t->rotation(), facing, fraction));
        } else {
            t->SetRotation(facing);
        }
    }
    if (visible) {
        Vector3 frontAxle;
        // The front wheels point from the car's new position to the road point under the front
        // axle, so they steer into a bend ahead of the body.
        track.GetPositionByArcLength(car->arcLengthPosition + car->arcLengthToFrontAxle, frontAxle, false);
        if (frontAxle != nextPosition)
            car->FaceTires(engine::LookRotation(frontAxle - nextPosition, WORLD_UP));
        // The wheels roll by the straight distance actually moved, so a halted car's wheels stand
        // still.
        car->RotateTires(glm::length(nextPosition - position));
    }
    t->SetPosition(nextPosition);
}

// Relies on Progress having found a current track. Runs after this car's move, while cars later in
// currentCars still stand at their positions of the previous frame.
void RaceArea::ResolveCollisions(Car* car) {
    RaceTrack* track = currentTrack.Get();
    const float p = car->arcLengthPosition;
    if (!(p >= track->dioramaEnterArcLength && p <= track->dioramaExitArcLength)) return;
    // The braking distance grows with speed: at 100 units per second it is 25, so a car at 300
    // brakes for one at 320 but not for one at 330.
    const float window = car->ModifiedSpeed() * track->speedMultiplier * BRAKING_WINDOW_SECONDS;
    for (const Ref<Car>& other : currentCars) {
        Car* d = other.Get();
        if (!d || d == car) continue;
        const float q = d->arcLengthPosition;
        // Cars past the exit or before the lap line are not obstacles, even when they are near in
        // arc length.
        if (q < track->lapLineArcLength || q > track->dioramaExitArcLength) continue;
        // Strictly ahead only: if two cars at the same position counted as ahead of each other,
        // both would brake and neither would get away.
        if (q > p && q - p <= window) {
            car->SetBraking(0, false);
            return;
        }
    }
}

void RaceArea::ReleaseQueuedCar() {
    Car* queued = queuedCar.Get();
    if (!queued) {
        // Also clears a reference to a car that has since been destroyed, so it cannot go on
        // halting the hidden cars.
        queuedCar.Reset();
        return;
    }
    if (dioramaCars.empty()) {
        EnterDiorama(queued);
        return;
    }
    // The latest to enter is the one the waiting car would follow, so only it is compared.
    Car* last = dioramaCars.back().Get();
    RaceTrack* track = currentTrack.Get();
    if (!last || !track) return;
    // The waiting car stands still while the other drives on, so this gap grows until the test
    // passes.
    if (!(last->arcLengthPosition - queued->arcLengthPosition > minQueueSeparationArcLength_start)) return;
    // A car standing still (just lent, or braking to a stop) gives no time to compare: it waits.
    const float lastSpeed = track->speedMultiplier * last->ModifiedSpeed();
    const float queuedSpeed = track->speedMultiplier * queued->ModifiedSpeed();
    if (!(lastSpeed > 0) || !(queuedSpeed > 0)) return;
    const float exit = track->dioramaExitArcLength;
    // Example with the exit at 1000: the last car at 700 doing 100 needs 3 s. A waiting car at 400
    // doing 120 needs (1000 - 150 - 400) / 120 = 3.75 s and may enter; at 160 it would need about
    // 2.8 s and keeps waiting.
    const float lastTime = (exit - last->arcLengthPosition) / lastSpeed;
    const float queuedTime =
        (exit - minQueueSeparationArcLength_end - queued->arcLengthPosition) / queuedSpeed;
    if (lastTime <= queuedTime) EnterDiorama(queued);
}

void RaceArea::EnterDiorama(Car* car) {
    // The check keeps a car from being listed twice. Order of entry matters, as ReleaseQueuedCar
    // takes the back of the list as the nearest car ahead.
    if (!InDiorama(car)) dioramaCars.emplace_back(car);
    car->SetVisual(true, false);
    if (queuedCar == car) queuedCar.Reset();
}

void RaceArea::PayLap(Car* car) {
    // The track does the paying; the rest only plays the effect and sound on list rows showing
    // this car, so an absent list costs no coins.
    if (RaceTrack* track = currentTrack.Get()) track->ProcessLap(*car);
    if (engine::Transform* list = carListParent.Get()) {
        for (CarListEntry* row : list->gameObject()->GetComponentsInChildren<CarListEntry>()) {
            if (row->car != car) continue;
            row->DoEarnEffect();
            SoundManager::PlaySound2D(GameSound::LapReward, LAP_SOUND_VOLUME);
        }
    }
}

// ---- read-outs ----

double RaceArea::CurrentEarningsMultiplier() const {
    const RaceTrack* track = currentTrack.Get();
    return track ? track->earningsMultiplier : 1.0;
}

// Must run after currentCars, the current track or a boost state changes, as nothing here is
// updated on read. The plain sum is stored before any factor is applied.
void RaceArea::RecalculateEarningsPerSecond() {
    double sum = 0;
    for (const Ref<Car>& c : currentCars)
        if (const Car* car = c.Get()) sum += car->EarningsPerSecond();
    earningsPerSecond_raw = sum;
    double value = sum;
    double speedFactor = 1;
    if (menus::SpeedBoostMenu::InBoostTime()) {
        // The factors multiply: a sum of 10 with the speed boost, one fivefold period and a track
        // multiplier of 1.5 gives 10 * 2 * 5 * 1.5 = 150, while the raw value stays 10.
        value *= 2;
        speedFactor = 2;
    }
    if (menus::SpeedBoostMenu::InMultiplierTime()) value *= 5;
    if (menus::SpeedBoostMenu::In5xTime()) value *= 5;
    value *= CurrentEarningsMultiplier();
    earningsPerSecond = value;
    SetText(earningsPerSecondText,
            game::Localizer::String(EARNINGS_TEXT_ID, false, {game::Util::FormattedCurrency(value, true)}));
    // Only the speed boost shows on this badge; the fivefold periods raise the earnings text
    // alone.
    if (speedFactor > 1) {
        SetText(speedMultiplierText, FactorText(speedFactor));
        SetActive(speedMultiplierObj, true);
    } else {
        SetActive(speedMultiplierObj, false);
    }
}

void RaceArea::RefreshEarningsMultiplier() {
    const double multiplier = CurrentEarningsMultiplier();
    // At most one of the two badges is shown. During the 5x period it carries the combined factor,
    // so a track multiplier of 1.5 reads x7.5; outside it, a multiplier of 1 or less shows no
    // badge.
    if (menus::SpeedBoostMenu::In5xTime()) {
        SetActive(earningsMultiplierObj, false);
        SetActive(x5MultiplierObj, true);
        SetText(x5MultiplierText, FactorText(multiplier * 5));
        Update5xTimer();
    } else if (!currentTrack || multiplier <= 1) {
        SetActive(earningsMultiplierObj, false);
        SetActive(x5MultiplierObj, false);
    } else {
        SetActive(x5MultiplierObj, false);
        SetActive(earningsMultiplierObj, true);
        SetText(earningsMultiplierText, FactorText(multiplier));
    }
}

void RaceArea::Update5xTimer() {
    const engine::DateTime now = game::GameClock::UnbiasedNow();
    // With no stored end the fallback is now, which leaves zero seconds; the clamp below does the
    // same for an end already past.
    const engine::DateTime end = game::ZeltPlayerPrefs::GetTime(game::keys::FIVE_X_TIME, now);
    const double left = std::max(0.0, (end - now).TotalSeconds());
    SetText(x5MultiplierTimerText, game::Util::TimeToString(static_cast<float>(left), false));
}

// ---- capacity and slot icons ----

void RaceArea::RefreshActiveCarsCapacity() {
    capacity = game::ZeltPlayerPrefs::GetInt(game::keys::TRACK_CAPACITY, DEFAULT_CAPACITY);
    if (capacity < 0) {
        engine::LogSink::Warning(fmt::format("stored \"{}\" is {}; the track takes no car",
                                             game::keys::TRACK_CAPACITY.name, capacity));
        capacity = 0;
    }
    std::vector<MergeableObject*> lent = LentCars();
    if (static_cast<int>(lent.size()) > capacity) {
        // The lowest levels leave first, so the best earners keep their slots: with capacity 2 and
        // levels 5, 3 and 8, the car of level 3 goes.
        std::stable_sort(lent.begin(), lent.end(), [](const MergeableObject* a, const MergeableObject* b) {
            return a->level < b->level;
        });
        MergeArea* board = MergeArea::Instance();
        for (int attempt = 0; attempt<capacity&& static_cast<int>(lent.size())> capacity; ++attempt) {
            MergeableObject* car = lent.front();
            const int count = static_cast<int>(LentCars().size());
            if (board && board->RecallObject(car)) {
                engine::LogSink::Info(
                    fmt::format("<color=blue>Recalled {0} ({1} > {2})</color>", car->level, count, capacity));
                // The space's recall has taken it off already; this only keeps the books.
                RemoveMergeableObject(car, false, true);
            } else {
                // No space takes it back: trying again would fail the same way every refresh.
                DropUnrecallable(car);
            }
            lent.erase(lent.begin());
        }
    }
    // Counted again because recalls and drops above may have shortened the lent list.
    const int lentCount = static_cast<int>(LentCars().size());
    for (size_t i = 0; i < activeCarIcons.size(); ++i) {
        engine::GameObject* icon = activeCarIcons[i].Get();
        if (!icon) continue;
        const int index = static_cast<int>(i);
        // Icons past the capacity are hidden. With capacity 4, two cars lent and highlighting on,
        // the icons read Full, Full, Highlight, Empty.
        icon->SetActive(index < capacity);
        engine::Animator* anim = icon->GetComponent<engine::Animator>();
        if (!anim || !anim->isActiveAndEnabled()) continue;
        if (index < lentCount)
            anim->SetTrigger(ICON_FULL);
        else if (highlightActiveCarsUI && index == lentCount)
            anim->SetTrigger(ICON_HIGHLIGHT);
        else
            anim->SetTrigger(ICON_EMPTY);
    }
    SetText(activeCarsText, fmt::format("{0}/{1}", lentCount, capacity));
}

void RaceArea::DropUnrecallable(MergeableObject* car) {
    // Read before the car goes back to the pool, since the board is owed an object of this level
    // after the car itself is gone.
    const int level = car->level;
    engine::LogSink::Warning(
        fmt::format("lent car of level {} has no board space to return to; it is owed to the board", level));
    // The track's lists let go of the car before the pool takes it, so the simulation never drives
    // a pooled object. No refresh is asked for, because the caller is the refresh.
    RemoveMergeableObject(car, false, true);
    if (MergeArea* board = MergeArea::Instance()) board->QueueObject(level, E_MERGESPACECRATESTATE::NORMAL);
    game::ObjectPoolManager::DestroyPooled(car);
}

void RaceArea::Highlight() {
    // A full track has no free slot to light, so the flag stays as it was and the icons are only
    // redrawn.
    if (HasSpace()) highlightActiveCarsUI = true;
    RefreshActiveCarsCapacity();
}

void RaceArea::Unhighlight() {
    const bool was = highlightActiveCarsUI;
    highlightActiveCarsUI = false;
    if (was) RefreshActiveCarsCapacity();
}

void RaceArea::ClearCarList() {
    engine::Transform* list = carListParent.Get();
    if (!list) return;
    // Rows return to the pool rather than being destroyed outright. The check below spares the
    // list object itself should it carry a row component.
    for (CarListEntry* row : list->gameObject()->GetComponentsInChildren<CarListEntry>(true))
        if (row->transform() != list) game::ObjectPoolManager::DestroyPooled(row);
}

// Call it after the car has been lent: the target is the icon of the last filled slot, so with
// three cars lent the cursor flies to icon 2. It gives up quietly when no car is lent or there are
// fewer icons than cars.
void RaceArea::DoNewCarCursor(const Vector3& startPos) {
    const int lentCount = static_cast<int>(LentCars().size());
    if (lentCount == 0 || static_cast<int>(activeCarIcons.size()) < lentCount) return;
    engine::GameObject* proto = cursorTemplate.Get();
    engine::GameObject* icon = activeCarIcons[static_cast<size_t>(lentCount - 1)].Get();
    if (!proto || !icon || !_proto_cursor) return;
    const Vector3 templatePos = proto->transform()->position();
    auto* cursor = game::ObjectPoolManager::CreatePooled<ActiveCarCursor>(
        _proto_cursor, Vector3(startPos.x, startPos.y, templatePos.z), engine::IdentityQuaternion());
    if (!cursor) return;
    engine::Transform* t = cursor->transform();
    t->SetParent(proto->transform()->parent(), true);
    t->SetPosition(Vector3(startPos.x, startPos.y, templatePos.z));
    t->SetRotation(engine::IdentityQuaternion());
    // Local scale is relative to the parent, so it is copied only once the cursor shares the
    // template's parent.
    t->SetLocalScale(proto->transform()->localScale());
    cursor->track = Ref<RaceArea>(this);
    const Vector3 dest = icon->transform()->position();
    cursor->Go(Vector3(dest.x, dest.y, templatePos.z), lentCount - 1);
}

void RaceArea::PlayAddCarAnimation(int index) {
    // Guards against an index whose slot is gone, for instance after the capacity shrank.
    if (index < 0 || index >= capacity || index >= static_cast<int>(activeCarIcons.size())) return;
    engine::GameObject* icon = activeCarIcons[static_cast<size_t>(index)].Get();
    if (!icon) return;
    icon->SetActive(true);
    if (engine::Animator* anim = icon->GetComponent<engine::Animator>()) anim->SetTrigger(ICON_ADD);
}

// ---- tracks and camera ----

void RaceArea::SwitchTracks(RaceTrack* track) {
    // A copy is needed, as the removals below change the lent list while the cars still have to be
    // lent again afterwards.
    const std::vector<MergeableObject*> cars = LentCars();
    for (MergeableObject* car : cars)
        RemoveMergeableObject(car, true, false);
    for (const Ref<RaceTrack>& t : tracks)
        if (RaceTrack* other = t.Get()) other->gameObject()->SetActive(other == track);
    if (track) track->gameObject()->SetActive(true);
    // Set before the cars are lent again, because the earnings recalculation in AddMergeableObject
    // reads this track's multiplier.
    currentTrack = Ref<RaceTrack>(track);
    for (size_t i = 0; i < cars.size(); ++i)
        AddMergeableObject(cars[i], i + 1 < cars.size());
    if (track) track->GoToDefaultCameraAngle();
    RefreshActiveCarsCapacity();
    RefreshEarningsMultiplier();
}

void RaceArea::SwitchToHighestTrack() {
    const int stored = game::ZeltPlayerPrefs::GetInt(game::keys::HIGHEST_TRACK, -1);
    // A missing value reads as -1 and fails the test, as does an index beyond the tracks in the
    // scene, such as 3 when there are three.
    if (stored >= 0 && stored < static_cast<int>(tracks.size()))
        SwitchTracks(tracks[static_cast<size_t>(stored)].Get());
}

void RaceArea::CycleTracks() {
    if (tracks.empty()) return;
    size_t next = 0;
    // Wraps from the last track to the first: of three, index 2 leads to 0. If the current track
    // is not in the list, the first is chosen.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i] == currentTrack.Get()) next = (i + 1) % tracks.size();
    SwitchTracks(tracks[next].Get());
}

void RaceArea::CycleCameraAngle() {
    if (RaceTrack* track = currentTrack.Get()) track->CycleCameraAngle();
    SoundManager::PlaySound2D(GameSound::ButtonPress, 1.0f);
}

void RaceArea::BossInfoHandle(const game::EventParam& info) {
    engine::GameObject* button = challengeBtn.Get();
    if (!button) return;
    // The pointer form of any_cast yields null for a different content type instead of throwing,
    // so a wrong event ends in a warning.
    const auto* record = std::any_cast<game::EventInfo>(&info);
    if (!record) {
        engine::LogSink::Warning("race_area_boss_info carried no EventInfo; the challenge button stays");
        return;
    }
    auto* images = button->GetComponent<game::ImageChangeComponent>();
    if (!images) return;
    if (record->infoBool) {
        images->ChangeSprite(game::ImageType::Type_1, "  ");
        images->Snake();
    } else {
        images->ChangeSprite(game::ImageType::Type_2, record->msg);
    }
}

void RaceArea::Describe(nlohmann::ordered_json& out) const {
    ActionArea::Describe(out);
    // Stays -1 when no listed track is current, which tells that case apart from track 0.
    int index = -1;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i] == currentTrack.Get()) index = static_cast<int>(i);
    out["trackIndex"] = index;
    out["track"] = currentTrack ? currentTrack->name() : std::string();
    out["earningsPerSecond"] = earningsPerSecond;
    out["earningsPerSecond_raw"] = earningsPerSecond_raw;
    nlohmann::ordered_json cars = nlohmann::ordered_json::array();
    for (const Ref<Car>& c : currentCars) {
        const Car* car = c.Get();
        if (!car) continue;
        cars.push_back(nlohmann::ordered_json{{"level", car->level},
                                              {"arcLength", car->arcLengthPosition},
                                              {"visible", car->IsVisible()},
                                              {"inDiorama", InDiorama(car)},
                                              {"queued", queuedCar == car},
                                              {"lastEarningsTime", car->lastEarningsTime()}});
    }
    out["drive"] = std::move(cars);
}

double RaceArea::GetForecastOfflineEarnings(int minutes) const {
    const RaceTrack* track = currentTrack.Get();
    if (!track) return 0;
    double total = 0;
    // Minutes become seconds, so 30 asks for 1800. The last argument is where
    // ProcessOfflineEarnings passes the stored VIP flag; the forecast leaves it off and credits
    // nothing.
    for (const MergeableObject* car : LentCars()) total += track->GetOfflineEarnings(*car, minutes * 60.0, false);
    return total;
}

} // namespace pitlane::garage
