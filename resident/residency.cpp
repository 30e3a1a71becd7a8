// Going resident: the residency request that main makes, and the routine the
// start-up runs in its place of a normal end when main asked to stay. It keeps
// the PSP, the code up to the resident code end and the resident data, which
// it moves down behind the kept code under a new data segment value so that
// every resident data word keeps its offset; what main asked to keep in the
// PSP's tail it copies there.
//
// Where DOS offers an upper memory block large enough, the kept part is built
// there instead, as a program of its own, and the start ends normally: then
// conventional memory keeps nothing of it. A start that was itself loaded into
// upper memory, or that was asked to stay in conventional memory, goes
// resident in place.
#include "platform/platform.h"
#include "resident/kernel_internal.h"
#include "resident/memory_chain.h"
#include "resident/startup.h"

using namespace platform;

extern "C" uint8_t __resident_code_end[];  // linker: end of the resident objects' code

namespace {

constexpr uint16_t PROGRAM_DATA_OFFSET = 0x50;  // a paragraph boundary
static_assert(PROGRAM_DATA_OFFSET % 16 == 0);

const void* pspTailSource;
uint16_t pspTailBytes;
bool stayInConventionalMemory;

// What stays resident: the paragraphs of the kept code behind the PSP, and
// the resident data, from `source` (a paragraph boundary) to the data end.
struct KeptPart {
    uint16_t codeParagraphs;
    uint16_t source, bytes;
    uint16_t paragraphs;  // all of it, the PSP included
};

// Builds the resident copy in the upper memory block at `psp`: this program's
// PSP, made the copy's own (no open handles, no environment, its own handle
// table and memory top: the handles stay with this start, whose end closes
// them; a copy that stays in place closes its own, see GoResident), the kept code and the resident data behind it under
// a data segment value that keeps every data word's offset. The block is
// given to the copy's PSP under this program's name, and the hooked vectors
// go over to the copy. Interrupts are disabled.
void BuildUpperCopy(uint16_t psp, const KeptPart& kept) {
    const uint16_t code = static_cast<uint16_t>(psp + CODE_SEGMENT_ABOVE_PSP);
    const uint16_t data = static_cast<uint16_t>(code + kept.codeParagraphs);
    FarCopy(psp, 0, PspSegment, 0, PSP_BYTES);
    FarCopy(code, 0, CodeSegment(), 0, static_cast<uint16_t>(kept.codeParagraphs * 16));
    FarCopy(data, 0, DataSegment(), kept.source, kept.bytes);

    PokeWord(psp, PSP_MEMORY_TOP, static_cast<uint16_t>(psp + kept.paragraphs));
    FarFillWords(psp, PSP_HANDLE_TABLE, Word(PSP_HANDLE_CLOSED, PSP_HANDLE_CLOSED), PSP_HANDLES / 2);
    PokeWord(psp, PSP_HANDLE_COUNT, PSP_HANDLES);
    PokeWord(psp, PSP_HANDLE_POINTER, PSP_HANDLE_TABLE);
    PokeWord(psp, PSP_HANDLE_POINTER + 2, psp);
    PokeWord(psp, PSP_ENVIRONMENT, 0);  // given back at the end of main
    const uint16_t mcb = static_cast<uint16_t>(psp - 1);
    PokeWord(mcb, MCB_OWNER, psp);
    FarCopy(mcb, MCB_NAME, static_cast<uint16_t>(PspSegment - 1), MCB_NAME, MCB_NAME_BYTES);

    PokeWord(code, HEADER_DATA_SEGMENT, static_cast<uint16_t>(data - kept.source / 16));
    PokeWord(code, HEADER_PSP_PLUS_8, static_cast<uint16_t>(psp + 8));
    MoveHookedVectors(code);
    PokeByte(code, HEADER_BUSY_FLAGS, 0);
}

void GoResident(uint32_t exitCode) {
    const uint16_t dataSegment = DataSegment(), codeSegment = CodeSegment();
    const uint16_t paragraphsToDataEnd = static_cast<uint16_t>((DataEnd + 15) / 16 + dataSegment - PspSegment);

    // The moved part starts with the paragraph that holds the first resident word.
    uint16_t source = PROGRAM_DATA_OFFSET;
    const int32_t beyondProgramData = int32_t(ResidentDataMark) + 2 - PROGRAM_DATA_OFFSET;
    if (beyondProgramData > 0) source = static_cast<uint16_t>(source + (beyondProgramData & ~0xF));
    const uint16_t sourceSegment = static_cast<uint16_t>(dataSegment + source / 16);

    // No video writer stays resident (console/display.cpp), so the kept code
    // ends at the resident objects' code at the latest.
    const uint16_t writerStart = Offset16(__resident_code_end);
    uint16_t codeEnd = ResidentCodeEnd;
    if (codeEnd == 0 || codeEnd > writerStart) codeEnd = writerStart;
    const uint16_t codeParagraphs = static_cast<uint16_t>((codeEnd + 15) / 16);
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

    const uint16_t upper = stayInConventionalMemory || PspSegment >= UPPER_MEMORY_START ? 0 : AllocateUpperBlock(keep);
    if (!upper) {
        // Staying in place keeps this PSP, and DOS closes nothing on 31h: a
        // handle left open (a redirected output file) would stay taken for
        // as long as the copy does. The environment was given back at the
        // end of main, so the PSP must no longer name it either.
        EnableInterrupts();  // closing a file may write it out to the disk
        CloseHandlesOf(PspSegment);
        PokeWord(PspSegment, PSP_ENVIRONMENT, 0);
    }

    DisableInterrupts();
    if (pspTailBytes) CopyToFar(PspSegment, PSP_TAIL, pspTailSource, pspTailBytes);
    DataEnd = static_cast<uint16_t>((DataEnd + 15) & ~0xF);
    const uint16_t bytes = static_cast<uint16_t>(DataEnd - source);
    if (upper) {
        BuildUpperCopy(upper, {codeParagraphs, source, bytes, keep});
        // The start ends as an ordinary program: its hooks belong to the copy
        // now, so the end must not put the vectors back.
        ExitHook = NoOperation;
        EnableInterrupts();
        return;
    }
    PokeWord(codeSegment, HEADER_DATA_SEGMENT, static_cast<uint16_t>(dataSegment - shift));
    PokeByte(codeSegment, HEADER_BUSY_FLAGS, 0);
    ResidentExit(source, target, bytes, keep, Lo(static_cast<uint16_t>(exitCode)));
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

void StayInConventionalMemory() { stayInConventionalMemory = true; }
