/*
 * Formats text and numbers in memory and hands each finished run to DOS as one write on
 * outputHandle.
 */
#include "console/dos_output.h"

#include "platform/dos_functions.h"
#include "platform/platform.h"

uint16_t outputHandle = 1;

namespace {

void WriteBytes(const char* bytes, uint16_t count) {
    platform::ServiceBuffer buffer(const_cast<char*>(bytes), count, platform::BufferUse::In);
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_WRITE);
    r.bx = outputHandle;
    r.cx = count;
    r.ds = buffer.Segment();
    r.dx = buffer.Offset();
    platform::Interrupt(DOS_INTERRUPT, r);
}

}  // namespace

void WriteText(const char* text) {
    uint16_t n = 0;
    while (text[n]) ++n;
    // An empty text still reaches DOS, where a write of zero bytes cuts a disk file off at its
    // current position.
    WriteBytes(text, n);
}

void WriteHex4(uint16_t value) {
    static const char digits[] = "0123456789ABCDEF";
    char text[4];
    for (int i = 3; i >= 0; --i) {
        text[i] = digits[value & 0xF];
        value >>= 4;
    }
    WriteBytes(text, 4);
}

void WriteDecimal(uint16_t value) {
    char text[5];
    uint16_t n = 0;
    // The test comes last so that 0 still gives one digit.
    do {
        text[4 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    // Digits were stored from the end backwards: for 305, n is 3 and they start at text + 2.
    WriteBytes(text + 5 - n, n);
}

void WriteTextLine(const char* line, void*) {
    WriteText(line);
    WriteBytes("\r\n", 2);
}
