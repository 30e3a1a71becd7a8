// Teletype output into video memory: control characters act, everything else
// is stored at the current position, rows wrap and the screen scrolls up at
// the bottom.
#include "console/format.h"
#include "console/screen.h"
#include "platform/bios_functions.h"
#include "platform/platform.h"

namespace {

constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr char BS = 0x08;
constexpr char TAB = 0x09;
constexpr char BEL = 0x07;
constexpr uint16_t TAB_STOP = 8;

void NextRow() {
    if (row + 1 < rows) {
        ++row;
        return;
    }
    // The last row: everything moves up one row and the last row is blanked.
    MoveCells(0, rowBytes, static_cast<uint16_t>(cellCount - columns));
    FillCells(static_cast<uint16_t>(cellCount - columns) * 2, Cell(' ', attribute), columns);
}

void PutGlyph(char ch) {
    // A position that a caller left outside the screen stores nothing.
    if (column < columns && row < rows) StoreCell(CellOffset(), Cell(static_cast<uint8_t>(ch), attribute));
    if (++column >= columns) {
        column = 0;
        NextRow();
    }
}

}  // namespace

void PutTeletype(char ch) {
    switch (ch) {
    case CR: column = 0; break;
    case LF:
        column = 0;
        NextRow();
        break;
    case BS:
        if (column > 0) --column;
        break;
    case TAB: do { PutGlyph(' ');
        } while (column % TAB_STOP != 0);
        break;
    case BEL: {
        platform::Regs r{};
        r.ax = platform::Word(BIOS_VIDEO_TELETYPE, static_cast<uint8_t>(BEL));
        r.bx = activePage << 8;
        platform::Interrupt(VIDEO_INTERRUPT, r);
        break;
    }
    default: PutGlyph(ch); break;
    }
}
