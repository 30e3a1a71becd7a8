// FillCells and StoreText, the two writers every program links, in their plain
// form (block stores) and their retrace-synchronised form (one cell per
// horizontal retrace, interrupts off for that cell only).
#include "console/screen.h"
#include "console/writers.h"
#include "platform/platform.h"

namespace {

void FillCellsPlain(uint16_t offset, uint16_t cell, uint16_t count) {
    platform::FarFillWords(videoSegment, offset, cell, count);
}

#if defined(PLATFORM_REALMODE)
// A lodsb/stosw loop in NASM (console/store_text.asm): the C++ loop of the
// host form below reloads the far segment register for every cell.
extern "C" void StoreTextBlock(uint16_t offset, const char* text, uint16_t count, uint8_t attr);
constexpr auto StoreTextPlain = StoreTextBlock;
#else
void StoreTextPlain(uint16_t offset, const char* text, uint16_t count, uint8_t attr) {
    const uint16_t segment = videoSegment;
    const uint16_t high = static_cast<uint16_t>(attr << 8);
    for (uint16_t i = 0; i < count; ++i, offset += 2)
        platform::PokeWord(segment, offset, static_cast<uint16_t>(high | static_cast<uint8_t>(text[i])));
}
#endif

void FillCellsSynchronised(uint16_t offset, uint16_t cell, uint16_t count) {
    const uint16_t segment = videoSegment;
    const uint16_t port = statusPort;
    for (; count != 0; --count, offset += 2) StoreInRetrace(segment, port, offset, cell);
}

void StoreTextSynchronised(uint16_t offset, const char* text, uint16_t count, uint8_t attr) {
    const uint16_t segment = videoSegment;
    const uint16_t port = statusPort;
    const uint16_t high = static_cast<uint16_t>(attr << 8);
    for (uint16_t i = 0; i < count; ++i, offset += 2)
        StoreInRetrace(segment, port, offset, static_cast<uint16_t>(high | static_cast<uint8_t>(text[i])));
}

}  // namespace

void BindVideoWriters(bool synchronised) {
    videoWriters.FillCells = synchronised ? FillCellsSynchronised : FillCellsPlain;
    videoWriters.StoreText = synchronised ? StoreTextSynchronised : StoreTextPlain;
}
