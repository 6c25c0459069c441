// The display modes a screen or saver render can use, by picture size.
#pragma once

#include <cstdint>

struct ResolutionEntry {
    int16_t width, height, video_type, screen_resolution;
};

constexpr ResolutionEntry RESOLUTION_TABLE[] = {
    {320, 200, 0, 0},      {320, 240, 0, 1},       {360, 200, 0, 2},      {360, 240, 0, 3},
    {376, 282, 0, 4},      {320, 400, 0, 5},       {320, 480, 0, 6},      {360, 400, 0, 7},
    {360, 480, 0, 8},      {360, 360, 0, 9},       {376, 308, 0, 10},     {376, 564, 0, 11},
    // Modes 12 and 13 are 256 × 200 and 256 × 240: these two requests get those screens.
    {256, 400, 0, 12},     {256, 480, 0, 13},
    {640, 400, 1, 0x100},  {640, 480, 1, 0x101},   {800, 600, 1, 0x103},  {1024, 768, 1, 0x105},
    {1280, 1024, 1, 0x107},
};
static_assert(sizeof RESOLUTION_TABLE / sizeof RESOLUTION_TABLE[0] == 19, "19 sizes");

// Maps scr_width × scr_height to video_type and screen_resolution (box 20 × 20);
// 1 when the size is in the table, 0 (video_type 0, the rest unchanged) when not.
int16_t set_resolution();
