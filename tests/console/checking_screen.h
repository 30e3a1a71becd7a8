// The screen as the fuzz targets model it: the screen state and the routines
// that the formatter, the teletype and the line input field call, with video
// writers that abort on any store outside the screen's cells and a cursor
// that must stay on the screen. Include it in exactly one file of a target,
// which also links console/screen_state.cpp.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "console/screen.h"
#include "platform/platform.h"

namespace checking {

inline void Require(bool condition) {
    if (!condition) abort();
}

// 80 x 50 cells at most; each cell a character and an attribute.
inline uint8_t cells[80 * 50 * 2];

inline void RequireCells(uint32_t offset, uint32_t count) {
    Require(offset % 2 == 0);
    Require(offset + 2 * count <= screenBytes);
}

inline void Fill(uint16_t offset, uint16_t cell, uint16_t count) {
    RequireCells(offset, count);
    for (uint16_t i = 0; i < count; ++i) memcpy(&cells[offset + 2 * i], &cell, 2);
}
inline void Text(uint16_t offset, const char* text, uint16_t count, uint8_t attr) {
    RequireCells(offset, count);
    for (uint16_t i = 0; i < count; ++i) {
        cells[offset + 2 * i] = static_cast<uint8_t>(text[i]);
        cells[offset + 2 * i + 1] = attr;
    }
}
inline void One(uint16_t offset, uint16_t cell) { Fill(offset, cell, 1); }
inline uint16_t String(uint16_t offset, const char* text, uint8_t attr) {
    uint16_t n = static_cast<uint16_t>(strlen(text));
    Text(offset, text, n, attr);
    return n;
}
inline void Move(uint16_t to, uint16_t from, uint16_t count) {
    RequireCells(to, count);
    RequireCells(from, count);
    memmove(&cells[to], &cells[from], 2u * count);
}

// Puts the checking writers in place and sets the geometry: one of 80 x 25,
// 40 x 25, 80 x 43, 80 x 50. The rest of the screen state keeps the values
// the program starts with (console/screen_state.cpp).
inline void Geometry(uint8_t choice) {
    videoWriters = {&Fill, &Text, &One, &String, &Move};
    static const uint16_t shapes[4][2] = {{80, 25}, {40, 25}, {80, 43}, {80, 50}};
    columns = shapes[choice % 4][0];
    rows = shapes[choice % 4][1];
    cellCount = static_cast<uint16_t>(columns * rows);
    screenBytes = static_cast<uint16_t>(2 * cellCount);
    rowBytes = static_cast<uint16_t>(2 * columns);
}

}  // namespace checking

void PlaceCursorAt(uint16_t atColumn, uint8_t atRow) { checking::Require(atColumn < columns && atRow < rows); }
void PlaceCursor() { PlaceCursorAt(column, static_cast<uint8_t>(row)); }
void SetCursorShape(uint16_t shape) { checking::Require(shape == insertCursorShape || shape == normalCursorShape); }
const char* WriteString(const char* text) {
    uint16_t n = StoreString(CellOffset(), text, attribute);
    column = static_cast<uint16_t>(column + n);
    return text + n + 1;
}

// The bell goes to the BIOS; nothing else of the machine is used.
void platform::Interrupt(uint8_t vector, platform::Regs& regs) {
    checking::Require(vector == 0x10 && regs.ax == 0x0E07);
}
