// The editor's screens need 80 columns of text. A program started in any
// other video mode (a 40-column text mode, a graphics mode) switches to mode
// 3, or to mode 7 on a monochrome adapter, for its run and sets the caller's
// mode back at the end. After that only the BIOS can write on the screen in
// every mode the caller may have had, so what is shown then goes through its
// teletype.
#include "console/format.h"
#include "console/screen.h"
#include "platform/bios_data.h"
#include "platform/bios_functions.h"
#include "platform/io_ports.h"
#include "platform/platform.h"
#include "platform/video.h"

namespace {

constexpr uint8_t MODE_NUMBER_BITS = static_cast<uint8_t>(~BIOS_VIDEO_KEEP_MEMORY);  // the mode read back without it
constexpr uint8_t TELETYPE_COLOUR = 0x07;  // the foreground colour in graphics modes

bool switched = false;
uint8_t callerMode = 0;

platform::Regs VideoCall(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    platform::Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    platform::Interrupt(VIDEO_INTERRUPT, r);
    return r;
}

bool IsEightyColumnText(uint8_t mode) {
    return mode == VIDEO_MODE_BW_80 || mode == VIDEO_MODE_COLOUR_80 || mode == VIDEO_MODE_MONOCHROME;
}

void BiosTeletype(char ch, void*) {
    if (ch == '\n') BiosTeletype('\r', nullptr);
    VideoCall(platform::Word(BIOS_VIDEO_TELETYPE, static_cast<uint8_t>(ch)), TELETYPE_COLOUR);
}

}  // namespace

void UseEightyColumnText() {
    const uint8_t mode = platform::Lo(VideoCall(platform::Word(BIOS_VIDEO_READ_MODE, 0)).ax) & MODE_NUMBER_BITS;
    if (IsEightyColumnText(mode)) return;
    const bool monochrome =
        platform::PeekWord(BDA_SEGMENT, BDA_CRTC_PORT) == MONO_CRTC_PORT ||
        (platform::PeekWord(BDA_SEGMENT, BDA_EQUIPMENT) & BDA_EQUIPMENT_VIDEO_BITS) == BDA_EQUIPMENT_VIDEO_MONO;
    callerMode = mode;
    switched = true;
    VideoCall(platform::Word(BIOS_VIDEO_SET_MODE, monochrome ? VIDEO_MODE_MONOCHROME : VIDEO_MODE_COLOUR_80));
    DetectAdapter();
    ReadVideoState();
    SelectVideoWriters();
}

bool RestoreCallerMode() {
    if (!switched) return false;
    switched = false;
    VideoCall(platform::Word(BIOS_VIDEO_SET_MODE, callerMode));
    return true;
}

int16_t PrintThroughBios(const char* format, ...) {
    VideoCall(platform::Word(BIOS_VIDEO_SET_CURSOR_POSITION, 0), 0,
              platform::Word(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
    va_list args;
    va_start(args, format);
    const int16_t count = FormatToSink(BiosTeletype, nullptr, format, args);
    va_end(args);
    return count;
}
