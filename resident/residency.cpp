// Going resident: the residency request that main makes, and the routine the
// start-up runs in its place of a normal end when main asked to stay. It keeps
// the PSP, the code up to the resident code end and the resident data, which
// it moves down behind the kept code under a new data segment value so that
// every resident data word keeps its offset; what main asked to keep in the
// PSP's tail it copies there.
#include "platform/platform.h"
#include "resident/kernel_internal.h"
#include "resident/startup.h"

using namespace platform;

extern "C" uint8_t __resident_code_end[];   // linker: end of the resident objects' code

namespace {

constexpr uint16_t PROGRAM_DATA_OFFSET = 0x50;   // a paragraph boundary
static_assert(PROGRAM_DATA_OFFSET % 16 == 0);

const void* pspTailSource;
uint16_t pspTailBytes;

void GoResident(uint32_t exitCode) {
    const uint16_t dataSegment = DataSegment(), codeSegment = CodeSegment();
    const uint16_t paragraphsToDataEnd =
        static_cast<uint16_t>((DataEnd + 15) / 16 + dataSegment - PspSegment);

    // The moved part starts with the paragraph that holds the first resident word.
    uint16_t source = PROGRAM_DATA_OFFSET;
    const int32_t beyondProgramData = int32_t(ResidentDataMark) + 2 - PROGRAM_DATA_OFFSET;
    if (beyondProgramData > 0) source = static_cast<uint16_t>(source + (beyondProgramData & ~0xF));
    const uint16_t sourceSegment = static_cast<uint16_t>(dataSegment + source / 16);

    // No writer block stays behind the resident code (KeepVideoWriters in
    // console/display.cpp says why), so the kept code ends at the resident
    // objects' code at the latest.
    const uint16_t writerStart = Offset16(__resident_code_end);
    uint16_t codeEnd = ResidentCodeEnd;
    if (codeEnd == 0 || codeEnd > writerStart) codeEnd = writerStart;
    const uint16_t codeParagraphs = static_cast<uint16_t>((codeEnd + WriterBytesToKeep + 15) / 16);
    const uint16_t target = static_cast<uint16_t>(codeSegment + codeParagraphs);
    const uint16_t shift = static_cast<uint16_t>(sourceSegment - target);
    const uint16_t keep = static_cast<uint16_t>(paragraphsToDataEnd - shift);

    if (ResidentSteps) {
        for (StartupRoutine* step = ResidentSteps; *step; ++step) {
            StartupRoutine routine = *step;
            *step = NoOperation;
            EnableInterrupts();
            routine();
        }
    }

    DisableInterrupts();
    if (pspTailBytes) CopyToFar(PspSegment, PSP_TAIL, pspTailSource, pspTailBytes);
    ResidentMoveHook();
    PokeWord(codeSegment, HEADER_DATA_SEGMENT, static_cast<uint16_t>(dataSegment - shift));
    DataEnd = static_cast<uint16_t>((DataEnd + 15) & ~0xF);
    PokeByte(codeSegment, HEADER_BUSY_FLAGS, 0);
    ResidentExit(source, target, static_cast<uint16_t>(DataEnd - source), keep, Lo(static_cast<uint16_t>(exitCode)));
}

}  // namespace

void RequestResidency(void* areaStart, uint16_t areaBytes) {
    const uint16_t start = Offset16(areaStart);
    StackFloor = start;
    StackTop = static_cast<uint16_t>((start + areaBytes + 1) & ~1);
    StayResident = 1;
    GoResidentHook = GoResident;
}

void KeepInPspTail(const void* source, uint16_t bytes) {
    pspTailSource = source;
    pspTailBytes = bytes <= PSP_TAIL_BYTES ? bytes : PSP_TAIL_BYTES;
}
