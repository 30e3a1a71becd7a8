// Fuzz target for the template renderer: any template, drawn from any start
// position on any of the screen shapes, stores only inside the screen's cells,
// scrolls only the screen, keeps the position on the screen when it started
// there, and ends. The video writers here check every store instead of making
// it; the only machine service the renderer uses, the BIOS scroll, is checked
// the same way.
//
// Input: geometry, start column (2 bytes), start row, attribute, palette
// choice, then the template (at most 256 bytes; NULs are part of it).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "console/screen.h"
#include "console/screen_template.h"
#include "platform/platform.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

void RequireCells(uint16_t offset, uint16_t count) {
    Require(count != 0);
    Require(offset % 2 == 0);
    Require(uint32_t(offset) + 2u * count <= screenBytes);
}

void Fill(uint16_t offset, uint16_t, uint16_t count) { RequireCells(offset, count); }
void Text(uint16_t offset, const char* text, uint16_t count, uint8_t) {
    RequireCells(offset, count);
    volatile char last = text[count - 1];  // the run lies inside the template
    (void)last;
}
void One(uint16_t, uint16_t) { Require(false); }
uint16_t String(uint16_t, const char*, uint8_t) {
    Require(false);
    return 0;
}
void Move(uint16_t, uint16_t, uint16_t) { Require(false); }

constexpr size_t kMaxTemplate = 256;
// Every "p" pass stores one position. A template of 256 bytes (and the NULs
// behind it) cannot pass its escapes more often than this: the repeat start
// only moves forward, past an escape, so at most 130 times, and between two
// moves the stretch is passed at most 28 times, over at most 130 escapes.
ScreenPosition positions[131 * 28 * 130];

}  // namespace

void platform::Interrupt(uint8_t vector, platform::Regs& regs) {
    Require(vector == 0x10);
    Require(regs.ax == 0x0601);
    Require(regs.cx == 0);
    Require(platform::Hi(regs.dx) < rows && platform::Lo(regs.dx) == columns - 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > 6 + kMaxTemplate) return 0;
    static const uint16_t shapes[5][2] = {{80, 25}, {40, 25}, {80, 43}, {80, 50}, {80, 9}};
    const uint16_t* shape = shapes[data[0] % 5];
    columns = shape[0];
    rows = shape[1];
    cellCount = uint16_t(columns * rows);
    screenBytes = uint16_t(2 * cellCount);
    rowBytes = uint16_t(2 * columns);
    column = uint16_t(data[1] | (data[2] & 0x0F) << 8);
    row = data[3] & 0x7F;
    attribute = data[4];
    const Palette palettes[3] = {ColourPalette, MonoPalette, nullptr};
    const Palette palette = palettes[data[5] % 3];
    videoWriters = VideoWriters{Fill, Text, One, String, Move};

    // The template as the renderer sees it in memory, with enough NULs behind
    // it that every state ends: after a continuation escape a third NUL ends
    // the template, after a quote the second.
    std::vector<char> text(data + 6, data + size);
    text.insert(text.end(), 4, '\0');
    const bool onScreen = column <= columns && row < rows;
    const int16_t result = RenderTemplate(text.data(), palette, positions);
    if (onScreen) {
        Require(column <= columns);
        Require(row < rows);
        Require(result == -1 || (result >= 0 && uint16_t(result) == column));
    }
    return 0;
}
