// SCRDUMP: writes the text screen to standard output, one line per screen
// row with its trailing blanks removed, so that a batch file can capture what
// a program showed (SCRDUMP > SCREEN.TXT). Rows are those the BIOS reports.
// SCRDUMP FILE writes FILE itself instead (created or replaced) and closes it
// before it ends, for a DOS whose shell redirection is not to be relied on
// (DOSBox-X aborts now and then when a program with redirected output ends).
// Exit code 1 when FILE cannot be created.
#include "platform/bios_data.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "resident/startup.h"
#include "console/dos_output.h"
#include "console/dosfile.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'S', 'D', 'M', 'P'}, 1};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "SCRDUMP text screen dump       ";
StartupRoutine InitSteps[] = {nullptr};

namespace {

constexpr uint16_t MAX_COLUMNS = 132;

}  // namespace

extern "C" uint16_t ProgramMain() {
    SplitCommandTail();
    if (argc >= 2) {
        const uint16_t handle = DosCreate(argv[1], 0);
        if (dosError) return 1;
        outputHandle = handle;
    }
    const uint8_t mode = platform::PeekByte(BDA_SEGMENT, BDA_VIDEO_MODE);
    const uint16_t columns = platform::PeekWord(BDA_SEGMENT, BDA_COLUMNS);
    const uint16_t pageStart = platform::PeekWord(BDA_SEGMENT, BDA_PAGE_START);
    uint8_t lastRow = platform::PeekByte(BDA_SEGMENT, BDA_ROWS_MINUS_ONE);
    if (lastRow == 0) lastRow = 24;
    const uint16_t segment = static_cast<uint16_t>(
        (mode == VIDEO_MODE_MONOCHROME ? MONO_VIDEO_SEGMENT : COLOUR_VIDEO_SEGMENT) + pageStart / 16);
    char line[MAX_COLUMNS + 3];
    for (uint16_t r = 0; r <= lastRow; ++r) {
        uint16_t length = 0;
        for (uint16_t c = 0; c < columns && c < MAX_COLUMNS; ++c) {
            const uint8_t ch = platform::PeekByte(segment, static_cast<uint16_t>((r * columns + c) * 2));
            line[c] = ch ? static_cast<char>(ch) : ' ';
            if (ch != ' ' && ch != 0) length = static_cast<uint16_t>(c + 1);
        }
        line[length] = '\r';
        line[length + 1] = '\n';
        line[length + 2] = 0;
        WriteText(line);
    }
    if (outputHandle != 1) DosClose(outputHandle);
    return 0;
}
