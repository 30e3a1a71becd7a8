// The BIOS's text video modes the programs use or meet, and where each
// adapter keeps its text in memory.
#pragma once

#include <stdint.h>

enum : uint8_t {
    VIDEO_MODE_BW_80 = 2,       // 80 x 25 text, colour adapter without colour
    VIDEO_MODE_COLOUR_80 = 3,   // 80 x 25 text in colour
    VIDEO_MODE_MONOCHROME = 7,  // 80 x 25 text on a monochrome adapter
};

// The segment of page 0's text.
constexpr uint16_t MONO_VIDEO_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_VIDEO_SEGMENT = 0xB800;
// The adapters' memory: graphics modes from A000h on, text from
// MONO_VIDEO_SEGMENT on, all of it below C000h.
constexpr uint16_t GRAPHICS_VIDEO_SEGMENT = 0xA000, VIDEO_MEMORY_END_SEGMENT = 0xC000;
