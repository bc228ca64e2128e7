/*
 * Turns lists of roadside items in a JSON file into simple models standing along a stretch of a
 * track. SceneryTable::Load fills the shared list and the lists of single tracks through
 * ReadItems, and ForTrack picks the list that applies to a track index. BuildScenery turns each
 * item's fraction along the stretch into a point beside the spline, and BuildItem assembles the
 * model there from boxes and spheres. Entries that fail their checks are left out while loading,
 * so a loaded list holds only known kinds and values in range.
 */
#include "game/scenes/Scenery.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::game {

using namespace pitlane::engine;

namespace {

constexpr Color TRUNK{0.42f, 0.28f, 0.16f, 1};
constexpr Color LEAVES{0.2f, 0.5f, 0.22f, 1};
constexpr Color BUSH{0.28f, 0.58f, 0.25f, 1};
constexpr Color STAND{0.62f, 0.64f, 0.7f, 1};
constexpr Color ROOF{0.85f, 0.25f, 0.22f, 1};
constexpr Color TYRE{0.12f, 0.12f, 0.14f, 1};
constexpr Color POLE{0.9f, 0.9f, 0.9f, 1};
constexpr Color FLAG{0.95f, 0.75f, 0.2f, 1};

std::vector<SceneryItem> ReadItems(const JsonEntry& list) {
    std::vector<SceneryItem> items;
    for (const JsonEntry& entry : list.Items("item")) {
        if (!entry.ExpectObject()) continue;
        entry.OnlyKeys({"kind", "at", "side", "offset", "scale"});
        auto kind = entry.OneOf("kind", {"tree", "bush", "stand", "tyres", "flag"});
        auto at = entry.Number("at", Range::Between(0, 1));
        auto side = entry.OneOf("side", {"left", "right"});
        // Offset and scale have defaults, so an entry may leave them out; kind, at and side have
        // none.
        auto offset = entry.Number("offset", 4, Range::Between(0, 200));
        auto scale = entry.Number("scale", 1, Range::Between(0.1, 10));
        // Every value is read before this test, so one entry can have several problems reported in
        // a single load.
        if (!kind || !at || !side || !offset || !scale) continue;
        items.push_back(SceneryItem{*kind, static_cast<float>(*at), *side == "right" ? 1.0f : -1.0f,
                                    static_cast<float>(*offset), static_cast<float>(*scale)});
    }
    return items;
}

MeshRenderer* Part(const std::string& name, Transform* parent, const std::string& shape, Vector3 at,
                   Vector3 size, const Color& color) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    auto* mesh = go->AddComponent<MeshRenderer>();
    mesh->shape = shape;
    mesh->size = size;
    mesh->SetColor(color);
    return mesh;
}

// Works in the item's own space with the ground at y = 0. Positions and sizes are both multiplied
// by s, so a scaled item still stands on the ground: at s = 2 the trunk is 6 high with its centre
// at 3. A kind not named here gets no parts.
void BuildItem(const SceneryItem& item, Transform* t) {
    const float s = item.scale;
    if (item.kind == "tree") {
        Part("Trunk", t, "box", {0, 1.5f * s, 0}, Vector3(0.8f, 3, 0.8f) * s, TRUNK);
        Part("Crown", t, "sphere", {0, 4.2f * s, 0}, Vector3(4.2f) * s, LEAVES);
    } else if (item.kind == "bush") {
        Part("Bush", t, "sphere", {0, 1.0f * s, 0}, Vector3(2.4f) * s, BUSH);
    } else if (item.kind == "stand") {
        // Rows of seats as steps, a roof on posts above the top row.
        for (int row = 0; row < 3; ++row)
            Part(fmt::format("Row{}", row), t, "box",
                 {0, (0.6f + 1.2f * static_cast<float>(row)) * s, (1.6f * static_cast<float>(row)) * s},
                 Vector3(14, 1.2f, 1.6f) * s, STAND);
        // At scale 1 the roof spans 5.4 to 5.8, which leaves 1.8 of room above the third row,
        // whose top is at 3.6.
        Part("Roof", t, "box", {0, 5.6f * s, 1.6f * s}, Vector3(15, 0.4f, 5.5f) * s, ROOF);
    } else if (item.kind == "tyres") {
        // Each block is 0.7 high and sits 0.7 above the one before, so the three stack without
        // gaps from 0 to 2.1.
        for (int i = 0; i < 3; ++i)
            Part(fmt::format("Tyre{}", i), t, "box", {0, (0.35f + 0.7f * static_cast<float>(i)) * s, 0},
                 Vector3(1.6f, 0.7f, 1.6f) * s, TYRE);
    } else if (item.kind == "flag") {
        Part("Pole", t, "box", {0, 2.5f * s, 0}, Vector3(0.2f, 5, 0.2f) * s, POLE);
        Part("Flag", t, "box", {0, 4.3f * s, 0.9f * s}, Vector3(0.1f, 1.2f, 1.8f) * s, FLAG);
    }
}

} // namespace

