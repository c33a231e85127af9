#pragma once
// Writes a screenshot as a PNG file (24-bit RGB, stored deflate blocks: large but simple).
#include <cstdint>
#include <string>
#include <vector>

namespace tallix::testing {

// `rgb` holds width * height pixels, three bytes each, rows top to bottom.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace tallix::testing
