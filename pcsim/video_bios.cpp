// Video BIOS for the text modes: mode 3 (colour, B800h) and mode 7
// (monochrome, B000h), 80 columns, 25/43/50 rows; the video words of the BIOS
// data area; INT 10h cursor, scroll, teletype and the adapter questions.
#include "pcsim/core.h"
#include "platform/bios_functions.h"

namespace pcsim::detail {
namespace {

// The control characters the teletype acts on.
constexpr uint8_t BEL = 0x07, BS = 0x08, LF = 0x0A, CR = 0x0D;

// Rounds a page up to a multiple of 256 bytes: 25 rows take 4000 bytes and give 4096, 43 rows give
// 6912, 50 rows give 8192. Page starts are multiples of this size, so VideoSegment can divide them
// by 16 without a remainder.
uint16_t PageBytes(int rows) { return uint16_t((rows * 160 + 0xFF) & ~0xFF); }

// The BIOS data word with the page's cursor: row high, column low.
uint16_t CursorWord(int page) { return uint16_t(BDA_CURSOR_POSITIONS + 2 * page); }

}  // namespace

uint16_t Core::ActivePageStart() const { return Word(BDA_SEGMENT, BDA_PAGE_START); }

// The active page's start is folded into the segment, so callers address cells from offset 0. With
// 25 rows, page 1 starts at 1000h and gives B900h in colour.
uint16_t Core::VideoSegment() const {
    uint16_t base = memory[Machine::Linear(BDA_SEGMENT, BDA_VIDEO_MODE)] == 7 ? 0xB000 : 0xB800;
    return uint16_t(base + ActivePageStart() / 16);
}

void Core::InitVideo() {
    bool mono = profile.videoMode == 7;
    SetWord(BDA_SEGMENT, BDA_COLUMNS, 80);
    SetWord(BDA_SEGMENT, BDA_PAGE_BYTES, PageBytes(profile.rows));
    SetWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, mono ? 0x0B0C : 0x0607);
    Byte(BDA_SEGMENT, BDA_MODE_CONTROL) = 0x29;  // mode control: 80x25 text, video on, blink
    uint8_t rowsByte = profile.rowsByte;
    // FFh in the profile means the byte is derived: rows less one with EGA information (24 for 25
    // rows), otherwise 0. Another value is stored as given.
    if (rowsByte == 0xFF) rowsByte = profile.egaInfo ? uint8_t(profile.rows - 1) : 0;
    Byte(BDA_SEGMENT, BDA_ROWS_MINUS_ONE) = rowsByte;
    Byte(BDA_SEGMENT, BDA_CHARACTER_HEIGHT) = profile.rows == 25 ? (mono ? 14 : 16) : 8;
    crtc[0x0A] = mono ? 0x0B : 0x06;
    crtc[0x0B] = mono ? 0x0C : 0x07;
    SetTextMode(mono ? 7 : 3, true);
}

// Any mode but 7 gets the colour port and memory. The row count, page size and cursor shape stay
// as they were; InitVideo sets them before it calls this.
void Core::SetTextMode(uint8_t mode, bool clear) {
    Byte(BDA_SEGMENT, BDA_VIDEO_MODE) = mode;
    SetWord(BDA_SEGMENT, BDA_PAGE_START, 0);
    Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE) = 0;
    crtc[0x0C] = crtc[0x0D] = 0;  // the controller shows page 0 again
    SetWord(BDA_SEGMENT, BDA_CRTC_PORT, mode == 7 ? 0x3B4 : 0x3D4);
    for (int p = 0; p < 8; p++) SetWord(BDA_SEGMENT, CursorWord(p), 0);
    if (clear) {
        uint32_t base = mode == 7 ? 0xB0000 : 0xB8000;
        for (uint32_t i = 0; i < 0x8000; i += 2) {
            memory[base + i] = 0x20;
            memory[base + i + 1] = 0x07;
        }
    }
    // Page start and active page are already 0 here, so this call also moves the controller's
    // cursor to the top left.
    SetCursorPosition(0, 0, 0);
}

// Each page keeps its own cursor word, but the controller has one cursor, so its registers change
// only when the page is the active one.
void Core::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    SetWord(BDA_SEGMENT, CursorWord(page & 7), uint16_t(row << 8 | column));
    if (page != Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE)) return;
    // The controller counts in cells, not bytes, hence the halved page start. Page 1 of 25 rows,
    // row 2, column 5: 2048 + 160 + 5 = 2213, or 08A5h, split into 08h and A5h.
    uint16_t pos = uint16_t(ActivePageStart() / 2 + row * Word(BDA_SEGMENT, BDA_COLUMNS) + column);
    crtc[0x0E] = uint8_t(pos >> 8);
    crtc[0x0F] = uint8_t(pos);
}

