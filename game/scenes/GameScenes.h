#pragma once
// Registers every scene of the game by build index; each scene's builder lives in its own file.

#include "engine/core/Scene.h"

namespace pitlane::game {

// Build indices.
constexpr int SCENE_STARTUP = 0;
constexpr int SCENE_GARAGE = 1;

void RegisterGameScenes();

void BuildStartupScene(const engine::Scene& scene); // StartupScene.cpp
void BuildGarageScene(const engine::Scene& scene);  // GarageScene.cpp

} // namespace pitlane::game
