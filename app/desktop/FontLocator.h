#pragma once
// Finds the font the window draws its (mostly Chinese) texts with: a CJK face through fontconfig,
// else a plain sans-serif one.

#include <optional>
#include <string>

namespace pitlane::desktop {

struct FontFace {
    std::string file;
    int index = 0; // face within a collection file (.ttc)
};

// The best installed match for the family, or nothing.
std::optional<FontFace> FindFont(const std::string& family);
// The game's CJK face, falling back to any sans-serif face.
std::optional<FontFace> FindDefaultFont();

} // namespace pitlane::desktop
