// The template renderer. A template is scanned once from its start; text
// between escapes goes to the screen as one run, escapes change attribute,
// position, margins or repeat a stretch of the template.
#include "console/screen_template.h"

#include "console/screen.h"
#include "platform/bios_functions.h"
#include "platform/platform.h"

const uint8_t Palettes[26] = {
    0x17, 0x1E, 0x13, 0x1F, 0x1B, 0x17, 0x18, 0x70, 0x00, 0x00,  // colour
    0x07, 0x0F, 0x07, 0x07, 0x07, 0x70, 0x07, 0x70, 0x00, 0x00,  // monochrome
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07,                          // read by ":" to "?" only
};
static_assert(MonoPalette - ColourPalette == 10);

namespace {

constexpr uint8_t BACKQUOTE = 0x60;
constexpr uint16_t UNSET = 0xFFFF;

// How many of count cells from the current position on lie before the end of
// the screen, and the byte offset of the first of them.
uint16_t CellsOnScreen(uint16_t count, uint16_t& offset) {
    const uint32_t cell = static_cast<uint32_t>(row) * columns + column;
    if (row >= rows || cell >= cellCount) return 0;
    offset = static_cast<uint16_t>(cell * 2);
    const uint16_t left = static_cast<uint16_t>(cellCount - cell);
    return count < left ? count : left;
}

void ClampColumn() {
    if (column > columns) column = columns;
}

}  // namespace

void WriteRun(const char* text, uint16_t count) {
    uint16_t offset = 0;
    if (const uint16_t stored = CellsOnScreen(count, offset)) StoreText(offset, text, stored, attribute);
    column = static_cast<uint16_t>(column + count);
}

void RepeatChar(char ch, uint16_t count) {
    uint16_t offset = 0;
    if (const uint16_t stored = CellsOnScreen(count, offset))
        FillCells(offset, Cell(static_cast<uint8_t>(ch), attribute), stored);
    column = static_cast<uint16_t>(column + count);
}

namespace {

struct Renderer {
    const uint8_t* start;
    const uint8_t* repeatStart;
    uint16_t repeatsLeft = 0;
    uint16_t leftMargin;
    uint16_t rightMargin = UNSET;
    bool marked = false;
    uint16_t markColumn = 0;
    uint16_t markRow = 0;
    Palette palette;
    ScreenPosition* positions;

    void Fill(uint8_t ch, uint16_t count) {
        RepeatChar(static_cast<char>(ch), count);
        ClampColumn();
    }

    // A fill up to a target column; a target at or left of `column` (or
    // beyond the left edge) writes nothing.
    void FillTo(uint8_t ch, int32_t target) {
        if (target > static_cast<int32_t>(column)) Fill(ch, static_cast<uint16_t>(target - column));
    }

    void NewLine(uint16_t toColumn) {
        const uint16_t old = column;
        column = toColumn;
        if (rightMargin == UNSET) rightMargin = old;
        if (row + 1 < rows) {
            ++row;
            return;
        }
        // The last row: the screen moves up one line and the new last line is
        // blank in the current attribute. A row the caller left below the
        // screen scrolls the whole screen.
        const uint16_t last = row < rows ? row : static_cast<uint16_t>(rows - 1);
        platform::Regs r{};
        r.ax = platform::Word(BIOS_VIDEO_SCROLL_UP, 1);
        r.bx = static_cast<uint16_t>(attribute << 8);
        r.cx = 0;
        r.dx = platform::Word(static_cast<uint8_t>(last), static_cast<uint8_t>(columns - 1));
        platform::Interrupt(VIDEO_INTERRUPT, r);
    }

    // Handles escape byte e found behind the backquote at tick; p points
    // behind e. Returns where the next run starts (and sets `quoted` when its
    // first byte is text whatever it is).
    const uint8_t* Escape(const uint8_t* tick, uint8_t e, const uint8_t* p, bool& quoted) {
        // The fill character: the byte right before the backquote, a blank at
        // the very start of the template.
        const uint8_t f = tick == start ? ' ' : tick[-1];
        if (e >= 0x01 && e <= 0x2F) {
            Fill(' ', e);
        } else if (e >= 0x30 && e <= 0x3F) {
            if (palette) attribute = palette[e & 0x0F];
        } else if (e >= 0x41 && e <= 0x5A) {
            if (repeatsLeft == 0) {
                repeatsLeft = static_cast<uint16_t>(e - 0x40);
                return repeatStart;
            }
            if (--repeatsLeft != 0) return repeatStart;
            repeatStart = p;
        } else if (e >= 0x80 && e <= 0xCF) {
            Fill(f, static_cast<uint16_t>(e - 0x80));
        } else if (e >= 0xD0) {
            FillTo(f, static_cast<int32_t>(columns) - (e - 0xD0));
        } else {
            switch (e) {
            case BACKQUOTE: quoted = true; return p - 1;
            case 0x00: return *p == 0 ? p + 1 : p;
            case 0x40:
                if (repeatsLeft == 0) repeatStart = p;
                break;
            case '[': leftMargin = column; break;
            case '\\': quoted = true; break;
            case ']': rightMargin = column; break;
            case 'c':
                marked = true;
                markColumn = column;
                markRow = row;
                break;
            case 'e': FillTo(f, columns); break;
            case 'g':
                if (marked) {
                    column = markColumn;
                    row = markRow;
                }
                break;
            case 'm': NewLine(leftMargin); break;
            case 'n': NewLine(0); break;
            case 'p':
                if (positions) *positions++ = ScreenPosition{column, row};
                break;
            case 'r':
                if (rightMargin != UNSET) FillTo(f, rightMargin);
                break;
            case 'w':
                if (rightMargin != UNSET) FillTo(f, rightMargin);
                NewLine(leftMargin);
                break;
            default: break;
            }
        }
        return p;
    }

    int16_t Run() {
        const uint8_t* p = start;
        bool quoted = false;
        for (;;) {
            const uint8_t* end = quoted ? p + 1 : p;
            quoted = false;
            while (*end != BACKQUOTE && *end != 0) ++end;
            if (end != p) {
                WriteRun(reinterpret_cast<const char*>(p), static_cast<uint16_t>(end - p));
                ClampColumn();
            }
            if (*end == 0) break;
            p = Escape(end, end[1], end + 2, quoted);
        }
        if (!marked) return -1;
        column = markColumn;
        row = markRow;
        return static_cast<int16_t>(markColumn);
    }
};

}  // namespace

int16_t RenderTemplate(ScreenTemplate text, Palette palette, ScreenPosition* positions) {
    const uint8_t* start = reinterpret_cast<const uint8_t*>(text);
    Renderer r{start, start, 0, column, UNSET, false, 0, 0, palette, positions};
    return r.Run();
}
