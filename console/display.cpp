// Display setup and the operations on the whole screen and the hardware
// cursor. InitDisplay finds out what display is attached, reads the geometry
// and the cursor from the BIOS and binds the video writers once.
#include "console/screen.h"
#include "console/writers.h"
#include "platform/bios_data.h"
#include "platform/bios_functions.h"
#include "platform/bios_rom.h"
#include "platform/io_ports.h"
#include "platform/platform.h"
#include "platform/video.h"

namespace {

constexpr uint16_t CURSOR_HIDDEN = CRTC_CURSOR_OFF << 8 | CRTC_CURSOR_OFF;  // the start line hides it
constexpr uint16_t CURSOR_DEFAULT_CGA = 0x0607;

bool displayReady = false;
uint16_t startColumn = 0;
uint16_t startRow = 0;

platform::Regs VideoCall(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    platform::Interrupt(VIDEO_INTERRUPT, r);
    return r;
}

// The display code of an EGA-class adapter decides colour and memory: an odd
// code is a monochrome display, and code 1 is the monochrome adapter itself,
// whose memory lies at B000h.
void DetectEgaClass() {
    isColour = 0xFF;
    videoBase = COLOUR_VIDEO_SEGMENT;
    const platform::Regs r = VideoCall(platform::Word(BIOS_VIDEO_DISPLAY_COMBINATION, 0x00));
    if (platform::Lo(r.ax) != BIOS_VIDEO_DISPLAY_COMBINATION) return;
    const uint8_t code = platform::Lo(r.bx);
    if (!(code & 1)) return;
    isColour = 0;
    if (code == 1) videoBase = MONO_VIDEO_SEGMENT;
}

}  // namespace

void DetectAdapter() {
    videoMode = platform::Lo(VideoCall(platform::Word(BIOS_VIDEO_READ_MODE, 0)).ax);

    // Some BIOSes leave a shape that shows no cursor, or the colour adapter's
    // shape, in monochrome mode: give mode 7 its proper shape.
    const uint16_t shape = VideoCall(platform::Word(BIOS_VIDEO_READ_CURSOR, 0), 0).cx;
    const bool oddShape =
        shape == 0 || platform::Lo(shape) >= 15 || platform::Hi(shape) >= 15 || shape == CURSOR_DEFAULT_CGA;
    if (oddShape && videoMode == VIDEO_MODE_MONOCHROME) SetCursorShape(0x0B0C);

    statusPort = static_cast<uint16_t>(platform::PeekWord(BDA_SEGMENT, BDA_CRTC_PORT) + CRTC_STATUS_OFFSET);
    needsRetraceSync = 0;

    if (videoMode == VIDEO_MODE_MONOCHROME) {
        videoBase = MONO_VIDEO_SEGMENT;
        isColour = 0;
        insertCursorShape = 0x000C;
        normalCursorShape = 0x0B0C;
    } else {
        normalCursorShape = CURSOR_DEFAULT_CGA;
        insertCursorShape = 0x0007;
        const platform::Regs ega = VideoCall(platform::Word(BIOS_VIDEO_ALTERNATE_SELECT, 0), 0xFF10, 0xFFFF);
        if (ega.bx != 0xFF10) {
            DetectEgaClass();
        } else if (platform::PeekWord(BIOS_ROM_SEGMENT, BIOS_ROM_SIGNATURE) == BIOS_SIGNATURE_CO) {
            videoBase = COLOUR_VIDEO_SEGMENT;
            isColour = 0;
        } else {
            const uint8_t model = platform::PeekByte(BIOS_ROM_SEGMENT, BIOS_ROM_MODEL);
            if (model == BIOS_MODEL_MCGA) {
                DetectEgaClass();
            } else {
                // The colour adapter of the original PC and PC XT shows snow
                // when its memory is touched outside the retrace.
                if (model == BIOS_MODEL_PC || model == BIOS_MODEL_XT || model == BIOS_MODEL_XT_LATER)
                    needsRetraceSync = 0xFF;
                isColour = 0xFF;
                videoBase = COLOUR_VIDEO_SEGMENT;
            }
        }
    }
    videoSegment = videoBase;
}

