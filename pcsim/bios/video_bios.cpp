// Video BIOS: the text modes 0 to 3 (colour, B800h; 40 or 80 columns) and 7
// (monochrome, B000h), 25/43/50 rows in the 80-column ones; the graphics
// modes of the CGA, EGA and VGA as far as programs see them through the BIOS
// data area (mode, columns, page size); the video words of the BIOS data
// area; INT 10h cursor, scroll, teletype and the adapter questions. Graphics
// memory holds pixels, which pcsim does not draw: text output in a graphics
// mode moves the cursor and leaves the memory alone.
#include "pcsim/bios/video_bios.h"

#include <algorithm>

#include "pcsim/core.h"
#include "platform/bios_functions.h"
#include "platform/io_ports.h"
#include "platform/video.h"

namespace pcsim::detail {
namespace {

// The control characters the teletype acts on.
constexpr uint8_t BEL = 0x07, BS = 0x08, LF = 0x0A, CR = 0x0D;

// Rounds the page up to a multiple of 256 bytes: 25 rows of 80 columns take 4000 bytes and give
// 1000h, 50 rows take 8000 and give 2000h.
uint16_t PageBytes(int rows, int columns = 80) { return uint16_t((rows * columns * 2 + 0xFF) & ~0xFF); }

// What the BIOS sets up for a mode: 40-column modes 0, 1, 4, 5, 0Dh and 13h;
// the text modes 0 to 3 and 7; the mode control register's value (CGA modes).
int ModeColumns(uint8_t mode) {
    return mode == 0 || mode == 1 || mode == 4 || mode == 5 || mode == 0x0D || mode == 0x13 ? 40 : 80;
}
// Indexed by mode and only eight entries long, so a caller has to check for a mode below 8 first.
constexpr uint8_t kModeControl[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};

// The BIOS data word with the page's cursor: row high, column low.
uint16_t CursorWord(int page) { return uint16_t(BDA_CURSOR_POSITIONS + 2 * page); }

}  // namespace

uint16_t VideoBios::ActivePageStart() const { return c_.Word(BDA_SEGMENT, BDA_PAGE_START); }

// The page start is folded into the segment, so callers count cells from the top of the active
// page. With a page start of 1000h the segment is 100h above the adapter's base. The sizes set
// here are multiples of 16, so the division loses nothing.
uint16_t VideoBios::Segment() const {
    uint16_t base = c_.memory[Machine::Linear(BDA_SEGMENT, BDA_VIDEO_MODE)] == VIDEO_MODE_MONOCHROME
                        ? MONO_VIDEO_SEGMENT
                        : COLOUR_VIDEO_SEGMENT;
    return uint16_t(base + ActivePageStart() / 16);
}

void VideoBios::Init() {
    bool mono = c_.profile.videoMode == VIDEO_MODE_MONOCHROME;
    c_.SetWord(BDA_SEGMENT, BDA_COLUMNS, 80);
    c_.SetWord(BDA_SEGMENT, BDA_PAGE_BYTES, PageBytes(c_.profile.rows));
    c_.SetWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, mono ? 0x0B0C : 0x0607);
    c_.Byte(BDA_SEGMENT, BDA_MODE_CONTROL) = 0x29;  // mode control: 80x25 text, video on, blink
    uint8_t rowsByte = c_.profile.rowsByte;
    // FFh in the profile asks for a derived value: rows less one with EGA information (43 rows
    // give 42), otherwise 0. Any other value is stored as it is.
    if (rowsByte == 0xFF) rowsByte = c_.profile.egaInfo ? uint8_t(c_.profile.rows - 1) : 0;
    c_.Byte(BDA_SEGMENT, BDA_ROWS_MINUS_ONE) = rowsByte;
    c_.Byte(BDA_SEGMENT, BDA_CHARACTER_HEIGHT) = c_.profile.rows == 25 ? (mono ? 14 : 16) : 8;
    c_.crtc.SetRegister(CRTC_CURSOR_START, mono ? 0x0B : 0x06);
    c_.crtc.SetRegister(CRTC_CURSOR_END, mono ? 0x0C : 0x07);
    SetTextMode(mono ? 7 : 3, true);
}

bool VideoBios::IsTextMode() const {
    const uint8_t mode = c_.memory[Machine::Linear(BDA_SEGMENT, BDA_VIDEO_MODE)];
    return mode <= VIDEO_MODE_COLOUR_80 || mode == VIDEO_MODE_MONOCHROME;
}

