/*
 * Holds one process-wide table of 32 layer names, where an empty string marks a free slot. Lookups
 * and masks read the table, Define writes to it after its checks, and a registered process reset
 * puts the engine's names back. Names stay unique because Define refuses one that another layer
 * holds, so NameToLayer can return its first match.
 */
#include "engine/render/LayerMask.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <array>
#include <fmt/format.h>

namespace pitlane::engine {

namespace {
using LayerTable = std::array<std::string, LayerMask::LAYER_COUNT>;

// Indices not set here, such as 3, stay empty and are open to Define.
LayerTable EngineLayers() {
    LayerTable table;
    table[LayerMask::DEFAULT] = "Default";
    table[LayerMask::TRANSPARENT_FX] = "TransparentFX";
    table[LayerMask::IGNORE_RAYCAST] = "Ignore Raycast";
    table[LayerMask::WATER] = "Water";
    table[LayerMask::UI] = "UI";
    return table;
}

LayerTable& Table() {
    // Built on first use, so it is ready even when another static initialiser asks for a layer.
    static LayerTable table = EngineLayers();
    return table;
}

bool IsEngineLayer(int layer) {
    // Checks a fresh engine table and not the live one, otherwise a layer the game has named could
    // not be renamed. The index must already be in range.
    return !EngineLayers()[static_cast<size_t>(layer)].empty();
}

// Game-named layers are class-wide state: tests start again from the engine's table.
[[maybe_unused]] const bool g_resetRegistered = RegisterProcessReset([] { Table() = EngineLayers(); });
} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this an empty name would match the first free slot, layer 3 in the engine's table.
    if (name.empty()) return -1;
    const LayerTable& table = Table();
    for (int i = 0; i < LAYER_COUNT; ++i)
        if (table[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return Table()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0) {
            LogSink::Warning(fmt::format("LayerMask: no layer named '{}'", name));
            continue;
        }
        // Layers 0 and 5 give 1 | 32 = 33; a repeated name changes nothing.
        mask |= 1 << layer;
    }
    return mask;
}

bool LayerMask::Define(int layer, std::string name) {
    if (layer < 0 || layer >= LAYER_COUNT) {
        LogSink::Error(fmt::format("LayerMask: layer {} is out of range 0..{}", layer, LAYER_COUNT - 1));
        return false;
    }
    if (IsEngineLayer(layer)) {
        LogSink::Error(fmt::format("LayerMask: layer {} is the engine's '{}'", layer, LayerToName(layer)));
        return false;
    }
    if (name.empty()) {
        LogSink::Error(fmt::format("LayerMask: layer {} needs a name", layer));
        return false;
    }
    const int existing = NameToLayer(name);
    // Finding the name on the same layer is allowed, so repeating a Define succeeds.
    if (existing >= 0 && existing != layer) {
        LogSink::Error(fmt::format("LayerMask: '{}' already names layer {}", name, existing));
        return false;
    }
    Table()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

} // namespace pitlane::engine
