// The vector-hook registry, the resident-copy search and unloading, and the
// foreground installation of the keyboard filter and the timer tick. All of it
// runs in the foreground and stays behind when the program goes resident; the
// resident copy keeps only the records and previous-handler slots it fills.
#include "platform/bios_data.h"
#include "platform/dos_functions.h"
#include "platform/platform.h"
#include "resident/kernel_internal.h"
#include "resident/memory_chain.h"
#include "resident/startup.h"

using namespace platform;

uint16_t RemoteCodeSegment, RemoteDataSegment;

namespace {

void Dos(uint16_t ax, uint16_t bx = 0, uint16_t es = 0) {
    Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.ds = DataSegment();
    r.es = es ? es : DataSegment();
    Interrupt(DOS_INTERRUPT, r);
}

// Puts back the vector of every record in the hook list at segment:head, this
// program's own list or a resident copy's. Interrupts are disabled.
void PutBackVectors(uint16_t segment, uint16_t head) {
    for (uint16_t at = head; at; at = PeekWord(segment, at + offsetof(HookRecord, next))) {
        const uint16_t entry = VectorOffset(PeekWord(segment, at + offsetof(HookRecord, vector)));
        PokeWord(VECTOR_TABLE_SEGMENT, entry, PeekWord(segment, at + offsetof(HookRecord, oldOffset)));
        PokeWord(VECTOR_TABLE_SEGMENT, entry + 2, PeekWord(segment, at + offsetof(HookRecord, oldSegment)));
    }
}

}  // namespace

void HookVector(uint8_t vector, void (*handler)(), uint16_t* previousSlot, HookRecord* record) {
    ExitHook = RestoreHookedVectors;
    const uint16_t cs = CodeSegment();
    const uint16_t slot = Offset16(previousSlot);
    if (PeekWord(cs, slot) != HOOK_UNSET) return;
    InterruptGuard guard;
    const uint16_t entry = VectorOffset(vector);
    const uint16_t oldOffset = PeekWord(VECTOR_TABLE_SEGMENT, entry);
    const uint16_t oldSegment = PeekWord(VECTOR_TABLE_SEGMENT, entry + 2);
    PokeWord(VECTOR_TABLE_SEGMENT, entry, Offset16(reinterpret_cast<const void*>(handler)));
    PokeWord(VECTOR_TABLE_SEGMENT, entry + 2, cs);
    PokeWord(cs, slot, oldOffset);
    PokeWord(cs, slot + 2, oldSegment);
    record->next = HookList;
    record->oldOffset = oldOffset;
    record->oldSegment = oldSegment;
    record->vector = vector;
    HookList = Offset16(record);
}

void RestoreHookedVectors() {
    InterruptGuard guard;
    PutBackVectors(DataSegment(), HookList);
}

void MoveHookedVectors(uint16_t codeSegment) {
    const uint16_t cs = CodeSegment();
    InterruptGuard guard;
    for (uint16_t at = HookList; at; at = PeekWord(DataSegment(), at + offsetof(HookRecord, next))) {
        const uint16_t entry = VectorOffset(PeekWord(DataSegment(), at + offsetof(HookRecord, vector)));
        if (PeekWord(VECTOR_TABLE_SEGMENT, entry + 2) == cs) PokeWord(VECTOR_TABLE_SEGMENT, entry + 2, codeSegment);
    }
}

void BindFeedEndNotice() {
    PokeWord(CodeSegment(), Offset16(&FeedEndNotice), Offset16(reinterpret_cast<const void*>(WakeWaitingTask)));
}

void ResetRemoteCopy() {
    RemoteCodeSegment = CodeSegment();
    RemoteDataSegment = DataSegment();
}

void InstallKeyFilter(HotKeyCallback callback, uint16_t stackBytes, uint16_t offerMask) {
    PokeByte(CodeSegment(), Offset16(&OfferMask), Lo(offerMask));
    HotKeyDescriptor.callback = Offset16(reinterpret_cast<const void*>(callback));
    HotKeyDescriptor.stackBytes = stackBytes;
    HookVector(KEYBOARD_INTERRUPT, KeyboardFilter, PreviousKeyboard, &KeyboardHook);
}

void InstallTimerTick() { HookVector(TIMER_INTERRUPT, TimerTick, PreviousTimer, &TimerHook); }

// The search covers the whole memory chain, upper memory too, so a copy is
// found wherever it and the running program were loaded.
uint16_t FindResidentCopy() {
    const uint16_t cs = CodeSegment();
    const uint16_t x = FindProgramCopy(PeekWord(cs, HEADER_IDENTIFIER), PeekWord(cs, HEADER_IDENTIFIER + 2));
    if (!x) return 0;
    RemoteCodeSegment = x;
    RemoteDataSegment = PeekWord(x, HEADER_DATA_SEGMENT);
    return PeekWord(x, HEADER_VERSION);
}

