// DOS INT 21h: the functions this system's programs use, served on the host.
// A function outside this set ends the run with an error that names it, so a
// program never silently gets an answer DOS would not give.
#include <cstring>

#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

constexpr uint16_t kFlagCF = 0x0001;

}  // namespace

void Core::InitDos() {
    InitFiles();
    // DOS's own PSP: the parent of every program the host starts.
    BuildPsp(kRootPsp, kConventionalEnd, 0, kRootPsp, {});
    currentPsp = kRootPsp;
    dtaSeg = kRootPsp;
    dtaOff = 0x80;
    // Conventional memory and the upper range, each one free block.
    Byte(kFirstMcb, 0) = 'Z';
    SetWord(kFirstMcb, 1, 0);
    SetWord(kFirstMcb, 3, uint16_t(kConventionalEnd - kFirstMcb - 1));
    Byte(kUpperMcb, 0) = 'Z';
    SetWord(kUpperMcb, 1, 0);
    SetWord(kUpperMcb, 3, uint16_t(kUpperEnd - kUpperMcb - 1));
}

void Core::ConsoleWrite(uint8_t ch) {
    output += char(ch);
    Teletype(ch);
}

void Core::Terminate(uint8_t code, bool resident, uint16_t keepParagraphs) {
    uint16_t psp = currentPsp;
    if (psp == kRootPsp) {
        Fail("program end requested with no program running");
        return;
    }
    if (resident) {
        uint16_t keep = std::max<uint16_t>(keepParagraphs, 6);
        uint16_t available = 0;
        if (ResizeBlock(psp, keep, &available) == 8) ResizeBlock(psp, available, nullptr);
    } else {
        CloseAllHandles(psp);
        FreeOwnedBy(psp);
    }
    currentPsp = Word(psp, 0x16);
    dtaSeg = currentPsp;
    dtaOff = 0x80;
    programRunning = false;
    StopWith(resident ? Stop::Resident : Stop::Exited, code);
}

void Core::DosService() {
    uint16_t ax = Reg16(UC_X86_REG_AX), bx = Reg16(UC_X86_REG_BX), cx = Reg16(UC_X86_REG_CX),
             dx = Reg16(UC_X86_REG_DX), ds = Reg16(UC_X86_REG_DS), es = Reg16(UC_X86_REG_ES),
             di = Reg16(UC_X86_REG_DI);
    uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
    // Sets AX and the caller's carry from a DOS error code (0: success).
    auto finish = [&](int error, uint16_t resultAx) {
        SetReg16(UC_X86_REG_AX, error ? uint16_t(error) : resultAx);
        SetCallerFlag(kFlagCF, error != 0);
    };
    switch (ah) {
    case 0x02: ConsoleWrite(uint8_t(dx)); return;
    case 0x09: {
        uint32_t a = (uint32_t(ds) << 4) + dx;
        for (size_t n = 0; n < 0x10000 && memory[a] != '$'; n++, a++) ConsoleWrite(memory[a]);
        return;
    }
    case 0x1A: dtaSeg = ds; dtaOff = dx; return;
    case 0x25:
        SetWord(0, uint16_t(al * 4), dx);
        SetWord(0, uint16_t(al * 4 + 2), ds);
        return;
    case 0x2F:
        SetReg16(UC_X86_REG_ES, dtaSeg);
        SetReg16(UC_X86_REG_BX, dtaOff);
        return;
    case 0x30:
        SetReg16(UC_X86_REG_AX, uint16_t(profile.dosMinor << 8 | profile.dosMajor));
        SetReg16(UC_X86_REG_BX, 0xFF00);
        SetReg16(UC_X86_REG_CX, 0);
        return;
    case 0x31: Terminate(al, true, dx); return;
    case 0x35:
        SetReg16(UC_X86_REG_BX, Word(0, uint16_t(al * 4)));
        SetReg16(UC_X86_REG_ES, Word(0, uint16_t(al * 4 + 2)));
        return;
    case 0x3C: {
        uint16_t h = 0;
        int e = CreateFile(ReadString(ds, dx), uint8_t(cx), &h);
        finish(e, h);
        return;
    }
    case 0x3D: {
        uint16_t h = 0;
        int e = OpenFileHandle(ReadString(ds, dx), al, &h);
        finish(e, h);
        return;
    }
    case 0x3E: finish(CloseHandle(bx), ax); return;
    case 0x3F:
    case 0x40: {
        uint16_t done = 0;
        uint32_t linear = (uint32_t(ds) << 4) + dx;
        int e = ah == 0x3F ? ReadHandle(bx, linear, cx, &done) : WriteHandle(bx, linear, cx, &done);
        finish(e, done);
        return;
    }
    case 0x41: finish(DeleteFile(ReadString(ds, dx)), ax); return;
    case 0x42: {
        uint32_t pos = 0;
        int e = SeekHandle(bx, al, int32_t(uint32_t(cx) << 16 | dx), &pos);
        if (!e) SetReg16(UC_X86_REG_DX, uint16_t(pos >> 16));
        finish(e, uint16_t(pos));
        return;
    }
    case 0x48: {
        uint16_t available = 0;
        uint16_t seg = AllocateBlock(bx, currentPsp, false, false, &available);
        if (!seg) SetReg16(UC_X86_REG_BX, available);
        finish(seg ? 0 : 8, seg);
        return;
    }
    case 0x49: finish(FreeBlock(es), ax); return;
    case 0x4A: {
        uint16_t available = 0;
        int e = ResizeBlock(es, bx, &available);
        if (e == 8) SetReg16(UC_X86_REG_BX, available);
        finish(e, ax);
        return;
    }
    case 0x4C: Terminate(al, false, 0); return;
    case 0x4E: finish(FindFirst(ReadString(ds, dx), uint8_t(cx)), 0); return;
    case 0x4F: finish(FindNext(), 0); return;
    case 0x50: currentPsp = bx; return;
    case 0x51:
    case 0x62: SetReg16(UC_X86_REG_BX, currentPsp); return;
    case 0x56: finish(RenameFile(ReadString(ds, dx), ReadString(es, di)), ax); return;
    default: {
        char text[96];
        snprintf(text, sizeof text, "INT 21h function %02Xh (AX=%04X) is not supported", ah, ax);
        Fail(text);
    }
    }
}

}  // namespace pcsim::detail
