// DOS INT 21h: the functions this system's programs use, served on the host.
// A function outside this set ends the run with an error that names it, so a
// program never silently gets an answer DOS would not give.
#include "pcsim/dos/dos.h"

#include <cstring>

#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "pcsim/dos/dos_tables.h"
#include "platform/dos_functions.h"
#include "platform/dos_list_of_lists.h"
#include "platform/dos_mcb.h"
#include "platform/dos_psp.h"
#include "platform/interrupt_vectors.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_CF;
using platform::FLAG_ZF;

// A far pointer to nothing in the list's segment.
void SetNoPointer(Core& c, uint16_t off) {
    c.SetWord(kListSegment, off, kChainEnd);
    c.SetWord(kListSegment, uint16_t(off + 2), kChainEnd);
}

// The list of lists: what programs that walk DOS's tables look for in it.
void BuildListOfLists(Core& c) {
    uint8_t* list = &c.memory[Machine::Linear(kListSegment, kListOffset)];
    std::memset(list + LIST_FIRST_MCB, 0, kListBytes);
    c.SetWord(kListSegment, kListOffset + LIST_FIRST_MCB, kFirstMcb);
    for (uint16_t field : {kListDriveParameters, kListFileTable, kListClockDevice, kListConsoleDevice, kListDiskBuffers,
                           kListCurrentDirectories, kListFcbTable})  // tables pcsim does not keep
        SetNoPointer(c, uint16_t(kListOffset + field));
    c.SetWord(kListSegment, kListOffset + kListSectorBytes, 512);
    list[kListBlockDevices] = 1;
    list[kListLastDrive] = 3;  // C:
    // The NUL device header opens the device chain, which ends with it.
    constexpr uint16_t nul = kListOffset + kListNulDevice;
    SetNoPointer(c, nul + kDeviceNext);
    c.SetWord(kListSegment, nul + kDeviceAttributes, kDeviceCharacter | kDeviceNul);
    std::memcpy(list + kListNulDevice + kDeviceName, "NUL     ", 8);
    c.SetWord(kListSegment, kListOffset + LIST_UPPER_LINK, c.profile.upperMemoryBlocks ? kUpperLinkMcb : 0xFFFF);
}

}  // namespace

std::string Dos::ReadString(uint16_t seg, uint16_t off, size_t max) const {
    std::string s;
    uint32_t a = (uint32_t(seg) << 4) + off;
    while (s.size() < max && a < kMemorySize && c_.memory[a]) s += char(c_.memory[a++]);
    return s;
}

void Dos::Init() {
    c_.files.Init();
    // DOS's handlers: Ctrl-Break from the BIOS, and the ends of a program
    // that every PSP saves and every program's end puts back.
    for (auto [v, off] : {std::pair{BREAK_KEY_INTERRUPT, c_.rom.int1bDos},
                          {DOS_BREAK_INTERRUPT, c_.rom.int23},
                          {DOS_CRITICAL_INTERRUPT, c_.rom.int24}}) {
        c_.SetWord(VECTOR_TABLE_SEGMENT, VectorOffset(v), off);
        c_.SetWord(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(v) + 2), kRomSegment);
    }
    // DOS's own PSP: the parent of every program the host starts.
    c_.loader.BuildPsp(kRootPsp, kConventionalEnd, 0, kRootPsp, {});
    currentPsp_ = kRootPsp;
    dtaSeg_ = kRootPsp;
    dtaOff_ = PSP_DEFAULT_DTA;
    // Conventional memory and the upper range, each one free block, and
    // between them DOS's block over the video range, not linked. Without
    // upper memory, conventional memory is all there is.
    c_.Byte(kFirstMcb, MCB_TYPE) = MCB_LAST;
    c_.SetWord(kFirstMcb, MCB_OWNER, MCB_OWNER_FREE);
    c_.dosMemory.Reset();
    if (!c_.profile.upperMemoryBlocks) {
        c_.SetWord(kFirstMcb, MCB_SIZE, uint16_t(kConventionalEnd - kFirstMcb - 1));
        BuildListOfLists(c_);
        return;
    }
    c_.SetWord(kFirstMcb, MCB_SIZE, uint16_t(kUpperLinkMcb - kFirstMcb - 1));
    c_.Byte(kUpperLinkMcb, MCB_TYPE) = MCB_MIDDLE;
    c_.SetWord(kUpperLinkMcb, MCB_OWNER, MCB_OWNER_DOS);
    c_.SetWord(kUpperLinkMcb, MCB_SIZE, uint16_t(kUpperMcb - kUpperLinkMcb - 1));
    std::memset(&c_.Byte(kUpperLinkMcb, MCB_RESERVED), 0, MCB_BYTES - MCB_RESERVED);
    std::memcpy(&c_.Byte(kUpperLinkMcb, MCB_NAME), "SC", 2);
    c_.Byte(kUpperMcb, MCB_TYPE) = MCB_LAST;
    c_.SetWord(kUpperMcb, MCB_OWNER, MCB_OWNER_FREE);
    c_.SetWord(kUpperMcb, MCB_SIZE, uint16_t(kUpperEnd - kUpperMcb - 1));
    BuildListOfLists(c_);
}

