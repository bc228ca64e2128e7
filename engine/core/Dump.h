#pragma once
// State dumps for the runner and tests: the object tree with each component's visible state, plus
// named sections that other layers contribute (the game adds currencies, the board, the track).

#include "engine/core/GameObject.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pitlane::engine {

using DumpSection = std::function<void(nlohmann::ordered_json&)>;

// Registers (or replaces) a section of the dump by name.
void RegisterDumpSection(const std::string& name, DumpSection section);
// The object tree of the loaded scenes: roots in creation order, children in sibling order.
nlohmann::ordered_json DumpObjectTree();
// Every registered section, by name.
nlohmann::ordered_json DumpSections();

// Where on screen (reference pixels, origin bottom-left) an object can be touched. The UI and render
// layers register resolvers; the first that answers wins.
using ScreenPointResolver = std::function<std::optional<Vector2>(GameObject*)>;
void AddScreenPointResolver(ScreenPointResolver resolver);
std::optional<Vector2> ScreenPointOf(GameObject* go);

} // namespace pitlane::engine