// An own list wins even when it is empty, which lets a track stay bare. The reference points into
// this table, so the table must outlive its use.
const std::vector<SceneryItem>& SceneryTable::ForTrack(int index) const {
    auto it = tracks.find(index);
    return it == tracks.end() ? items : it->second;
}

SceneryTable SceneryTable::Load(const std::filesystem::path& file, LoadReport& report) {
    SceneryTable table;
    report.source = file.filename().string();
    std::optional<Json> root = ReadJsonFile(file.string(), report);
    if (!root) return table;
    JsonEntry entry = RootEntry(*root, report);
    if (!entry.ExpectObject()) return table;
    entry.OnlyKeys({"items", "tracks"});
    if (auto list = entry.List("items")) table.items = ReadItems(*list);
    if (auto tracks = entry.OptionalObject("tracks")) {
        for (auto& [key, list] : tracks->Members("track")) {
            char* end = nullptr;
            long index = std::strtol(key.c_str(), &end, 10);
            // The whole key must be a number: "3a" stops at the 'a', and an empty key needs its
            // own test because strtol leaves end on the terminator. A number too large for long
            // comes back as the largest long and fails the range test.
            if (key.empty() || *end != '\0' || index < 0 || index >= garage::TrackData::TRACK_COUNT) {
                list.Error(fmt::format("is not a track index 0..{}", garage::TrackData::TRACK_COUNT - 1));
                continue;
            }
            if (!list.value().is_array()) {
                list.Error("must be a list of items");
                continue;
            }
            table.tracks[static_cast<int>(index)] = ReadItems(list);
        }
    }
    return table;
}

void BuildScenery(const garage::TrackData& track, const std::vector<SceneryItem>& items, Transform* parent) {
    const garage::SplineTables& tables = track.forward;
    // The lookup below needs at least one segment and one arc length per point; without them not
    // even the root object is created.
    if (tables.points.size() < 2 || tables.arcLengths.size() != tables.points.size()) return;
    const float total = track.TotalArcLength();
    float from = track.dioramaEnterArcLength, to = track.dioramaExitArcLength;
    // With a total of 1000, a stretch from 900 to 100 becomes 900 to 1100. An item at 0.75 then
    // lands on 1050, which fmod brings back to 50.
    if (to < from) to += total; // the stretch runs over the loop's start
    Transform* root = GameObject::Create("Scenery", parent)->transform();
    for (size_t n = 0; n < items.size(); ++n) {
        const SceneryItem& item = items[n];
        float arc = std::fmod(from + (to - from) * item.at, std::max(total, 1e-3f));
        size_t i =
            static_cast<size_t>(std::upper_bound(tables.arcLengths.begin(), tables.arcLengths.end(), arc) -
                                tables.arcLengths.begin());
        // Keeps both i - 1 and i valid. With arc lengths 0, 10, 25 and arc 12, i is 2 and the item
        // lies 2/15 of the way from point 1 to point 2.
        i = std::clamp<size_t>(i, 1, tables.points.size() - 1);
        const Vector3 a = tables.points[i - 1], b = tables.points[i];
        const float span = tables.arcLengths[i] - tables.arcLengths[i - 1];
        const float t = span > 1e-6f ? Clamp01((arc - tables.arcLengths[i - 1]) / span) : 0;
        Vector3 tangent = b - a;
        tangent.y = 0;
        // Points that coincide or lie straight above each other give no heading, and normalizing a
        // zero vector would give NaN, so the item is skipped.
        if (glm::length(tangent) < 1e-6f) continue;
        tangent = glm::normalize(tangent);
        // The tangent is level, so this is a level unit vector too: driving along +z it is -x.
        const Vector3 across = glm::cross(Vector3(0, 1, 0), tangent) * -1.0f; // right, driving forward
        // Measured from the centre line: a road 10 wide and an offset of 4 put the item 9 away.
        const Vector3 at = a + (b - a) * t + across * (item.side * (track.roadWidth * 0.5f + item.offset));
        GameObject* go = GameObject::Create(fmt::format("{}{}", item.kind, n), root);
        go->transform()->SetLocalPosition(Vector3(at.x, a.y + (b.y - a.y) * t, at.z));
        // Stands face the road.
        const float yaw = std::atan2(across.x * item.side, across.z * item.side) * RAD2DEG + 180;
        go->transform()->SetLocalEulerAngles(Vector3(0, yaw, 0));
        BuildItem(item, go->transform());
    }
}

} // namespace pitlane::game