void ReadVideoState() {
    videoSegment = static_cast<uint16_t>(videoBase + platform::PeekWord(BDA_SEGMENT, BDA_PAGE_START) / 16);
    activePage = platform::PeekByte(BDA_SEGMENT, BDA_ACTIVE_PAGE);
    videoMode = platform::PeekByte(BDA_SEGMENT, BDA_VIDEO_MODE);
    const uint16_t cursor =
        platform::PeekWord(BDA_SEGMENT, static_cast<uint16_t>(BDA_CURSOR_POSITIONS + 2 * activePage));
    startColumn = platform::Lo(cursor);
    startRow = platform::Hi(cursor);
    // Only EGA-class BIOSes keep the row count; older adapters leave 0 there.
    const uint8_t lastRow = platform::PeekByte(BDA_SEGMENT, BDA_ROWS_MINUS_ONE);
    rows = lastRow >= 8 && lastRow <= 69 ? static_cast<uint16_t>(lastRow + 1) : 25;
    columns = platform::PeekWord(BDA_SEGMENT, BDA_COLUMNS);
    cellCount = static_cast<uint16_t>(rows * columns);
    screenBytes = static_cast<uint16_t>(2 * cellCount);
    rowBytes = static_cast<uint16_t>(2 * columns);
}

void SelectVideoWriters() {
    column = startColumn;
    row = startRow;
    const bool synchronised = needsRetraceSync != 0;
    BindVideoWriters(synchronised);
#if defined(PLATFORM_REALMODE)
    if (BindMoreVideoWriters)
#endif
        BindMoreVideoWriters(synchronised);
    // Either form stays out of the resident copy: every caller of a writer is
    // foreground code, the writers lie behind the resident code end, and the
    // linker's resident check refuses any resident reference to them.
}

void InitDisplay() {
    if (displayReady) return;
    displayReady = true;
    DetectAdapter();
    ReadVideoState();
    SelectVideoWriters();
}

void ClearScreen() { FillCells(0, Cell(' ', attribute), cellCount); }

void HideCursor() { SetCursorShape(CURSOR_HIDDEN); }

void SetCursorShape(uint16_t shape) { VideoCall(platform::Word(BIOS_VIDEO_SET_CURSOR_SHAPE, 0), 0, shape); }

// Programs the CRT controller's cursor registers directly and keeps the
// BIOS's cursor record of the active page in step, with interrupts off so that
// no handler's cursor update falls between an index write and its data write.
void PlaceCursorAt(uint16_t atColumn, uint8_t atRow) {
    const uint16_t flags = platform::SaveFlagsAndDisable();
    const uint16_t position = static_cast<uint16_t>(atRow * platform::PeekWord(BDA_SEGMENT, BDA_COLUMNS) + atColumn +
                                                    platform::PeekWord(BDA_SEGMENT, BDA_PAGE_START) / 2);
    const uint16_t indexPort = static_cast<uint16_t>(statusPort - 6);
    const uint16_t dataPort = static_cast<uint16_t>(statusPort - 5);
    platform::OutByte(indexPort, CRTC_CURSOR_HIGH);
    platform::OutByte(dataPort, platform::Hi(position));
    const uint8_t page = platform::PeekByte(BDA_SEGMENT, BDA_ACTIVE_PAGE);
    platform::PokeWord(BDA_SEGMENT, static_cast<uint16_t>(BDA_CURSOR_POSITIONS + 2 * page),
                       platform::Word(atRow, platform::Lo(atColumn)));
    platform::OutByte(indexPort, CRTC_CURSOR_LOW);
    platform::OutByte(dataPort, platform::Lo(position));
    platform::RestoreFlags(flags);
}

void PlaceCursor() { PlaceCursorAt(column, static_cast<uint8_t>(row)); }

void SaveCursor() {
    if (++cursorSaveDepth != 0) return;
    const platform::Regs r =
        VideoCall(platform::Word(BIOS_VIDEO_READ_CURSOR, 0), static_cast<uint16_t>(activePage << 8));
    savedCursorShape = r.cx;
    savedCursorPosition = r.dx;
}

void RestoreCursor() {
    if (--cursorSaveDepth >= 0) return;
    SetCursorShape(savedCursorShape);
    VideoCall(platform::Word(BIOS_VIDEO_SET_CURSOR_POSITION, 0), static_cast<uint16_t>(activePage << 8), 0,
              savedCursorPosition);
}

void ScrollWindow(uint16_t width, uint16_t height, int16_t lines) {
    const uint8_t function = lines < 0 ? BIOS_VIDEO_SCROLL_DOWN : BIOS_VIDEO_SCROLL_UP;
    const uint8_t count = static_cast<uint8_t>(lines < 0 ? -lines : lines);
    const uint16_t topLeft = platform::Word(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    const uint16_t bottomRight =
        platform::Word(static_cast<uint8_t>(row + height - 1), static_cast<uint8_t>(column + width - 1));
    VideoCall(platform::Word(function, count), static_cast<uint16_t>(attribute << 8), topLeft, bottomRight);
}
