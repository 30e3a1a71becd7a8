// BIOS keyboard reading with the plain (00h, 01h) or extended (10h, 11h) pair,
// and the wait for a key that gives the time back while none comes.
#include "console/keyboard.h"
#include "platform/bios_data.h"
#include "platform/bios_functions.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t PROBE_KEY = 0x0101;
constexpr uint16_t PROBE_READS = 16;

constexpr uint16_t RELEASE_TIME_SLICE = 0x1680;
// A resident keystroke feeder may hold a key it delivers back from the first
// few peeks (a peek delay of up to three), so several empty answers in a row,
// not one, mean that nothing is coming before the next interrupt.
constexpr uint16_t EMPTY_PEEKS_BEFORE_IDLE = 4;

uint8_t functionBase = 0;

// Function `fn` with the pair in use; true when a key is waiting (ZF clear).
bool Keyboard(uint8_t fn, uint16_t& ax) {
    platform::Regs r{};
    r.ax = platform::Word(fn, 0);
    platform::Interrupt(KEYBOARD_INTERRUPT, r);
    ax = r.ax;
    return (r.flags & platform::FLAG_ZF) == 0;
}

// Called from the foreground only, between two keyboard requests, with
// interrupts enabled: the program is inside no DOS or BIOS call and holds
// nothing that an interrupt handler or another task would wait for.
void GiveTimeBack() {
    // A multitasking host (a DOS window of a multitasking system, a DPMI
    // host) answers function 1680h with AL = 0 after it has given the rest of
    // this time slice to other tasks; then the wait is done for now. Plain DOS
    // leaves AL as it was. DOS 3 and later always point the vector at a
    // handler; a vector of 0000:0000 (older DOS) is not called.
    if (platform::PeekWord(VECTOR_TABLE_SEGMENT, VectorOffset(MULTIPLEX_INTERRUPT)) != 0 ||
        platform::PeekWord(VECTOR_TABLE_SEGMENT, VectorOffset(MULTIPLEX_INTERRUPT) + 2) != 0) {
        platform::Regs release{};
        release.ax = RELEASE_TIME_SLICE;
        platform::Interrupt(MULTIPLEX_INTERRUPT, release);
        if (platform::Lo(release.ax) == 0) return;
    }
    // DOS's idle call, the one DOS itself makes while it waits for console
    // input: resident programs that work in the background (print spoolers
    // and the like) do their work in it. It is safe because no DOS call is in
    // progress, so a handler may call DOS itself.
    platform::Regs idle{};
    platform::Interrupt(DOS_IDLE_INTERRUPT, idle);
    // Announce the wait to the BIOS as its own key read does, so that a
    // multitasker hooked there knows what the halt waits for.
    platform::Regs busy{};
    busy.ax = BIOS_KEYBOARD_WAIT;
    platform::Interrupt(SYSTEM_INTERRUPT, busy);
    // HLT until the next interrupt: a key (IRQ 1) or the next timer tick
    // (IRQ 0, within 55 ms) wakes it. The key buffer is looked at with
    // interrupts disabled, and STI lets the next interrupt in only after the
    // HLT has started, so a key that arrives after the look still ends the
    // halt at once. Under a V86 memory manager HLT is a privileged
    // instruction: it traps to the manager, which halts the processor (or
    // returns at once) on the program's behalf with interrupts enabled, so
    // the wait ends in the same way.
    platform::DisableInterrupts();
    if (platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD) == platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL))
        platform::WaitForInterrupt();
    else platform::EnableInterrupts();
}

}  // namespace

uint16_t PeekKey() {
    uint16_t code;
    if (!Keyboard(static_cast<uint8_t>(functionBase + BIOS_KEY_PEEK), code)) return 0;
    return code == 0 ? NO_KEY_ZERO : code;
}

void WaitForKey() {
    for (uint16_t empty = 1; PeekKey() == 0; ++empty) {
        if (empty < EMPTY_PEEKS_BEFORE_IDLE) continue;
        GiveTimeBack();
        empty = 0;
    }
}

uint16_t ReadKey(uint16_t*) {
    WaitForKey();
    uint16_t code;
    Keyboard(static_cast<uint8_t>(functionBase + BIOS_KEY_READ), code);
    return code;
}

namespace {

// Takes the probe key out of the BIOS buffer ring, wherever it lies in it;
// the keys behind it move up one slot. True when it was there.
bool TakeProbeFromBuffer() {
    using platform::PeekWord;
    platform::InterruptGuard guard;
    const uint16_t start = PeekWord(BDA_SEGMENT, BDA_BUFFER_START), end = PeekWord(BDA_SEGMENT, BDA_BUFFER_END);
    const uint16_t tail = PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL);
    auto next = [&](uint16_t at) { return static_cast<uint16_t>(at + 2 >= end ? start : at + 2); };
    uint16_t at = PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD);
    while (at != tail && PeekWord(BDA_SEGMENT, at) != PROBE_KEY) at = next(at);
    if (at == tail) return false;
    for (uint16_t from = next(at); from != tail; at = from, from = next(from))
        platform::PokeWord(BDA_SEGMENT, at, PeekWord(BDA_SEGMENT, from));
    platform::PokeWord(BDA_SEGMENT, BDA_BUFFER_TAIL, at);
    return true;
}

}  // namespace

uint16_t DetectEnhancedKeyboard() {
    platform::Regs store{};
    store.ax = platform::Word(BIOS_KEY_STORE, 0);
    store.cx = PROBE_KEY;
    platform::Interrupt(KEYBOARD_INTERRUPT, store);
    // Only a BIOS with the function answers "buffer full" (AL 1); the keys
    // typed ahead are discarded all the same.
    bool found = platform::Lo(store.ax) == 1;
    for (uint16_t i = 0; i < PROBE_READS; ++i) {
        uint16_t code;
        if (!Keyboard(BIOS_KEY_PEEK, code)) break;
        Keyboard(BIOS_KEY_READ, code);
        if (code == PROBE_KEY) return 1;
    }
    // Not met: a resident program may have answered a peek with "no key"
    // while it held a key, or more keys lay ahead than were read. The probe
    // never stays behind for the next program to read.
    return TakeProbeFromBuffer() || found;
}

void UseExtendedKeyFunctions() { functionBase = BIOS_KEY_EXTENDED; }
