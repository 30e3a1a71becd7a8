// DOS INT 21h: the functions this system's programs use, served on the host.
// A function outside this set ends the run with an error that names it, so a
// program never silently gets an answer DOS would not give.
#include <cstring>

#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "platform/dos_functions.h"
#include "platform/dos_mcb.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_CF;
using platform::FLAG_ZF;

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

std::string Core::ReadString(uint16_t seg, uint16_t off, size_t max) const {
    std::string s;
    uint32_t a = (uint32_t(seg) << 4) + off;
    while (s.size() < max && a < kMemorySize && memory[a]) s += char(memory[a++]);
    return s;
}

void Core::InitDos() {
    files.Init();
    // DOS's handlers: Ctrl-Break from the BIOS, and the ends of a program
    // that every PSP saves and every program's end puts back.
    for (auto [v, off] : {std::pair{0x1B, rom.int1bDos}, {0x23, rom.int23}, {0x24, rom.int24}}) {
        SetWord(0, uint16_t(v * 4), off);
        SetWord(0, uint16_t(v * 4 + 2), kRomSegment);
    }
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
    dosMemory.Reset();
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
    video.Teletype(ch);
}

void Core::Terminate(uint8_t code, bool resident, uint16_t keepParagraphs, uint8_t type) {
    uint16_t psp = currentPsp;
    if (psp == kRootPsp) {
        Fail("program end requested with no program running");
        return;
    }
    if (resident) {
        uint16_t keep = std::max<uint16_t>(keepParagraphs, 6);
        uint16_t available = 0;
        if (dosMemory.ResizeBlock(psp, keep, &available) == DOS_NOT_ENOUGH_MEMORY)
            dosMemory.ResizeBlock(psp, available, nullptr);
    } else {
        files.CloseAllHandles(psp);
        dosMemory.FreeOwnedBy(psp);
    }
    dosMemory.EndLoadingHigh();
    // The program's end handlers go back to what they were when it started.
    for (uint16_t v : {0x22, 0x23, 0x24}) {
        const uint16_t saved = uint16_t(0x0A + (v - 0x22) * 4);
        SetWord(0, uint16_t(v * 4), Word(psp, saved));
        SetWord(0, uint16_t(v * 4 + 2), Word(psp, uint16_t(saved + 2)));
    }
    dosBreak.ProgramEnded();
    console.ProgramEnded();
    critical.ProgramEnded();
    lastExit = uint16_t((resident ? uint8_t(DOS_EXIT_RESIDENT) : type) << 8 | code);
    currentPsp = Word(psp, 0x16);
    dtaSeg = currentPsp;
    dtaOff = 0x80;
    programRunning = false;
    StopWith(resident ? Stop::Resident : Stop::Exited, code);
    pending.endType = uint8_t(lastExit >> 8);
}

void Core::DosService() {
    const DosCall call(*this);
    // ZF in the flags the ROM's stub sees (the caller's come back by IRET):
    // set, the call is done; clear, it is not: it stops for INT 23h or INT
    // 24h, or it waits for a key and is made again.
    cpu.SetFlags(cpu.Flags() | FLAG_ZF);
    if (dosBreak.TakeBreak(call)) {
        dosBreak.SetDue();
        cpu.SetFlags(cpu.Flags() & ~uint32_t(FLAG_ZF));
        return;
    }
    if (!critical.DriveReady(call)) return;
    if (DosConsoleAndProcess(call) || console.Functions(call) || dosBreak.Functions(call) || DosNamedFiles(call) ||
        critical.Functions(call) || DosHandles(call) || DosMemoryFunctions(call)) {
        // A Ctrl-C read into a line in progress breaks it off.
        if (!(cpu.Flags() & FLAG_ZF) && dosBreak.Noted() && dosBreak.TakeBreak(call)) dosBreak.SetDue();
        return;
    }
    Unsupported(call.ah, call.ax);
}