namespace {

// Whether the copy at code segment x runs this program's resident code, but
// for the header and the code-segment variables: then its variables lie
// where this program's do, those in its data segment included, since the
// code names them all.
bool RunsThisResidentCode(uint16_t x) {
    const uint16_t cs = CodeSegment();
    const uint16_t variables = Offset16(KernelCodeVariables), variablesEnd = Offset16(KernelCodeVariablesEnd);
    const uint16_t end = Offset16(KernelCodeEnd);
    for (uint16_t at = sizeof(CodeHeader); at < end; ++at) {
        if (at == variables) at = variablesEnd;
        if (at < end && PeekByte(x, at) != PeekByte(cs, at)) return false;
    }
    return true;
}

// A copy that is removed while it holds a key puts the key the program would
// have read next into the buffer: a replacement in place of the key it
// stands for, when that key is still at the buffer's head; a fed key (taken
// from the buffer, not yet read) in front of the keys typed after it
// (function 05h would store it behind them). Only a copy with this resident
// code can be asked where its feed stands. Interrupts are disabled.
void PutBackHeldKey(uint16_t x, uint16_t y) {
    if (!RunsThisResidentCode(x)) return;
    const bool replacing = PeekByte(x, Offset16(&PassThrough)) == PASS_REPLACED;
    if (!replacing && !(PeekByte(x, Offset16(&FilterState)) & FILTER_FEEDING)) return;
    const uint16_t at = PeekWord(y, Offset16(&FeedPosition));
    if (!at) return;
    const uint16_t item = PeekWord(y, at);
    if (item > FEED_LITERAL) return;  // a shift command or the end: no key held
    const uint16_t key = item == FEED_LITERAL ? PeekWord(y, at + 2) : item;
    const uint16_t start = PeekWord(BDA_SEGMENT, BDA_BUFFER_START), end = PeekWord(BDA_SEGMENT, BDA_BUFFER_END);
    const uint16_t head = PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD), tail = PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL);
    if (replacing) {
        if (head != tail && PeekWord(BDA_SEGMENT, head) == PeekWord(x, Offset16(&OfferedKey)))
            PokeWord(BDA_SEGMENT, head, key);
        return;
    }
    const uint16_t front = static_cast<uint16_t>((head == start ? end : head) - 2);
    if (front == tail) return;  // the buffer is full
    PokeWord(BDA_SEGMENT, front, key);
    PokeWord(BDA_SEGMENT, BDA_BUFFER_HEAD, front);
}

}  // namespace

void CloseHandlesOf(uint16_t psp) {
    if (psp != PspSegment) Dos(DosAx(DOS_FN_SET_PSP), psp);
    const uint16_t count = PeekWord(psp, PSP_HANDLE_COUNT);
    const uint16_t table = PeekWord(psp, PSP_HANDLE_POINTER), tableSegment = PeekWord(psp, PSP_HANDLE_POINTER + 2);
    for (uint16_t h = 0; h < count; ++h) {
        if (PeekByte(tableSegment, static_cast<uint16_t>(table + h)) != PSP_HANDLE_CLOSED) Dos(DosAx(DOS_FN_CLOSE), h);
    }
    if (psp != PspSegment) Dos(DosAx(DOS_FN_SET_PSP), PspSegment);
}

bool ResidentCopyIsThisBuild() {
    const uint16_t x = RemoteCodeSegment;
    return PeekWord(x, HEADER_VERSION) == PeekWord(CodeSegment(), HEADER_VERSION) && RunsThisResidentCode(x);
}

uint16_t RemoveResidentCopy() {
    const uint16_t x = RemoteCodeSegment, y = RemoteDataSegment;
    InterruptGuard guard;
    {
        Regs idle{};
        Interrupt(DOS_IDLE_INTERRUPT, idle);
    }
    DisableInterrupts();
    if (PeekByte(x, HEADER_BUSY_FLAGS) != 0) return 0;
    const uint16_t head = PeekWord(y, PeekWord(x, HEADER_HOOK_LIST));
    for (uint16_t at = head; at; at = PeekWord(y, at + offsetof(HookRecord, next))) {
        const uint16_t vector = PeekWord(y, at + offsetof(HookRecord, vector));
        const uint16_t segment = PeekWord(VECTOR_TABLE_SEGMENT, VectorOffset(vector) + 2);
        if (segment != x && segment != y) return 0;
    }
    PutBackHeldKey(x, y);
    PutBackVectors(y, head);
    const uint16_t q = static_cast<uint16_t>(PeekWord(x, HEADER_PSP_PLUS_8) - 8);
    CloseHandlesOf(q);
    PokeWord(x, HEADER_SIGNATURE, SIGNATURE_UNLOADED);
    const uint16_t env = PeekWord(q, PSP_ENVIRONMENT);
    if (env && PeekByte(env - 1, MCB_TYPE) == MCB_MIDDLE && PeekWord(env - 1, MCB_OWNER) == q)
        Dos(DosAx(DOS_FN_FREE), 0, env);
    Dos(DosAx(DOS_FN_FREE), 0, q);
    if (q >= UPPER_MEMORY_START) GatherFreeUpperMemory();
    return 1;
}
