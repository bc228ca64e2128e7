#pragma once
// Writes RGBA pixels as a PNG file: through SDL_image when the build has it, else with our own small
// encoder (stored deflate blocks: larger files, no compression library needed).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::desktop {

// rgba holds width * height * 4 bytes, rows top to bottom. False (with the reason) on failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);
// Our own encoder, whatever the build has.
bool WriteStoredPng(const std::filesystem::path& path, int width, int height,
                    const std::vector<std::uint8_t>& rgba, std::string& error);

} // namespace pitlane::desktop