void Dos::StartProcess(uint16_t psp) {
    currentPsp_ = psp;
    dtaSeg_ = psp;
    dtaOff_ = PSP_DEFAULT_DTA;
}

void Dos::ConsoleWrite(uint8_t ch) {
    output_ += char(ch);
    c_.video.Teletype(ch);
}

void Dos::Terminate(uint8_t code, bool resident, uint16_t keepParagraphs, uint8_t type) {
    uint16_t psp = currentPsp_;
    if (psp == kRootPsp) {
        c_.Fail("program end requested with no program running");
        return;
    }
    if (resident) {
        uint16_t keep = std::max<uint16_t>(keepParagraphs, 6);
        uint16_t available = 0;
        if (c_.dosMemory.ResizeBlock(psp, keep, &available) == DOS_NOT_ENOUGH_MEMORY)
            c_.dosMemory.ResizeBlock(psp, available, nullptr);
    } else {
        c_.files.CloseAllHandles(psp);
        c_.dosMemory.FreeOwnedBy(psp);
    }
    c_.dosMemory.EndLoadingHigh();
    // The program's end handlers go back to what they were when it started.
    for (uint16_t i = 0; i < PSP_SAVED_VECTORS_COUNT; i++) {
        const uint16_t v = uint16_t(DOS_END_ADDRESS_INTERRUPT + i), saved = uint16_t(PSP_SAVED_VECTORS + i * 4);
        c_.SetWord(VECTOR_TABLE_SEGMENT, VectorOffset(v), c_.Word(psp, saved));
        c_.SetWord(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(v) + 2), c_.Word(psp, uint16_t(saved + 2)));
    }
    c_.dosBreak.ProgramEnded();
    c_.console.ProgramEnded();
    c_.critical.ProgramEnded();
    lastExit_ = uint16_t((resident ? uint8_t(DOS_EXIT_RESIDENT) : type) << 8 | code);
    currentPsp_ = c_.Word(psp, PSP_PARENT);
    dtaSeg_ = currentPsp_;
    dtaOff_ = PSP_DEFAULT_DTA;
    c_.programRunning = false;
    c_.StopWith(resident ? Stop::Resident : Stop::Exited, code);
    c_.pending.endType = uint8_t(lastExit_ >> 8);
}

