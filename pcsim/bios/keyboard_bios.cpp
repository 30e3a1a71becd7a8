// Keyboard BIOS: INT 16h over the key buffer ring in the BIOS data area
// (key_buffer.h), and the keys the host queues for it. Functions 00h and 01h give the codes of
// the original keyboard: keys only the enhanced keyboard has are dropped and
// the grey keys' E0h codes are folded; 10h and 11h report codes as stored.
#include "keymodel/keycode.h"
#include "pcsim/core.h"
#include "platform/bios_functions.h"
#include "platform/cpu_flags.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_ZF;
// A program that asks this often in a row whether a key is there, with none
// queued, waits for input. The host only stops the run there (what it does
// next is its own choice), so the program sees the same answers either way;
// a few dozen keep that stop cheap.
constexpr uint64_t kIdlePeeks = 64;

// The code function 00h/01h delivers, or nothing for an enhanced-only key.
std::optional<uint16_t> Classic(uint16_t code) {
    if (PlainFunctionsDrop(code)) return std::nullopt;
    return PlainFunctionsCode(code);
}

}  // namespace

bool Core::StoreKey(uint16_t code) {
    if (!keyBuffer.Store(code)) return false;
    consecutiveEmptyPeeks = 0;
    return true;
}

void Core::FeedQueuedKeys() {
    // Keys after a Ctrl-Break wait until the keyboard interrupt has taken it
    // (it empties the buffer).
    while (!keyQueue.empty() && keyQueue.front().second <= ticksRaised && !breakPending) {
        if (keyQueue.front().first == kCtrlBreakKey) {  // the code the BIOS stores for it
            breakPending = true;
            pic.Raise(1);
        } else if (!StoreKey(keyQueue.front().first)) {
            break;  // typed as the buffer has room
        }
        keyQueue.pop_front();
    }
}

bool Core::KeyboardWaitCanProgress() const { return !keyBuffer.Empty(); }

std::optional<uint16_t> Core::NextKey(bool extended, bool remove) {
    for (;;) {
        const std::optional<uint16_t> code = keyBuffer.Front();
        if (!code) return std::nullopt;
        std::optional<uint16_t> out = extended ? code : Classic(*code);
        if (out && !remove) return out;
        keyBuffer.DropFront();  // taken, or dropped as a PC BIOS does
        if (out) return out;
    }
}

// INT 09h, raised by the host for Ctrl-Break (ordinary keys are stored
// directly): ZF clear when it was Ctrl-Break, after the buffer was emptied
// and the break flag (0040:0071 bit 7) set.
void Core::KeyboardIrq() {
    bool pressed = breakPending;
    breakPending = false;
    if (pressed) {
        keyBuffer.Clear();
        Byte(BDA_SEGMENT, BDA_BREAK_FLAG) |= BDA_BREAK_SEEN;
    }
    uint32_t f = Flags();
    SetFlags(pressed ? f & ~FLAG_ZF : f | FLAG_ZF);
}

void Core::BreakDone() { StoreKey(0x0000); }

void Core::EmptyPeek() {
    if (++consecutiveEmptyPeeks >= kIdlePeeks && keyQueue.empty() && !deadline &&
        !inHostInterrupt) {  // a host that peeks gets its answer
        consecutiveEmptyPeeks = 0;
        StopWith(Stop::WaitingForInput);
    }
}

// ZF clear when the read that AH asks for can be served now.
void Core::KeyboardReady() {
    uint8_t ah = uint8_t(Reg16(UC_X86_REG_AX) >> 8);
    bool ready;
    if (ah == BIOS_KEY_EXTENDED_READ && !profile.enhancedKeyboard)
        ready = true;  // an old BIOS does not know the function: it returns at once
    else ready = NextKey(ah == BIOS_KEY_EXTENDED_READ, false).has_value();
    uint32_t f = Flags();
    SetFlags(ready ? f & ~FLAG_ZF : f | FLAG_ZF);
}

void Core::KeyboardService() {
    uint16_t ax = Reg16(UC_X86_REG_AX);
    uint8_t ah = uint8_t(ax >> 8);
    bool enhanced = profile.enhancedKeyboard;
    switch (ah) {
    case BIOS_KEY_READ:
    case BIOS_KEY_EXTENDED_READ:
        if (ah == BIOS_KEY_EXTENDED_READ && !enhanced) return;
        if (auto code = NextKey(ah == BIOS_KEY_EXTENDED_READ, true)) SetReg16(UC_X86_REG_AX, *code);
        consecutiveEmptyPeeks = 0;
        return;
    case BIOS_KEY_PEEK:
    case BIOS_KEY_EXTENDED_PEEK: {
        if (ah == BIOS_KEY_EXTENDED_PEEK && !enhanced) return;
        auto code = NextKey(ah == BIOS_KEY_EXTENDED_PEEK, false);
        SetCallerFlag(FLAG_ZF, !code);
        if (code) {
            SetReg16(UC_X86_REG_AX, *code);
            consecutiveEmptyPeeks = 0;
        } else {
            EmptyPeek();
        }
        return;
    }
    case BIOS_KEY_SHIFT_STATE:
        SetReg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS)));
        return;
    case BIOS_KEY_STORE:
        if (!enhanced) return;
        SetReg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | (StoreKey(Reg16(UC_X86_REG_CX)) ? 0 : 1)));
        return;
    case BIOS_KEY_EXTENDED_SHIFT_STATE: {
        if (!enhanced) return;
        uint8_t f18 = Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS_2), f96 = Byte(BDA_SEGMENT, BDA_KEYBOARD_STATUS);
        uint8_t high = uint8_t((f18 & 0x03) | (f96 & 0x0C) | (f18 & 0x70) | ((f18 & 0x04) << 5));
        SetReg16(UC_X86_REG_AX, uint16_t(high << 8 | Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS)));
        return;
    }
    default: return;  // unknown functions return unchanged, as on a PC
    }
}

}  // namespace pcsim::detail
