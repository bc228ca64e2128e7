#pragma once
// Decodes a downloaded PNG into RGBA pixels with libpng, within limits: a body above MAX_BYTES, a
// picture above MAX_SIDE pixels a side, or anything that is not a complete PNG gives no image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pitlane::engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes, rows top to bottom
};

class PngImage {
  public:
    static constexpr size_t MAX_BYTES = 1024 * 1024;
    static constexpr int MAX_SIDE = 1024;

    static std::optional<RgbaImage> Decode(std::string_view bytes);
};

} // namespace pitlane::engine
