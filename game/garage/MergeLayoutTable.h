#pragma once
// The board layouts of the editor data (assets/layouts.json): for each board size 4 to 15 the centres of
// its spaces in board order (with the VIP tile, one slot more: the last lies under the tile and is not
// counted), the squares' size, and where the trash can and the track drop area sit. The loader checks
// every record and leaves out a bad one with a clear error line.

#include "engine/data/JsonReader.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::garage {

struct MergeLayoutDef {
    int numSpaces = 0;
    float spaceSize = 0;
    bool vip = false;
    std::vector<engine::Vector2> slots; // numSpaces (+1 with the VIP tile) centres
    engine::Vector2 trashCanPosition{0, 0};
    float trashCanSize = 0;
    engine::Rect trackArea; // x, y: bottom-left corner
};

struct MergeLayoutTable {
    static constexpr const char* FILE_NAME = "layouts.json";
    static constexpr int MIN_SPACES = 4;
    static constexpr int MAX_SPACES = 15;

    std::vector<MergeLayoutDef> layouts; // file order
    // One line per fault, also logged.
    std::vector<std::string> errors;

    const MergeLayoutDef* Find(int numSpaces) const;
    // The most slots any layout has (the number of space widgets a scene needs).
    int MaxSlots() const;

    static MergeLayoutTable Parse(std::string_view jsonText, std::string_view sourceName = FILE_NAME);
    // A file that cannot be read gives an empty table and an error.
    static MergeLayoutTable Load(const std::filesystem::path& file);
    // The table of a parsed file (none: it could not be read); every line is logged.
    static MergeLayoutTable Read(const std::optional<engine::Json>& json, engine::LoadReport& report);
};

} // namespace pitlane::garage