// INT 10h AH=00h: a mode the BIOS knows (0-7, 0Dh-13h) is set, any other
// number leaves the mode as it is; bit 7 keeps the screen's c_.memory.
void VideoBios::SetVideoMode(uint8_t request) {
    // Bit 7 is a flag and not part of the number: a request of 83h sets mode 3 and keeps the
    // screen's contents.
    const uint8_t mode = request & 0x7F;
    // Returns before anything is written, so a refused mode leaves the BIOS data and the
    // controller untouched.
    if (mode > 0x13 || (mode > 7 && mode < 0x0D)) return;
    if (mode == VIDEO_MODE_COLOUR_80 || mode == VIDEO_MODE_MONOCHROME) {
        c_.SetWord(BDA_SEGMENT, BDA_COLUMNS, 80);
        c_.SetWord(BDA_SEGMENT, BDA_PAGE_BYTES, PageBytes(c_.profile.rows));
    } else {
        const int columns = ModeColumns(mode);
        c_.SetWord(BDA_SEGMENT, BDA_COLUMNS, uint16_t(columns));
        // Modes 0 to 2 are sized for 25 rows whatever the profile says: 40 columns need 2000 bytes
        // and give 0800h. Graphics modes all get 4000h.
        c_.SetWord(BDA_SEGMENT, BDA_PAGE_BYTES, mode <= 2 ? PageBytes(25, columns) : 0x4000);
    }
    if (mode < 8) c_.Byte(BDA_SEGMENT, BDA_MODE_CONTROL) = kModeControl[mode];
    SetTextMode(mode, !(request & BIOS_VIDEO_KEEP_MEMORY));
}

// Serves the graphics modes too: SetVideoMode ends here for every mode it accepts. Columns and
// page size are the caller's business; this part resets the page, the cursors and, if asked, the
// memory.
void VideoBios::SetTextMode(uint8_t mode, bool clear) {
    // Stored first because IsTextMode below reads the mode back from this byte to choose how
    // memory is cleared.
    c_.Byte(BDA_SEGMENT, BDA_VIDEO_MODE) = mode;
    c_.SetWord(BDA_SEGMENT, BDA_PAGE_START, 0);
    c_.Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE) = 0;
    c_.crtc.SetPair(CRTC_START_HIGH, 0);  // the controller shows page 0 again
    c_.SetWord(BDA_SEGMENT, BDA_CRTC_PORT, mode == VIDEO_MODE_MONOCHROME ? MONO_CRTC_PORT : COLOUR_CRTC_PORT);
    for (int p = 0; p < 8; p++) c_.SetWord(BDA_SEGMENT, CursorWord(p), 0);
    if (clear && IsTextMode()) {
        uint32_t base = mode == VIDEO_MODE_MONOCHROME ? MONO_VIDEO_SEGMENT * 16u : COLOUR_VIDEO_SEGMENT * 16u;
        // Fills 32 KB, not just the visible page, with blanks in attribute 07h, so pages selected
        // later start blank as well.
        for (uint32_t i = 0; i < 0x8000; i += 2) {
            c_.memory[base + i] = 0x20;
            c_.memory[base + i + 1] = 0x07;
        }
    } else if (clear) {
        std::fill(c_.memory.begin() + (mode >= 0x0D ? GRAPHICS_VIDEO_SEGMENT : COLOUR_VIDEO_SEGMENT) * 16,
                  c_.memory.begin() + VIDEO_MEMORY_END_SEGMENT * 16, uint8_t(0));
    }
    // Comes after the page start and active page are zeroed, since the controller's cursor address
    // is worked out from both.
    SetCursorPosition(0, 0, 0);
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    c_.SetWord(BDA_SEGMENT, CursorWord(page & 7), uint16_t(row << 8 | column));
    // The position of a page that is not shown is only remembered; the controller's cursor moves
    // when BIOS_VIDEO_SELECT_PAGE brings that page up.
    if (page != c_.Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE)) return;
    // The controller counts cells, not bytes, hence the halved page start. Page start 1000h, row
    // 2, column 5 of 80 gives 2048 + 160 + 5 = 2213.
    uint16_t pos = uint16_t(ActivePageStart() / 2 + row * c_.Word(BDA_SEGMENT, BDA_COLUMNS) + column);
    c_.crtc.SetPair(CRTC_CURSOR_HIGH, pos);
}

