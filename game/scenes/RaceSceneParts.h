#pragma once
// Building blocks shared by the race scenes (RaceScene.cpp) and the scripted race tutorial
// (RaceTutorialScene.cpp): widgets, the road with its marks, particles and the look of the race.

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/track/RaceTrack.h"
#include "game/track/TrackData.h"

#include <functional>
#include <string>

namespace pitlane::game::race_parts {

extern const engine::Color SKY_COLOR;
extern const engine::Color PANEL_COLOR;
extern const engine::Color BUTTON_COLOR;

engine::RectTransform* Widget(const std::string& name, engine::Transform* parent);
engine::RectTransform* Placed(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                              engine::Vector2 position, engine::Vector2 size);
engine::RectTransform* Stretched(const std::string& name, engine::Transform* parent, float margin);
engine::Image* AddImage(engine::RectTransform* rect, const engine::Color& color, bool raycastTarget);
engine::Text* AddText(engine::RectTransform* rect, int fontSize, const std::string& text);
engine::Button* AddButton(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                          engine::Vector2 size, const engine::Color& color, const std::string& captionKey,
                          std::function<void()> onClick);
// Loads the animation data unless the library already holds this controller.
void EnsureAnimationData(const char* controller);
// The road object with its surface, lane marks, edges, start and finish lines.
garage::RaceTrack* BuildRoad(engine::Transform* root, const garage::TrackData& data);
engine::ParticleSystem* AddParticles(const std::string& name, engine::Transform* parent, int burst,
                                     float speed, float size, const engine::Color& color);

} // namespace pitlane::game::race_parts
