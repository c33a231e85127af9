#pragma once
// Pictures of what the screen shows, for people to look at and for checks of painting.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallix::test {

// The screen's pixels under `hwnd`'s window rectangle (title and menu included), RGB.
std::vector<uint8_t> Capture(HWND hwnd, int& width, int& height);
// Writes the window's picture to <build>/artifacts/<name>.png; false when it could not.
bool SaveScreenshot(HWND hwnd, const std::string& name);

}  // namespace tallix::test