void Dos::Service() {
    const DosCall call(c_);
    // ZF in the flags the ROM's stub sees (the caller's come back by IRET):
    // set, the call is done; clear, it is not: it stops for INT 23h or INT
    // 24h, or it waits for a key and is made again.
    c_.cpu.SetFlags(c_.cpu.Flags() | FLAG_ZF);
    if (c_.dosBreak.TakeBreak(call)) {
        c_.dosBreak.SetDue();
        c_.cpu.SetFlags(c_.cpu.Flags() & ~uint32_t(FLAG_ZF));
        return;
    }
    if (!c_.critical.DriveReady(call)) return;
    if (ConsoleAndProcess(call) || c_.console.Functions(call) || c_.dosBreak.Functions(call) || NamedFiles(call) ||
        c_.critical.Functions(call) || Handles(call) || MemoryFunctions(call)) {
        // A Ctrl-C read into a line in progress breaks it off.
        if (!(c_.cpu.Flags() & FLAG_ZF) && c_.dosBreak.Noted() && c_.dosBreak.TakeBreak(call)) c_.dosBreak.SetDue();
        return;
    }
    Unsupported(call.ah, call.ax);
}

// Console output, vectors, the DTA, the version, the PSP and the program's end.
bool Dos::ConsoleAndProcess(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_WRITE_CHARACTER: ConsoleWrite(uint8_t(call.dx)); return true;
    case DOS_FN_WRITE_STRING: {
        uint32_t a = (uint32_t(call.ds) << 4) + call.dx;
        for (size_t n = 0; n < 0x10000 && c_.memory[a] != '$'; n++, a++) ConsoleWrite(c_.memory[a]);
        return true;
    }
    case DOS_FN_SET_DTA:
        dtaSeg_ = call.ds;
        dtaOff_ = call.dx;
        return true;
    case DOS_FN_SET_VECTOR:
        c_.SetWord(VECTOR_TABLE_SEGMENT, VectorOffset(call.al), call.dx);
        c_.SetWord(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(call.al) + 2), call.ds);
        return true;
    case DOS_FN_GET_DTA:
        c_.cpu.SetReg16(UC_X86_REG_ES, dtaSeg_);
        c_.cpu.SetReg16(UC_X86_REG_BX, dtaOff_);
        return true;
    case DOS_FN_VERSION:
        c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(c_.profile.dosMinor << 8 | c_.profile.dosMajor));
        c_.cpu.SetReg16(UC_X86_REG_BX, 0xFF00);
        c_.cpu.SetReg16(UC_X86_REG_CX, 0);
        return true;
    case DOS_FN_KEEP: Terminate(call.al, true, call.dx); return true;
    case DOS_FN_GET_VECTOR:
        c_.cpu.SetReg16(UC_X86_REG_BX, c_.Word(VECTOR_TABLE_SEGMENT, VectorOffset(call.al)));
        c_.cpu.SetReg16(UC_X86_REG_ES, c_.Word(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(call.al) + 2)));
        return true;
    case DOS_FN_EXIT: Terminate(call.al, false, 0); return true;
    case DOS_FN_EXIT_CODE:
        // Given once, as DOS does: a second call answers 0.
        c_.cpu.SetReg16(UC_X86_REG_AX, lastExit_);
        lastExit_ = 0;
        return true;
    case DOS_FN_SET_PSP: currentPsp_ = call.bx; return true;
    case DOS_FN_LIST_OF_LISTS:
        c_.cpu.SetReg16(UC_X86_REG_ES, kListSegment);
        c_.cpu.SetReg16(UC_X86_REG_BX, kListOffset);
        return true;
    case DOS_FN_GET_PSP:
    case DOS_FN_GET_PSP_3: c_.cpu.SetReg16(UC_X86_REG_BX, currentPsp_); return true;
    default: return false;
    }
}