// Console output, vectors, the DTA, the version, the PSP and the program's end.
bool Core::DosConsoleAndProcess(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_WRITE_CHARACTER: ConsoleWrite(uint8_t(call.dx)); return true;
    case DOS_FN_WRITE_STRING: {
        uint32_t a = (uint32_t(call.ds) << 4) + call.dx;
        for (size_t n = 0; n < 0x10000 && memory[a] != '$'; n++, a++) ConsoleWrite(memory[a]);
        return true;
    }
    case DOS_FN_SET_DTA:
        dtaSeg = call.ds;
        dtaOff = call.dx;
        return true;
    case DOS_FN_SET_VECTOR:
        SetWord(0, uint16_t(call.al * 4), call.dx);
        SetWord(0, uint16_t(call.al * 4 + 2), call.ds);
        return true;
    case DOS_FN_GET_DTA:
        cpu.SetReg16(UC_X86_REG_ES, dtaSeg);
        cpu.SetReg16(UC_X86_REG_BX, dtaOff);
        return true;
    case DOS_FN_VERSION:
        cpu.SetReg16(UC_X86_REG_AX, uint16_t(profile.dosMinor << 8 | profile.dosMajor));
        cpu.SetReg16(UC_X86_REG_BX, 0xFF00);
        cpu.SetReg16(UC_X86_REG_CX, 0);
        return true;
    case DOS_FN_KEEP: Terminate(call.al, true, call.dx); return true;
    case DOS_FN_GET_VECTOR:
        cpu.SetReg16(UC_X86_REG_BX, Word(0, uint16_t(call.al * 4)));
        cpu.SetReg16(UC_X86_REG_ES, Word(0, uint16_t(call.al * 4 + 2)));
        return true;
    case DOS_FN_EXIT: Terminate(call.al, false, 0); return true;
    case DOS_FN_EXIT_CODE:
        // Given once, as DOS does: a second call answers 0.
        cpu.SetReg16(UC_X86_REG_AX, lastExit);
        lastExit = 0;
        return true;
    case DOS_FN_SET_PSP: currentPsp = call.bx; return true;
    case DOS_FN_LIST_OF_LISTS:
        cpu.SetReg16(UC_X86_REG_ES, kListSegment);
        cpu.SetReg16(UC_X86_REG_BX, kListOffset);
        return true;
    case DOS_FN_GET_PSP:
    case DOS_FN_GET_PSP_3: cpu.SetReg16(UC_X86_REG_BX, currentPsp); return true;
    default: return false;
    }
}

// Files by name: create, open, delete, attributes, search, rename, free space.
bool Core::DosNamedFiles(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_FREE_SPACE: {
        DosFiles::DiskGeometry g{};
        if (!files.DiskFreeSpace(uint8_t(call.dx), &g)) {
            cpu.SetReg16(UC_X86_REG_AX, 0xFFFF);
            return true;
        }
        cpu.SetReg16(UC_X86_REG_AX, g.sectorsPerCluster);
        cpu.SetReg16(UC_X86_REG_BX, g.freeClusters);
        cpu.SetReg16(UC_X86_REG_CX, g.bytesPerSector);
        cpu.SetReg16(UC_X86_REG_DX, g.totalClusters);
        return true;
    }
    case DOS_FN_CREATE: {
        uint16_t h = 0;
        int e = files.CreateFile(call.Name(), uint8_t(call.cx), &h);
        call.Finish(e, h);
        return true;
    }
    case DOS_FN_OPEN: {
        uint16_t h = 0;
        int e = files.OpenFileHandle(call.Name(), call.al, &h);
        call.Finish(e, h);
        return true;
    }
    case DOS_FN_DELETE: call.Finish(files.DeleteFile(call.Name()), call.ax); return true;
    case DOS_FN_ATTRIBUTES: {
        uint16_t attr = call.cx;
        const std::string name = call.Name();
        int e = call.al == 0   ? files.GetAttributes(name, &attr)
                : call.al == 1 ? files.SetAttributesOf(name, call.cx)
                               : DOS_INVALID_FUNCTION;
        if (!e) cpu.SetReg16(UC_X86_REG_CX, attr);
        call.Finish(e, attr);
        return true;
    }
    case DOS_FN_FIND_FIRST: call.Finish(files.FindFirst(call.Name(), uint8_t(call.cx)), 0); return true;
    case DOS_FN_FIND_NEXT: call.Finish(files.FindNext(), 0); return true;
    case DOS_FN_RENAME: call.Finish(files.RenameFile(call.Name(), ReadString(call.es, call.di)), call.ax); return true;
    case DOS_FN_CREATE_UNIQUE: {
        if (profile.dosMajor < 3) return false;  // a DOS 3 function
        // The name is written behind the directory, as DOS does.
        std::string directory = call.Name(), name;
        if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' && directory.back() != ':')
            directory += '\\';
        uint16_t h = 0;
        int e = files.CreateUniqueFile(directory, uint8_t(call.cx), &h, &name);
        if (!e) {
            std::string path = directory + name;
            uint32_t a = (uint32_t(call.ds) << 4) + call.dx;
            std::memcpy(&memory[a], path.c_str(), path.size() + 1);
        }
        call.Finish(e, h);
        return true;
    }
    default: return false;
    }
}