// Positive lines move the window's contents up, negative ones down, and 0 blanks it. The corners
// are inclusive, and cells outside them are not touched.
void VideoBios::Scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (!IsTextMode()) return;
    int rows = c_.profile.rows, cols = c_.Word(BDA_SEGMENT, BDA_COLUMNS);
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // A scroll by the window's height or more leaves nothing to copy, so it becomes a plain
    // blanking. Otherwise the blanking loops would leave the window: 7 lines up in rows 5 to 9
    // would start at row 3.
    if (lines == 0 || std::abs(lines) >= height) lines = 0;
    uint32_t base = uint32_t(Segment()) << 4;
    auto cell = [&](int r, int c) { return base + uint32_t((r * cols + c) * 2); };
    auto copyRow = [&](int to, int from) {
        for (int c = left; c <= right; c++) {
            c_.memory[cell(to, c)] = c_.memory[cell(from, c)];
            c_.memory[cell(to, c) + 1] = c_.memory[cell(from, c) + 1];
        }
    };
    auto blankRow = [&](int r) {
        for (int c = left; c <= right; c++) {
            c_.memory[cell(r, c)] = 0x20;
            c_.memory[cell(r, c) + 1] = attr;
        }
    };
    if (lines == 0) {
        for (int r = top; r <= bottom; r++) blankRow(r);
    } else if (lines > 0) {
        // Runs from the top down so that each row is read before it is overwritten.
        for (int r = top; r + lines <= bottom; r++) copyRow(r, r + lines);
        for (int r = bottom - lines + 1; r <= bottom; r++) blankRow(r);
    } else {
        int n = -lines;
        // Runs from the bottom up for the same reason. Three lines down in rows 0 to 24 copies row
        // 21 to 24 first and row 0 to 3 last, then blanks rows 0 to 2.
        for (int r = bottom; r - n >= top; r--) copyRow(r, r - n);
        for (int r = top; r < top + n; r++) blankRow(r);
    }
}

void VideoBios::Teletype(uint8_t ch) {
    uint8_t page = c_.Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE);
    uint16_t pos = c_.Word(BDA_SEGMENT, CursorWord(page));
    int row = pos >> 8, col = pos & 0xFF;
    int rows = c_.profile.rows, cols = c_.Word(BDA_SEGMENT, BDA_COLUMNS);
    uint32_t base = uint32_t(Segment()) << 4;
    switch (ch) {
    // Returns at once, as a bell is counted but moves no cursor.
    case BEL: bells_++; return;
    case BS:
        // Only moves the cursor: the character stays, and at column 0 nothing happens, so it never
        // climbs to the row above.
        if (col > 0) col--;
        break;
    case CR: col = 0; break;
    case LF: row++; break;
    default:
        // Only the character byte is written, so the cell keeps the colours it had.
        if (IsTextMode()) c_.memory[base + uint32_t((row * cols + col) * 2)] = ch;
        if (++col >= cols) {
            col = 0;
            row++;
        }
        break;
    }
    // Graphics modes have no cells to scroll, so the cursor just stays on the bottom row.
    if (row >= rows && !IsTextMode()) {
        row = rows - 1;
    } else if (row >= rows) {
        // Taken before the scroll moves the bottom row, so the new row continues its colours. The
        // column is the new one: 0 after a wrap, unchanged after a line feed.
        uint8_t attr = c_.memory[base + uint32_t(((rows - 1) * cols + col) * 2) + 1];
        Scroll(1, attr, 0, 0, rows - 1, cols - 1);
        row = rows - 1;
    }
    SetCursorPosition(page, uint8_t(row), uint8_t(col));
}

