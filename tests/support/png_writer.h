#pragma once
// Writes 24-bit RGB pictures as PNG files (stored deflate blocks: no compressor needed).
#include <cstdint>
#include <string>
#include <vector>

namespace tallix::test {

// `rgb` holds width * height pixels, rows top to bottom, 3 bytes each.
// `path` is UTF-8.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace tallix::test