// Open handles: close, read, write, seek, device information, duplicates.
bool Core::DosHandles(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_CLOSE: call.Finish(files.CloseHandle(call.bx), call.ax); return true;
    case DOS_FN_READ:
    case DOS_FN_WRITE: {
        uint16_t done = 0;
        uint32_t linear = (uint32_t(call.ds) << 4) + call.dx;
        int e = call.ah == DOS_FN_READ ? files.ReadHandle(call.bx, linear, call.cx, &done)
                                       : files.WriteHandle(call.bx, linear, call.cx, &done);
        if (e < 0) {
            cpu.SetFlags(cpu.Flags() & ~uint32_t(FLAG_ZF));  // waits for a key: made again
            return true;
        }
        call.Finish(e, done);
        return true;
    }
    case DOS_FN_SEEK: {
        uint32_t pos = 0;
        int e = files.SeekHandle(call.bx, call.al, int32_t(uint32_t(call.cx) << 16 | call.dx), &pos);
        if (!e) cpu.SetReg16(UC_X86_REG_DX, uint16_t(pos >> 16));
        call.Finish(e, uint16_t(pos));
        return true;
    }
    case DOS_FN_IOCTL: {
        // Device information; setting it is accepted (raw or cooked mode
        // makes no difference here); other subfunctions are unknown.
        uint16_t info = 0;
        int e = call.al <= DOS_IOCTL_SET_DEVICE_INFORMATION ? files.DeviceInformation(call.bx, &info)
                                                            : DOS_INVALID_FUNCTION;
        if (!e && call.al == DOS_IOCTL_GET_DEVICE_INFORMATION) cpu.SetReg16(UC_X86_REG_DX, info);
        call.Finish(e, call.al == DOS_IOCTL_GET_DEVICE_INFORMATION ? info : call.ax);
        return true;
    }
    case DOS_FN_DUPLICATE: {
        // A second handle to the same open file, sharing its position (the
        // shell saves a standard handle this way).
        int index = files.SftIndex(call.bx);
        uint16_t h = 0;
        int e = index < 0 ? DOS_INVALID_HANDLE : files.NewHandle(index, &h);
        call.Finish(e, h);
        return true;
    }
    case DOS_FN_FORCE_DUPLICATE: {
        // Handle CX becomes a copy of BX, closed first if open (how output is
        // redirected for a program and put back after).
        int index = files.SftIndex(call.bx);
        if (index < 0 || call.cx >= Word(currentPsp, 0x32)) {
            call.Finish(DOS_INVALID_HANDLE, call.ax);
            return true;
        }
        if (call.cx != call.bx) {
            if (files.SftIndex(call.cx) >= 0) files.CloseHandle(call.cx);
            memory[files.HandleTable() + call.cx] = uint8_t(index);
            files.File(index).refs++;
        }
        call.Finish(0, call.ax);
        return true;
    }
    default: return false;
    }
}

// Memory blocks, the allocation strategy and the upper-memory link.
bool Core::DosMemoryFunctions(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_ALLOCATE: {
        uint16_t available = 0;
        uint16_t seg = dosMemory.AllocateForProgram(call.bx, currentPsp, &available);
        if (!seg) cpu.SetReg16(UC_X86_REG_BX, available);
        call.Finish(seg ? 0 : DOS_NOT_ENOUGH_MEMORY, seg);
        return true;
    }
    case DOS_FN_FREE: call.Finish(dosMemory.FreeBlock(call.es), call.ax); return true;
    case DOS_FN_RESIZE: {
        uint16_t available = 0;
        int e = dosMemory.ResizeBlock(call.es, call.bx, &available);
        if (e == DOS_NOT_ENOUGH_MEMORY) cpu.SetReg16(UC_X86_REG_BX, available);
        call.Finish(e, call.ax);
        return true;
    }
    case DOS_FN_MEMORY_STRATEGY: {
        const bool fitOk = (call.bx & 0x3F) <= 2 && (call.bx & 0xC0) != 0xC0;
        switch (call.al) {
        case DOS_STRATEGY_GET: call.Finish(0, dosMemory.Strategy()); return true;
        case DOS_STRATEGY_SET:
            if (fitOk) dosMemory.SetStrategy(uint8_t(call.bx));
            call.Finish(fitOk ? 0 : DOS_INVALID_FUNCTION, call.ax);
            return true;
        case DOS_STRATEGY_GET_UPPER_LINK: call.Finish(0, dosMemory.UpperLinked() ? 1 : 0); return true;
        case DOS_STRATEGY_SET_UPPER_LINK: {
            const bool ok = call.bx <= 1 && profile.upperMemoryBlocks;
            if (ok) dosMemory.LinkUpperMemory(call.bx == 1);
            call.Finish(ok ? 0 : DOS_INVALID_FUNCTION, call.ax);
            return true;
        }
        default: call.Finish(DOS_INVALID_FUNCTION, call.ax); return true;
        }
    }
    default: return false;
    }
}

void Core::Unsupported(uint8_t ah, uint16_t ax) {
    char text[96];
    snprintf(text, sizeof text, "INT 21h function %02Xh (AX=%04X) is not supported", ah, ax);
    Fail(text);
}

}  // namespace pcsim::detail
