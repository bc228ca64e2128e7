#pragma once
// The car catalogue of the editor data (assets/cars.json: one record per level, record i of level i)
// and the car prefabs built from it: a car object with its Car (the drivable MergeableObject), and under
// it the full visual that the rig takes apart: a chassis holding the coloured body box (the first mesh)
// and an optional spoiler, four tires whose names begin with "Tire" (the front ones with "Front") and an
// exhaust point; with them the boost-trail and exhaust-dust effect templates.

#include "engine/core/Runtime.h"
#include "engine/data/JsonReader.h"
#include "engine/math/Math.h"
#include "game/garage/MergeableObjectFactory.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::garage {

struct CarTemplateData {
    int level = 0;
    std::string nameKey;                       // localisation key of the car's name
    engine::Color color;                       // body colour, also the icon's
    std::string icon;                          // sprite id of the icon
    std::string iconFade;                      // sprite id of the faded icon
    engine::Vector3 boxSize{1.8f, 0.8f, 4.0f}; // the body box, local units
    float tireRadius = 0.34f;                  // local units
    float tireWidth = 0.28f;
    // The boost trail's colours from its head to its tail; without "trail" in the file, the body colour
    // lightened at the head fading out at the tail.
    engine::Color trailHead{1, 1, 1, 1};
    engine::Color trailTail{1, 1, 1, 0};
    bool spoiler = false; // a rear wing on top of the body
};

struct CarCatalogue {
    static constexpr const char* FILE_NAME = "cars.json";

    // Record i has level i. A bad record ends the list there (later levels would break that rule).
    std::vector<CarTemplateData> cars;
    // One line per fault, also logged.
    std::vector<std::string> errors;

    // The highest level in the list; -1 when empty.
    int TopLevel() const { return cars.empty() ? -1 : cars.back().level; }
    const CarTemplateData* Find(int level) const;

    static CarCatalogue Parse(std::string_view jsonText, std::string_view sourceName = FILE_NAME);
    // The catalogue of a parsed file (none: it could not be read); every line is logged.
    static CarCatalogue Read(const std::optional<engine::Json>& json, engine::LoadReport& report);
    // A file that cannot be read gives an empty catalogue and an error.
    static CarCatalogue Load(const std::filesystem::path& file);
};

class CarTemplates {
  public:
    // The prefab (and template object) name of a level: "Car00" .. "Car49".
    static std::string PrefabName(int level);
    // The car prefab of one record.
    static engine::Prefab MakePrefab(const CarTemplateData& data);
    // The boost trail that a car of this record tows: a TrailEffect with a trail and sparks, placed
    // behind the body.
    static engine::Prefab MakeSpeedBoostTrailPrefab(const CarTemplateData& data);
    // The exhaust dust every car puffs: a TrailEffect with a small particle system; one for all cars.
    static const engine::Prefab& DustPrefab();
    // One template per record, in order, for the factory's mergeablePrefabs.
    static std::vector<MergeablePrefab> BuildPrefabs(const CarCatalogue& catalogue);

    // The catalogue in the assets folder, loaded on first use and kept for the process.
    static const CarCatalogue& Catalogue();
    // Its templates, built once: pools key on the prefab, so every scene shares these.
    static const std::vector<MergeablePrefab>& Prefabs();

  private:
    static const bool _resetRegistered;
};

} // namespace pitlane::garage
