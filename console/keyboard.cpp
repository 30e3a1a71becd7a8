// BIOS keyboard reading with the plain (00h, 01h) or extended (10h, 11h) pair.
#include "console/keyboard.h"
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

uint16_t DetectEnhancedKeyboard() {
    platform::Regs store{};
    store.ax = platform::Word(FN_STORE, 0);
    store.cx = PROBE_KEY;
    platform::Interrupt(KEYBOARD_SERVICE, store);
    for (uint16_t i = 0; i < PROBE_READS; ++i) {
        uint16_t code;
        if (!Keyboard(FN_PEEK, code)) return 0;
        Keyboard(FN_READ, code);
        if (code == PROBE_KEY) return 1;
    }
    return 0;
}

void UseExtendedKeyFunctions() { functionBase = EXTENDED_OFFSET; }
