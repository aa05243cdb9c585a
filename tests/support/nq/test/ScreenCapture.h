#pragma once

#include <cstdint>
#include <vector>

namespace nq::test
{
/** The X screen's pixels, window-manager frames included, as 0xAARRGGBB rows from the top. */
struct ScreenPixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};

/** What the default X screen shows now; empty without a display. */
ScreenPixels captureScreen();
} // namespace nq::test
