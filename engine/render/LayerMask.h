#pragma once
// Named layers (0..31) for objects, camera culling and physics queries. The engine's own layers are
// fixed; the game names its layers with Define at start-up.

#include <initializer_list>
#include <string>
#include <string_view>

namespace pitlane::engine {

struct LayerMask {
    static constexpr int LAYER_COUNT = 32;
    static constexpr int DEFAULT = 0;
    static constexpr int TRANSPARENT_FX = 1;
    static constexpr int IGNORE_RAYCAST = 2;
    static constexpr int WATER = 4;
    static constexpr int UI = 5;
    static constexpr int ALL_LAYERS = ~0;
    static constexpr int NOTHING = 0;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < LAYER_COUNT && (value & (1 << layer)) != 0;
    }

    // The index of a named layer, -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // The name of a layer, "" for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names are skipped with a log line.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names a game layer. Fails (false, with a log line) for an index out of range, one of the
    // engine's own layers, or a name already used by another layer; naming a layer again renames it.
    static bool Define(int layer, std::string name);
};

} // namespace pitlane::engine