void VideoBios::Service() {
    uint16_t ax = c_.cpu.Reg16(UC_X86_REG_AX), bx = c_.cpu.Reg16(UC_X86_REG_BX), cx = c_.cpu.Reg16(UC_X86_REG_CX),
             dx = c_.cpu.Reg16(UC_X86_REG_DX);
    uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax), bh = uint8_t(bx >> 8), bl = uint8_t(bx);
    int cols = c_.Word(BDA_SEGMENT, BDA_COLUMNS);
    switch (ah) {
    case BIOS_VIDEO_SET_MODE: SetVideoMode(al); return;
    case BIOS_VIDEO_SET_CURSOR_SHAPE:
        c_.SetWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, cx);
        c_.crtc.SetPair(CRTC_CURSOR_START, cx);
        return;
    case BIOS_VIDEO_SET_CURSOR_POSITION: SetCursorPosition(bh, uint8_t(dx >> 8), uint8_t(dx)); return;
    case BIOS_VIDEO_READ_CURSOR:
        c_.cpu.SetReg16(UC_X86_REG_CX, c_.Word(BDA_SEGMENT, BDA_CURSOR_SHAPE));
        c_.cpu.SetReg16(UC_X86_REG_DX, c_.Word(BDA_SEGMENT, CursorWord(bh & 7)));
        return;
    case BIOS_VIDEO_SELECT_PAGE: {
        uint8_t page = al & 7;
        c_.Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE) = page;
        // Page and start must be stored before SetCursorPosition below, which uses them to
        // recognise the page as active and to place its remembered cursor.
        c_.SetWord(BDA_SEGMENT, BDA_PAGE_START, uint16_t(page * c_.Word(BDA_SEGMENT, BDA_PAGE_BYTES)));
        c_.crtc.SetPair(CRTC_START_HIGH, uint16_t(c_.Word(BDA_SEGMENT, BDA_PAGE_START) / 2));
        uint16_t pos = c_.Word(BDA_SEGMENT, CursorWord(page));
        SetCursorPosition(page, uint8_t(pos >> 8), uint8_t(pos));
        return;
    }
    case BIOS_VIDEO_SCROLL_UP:
    case BIOS_VIDEO_SCROLL_DOWN:
        // Scrolling down is passed as a negative count; a count of 0 stays 0 and blanks the window
        // in both directions.
        Scroll(ah == BIOS_VIDEO_SCROLL_UP ? al : -int(al), bh, cx >> 8, cx & 0xFF, dx >> 8, dx & 0xFF);
        return;
    case BIOS_VIDEO_READ_CELL:
    case BIOS_VIDEO_WRITE_CELLS:
    case BIOS_VIDEO_WRITE_CHARACTERS: {
        uint8_t page = c_.Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE);
        uint16_t pos = c_.Word(BDA_SEGMENT, CursorWord(page));
        uint32_t at = (uint32_t(Segment()) << 4) + uint32_t(((pos >> 8) * cols + (pos & 0xFF)) * 2);
        if (ah == BIOS_VIDEO_READ_CELL) {
            c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(c_.memory[at + 1] << 8 | c_.memory[at]));
            return;
        }
        // The count in CX may be as high as 65535, so writing stops after the last row: from row
        // 24, column 78 of a 25-row, 80-column screen, at most 2 cells are written. Lines wrap,
        // but nothing scrolls and the cursor stays.
        uint32_t end = (uint32_t(Segment()) << 4) + uint32_t(c_.profile.rows * cols * 2);
        for (uint16_t i = 0; i < cx && at < end; i++, at += 2) {
            c_.memory[at] = al;
            if (ah == BIOS_VIDEO_WRITE_CELLS) c_.memory[at + 1] = bl;
        }
        return;
    }
    case BIOS_VIDEO_TELETYPE: Teletype(al); return;
    case BIOS_VIDEO_READ_MODE:
        c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(cols << 8 | c_.Byte(BDA_SEGMENT, BDA_VIDEO_MODE)));
        // Only BH carries an answer, so the caller's BL is put back.
        c_.cpu.SetReg16(UC_X86_REG_BX, uint16_t(c_.Byte(BDA_SEGMENT, BDA_ACTIVE_PAGE) << 8 | bl));
        return;
    case BIOS_VIDEO_ALTERNATE_SELECT:
        // Without EGA information in the profile the registers stay as they were, as they do for a
        // function the BIOS does not know.
        if (bl != BIOS_VIDEO_EGA_INFO || !c_.profile.egaInfo) return;
        c_.cpu.SetReg16(UC_X86_REG_BX,
                        uint16_t((c_.Byte(BDA_SEGMENT, BDA_VIDEO_MODE) == VIDEO_MODE_MONOCHROME ? 1 : 0) << 8 | 3));
        c_.cpu.SetReg16(UC_X86_REG_CX, c_.Byte(BDA_SEGMENT, BDA_VIDEO_MODE) == VIDEO_MODE_MONOCHROME ? 0x000B : 0x0009);
        return;
    case BIOS_VIDEO_DISPLAY_COMBINATION:
        // A negative display code means the profile offers no answer. Otherwise AL returns the
        // function's own number, by which the caller knows that BX is valid.
        if (al != 0 || c_.profile.displayCode < 0) return;
        c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | BIOS_VIDEO_DISPLAY_COMBINATION));
        c_.cpu.SetReg16(UC_X86_REG_BX, uint16_t(c_.profile.displayCode & 0xFF));
        return;
    default: return;
    }
}

}  // namespace pcsim::detail
