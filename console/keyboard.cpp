// BIOS keyboard reading with the plain (00h, 01h) or extended (10h, 11h) pair.
#include "console/keyboard.h"
#include "platform/bios_data.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t KEYBOARD_SERVICE = 0x16;
constexpr uint8_t FN_READ = 0x00;
constexpr uint8_t FN_PEEK = 0x01;
constexpr uint8_t FN_STORE = 0x05;
constexpr uint8_t EXTENDED_OFFSET = 0x10;   // 10h read, 11h peek
constexpr uint16_t PROBE_KEY = 0x0101;
constexpr uint16_t PROBE_READS = 16;

uint8_t functionBase = 0;

// Function `fn` with the pair in use; true when a key is waiting (ZF clear).
bool Keyboard(uint8_t fn, uint16_t& ax) {
    platform::Regs r{};
    r.ax = platform::Word(fn, 0);
    platform::Interrupt(KEYBOARD_SERVICE, r);
    ax = r.ax;
    return (r.flags & platform::FLAG_ZF) == 0;
}

}  // namespace

uint16_t PeekKey() {
    uint16_t code;
    if (!Keyboard(static_cast<uint8_t>(functionBase + FN_PEEK), code)) return 0;
    return code == 0 ? NO_KEY_ZERO : code;
}

uint16_t ReadKey(uint16_t*) {
    while (PeekKey() == 0) {
    }
    uint16_t code;
    Keyboard(static_cast<uint8_t>(functionBase + FN_READ), code);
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
    store.ax = platform::Word(FN_STORE, 0);
    store.cx = PROBE_KEY;
    platform::Interrupt(KEYBOARD_SERVICE, store);
    // Only a BIOS with the function answers "buffer full" (AL 1); the keys
    // typed ahead are discarded all the same.
    bool found = platform::Lo(store.ax) == 1;
    for (uint16_t i = 0; i < PROBE_READS; ++i) {
        uint16_t code;
        if (!Keyboard(FN_PEEK, code)) break;
        Keyboard(FN_READ, code);
        if (code == PROBE_KEY) return 1;
    }
    // Not met: a resident program may have answered a peek with "no key"
    // while it held a key, or more keys lay ahead than were read. The probe
    // never stays behind for the next program to read.
    return TakeProbeFromBuffer() || found;
}

void UseExtendedKeyFunctions() { functionBase = EXTENDED_OFFSET; }
