#pragma once
// Registers every scene of the game by build index; each scene's builder lives in its own file.

#include "engine/core/Scene.h"

namespace pitlane::game {

// Build indices.
constexpr int SCENE_STARTUP = 0;
constexpr int SCENE_GARAGE = 1;
constexpr int SCENE_RACE = 2;             // the default race road
constexpr int SCENE_RACE_TUTORIAL = 3;    // the scripted first race
constexpr int SCENE_RACE_TRACK_FIRST = 4; // scenes 4..9: the races of track levels 1..6 ("highestTrack" + 3)
constexpr int SCENE_RACE_TRACK_LAST = 9;

void RegisterGameScenes();

void BuildStartupScene(const engine::Scene& scene);      // StartupScene.cpp
void BuildGarageScene(const engine::Scene& scene);       // GarageScene.cpp
void BuildRaceScene(const engine::Scene& scene);         // RaceScene.cpp
void BuildRaceTutorialScene(const engine::Scene& scene); // RaceTutorialScene.cpp

} // namespace pitlane::game
