// Ctrl-Break as DOS handles it. The BIOS's INT 09h calls INT 1Bh, where DOS
// notes the break; DOS looks for it when a console function is called (and
// finds a Ctrl-C typed as a key there too) and, with BREAK ON (function 33h),
// at every function. Then it echoes ^C and calls INT 23h with the caller's
// registers (the ROM's INT 21h entry does the call): an IRET, or a far
// return with CF clear, goes on with the function, made again; a far return
// with CF set, as DOS's own handler does, ends the program as a Ctrl-Break
// end (type 1 for function 4Dh). A break pressed while no program runs is
// the host's (its prompt read it): a program started next does not see it.
#include "pcsim/dos/dos_break.h"

#include "keymodel/keycode.h"
#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "platform/dos_functions.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_CF;
using platform::FLAG_ZF;

constexpr size_t kBreakNesting = 16;  // handlers that never return leave their entries behind

// Functions that look for a break only with BREAK ON, and those that never
// do (DOS serves them without its own stack).
bool NeverChecks(uint8_t ah) {
    switch (ah) {
    case DOS_FN_DIRECT_CONSOLE:
    case DOS_FN_DIRECT_INPUT:
    case DOS_FN_BREAK_FLAG:
    case DOS_FN_SET_PSP:
    case DOS_FN_GET_PSP:
    case DOS_FN_EXTENDED_ERROR:
    case DOS_FN_GET_PSP_3: return true;
    default: return false;
    }
}

}  // namespace

bool DosBreak::Waiting() {
    const std::optional<uint16_t> key = c_.keyboard.Buffer().Front();
    // The BIOS stores 0000 after the break: that key is the break itself.
    const bool breakKey = key && (*key == KEY_CTRL_BREAK || (*key & 0xFF) == 0x03);
    if (!noted_ && !breakKey) return false;
    noted_ = false;
    if (breakKey) c_.keyboard.NextKey(true, true);
    return true;
}

bool DosBreak::TakeBreak(const DosCall& call) {
    if (c_.critical.InHandler() || NeverChecks(call.ah)) return false;
    bool console = call.ah >= DOS_FN_READ_CHARACTER && call.ah <= DOS_FN_FLUSH_AND_READ;
    if ((call.ah == DOS_FN_READ || call.ah == DOS_FN_WRITE) && c_.files.SftIndex(call.bx) >= 0) {
        const OpenFile& f = c_.files.File(c_.files.SftIndex(call.bx));
        console = f.device && f.device->console;
    }
    if (!console && !checking_ && !c_.profile.breakEveryCall) return false;
    if (!Waiting()) return false;
    c_.console.GiveUpLines();
    for (uint8_t ch : {uint8_t('^'), uint8_t('C'), uint8_t('\r'), uint8_t('\n')}) c_.dos.ConsoleWrite(ch);
    return true;
}

void DosBreak::DueService() {
    const bool due = due_;
    due_ = false;
    if (due) {
        if (sps_.size() >= kBreakNesting) sps_.erase(sps_.begin());
        sps_.push_back(c_.cpu.Reg16(UC_X86_REG_SP));
    }
    c_.cpu.SetFlags(due ? c_.cpu.Flags() & ~FLAG_ZF : c_.cpu.Flags() | FLAG_ZF);
}

void DosBreak::Returned() {
    const uint16_t sp = c_.cpu.Reg16(UC_X86_REG_SP);
    if (!sps_.empty()) {
        // A plain far return leaves the flags the INT pushed.
        if (sp == uint16_t(sps_.back() - 2)) c_.cpu.SetReg16(UC_X86_REG_SP, uint16_t(sp + 2));
        sps_.pop_back();
    }
    // With no program running the call is the host's own (a shell's), which
    // DOS cannot end: it goes on.
    if ((c_.cpu.Flags() & FLAG_CF) && c_.dos.CurrentPsp() != kRootPsp) c_.dos.Terminate(0, false, 0, DOS_EXIT_BREAK);
}

// Function 33h: the BREAK state and the boot drive.
bool DosBreak::Functions(const DosCall& call) {
    if (call.ah != DOS_FN_BREAK_FLAG) return false;
    switch (call.al) {
    case DOS_BREAK_GET: c_.cpu.SetReg16(UC_X86_REG_DX, uint16_t((call.dx & 0xFF00) | (checking_ ? 1 : 0))); break;
    case DOS_BREAK_SET: checking_ = (call.dx & 0xFF) != 0; break;
    case DOS_BREAK_BOOT_DRIVE:
        if (c_.profile.dosMajor < 4) return false;
        c_.cpu.SetReg16(UC_X86_REG_DX, uint16_t((call.dx & 0xFF00) | 3));  // C:
        break;
    default: c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(call.ax | 0xFF)); break;
    }
    return true;
}

}  // namespace pcsim::detail