// Files by name: create, open, delete, attributes, search, rename, free space.
bool Dos::NamedFiles(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_FREE_SPACE: {
        DosFiles::DiskGeometry g{};
        if (!c_.files.DiskFreeSpace(uint8_t(call.dx), &g)) {
            c_.cpu.SetReg16(UC_X86_REG_AX, 0xFFFF);
            return true;
        }
        c_.cpu.SetReg16(UC_X86_REG_AX, g.sectorsPerCluster);
        c_.cpu.SetReg16(UC_X86_REG_BX, g.freeClusters);
        c_.cpu.SetReg16(UC_X86_REG_CX, g.bytesPerSector);
        c_.cpu.SetReg16(UC_X86_REG_DX, g.totalClusters);
        return true;
    }
    case DOS_FN_CREATE: {
        uint16_t h = 0;
        int e = c_.files.CreateFile(call.Name(), uint8_t(call.cx), &h);
        call.Finish(e, h);
        return true;
    }
    case DOS_FN_OPEN: {
        uint16_t h = 0;
        int e = c_.files.OpenFileHandle(call.Name(), call.al, &h);
        call.Finish(e, h);
        return true;
    }
    case DOS_FN_DELETE: call.Finish(c_.files.DeleteFile(call.Name()), call.ax); return true;
    case DOS_FN_ATTRIBUTES: {
        uint16_t attr = call.cx;
        const std::string name = call.Name();
        int e = call.al == 0   ? c_.files.GetAttributes(name, &attr)
                : call.al == 1 ? c_.files.SetAttributesOf(name, call.cx)
                               : DOS_INVALID_FUNCTION;
        if (!e) c_.cpu.SetReg16(UC_X86_REG_CX, attr);
        call.Finish(e, attr);
        return true;
    }
    case DOS_FN_FIND_FIRST: call.Finish(c_.files.FindFirst(call.Name(), uint8_t(call.cx)), 0); return true;
    case DOS_FN_FIND_NEXT: call.Finish(c_.files.FindNext(), 0); return true;
    case DOS_FN_RENAME:
        call.Finish(c_.files.RenameFile(call.Name(), ReadString(call.es, call.di)), call.ax);
        return true;
    case DOS_FN_CREATE_UNIQUE: {
        if (c_.profile.dosMajor < 3) return false;  // a DOS 3 function
        // The name is written behind the directory, as DOS does.
        std::string directory = call.Name(), name;
        if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' && directory.back() != ':')
            directory += '\\';
        uint16_t h = 0;
        int e = c_.files.CreateUniqueFile(directory, uint8_t(call.cx), &h, &name);
        if (!e) {
            std::string path = directory + name;
            uint32_t a = (uint32_t(call.ds) << 4) + call.dx;
            std::memcpy(&c_.memory[a], path.c_str(), path.size() + 1);
        }
        call.Finish(e, h);
        return true;
    }
    default: return false;
    }
}

// Open handles: close, read, write, seek, device information, duplicates.
bool Dos::Handles(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_CLOSE: call.Finish(c_.files.CloseHandle(call.bx), call.ax); return true;
    case DOS_FN_READ:
    case DOS_FN_WRITE: {
        uint16_t done = 0;
        uint32_t linear = (uint32_t(call.ds) << 4) + call.dx;
        int e = call.ah == DOS_FN_READ ? c_.files.ReadHandle(call.bx, linear, call.cx, &done)
                                       : c_.files.WriteHandle(call.bx, linear, call.cx, &done);
        if (e < 0) {
            c_.cpu.SetFlags(c_.cpu.Flags() & ~uint32_t(FLAG_ZF));  // waits for a key: made again
            return true;
        }
        call.Finish(e, done);
        return true;
    }
    case DOS_FN_SEEK: {
        uint32_t pos = 0;
        int e = c_.files.SeekHandle(call.bx, call.al, int32_t(uint32_t(call.cx) << 16 | call.dx), &pos);
        if (!e) c_.cpu.SetReg16(UC_X86_REG_DX, uint16_t(pos >> 16));
        call.Finish(e, uint16_t(pos));
        return true;
    }
    case DOS_FN_IOCTL: {
        // Device information; setting it is accepted (raw or cooked mode
        // makes no difference here); other subfunctions are unknown.
        uint16_t info = 0;
        int e = call.al <= DOS_IOCTL_SET_DEVICE_INFORMATION ? c_.files.DeviceInformation(call.bx, &info)
                                                            : DOS_INVALID_FUNCTION;
        if (!e && call.al == DOS_IOCTL_GET_DEVICE_INFORMATION) c_.cpu.SetReg16(UC_X86_REG_DX, info);
        call.Finish(e, call.al == DOS_IOCTL_GET_DEVICE_INFORMATION ? info : call.ax);
        return true;
    }
    case DOS_FN_DUPLICATE: {
        // A second handle to the same open file, sharing its position (the
        // shell saves a standard handle this way).
        int index = c_.files.SftIndex(call.bx);
        uint16_t h = 0;
        int e = index < 0 ? DOS_INVALID_HANDLE : c_.files.NewHandle(index, &h);
        call.Finish(e, h);
        return true;
    }
    case DOS_FN_FORCE_DUPLICATE: {
        // Handle CX becomes a copy of BX, closed first if open (how output is
        // redirected for a program and put back after).
        int index = c_.files.SftIndex(call.bx);
        if (index < 0 || call.cx >= c_.Word(currentPsp_, PSP_HANDLE_COUNT)) {
            call.Finish(DOS_INVALID_HANDLE, call.ax);
            return true;
        }
        if (call.cx != call.bx) {
            if (c_.files.SftIndex(call.cx) >= 0) c_.files.CloseHandle(call.cx);
            c_.memory[c_.files.HandleTable() + call.cx] = uint8_t(index);
            c_.files.File(index).refs++;
        }
        call.Finish(0, call.ax);
        return true;
    }
    default: return false;
    }
}

