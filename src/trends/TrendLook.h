#pragma once
// The trend's colours as 0xRRGGBB. Its own are dark on white, as a plot on
// paper; a screen with a look of its own gives its colours instead.
#include <array>
#include <cstdint>

struct TrendLook {
    std::uint32_t background = 0xffffff;  // behind the plots and their legends
    std::uint32_t text = 0x000000;        // tick labels, units, legend names
    std::uint32_t axis = 0x000000;        // axis lines and ticks
    std::uint32_t grid = 0xc8c8c8;        // the dotted grid
    // The first and second value of a plot are told apart by colour.
    std::array<std::uint32_t, 2> curves{0x1450be, 0xd25a0a};
    std::uint32_t mark = 0xdc0000;  // alarm raises
    std::uint32_t cursor = 0x282828;
};
