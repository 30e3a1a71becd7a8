// DOS INT 21h: the functions this system's programs use, served on the host.
// A function outside this set ends the run with an error that names it, so a
// program never silently gets an answer DOS would not give.
#include <cstring>

#include "pcsim/core.h"
#include "platform/dos_memory.h"

namespace pcsim::detail {
namespace {

constexpr uint16_t kFlagCF = 0x0001, kFlagZF = 0x0040;

// The list of lists: what programs that walk DOS's tables look for in it.
void BuildListOfLists(Core& c) {
    uint8_t* list = &c.memory[Machine::Linear(kListSegment, kListOffset)];
    std::memset(list - 2, 0, 0x70);
    c.SetWord(kListSegment, kListOffset - 2, kFirstMcb);
    for (int field : {0x00, 0x04, 0x08, 0x0C, 0x12, 0x16, 0x1A}) {  // tables pcsim does not keep
        c.SetWord(kListSegment, uint16_t(kListOffset + field), 0xFFFF);
        c.SetWord(kListSegment, uint16_t(kListOffset + field + 2), 0xFFFF);
    }
    c.SetWord(kListSegment, kListOffset + 0x10, 512);  // bytes per sector
    list[0x20] = 1;                                    // block devices
    list[0x21] = 3;                                    // LASTDRIVE: C:
    // The NUL device header opens the device chain, which ends with it.
    c.SetWord(kListSegment, kListOffset + 0x22, 0xFFFF);
    c.SetWord(kListSegment, kListOffset + 0x24, 0xFFFF);
    c.SetWord(kListSegment, kListOffset + 0x26, 0x8004);
    std::memcpy(list + 0x2C, "NUL     ", 8);
    // The MCB through which upper memory is linked in; FFFFh: none.
    c.SetWord(kListSegment, kListOffset + 0x66, c.profile.upperMemoryBlocks ? kUpperLinkMcb : 0xFFFF);
}

}  // namespace

void Core::InitDos() {
    InitFiles();
    // DOS's own PSP: the parent of every program the host starts.
    BuildPsp(kRootPsp, kConventionalEnd, 0, kRootPsp, {});
    currentPsp = kRootPsp;
    dtaSeg = kRootPsp;
    dtaOff = 0x80;
    // Conventional memory and the upper range, each one free block, and
    // between them DOS's block over the video range, not linked. Without
    // upper memory, conventional memory is all there is.
    Byte(kFirstMcb, MCB_TYPE) = MCB_LAST;
    SetWord(kFirstMcb, MCB_OWNER, MCB_OWNER_FREE);
    upperLinked = false;
    if (!profile.upperMemoryBlocks) {
        SetWord(kFirstMcb, MCB_SIZE, uint16_t(kConventionalEnd - kFirstMcb - 1));
        BuildListOfLists(*this);
        return;
    }
    SetWord(kFirstMcb, MCB_SIZE, uint16_t(kUpperLinkMcb - kFirstMcb - 1));
    Byte(kUpperLinkMcb, MCB_TYPE) = MCB_MIDDLE;
    SetWord(kUpperLinkMcb, MCB_OWNER, MCB_OWNER_DOS);
    SetWord(kUpperLinkMcb, MCB_SIZE, uint16_t(kUpperMcb - kUpperLinkMcb - 1));
    std::memset(&Byte(kUpperLinkMcb, MCB_SIZE + 2), 0, 16 - (MCB_SIZE + 2));
    std::memcpy(&Byte(kUpperLinkMcb, MCB_NAME), "SC", 2);
    Byte(kUpperMcb, MCB_TYPE) = MCB_LAST;
    SetWord(kUpperMcb, MCB_OWNER, MCB_OWNER_FREE);
    SetWord(kUpperMcb, MCB_SIZE, uint16_t(kUpperEnd - kUpperMcb - 1));
    BuildListOfLists(*this);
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
        if (ResizeBlock(psp, keep, &available) == DOS_NOT_ENOUGH_MEMORY) ResizeBlock(psp, available, nullptr);
    } else {
        CloseAllHandles(psp);
        FreeOwnedBy(psp);
    }
    EndLoadingHigh();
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
    // ZF in the flags the ROM's stub sees (the caller's come back by IRET):
    // set, the call is done; clear, it waits for a key and is made again.
    SetFlags(Flags() | kFlagZF);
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
    case 0x36: {
        DiskGeometry g{};
        if (!DiskFreeSpace(uint8_t(dx), &g)) {
            SetReg16(UC_X86_REG_AX, 0xFFFF);
            return;
        }
        SetReg16(UC_X86_REG_AX, g.sectorsPerCluster);
        SetReg16(UC_X86_REG_BX, g.freeClusters);
        SetReg16(UC_X86_REG_CX, g.bytesPerSector);
        SetReg16(UC_X86_REG_DX, g.totalClusters);
        return;
    }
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
        if (e < 0) {
            SetFlags(Flags() & ~uint32_t(kFlagZF));
            return;
        }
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
    case 0x43: {
        uint16_t attr = cx;
        std::string name = ReadString(ds, dx);
        int e = al == 0 ? GetAttributes(name, &attr) : al == 1 ? SetAttributesOf(name, cx) : DOS_INVALID_FUNCTION;
        if (!e) SetReg16(UC_X86_REG_CX, attr);
        finish(e, attr);
        return;
    }
    case 0x44: {
        // IOCTL: device information; setting it is accepted (raw or cooked
        // mode makes no difference here); other subfunctions are unknown.
        uint16_t info = 0;
        int e = al <= 1 ? DeviceInformation(bx, &info) : DOS_INVALID_FUNCTION;
        if (!e && al == 0) SetReg16(UC_X86_REG_DX, info);
        finish(e, al == 0 ? info : ax);
        return;
    }
    case 0x45: {
        // Duplicate handle: a second handle to the same open file, sharing
        // its position (the shell saves a standard handle this way).
        int index = SftIndex(bx);
        uint16_t h = 0;
        int e = index < 0 ? DOS_INVALID_HANDLE : NewHandle(index, &h);
        finish(e, h);
        return;
    }
    case 0x46: {
        // Force duplicate: handle CX becomes a copy of BX, closed first if
        // open (how output is redirected for a program and put back after).
        int index = SftIndex(bx);
        if (index < 0 || cx >= Word(currentPsp, 0x32)) return finish(DOS_INVALID_HANDLE, ax);
        if (cx != bx) {
            if (SftIndex(cx) >= 0) CloseHandle(cx);
            memory[HandleTable() + cx] = uint8_t(index);
            sft[index].refs++;
        }
        finish(0, ax);
        return;
    }
    case 0x48: {
        uint16_t available = 0;
        uint16_t seg = AllocateForProgram(bx, &available);
        if (!seg) SetReg16(UC_X86_REG_BX, available);
        finish(seg ? 0 : DOS_NOT_ENOUGH_MEMORY, seg);
        return;
    }
    case 0x49: finish(FreeBlock(es), ax); return;
    case 0x4A: {
        uint16_t available = 0;
        int e = ResizeBlock(es, bx, &available);
        if (e == DOS_NOT_ENOUGH_MEMORY) SetReg16(UC_X86_REG_BX, available);
        finish(e, ax);
        return;
    }
    case 0x4C: Terminate(al, false, 0); return;
    case 0x4E: finish(FindFirst(ReadString(ds, dx), uint8_t(cx)), 0); return;
    case 0x4F: finish(FindNext(), 0); return;
    case 0x50: currentPsp = bx; return;
    case 0x52:
        SetReg16(UC_X86_REG_ES, kListSegment);
        SetReg16(UC_X86_REG_BX, kListOffset);
        return;
    case 0x58: {
        bool fitOk = (bx & 0x3F) <= 2 && (bx & 0xC0) != 0xC0;
        switch (al) {
        case 0: finish(0, allocationStrategy); return;
        case 1:
            if (fitOk) allocationStrategy = uint8_t(bx);
            finish(fitOk ? 0 : DOS_INVALID_FUNCTION, ax);
            return;
        case 2: finish(0, upperLinked ? 1 : 0); return;
        case 3: {
            bool ok = bx <= 1 && profile.upperMemoryBlocks;
            if (ok) LinkUpperMemory(bx == 1);
            finish(ok ? 0 : DOS_INVALID_FUNCTION, ax);
            return;
        }
        default: finish(DOS_INVALID_FUNCTION, ax); return;
        }
    }
    case 0x51:
    case 0x62: SetReg16(UC_X86_REG_BX, currentPsp); return;
    case 0x56: finish(RenameFile(ReadString(ds, dx), ReadString(es, di)), ax); return;
    case 0x5A: {
        if (profile.dosMajor < 3) return Unsupported(ah, ax);  // a DOS 3 function
        // The name is written behind the directory, as DOS does.
        std::string directory = ReadString(ds, dx), name;
        if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' &&
            directory.back() != ':')
            directory += '\\';
        uint16_t h = 0;
        int e = CreateUniqueFile(directory, uint8_t(cx), &h, &name);
        if (!e) {
            std::string path = directory + name;
            uint32_t a = (uint32_t(ds) << 4) + dx;
            std::memcpy(&memory[a], path.c_str(), path.size() + 1);
        }
        finish(e, h);
        return;
    }
    default: Unsupported(ah, ax);
    }
}

void Core::Unsupported(uint8_t ah, uint16_t ax) {
    char text[96];
    snprintf(text, sizeof text, "INT 21h function %02Xh (AX=%04X) is not supported", ah, ax);
    Fail(text);
}

}  // namespace pcsim::detail