// Memory blocks, the allocation strategy and the upper-memory link.
bool Dos::MemoryFunctions(const DosCall& call) {
    switch (call.ah) {
    case DOS_FN_ALLOCATE: {
        uint16_t available = 0;
        uint16_t seg = c_.dosMemory.AllocateForProgram(call.bx, currentPsp_, &available);
        if (!seg) c_.cpu.SetReg16(UC_X86_REG_BX, available);
        call.Finish(seg ? 0 : DOS_NOT_ENOUGH_MEMORY, seg);
        return true;
    }
    case DOS_FN_FREE: call.Finish(c_.dosMemory.FreeBlock(call.es), call.ax); return true;
    case DOS_FN_RESIZE: {
        uint16_t available = 0;
        int e = c_.dosMemory.ResizeBlock(call.es, call.bx, &available);
        if (e == DOS_NOT_ENOUGH_MEMORY) c_.cpu.SetReg16(UC_X86_REG_BX, available);
        call.Finish(e, call.ax);
        return true;
    }
    case DOS_FN_MEMORY_STRATEGY: {
        const bool fitOk =
            (call.bx & DOS_FIT_MASK) <= DOS_FIT_LAST && (call.bx & DOS_FIT_UPPER_MASK) != DOS_FIT_UPPER_MASK;
        switch (call.al) {
        case DOS_STRATEGY_GET: call.Finish(0, c_.dosMemory.Strategy()); return true;
        case DOS_STRATEGY_SET:
            if (fitOk) c_.dosMemory.SetStrategy(uint8_t(call.bx));
            call.Finish(fitOk ? 0 : DOS_INVALID_FUNCTION, call.ax);
            return true;
        case DOS_STRATEGY_GET_UPPER_LINK: call.Finish(0, c_.dosMemory.UpperLinked() ? 1 : 0); return true;
        case DOS_STRATEGY_SET_UPPER_LINK: {
            const bool ok = call.bx <= 1 && c_.profile.upperMemoryBlocks;
            if (ok) c_.dosMemory.LinkUpperMemory(call.bx == 1);
            call.Finish(ok ? 0 : DOS_INVALID_FUNCTION, call.ax);
            return true;
        }
        default: call.Finish(DOS_INVALID_FUNCTION, call.ax); return true;
        }
    }
    default: return false;
    }
}

void Dos::Unsupported(uint8_t ah, uint16_t ax) {
    char text[96];
    snprintf(text, sizeof text, "INT 21h function %02Xh (AX=%04X) is not supported", ah, ax);
    c_.Fail(text);
}

}  // namespace pcsim::detail
