#pragma once
// Where the game believes it runs: on the phone (SDK bridge), in the editor (simulated success), or
// elsewhere (nothing happens, no video is ever ready).

#include <optional>
#include <string_view>

namespace pitlane::engine {

enum class PlatformMode { PHONE, EDITOR, OTHER };

inline std::optional<PlatformMode> ParsePlatformMode(std::string_view text) {
    if (text == "phone") return PlatformMode::PHONE;
    if (text == "editor") return PlatformMode::EDITOR;
    if (text == "other") return PlatformMode::OTHER;
    return std::nullopt;
}

inline const char* PlatformModeName(PlatformMode mode) {
    switch (mode) {
    case PlatformMode::PHONE:
        return "phone";
    case PlatformMode::EDITOR:
        return "editor";
    default:
        return "other";
    }
}

} // namespace pitlane::engine
