// StoreCell, StoreString and MoveCells, the writers only the editor needs, in
// plain and retrace-synchronised form, and WriteString, which stores through
// StoreString.
#include "console/screen.h"
#include "console/writers.h"
#include "platform/platform.h"

namespace {

void StoreCellPlain(uint16_t offset, uint16_t cell) { platform::PokeWord(videoSegment, offset, cell); }

uint16_t StoreStringPlain(uint16_t offset, const char* text, uint8_t attr) {
    const uint16_t segment = videoSegment;
    const uint16_t high = static_cast<uint16_t>(attr << 8);
    uint16_t n = 0;
    for (; text[n] != 0; ++n, offset += 2)
        platform::PokeWord(segment, offset, static_cast<uint16_t>(high | static_cast<uint8_t>(text[n])));
    return n;
}

void MoveCellsPlain(uint16_t toOffset, uint16_t fromOffset, uint16_t count) {
    platform::FarCopy(videoSegment, toOffset, videoSegment, fromOffset, static_cast<uint16_t>(count * 2));
}

void StoreCellSynchronised(uint16_t offset, uint16_t cell) { StoreInRetrace(videoSegment, statusPort, offset, cell); }

uint16_t StoreStringSynchronised(uint16_t offset, const char* text, uint8_t attr) {
    const uint16_t segment = videoSegment;
    const uint16_t port = statusPort;
    const uint16_t high = static_cast<uint16_t>(attr << 8);
    uint16_t n = 0;
    for (; text[n] != 0; ++n, offset += 2)
        StoreInRetrace(segment, port, offset, static_cast<uint16_t>(high | static_cast<uint8_t>(text[n])));
    return n;
}

// Each cell is read in one retrace and stored in the next; interrupts stay off
// from the wait before the read until the store is done.
void MoveCellsSynchronised(uint16_t toOffset, uint16_t fromOffset, uint16_t count) {
    const uint16_t segment = videoSegment;
    const uint16_t port = statusPort;
    for (; count != 0; --count, toOffset += 2, fromOffset += 2) {
        const uint16_t flags = platform::SaveFlagsAndDisable();
        WaitForRetraceStart(port);
        const uint16_t cell = platform::PeekWord(segment, fromOffset);
        WaitForRetraceStart(port);
        platform::PokeWord(segment, toOffset, cell);
        platform::RestoreFlags(flags);
    }
}

}  // namespace

void BindMoreVideoWriters(bool synchronised) {
    videoWriters.StoreCell = synchronised ? StoreCellSynchronised : StoreCellPlain;
    videoWriters.StoreString = synchronised ? StoreStringSynchronised : StoreStringPlain;
    videoWriters.MoveCells = synchronised ? MoveCellsSynchronised : MoveCellsPlain;
}

const char* WriteString(const char* text) {
    const uint16_t stored = StoreString(CellOffset(), text, attribute);
    column = static_cast<uint16_t>(column + stored);
    return text + stored + 1;
}
