// The text screen that every console routine shares: its state, the video
// writers through which every store into video memory goes, and the routines
// that set the display up and act on the whole screen or the hardware cursor.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/video.h"

// ---------------------------------------------------------------------------
// Screen state. Module-level, one per program; the initial values are those
// the program starts with, before InitDisplay fills them in.

extern uint16_t videoBase;            // 0xB000: 0xB000 or 0xB800
extern uint16_t videoSegment;         // 0xB000: videoBase + page start / 16; all cell stores use it
extern uint16_t statusPort;           // 0: CRT controller base + 6 (index port -6, data port -5)
extern uint16_t column;               // 0: current output column
extern uint16_t row;                  // 0: current output row
extern uint8_t attribute;             // 0x07: attribute of all output
extern uint16_t insertCursorShape;    // 0x000C: start line high byte, end line low byte
extern uint16_t normalCursorShape;    // 0x0B0C
extern uint16_t rows;                 // 0
extern uint16_t columns;              // 0
extern uint16_t cellCount;            // 0: rows * columns
extern uint16_t screenBytes;          // 0: 2 * cellCount
extern uint16_t rowBytes;             // 0: 2 * columns
extern uint8_t videoMode;             // 0: BIOS video mode at start
extern uint8_t activePage;            // 0: BIOS active display page at start
extern uint8_t needsRetraceSync;      // 0: 0xFF when stores must wait for a horizontal retrace
extern uint8_t isColour;              // 0: 0xFF when screens use the colour palette
extern int16_t cursorSaveDepth;       // -1: SaveCursor nesting, -1 when nothing is saved
extern uint16_t savedCursorShape;     // 0: taken by the outermost SaveCursor
extern uint16_t savedCursorPosition;  // 0: row high byte, column low byte

// A cell value as the writers take it: character low byte, attribute high byte.
constexpr uint16_t Cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }

// ---------------------------------------------------------------------------
// Video writers. Every store into video memory goes through one of these.
// Offsets are byte offsets in videoSegment (CellOffset gives the current
// one); counts are in cells. None of them clips, wraps or moves `column`:
// callers keep their output inside the screen.
//
//   FillCells(offset, Cell(ch, attr), count)  count copies of one cell value
//   StoreCell(offset, Cell(ch, attr))         one cell
//   StoreText(offset, text, count, attr)      count characters from text, each with attr
//   StoreString(offset, text, attr)           the characters of a NUL-terminated
//                                             string, each with attr; returns how
//                                             many it stored (the NUL excluded)
//   MoveCells(toOffset, fromOffset, count)    copies count cells within video
//                                             memory, lowest cell first
//
// The form (plain, or waiting for a horizontal retrace before every cell) is
// chosen once by InitDisplay: it fills the routine table `videoWriters`, and
// the inline functions below call through it, so a run of text or a fill is
// exactly one writer call and the plain form tests nothing per cell. The
// resident remapper links only FillCells and StoreText (console/writers.cpp);
// the editor adds the other three (console/editing_writers.cpp), and in a
// program without that file their entries stay empty.
struct VideoWriters {
    void (*FillCells)(uint16_t offset, uint16_t cell, uint16_t count);
    void (*StoreText)(uint16_t offset, const char* text, uint16_t count, uint8_t attr);
    void (*StoreCell)(uint16_t offset, uint16_t cell);
    uint16_t (*StoreString)(uint16_t offset, const char* text, uint8_t attr);
    void (*MoveCells)(uint16_t toOffset, uint16_t fromOffset, uint16_t count);
};
extern VideoWriters videoWriters;

inline void FillCells(uint16_t offset, uint16_t cell, uint16_t count) { videoWriters.FillCells(offset, cell, count); }
inline void StoreText(uint16_t offset, const char* text, uint16_t count, uint8_t attr) {
    videoWriters.StoreText(offset, text, count, attr);
}
inline void StoreCell(uint16_t offset, uint16_t cell) { videoWriters.StoreCell(offset, cell); }
inline uint16_t StoreString(uint16_t offset, const char* text, uint8_t attr) {
    return videoWriters.StoreString(offset, text, attr);
}
inline void MoveCells(uint16_t toOffset, uint16_t fromOffset, uint16_t count) {
    videoWriters.MoveCells(toOffset, fromOffset, count);
}

// ---------------------------------------------------------------------------
// Display setup. InitDisplay runs DetectAdapter, ReadVideoState and
// SelectVideoWriters once; later calls do nothing.
void InitDisplay();
void DetectAdapter();
void ReadVideoState();
void SelectVideoWriters();

// The 80-column text screen the editor's screens need (console/text_mode.cpp).
// UseEightyColumnText: in any mode but 2, 3 and 7 (any number of rows) the
// display is switched to mode 3, or 7 on a monochrome adapter, and set up
// anew. RestoreCallerMode sets the mode found back (which clears the screen
// and puts the cursor at the top left); true when it did. PrintThroughBios:
// printf-style output through the BIOS teletype from `column`, `row`, for
// the screen of a mode whose memory the writers do not know.
void UseEightyColumnText();
bool RestoreCallerMode();
int16_t PrintThroughBios(const char* format, ...);

// ---------------------------------------------------------------------------
// Whole-screen and cursor operations.

// Byte offset of the cell at `column`, `row` (row and columns taken as 8 bits).
inline uint16_t CellOffset() {
    return static_cast<uint16_t>((static_cast<uint8_t>(row) * static_cast<uint8_t>(columns) + column) * 2);
}

void ClearScreen();  // blanks every cell in `attribute`; position and cursor stay
void HideCursor();
void SetCursorShape(uint16_t shape);
void PlaceCursor();  // hardware cursor to `column`, `row`
void PlaceCursorAt(uint16_t atColumn, uint8_t atRow);
void SaveCursor();     // nests; only the outermost call reads the cursor
void RestoreCursor();  // nests; only the outermost call sets it back
// Scrolls the window whose top left cell is `column`, `row`: lines > 0 up,
// lines < 0 down, 0 blanks it; incoming lines are blank in `attribute`.
void ScrollWindow(uint16_t width, uint16_t height, int16_t lines);
// Stores text in `attribute` from the current position and advances `column`
// by its length; returns the address behind the NUL.
const char* WriteString(const char* text);
