#pragma once
// The scenery beside the diorama stretch of each earning track (trees, bushes, stands, tyre stacks,
// flags), from assets/scenery.json: one list for every track, which a track may replace with its
// own. Items are placed by where they stand along the stretch (0 at its start, 1 at its end), the
// side of the road and the distance from its edge, and built as plain models under the track.

#include "engine/core/GameObject.h"
#include "engine/data/JsonReader.h"
#include "game/track/TrackData.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pitlane::game {

struct SceneryItem {
    std::string kind; // "tree", "bush", "stand", "tyres", "flag"
    float at = 0;     // along the diorama stretch, 0..1
    float side = 1;   // +1 right of the road (driving forward), -1 left
    float offset = 4; // metres beyond the road's edge
    float scale = 1;
};

struct SceneryTable {
    static constexpr const char* FILE_NAME = "scenery.json";

    std::vector<SceneryItem> items;                 // every track's
    std::map<int, std::vector<SceneryItem>> tracks; // a track's own list, by track index

    const std::vector<SceneryItem>& ForTrack(int index) const;
    // Reads and checks the file; a bad item is left out, a bad file gives no scenery (both reported).
    static SceneryTable Load(const std::filesystem::path& file, engine::LoadReport& report);
};

// Builds a track's scenery under parent (the track's object, in its local space).
void BuildScenery(const garage::TrackData& track, const std::vector<SceneryItem>& items,
                  engine::Transform* parent);

} // namespace pitlane::game
