#pragma once
// The game's typed fan-out notifications: things that happened, which the onboarding, the missions and
// the analytics listen to without the place where they happen knowing any of them. Each event is one
// signal with one payload; a listener subscribes with its owning object and is dropped once that object
// is destroyed. The game's own named bus events ("start_race", ...) stay on EventManager.
//
// An event is emitted once the change it reports is done, so a listener sees the new state (a merge
// also after the board has saved it).
// Ordered side effects that tests pin (a first unlock's SDK report, reveal and analytics) are explicit
// calls, never listeners here: a signal promises no order between its listeners' owners.

#include "engine/core/Seams.h"

#include <string>

namespace pitlane::engine {
class GameObject;
}

namespace pitlane::game::events {

// Two cars merged on the board into one of `level`; isNewUnlock: that level was made for the first
// time. `space` is the board space's object that holds the new car.
struct MergeMade {
    int level = 0;
    bool isNewUnlock = false;
    engine::GameObject* space = nullptr;
};
inline engine::Signal<const MergeMade&> mergeMade;

// A crate on the board opened (by a press or its own timer) and shows its car of `level`. `crateState`
// is the crate's kind as stored (1 random, 2 purchase, 3 prize).
struct CrateOpened {
    int level = 0;
    int crateState = 0;
    engine::GameObject* space = nullptr;
};
inline engine::Signal<const CrateOpened&> crateOpened;

// A race ended for the player: the race-event index (-1 for a race outside the board), the place
// (1 = won) and whether it was a boss race. The race mode emits it.
struct RaceFinished {
    int raceEventIndx = -1;
    int place = 0;
    bool bossRace = false;
};
inline engine::Signal<const RaceFinished&> raceFinished;

// A rewarded video played to its end and paid for `rewardId` (the advert controller's reward number).
// The advert controller emits it once per finished video.
struct VideoWatched {
    int rewardId = 0;
};
inline engine::Signal<const VideoWatched&> videoWatched;

// A submenu is opening over the garage, by its type's name ("RACES"). The submenu navigator emits it
// at every opening, before the menus switch.
struct SubmenuOpened {
    std::string name;
};
inline engine::Signal<const SubmenuOpened&> submenuOpened;

} // namespace pitlane::game::events
