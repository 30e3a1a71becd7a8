// Screen templates: every screen of both programs is text with backquote
// escapes, drawn into video memory at `column`, `row` in `attribute` by
// RenderTemplate. Attribute escapes index a palette, so one template serves
// colour and monochrome displays.
#pragma once

#include <stdint.h>

// NUL-terminated bytes; a backquote and the byte after it form an escape.
using ScreenTemplate = const char*;

// Ten attribute bytes, indexed by the escapes "0" to "9".
using Palette = const uint8_t*;

// The two palettes lie one after the other, ten bytes apart: the escapes ":"
// to "?" (entries 10 to 15) read on into the next six bytes, which for the
// colour palette are the first entries of the monochrome one. Six bytes of
// plain attribute follow the monochrome palette so that those escapes read
// inside the table with either palette.
extern const uint8_t Palettes[26];
constexpr Palette ColourPalette = Palettes;
constexpr Palette MonoPalette = Palettes + 10;

struct ScreenPosition {
    uint16_t column;
    uint16_t row;
};

// Draws the template from the current position and leaves position and
// attribute where it ends (or at its mark). Returns the mark's column, or -1
// when the template set no mark. palette may be null for templates without
// attribute escapes, positions for templates without "p". Nothing is ever
// stored outside the screen's cells: output that runs past the last cell is
// cut off there.
int16_t RenderTemplate(ScreenTemplate text, Palette palette, ScreenPosition* positions);

// Stores count bytes of text (or count copies of ch) with `attribute` from
// the current position on and adds count to `column`. Cells past the last
// cell of the screen are not stored; `column` is neither clipped nor wrapped.
void WriteRun(const char* text, uint16_t count);
void RepeatChar(char ch, uint16_t count);
