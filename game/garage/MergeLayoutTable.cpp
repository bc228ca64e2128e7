/*
 * Turns the layout JSON into a table of checked board layouts. Parse and Load differ only in where
 * the text comes from; both hand the parsed document and its report to Read, which runs ReadLayout
 * on each record and keeps those without a fault. A bad record costs only itself, since its fault
 * goes to the report and the loop carries on.
 */
#include "game/garage/MergeLayoutTable.h"

#include "engine/data/JsonReader.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace pitlane::garage {

namespace {

using Json = engine::Json;

// Leaves out untouched when the key is absent or not a number, so the result must be tested before
// the value is used.
bool ReadNumber(const Json& j, const char* key, float& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return true;
}

// A fault text, or empty when the record is good.
std::string ReadLayout(const Json& j, MergeLayoutDef& def) {
    // Checking stops at the first fault, so def may be half filled by then; Read drops it in that
    // case.
    if (!j.is_object()) return "is not an object";
    // A size written as 6.0 is refused too, because the parser stores it as floating point.
    if (!j.contains("numSpaces") || !j["numSpaces"].is_number_integer())
        return "has no integer \"numSpaces\"";
    def.numSpaces = j["numSpaces"].get<int>();
    if (def.numSpaces < MergeLayoutTable::MIN_SPACES || def.numSpaces > MergeLayoutTable::MAX_SPACES)
        return fmt::format("serves {} spaces, outside {}..{}", def.numSpaces, MergeLayoutTable::MIN_SPACES,
                           MergeLayoutTable::MAX_SPACES);
    if (!ReadNumber(j, "spaceSize", def.spaceSize) || def.spaceSize <= 0)
        return "has no positive \"spaceSize\"";
    if (j.contains("vip")) {
        if (!j["vip"].is_boolean()) return "has a \"vip\" that is not true or false";
        def.vip = j["vip"].get<bool>();
    }
    if (!j.contains("spaces") || !j["spaces"].is_array()) return "has no \"spaces\" array";
    for (const Json& slot : j["spaces"]) {
        if (!slot.is_array() || slot.size() != 2 || !slot[0].is_number() || !slot[1].is_number())
            return "has a space that is not [x, y]";
        def.slots.emplace_back(slot[0].get<float>(), slot[1].get<float>());
    }
    // A size of 6 with a VIP tile needs exactly 7 centres, and without one exactly 6.
    const size_t wanted = static_cast<size_t>(def.numSpaces) + (def.vip ? 1 : 0);
    if (def.slots.size() != wanted)
        return fmt::format("lists {} spaces, {} expected ({} counted{})", def.slots.size(), wanted,
                           def.numSpaces, def.vip ? " and the slot under the VIP tile" : "");
    if (!j.contains("trashCan") || !j["trashCan"].is_object()) return "has no \"trashCan\"";
    const Json& trash = j["trashCan"];
    if (!ReadNumber(trash, "x", def.trashCanPosition.x) || !ReadNumber(trash, "y", def.trashCanPosition.y) ||
        !ReadNumber(trash, "size", def.trashCanSize) || def.trashCanSize <= 0)
        return "has a \"trashCan\" without x, y and a positive size";
    if (!j.contains("trackArea") || !j["trackArea"].is_object()) return "has no \"trackArea\"";
    const Json& track = j["trackArea"];
    float x = 0, y = 0, width = 0, height = 0;
    if (!ReadNumber(track, "x", x) || !ReadNumber(track, "y", y) || !ReadNumber(track, "width", width) ||
        !ReadNumber(track, "height", height) || width <= 0 || height <= 0)
        return "has a \"trackArea\" without x, y and a positive width and height";
    // The file gives the area's centre and the rectangle wants its corner: x 100 with width 60
    // becomes 70.
    def.trackArea = engine::Rect{x - width / 2, y - height / 2, width, height};
    return {};
}

} // namespace

// The result points into layouts, so it holds only until that vector changes. Null means that no
// layout serves the size.
const MergeLayoutDef* MergeLayoutTable::Find(int numSpaces) const {
    for (const MergeLayoutDef& def : layouts)
        if (def.numSpaces == numSpaces) return &def;
    return nullptr;
}

int MergeLayoutTable::MaxSlots() const {
    // Counts slots rather than numSpaces, so a layout with a VIP tile needs one widget more than
    // its size. An empty table gives 0.
    int most = 0;
    for (const MergeLayoutDef& def : layouts)
        most = std::max(most, static_cast<int>(def.slots.size()));
    return most;
}

MergeLayoutTable MergeLayoutTable::Parse(std::string_view jsonText, std::string_view sourceName) {
    engine::LoadReport report{std::string(sourceName)};
    const auto json = engine::ParseJsonText(jsonText, report);
    return Read(json, report);
}

MergeLayoutTable MergeLayoutTable::Load(const std::filesystem::path& file) {
    // Error lines name the file without its folder.
    engine::LoadReport report{file.filename().string()};
    const auto json = engine::ReadJsonFile(file.string(), report);
    return Read(json, report);
}

MergeLayoutTable MergeLayoutTable::Read(const std::optional<engine::Json>& json, engine::LoadReport& report) {
    MergeLayoutTable table;
    // Without a document the table stays empty, and no further error is added here.
    if (json) {
        const engine::JsonEntry root = engine::RootEntry(*json, report);
        if (!root.IsObject() || !root.Has("layouts") || !json->at("layouts").is_array()) {
            root.Error("has no \"layouts\" array");
        } else {
            const engine::JsonEntry list(json->at("layouts"), "", report);
            for (const engine::JsonEntry& entry : list.Items("layout", true)) {
                MergeLayoutDef def;
                std::string fault = ReadLayout(entry.value(), def);
                // Only accepted layouts are in the table, so the first good record for a size wins
                // and an earlier bad one does not block it.
                if (fault.empty() && table.Find(def.numSpaces))
                    fault = fmt::format("serves {} spaces like an earlier layout", def.numSpaces);
                if (fault.empty())
                    table.layouts.push_back(std::move(def));
                else
                    entry.Error(fault + "; left out");
            }
        }
    }
    report.Log();
    // Copied at the end so that the errors cover the parsing as well as the records.
    table.errors = report.errors;
    return table;
}

} // namespace pitlane::garage
