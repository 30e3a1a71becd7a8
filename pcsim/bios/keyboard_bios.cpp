// Keyboard BIOS: INT 16h over the key buffer ring in the BIOS data area
// (key_buffer.h), and the keys the host queues for it. Functions 00h and 01h give the codes of
// the original keyboard: keys only the enhanced keyboard has are dropped and
// the grey keys' E0h codes are folded; 10h and 11h report codes as stored.
#include "pcsim/bios/keyboard_bios.h"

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

bool KeyboardBios::StoreKey(uint16_t code) {
    if (!buffer_.Store(code)) return false;
    emptyPeeks_ = 0;
    return true;
}

void KeyboardBios::FeedQueuedKeys() {
    // Keys after a Ctrl-Break wait until the keyboard interrupt has taken it
    // (it empties the buffer).
    while (!queue_.empty() && queue_.front().second <= c_.clock.Ticks() && !breakPending_) {
        if (queue_.front().first == KEY_CTRL_BREAK) {  // the code the BIOS stores for it
            breakPending_ = true;
            c_.pic.Raise(1);
        } else if (!StoreKey(queue_.front().first)) {
            break;  // typed as the buffer has room
        }
        queue_.pop_front();
    }
}

std::optional<uint16_t> KeyboardBios::NextKey(bool extended, bool remove) {
    for (;;) {
        const std::optional<uint16_t> code = buffer_.Front();
        if (!code) return std::nullopt;
        std::optional<uint16_t> out = extended ? code : Classic(*code);
        if (out && !remove) return out;
        buffer_.DropFront();  // taken, or dropped as a PC BIOS does
        if (out) return out;
    }
}

// INT 09h, raised by the host for Ctrl-Break (ordinary keys are stored
// directly): ZF clear when it was Ctrl-Break, after the buffer was emptied
// and the break flag (0040:0071 bit 7) set.
void KeyboardBios::Irq() {
    bool pressed = breakPending_;
    breakPending_ = false;
    if (pressed) {
        buffer_.Clear();
        c_.Byte(BDA_SEGMENT, BDA_BREAK_FLAG) |= BDA_BREAK_SEEN;
    }
    uint32_t f = c_.cpu.Flags();
    c_.cpu.SetFlags(pressed ? f & ~FLAG_ZF : f | FLAG_ZF);
}

void KeyboardBios::BreakDone() { StoreKey(KEY_CTRL_BREAK); }

void KeyboardBios::PressBreak() {
    breakPending_ = true;
    c_.pic.Raise(1);
}

void KeyboardBios::EmptyPeek() {
    if (++emptyPeeks_ >= kIdlePeeks && queue_.empty() && !c_.deadline &&
        !c_.inHostInterrupt) {  // a host that peeks gets its answer
        emptyPeeks_ = 0;
        c_.StopWith(Stop::WaitingForInput);
    }
}

// ZF clear when the read that AH asks for can be served now.
void KeyboardBios::Ready() {
    uint8_t ah = uint8_t(c_.cpu.Reg16(UC_X86_REG_AX) >> 8);
    bool ready;
    if (ah == BIOS_KEY_EXTENDED_READ && !c_.profile.enhancedKeyboard)
        ready = true;  // an old BIOS does not know the function: it returns at once
    else ready = NextKey(ah == BIOS_KEY_EXTENDED_READ, false).has_value();
    uint32_t f = c_.cpu.Flags();
    c_.cpu.SetFlags(ready ? f & ~FLAG_ZF : f | FLAG_ZF);
}

void KeyboardBios::Service() {
    uint16_t ax = c_.cpu.Reg16(UC_X86_REG_AX);
    uint8_t ah = uint8_t(ax >> 8);
    bool enhanced = c_.profile.enhancedKeyboard;
    switch (ah) {
    case BIOS_KEY_READ:
    case BIOS_KEY_EXTENDED_READ:
        if (ah == BIOS_KEY_EXTENDED_READ && !enhanced) return;
        if (auto code = NextKey(ah == BIOS_KEY_EXTENDED_READ, true)) c_.cpu.SetReg16(UC_X86_REG_AX, *code);
        emptyPeeks_ = 0;
        return;
    case BIOS_KEY_PEEK:
    case BIOS_KEY_EXTENDED_PEEK: {
        if (ah == BIOS_KEY_EXTENDED_PEEK && !enhanced) return;
        auto code = NextKey(ah == BIOS_KEY_EXTENDED_PEEK, false);
        c_.cpu.SetCallerFlag(FLAG_ZF, !code);
        if (code) {
            c_.cpu.SetReg16(UC_X86_REG_AX, *code);
            emptyPeeks_ = 0;
        } else {
            EmptyPeek();
        }
        return;
    }
    case BIOS_KEY_SHIFT_STATE:
        c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | c_.Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS)));
        return;
    case BIOS_KEY_STORE:
        if (!enhanced) return;
        c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | (StoreKey(c_.cpu.Reg16(UC_X86_REG_CX)) ? 0 : 1)));
        return;
    case BIOS_KEY_EXTENDED_SHIFT_STATE: {
        if (!enhanced) return;
        uint8_t f18 = c_.Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS_2), f96 = c_.Byte(BDA_SEGMENT, BDA_KEYBOARD_STATUS);
        // AH, bits 0-7: left Ctrl, left Alt, right Ctrl, right Alt, Scroll, Num
        // and Caps Lock, SysRq, each held down.
        uint8_t high = uint8_t((f18 & BDA_LEFT_CTRL_ALT_DOWN) | (f96 & BDA_RIGHT_CTRL_ALT_DOWN) |
                               (f18 & BDA_LOCK_KEYS_DOWN) | ((f18 & BDA_SYS_REQ_DOWN) << 5));
        c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(high << 8 | c_.Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS)));
        return;
    }
    default: return;  // unknown functions return unchanged, as on a PC
    }
}

}  // namespace pcsim::detail