// Positive lines move the window's text up, negative ones down, and 0 blanks it. The window is
// inclusive on all sides and cut to the screen; one that is then empty changes nothing. Only the
// blanked rows take attr, as copied cells bring their own.
void Core::Scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    int rows = profile.rows, cols = Word(BDA_SEGMENT, BDA_COLUMNS);
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // A shift by the window's height or more leaves no row to keep, so it becomes a plain
    // blanking.
    if (lines == 0 || std::abs(lines) >= height) lines = 0;
    uint32_t base = uint32_t(VideoSegment()) << 4;
    auto cell = [&](int r, int c) { return base + uint32_t((r * cols + c) * 2); };
    auto copyRow = [&](int to, int from) {
        for (int c = left; c <= right; c++) {
            memory[cell(to, c)] = memory[cell(from, c)];
            memory[cell(to, c) + 1] = memory[cell(from, c) + 1];
        }
    };
    auto blankRow = [&](int r) {
        for (int c = left; c <= right; c++) {
            memory[cell(r, c)] = 0x20;
            memory[cell(r, c) + 1] = attr;
        }
    };
    if (lines == 0) {
        for (int r = top; r <= bottom; r++) blankRow(r);
    } else if (lines > 0) {
        // Going up, rows are copied from the top down so that each source is read before it is
        // overwritten.
        for (int r = top; r + lines <= bottom; r++) copyRow(r, r + lines);
        for (int r = bottom - lines + 1; r <= bottom; r++) blankRow(r);
    } else {
        int n = -lines;
        // Going down needs the opposite order. With n = 3 in rows 5 to 10, rows 7, 6 and 5 go to
        // 10, 9 and 8, then rows 5 to 7 are blanked.
        for (int r = bottom; r - n >= top; r--) copyRow(r, r - n);
        for (int r = top; r < top + n; r++) blankRow(r);
    }
}

// Writes at the active page's cursor. A printed character keeps the attribute already in its cell;
// backspace only moves the cursor and stops at column 0, and the bell is just counted.
void Core::Teletype(uint8_t ch) {
    uint8_t page = Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE);
    uint16_t pos = Word(BDA_SEGMENT, CursorWord(page));
    int row = pos >> 8, col = pos & 0xFF;
    int rows = profile.rows, cols = Word(BDA_SEGMENT, BDA_COLUMNS);
    uint32_t base = uint32_t(VideoSegment()) << 4;
    switch (ch) {
    case BEL: bells++; return;
    case BS:
        if (col > 0) col--;
        break;
    case CR: col = 0; break;
    case LF: row++; break;
    default:
        memory[base + uint32_t((row * cols + col) * 2)] = ch;
        if (++col >= cols) {
            col = 0;
            row++;
        }
        break;
    }
    if (row >= rows) {
        // The new bottom row takes its colour from the old one, at the cursor's new column; it
        // must be read before the scroll replaces that cell.
        uint8_t attr = memory[base + uint32_t(((rows - 1) * cols + col) * 2) + 1];
        Scroll(1, attr, 0, 0, rows - 1, cols - 1);
        row = rows - 1;
    }
    SetCursorPosition(page, uint8_t(row), uint8_t(col));
}

