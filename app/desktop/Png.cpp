/*
 * Checks the pixel buffer against the picture's size, then either hands it to SDL_image or builds
 * the whole PNG in memory and writes it in one go. The built-in encoder works from the inside out:
 * rows with a filter byte in front, cut into stored blocks, wrapped in a zlib header and checksum,
 * then framed as chunks behind the signature. Calls share nothing but a constant CRC table, and
 * the reason for a failure comes back in the caller's string.
 */
#include "app/desktop/Png.h"

#include <algorithm>
#include <array>
#include <fstream>

#ifdef PITLANE_HAVE_SDL_IMAGE
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace pitlane::desktop {

namespace {
// The value is inverted on entry and again on return, so passing an earlier result as crc carries
// on from it, and empty data returns crc unchanged.
std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> TABLE = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = TABLE[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// High byte first, as PNG wants its numbers: 640 becomes 00 00 02 80 in hex.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the body alone, while the CRC covers the type letters and the body, so start
// is taken after the length is written. An empty body still makes 12 bytes.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutU32(out, Crc32(out.data() + start, out.size() - start));
}

// Both sides are widened to size_t before multiplying, so the product does not overflow int. The
// exact match keeps the row copies below within rgba.
bool Valid(int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    return true;
}
} // namespace

bool WriteStoredPng(const std::filesystem::path& path, int width, int height,
                    const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (!Valid(width, height, rgba, error)) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> raw;
    // A 2 by 2 picture has 8 bytes per row plus the filter byte, so raw ends up 18 bytes long.
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        auto begin = rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y));
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    for (size_t at = 0; at < raw.size() || raw.empty();) {
        // A stored block's length field has 16 bits, hence the limit. 100000 raw bytes make a
        // block of 65535 with flag 0 and a final one of 34465 with flag 1.
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // Length and then its complement, low byte first: 18 gives 12 00 ED FF in hex.
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
    // Adler-32 over the raw bytes, without the block headers. Reducing at each step keeps b below
    // 65521, so it fits the upper half of the result.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(z, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no filter choice, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (!Valid(width, height, rgba, error)) return false;
#ifdef PITLANE_HAVE_SDL_IMAGE
    // The surface borrows the pixels instead of copying them, so rgba must outlive it. If no
    // surface can be made, the built-in encoder takes over; a failed save is reported without that
    // second try.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        int rc = IMG_SavePNG(surface, path.string().c_str());
        SDL_FreeSurface(surface);
        if (rc == 0) return true;
        error = IMG_GetError();
        return false;
    }
#endif
    return WriteStoredPng(path, width, height, rgba, error);
}

} // namespace pitlane::desktop