void Core::VideoService() {
    uint16_t ax = Reg16(UC_X86_REG_AX), bx = Reg16(UC_X86_REG_BX), cx = Reg16(UC_X86_REG_CX), dx = Reg16(UC_X86_REG_DX);
    uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax), bh = uint8_t(bx >> 8), bl = uint8_t(bx);
    int cols = Word(BDA_SEGMENT, BDA_COLUMNS);
    switch (ah) {
    // Bit 7 of AL asks to keep the screen contents: 83h sets mode 3 without clearing.
    case BIOS_VIDEO_SET_MODE: SetTextMode((al & 0x7F) == 7 ? 7 : 3, !(al & 0x80)); return;
    case BIOS_VIDEO_SET_CURSOR_SHAPE:
        SetWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, cx);
        crtc[0x0A] = uint8_t(cx >> 8);
        crtc[0x0B] = uint8_t(cx);
        return;
    case BIOS_VIDEO_SET_CURSOR_POSITION: SetCursorPosition(bh, uint8_t(dx >> 8), uint8_t(dx)); return;
    case BIOS_VIDEO_READ_CURSOR:
        SetReg16(UC_X86_REG_CX, Word(BDA_SEGMENT, BDA_CURSOR_SHAPE));
        SetReg16(UC_X86_REG_DX, Word(BDA_SEGMENT, CursorWord(bh & 7)));
        return;
    case BIOS_VIDEO_SELECT_PAGE: {
        uint8_t page = al & 7;
        Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE) = page;
        SetWord(BDA_SEGMENT, BDA_PAGE_START, uint16_t(page * Word(BDA_SEGMENT, BDA_PAGE_BYTES)));
        crtc[0x0C] = uint8_t((Word(BDA_SEGMENT, BDA_PAGE_START) / 2) >> 8);
        crtc[0x0D] = uint8_t(Word(BDA_SEGMENT, BDA_PAGE_START) / 2);
        uint16_t pos = Word(BDA_SEGMENT, CursorWord(page));
        // Stores the page's cursor unchanged, but moves the controller's cursor to it. The active
        // page and page start must be set first, since SetCursorPosition reads both.
        SetCursorPosition(page, uint8_t(pos >> 8), uint8_t(pos));
        return;
    }
    case BIOS_VIDEO_SCROLL_UP:
    case BIOS_VIDEO_SCROLL_DOWN:
        // AL = 0 gives 0 in either direction, which blanks the window.
        Scroll(ah == BIOS_VIDEO_SCROLL_UP ? al : -int(al), bh, cx >> 8, cx & 0xFF, dx >> 8, dx & 0xFF);
        return;
    case BIOS_VIDEO_READ_CELL:
    case BIOS_VIDEO_WRITE_CELLS:
    case BIOS_VIDEO_WRITE_CHARACTERS: {
        // These three functions work on the active page, whatever BH holds, and leave the cursor
        // where it is.
        uint8_t page = Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE);
        uint16_t pos = Word(BDA_SEGMENT, CursorWord(page));
        uint32_t at = (uint32_t(VideoSegment()) << 4) + uint32_t(((pos >> 8) * cols + (pos & 0xFF)) * 2);
        if (ah == BIOS_VIDEO_READ_CELL) {
            SetReg16(UC_X86_REG_AX, uint16_t(memory[at + 1] << 8 | memory[at]));
            return;
        }
        // Writing runs on over row ends but stops at the end of the screen: from row 24, column 70
        // of 25 rows, CX = 100 fills only 10 cells.
        uint32_t end = (uint32_t(VideoSegment()) << 4) + uint32_t(profile.rows * cols * 2);
        for (uint16_t i = 0; i < cx && at < end; i++, at += 2) {
            memory[at] = al;
            if (ah == BIOS_VIDEO_WRITE_CELLS) memory[at + 1] = bl;
        }
        return;
    }
    case BIOS_VIDEO_TELETYPE: Teletype(al); return;
    case BIOS_VIDEO_READ_MODE:
        SetReg16(UC_X86_REG_AX, uint16_t(cols << 8 | Byte(BDA_SEGMENT, BDA_VIDEO_MODE)));
        SetReg16(UC_X86_REG_BX, uint16_t(Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE) << 8 | bl));
        return;
    case BIOS_VIDEO_ALTERNATE_SELECT:
        // Without EGA information the registers stay untouched, and a program can tell from the
        // unchanged BL that the function is absent.
        if (bl != BIOS_VIDEO_EGA_INFO || !profile.egaInfo) return;
        SetReg16(UC_X86_REG_BX, uint16_t((Byte(BDA_SEGMENT, BDA_VIDEO_MODE) == 7 ? 1 : 0) << 8 | 3));
        SetReg16(UC_X86_REG_CX, Byte(BDA_SEGMENT, BDA_VIDEO_MODE) == 7 ? 0x000B : 0x0009);
        return;
    case BIOS_VIDEO_DISPLAY_COMBINATION:
        // A negative display code means the adapter lacks this function. AL then stays 0 instead
        // of becoming 1Ah, the sign that the call is supported.
        if (al != 0 || profile.displayCode < 0) return;
        SetReg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | BIOS_VIDEO_DISPLAY_COMBINATION));
        SetReg16(UC_X86_REG_BX, uint16_t(profile.displayCode & 0xFF));
        return;
    default: return;
    }
}

}  // namespace pcsim::detail
