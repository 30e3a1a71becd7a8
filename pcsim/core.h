// Inside a pcsim machine: one of each component, wired together, and the
// addresses of the ROM and DOS's areas that they share.
#pragma once

#include <unicorn/unicorn.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pcsim/bios/keyboard_bios.h"
#include "pcsim/bios/video_bios.h"
#include "pcsim/dos/dos.h"
#include "pcsim/dos/dos_break.h"
#include "pcsim/dos/dos_console.h"
#include "pcsim/dos/dos_critical.h"
#include "pcsim/dos/dos_files.h"
#include "pcsim/dos/dos_memory.h"
#include "pcsim/dos/floppy_drives.h"
#include "pcsim/dos/loader.h"
#include "pcsim/hw/clock.h"
#include "pcsim/hw/cpu.h"
#include "pcsim/hw/crtc.h"
#include "pcsim/hw/pic.h"
#include "pcsim/hw/pit.h"
#include "pcsim/hw/speaker.h"
#include "pcsim/machine.h"
#include "platform/bios_data.h"
#include "platform/cpu_flags.h"
#include "platform/dos_attributes.h"
#include "platform/dos_errors.h"
#include "platform/timer.h"

namespace pcsim::detail {

constexpr uint32_t kMemorySize = 0x110000;  // 1 MiB + HMA
constexpr uint16_t kRomSegment = BIOS_ROM_SEGMENT;
constexpr uint16_t ROM_BASE = 0xE000;           // ROM image offset inside F000h
constexpr uint16_t kRootPsp = 0x0070;           // DOS's own PSP: parent of every program
constexpr uint16_t kIdleStackSegment = 0x0080;  // 0080:0000-03FF: the idle loop's stack
constexpr uint16_t kIdleStackTop = 0x03FE;
constexpr uint16_t kForegroundStackTop = 0x07FE;  // 0080:0400-07FF: host-issued interrupts
// DOS's list of lists (INT 21h 52h) at 0060:0010; the first MCB's segment is
// the word in front of it.
constexpr uint16_t kListSegment = 0x0060;
constexpr uint16_t kListOffset = 0x0010;
constexpr uint16_t kFirstMcb = 0x1100;
constexpr uint16_t kConventionalEnd = 0xA000;
// DOS's own block from 9FFFh over the video range: the conventional chain ends
// in front of it ('Z' there while upper memory is not linked), and through
// it the chain goes on into upper memory.
constexpr uint16_t kUpperLinkMcb = 0x9FFF;
constexpr uint16_t kUpperMcb = 0xC000;
constexpr uint16_t kUpperEnd = 0xF000;

// Services behind "int SVC_INTERRUPT; db id" in the ROM; rom_services.inc
// holds the same names for rom.asm, checked by the build.
constexpr uint8_t SVC_INTERRUPT = 0xFF;
enum Service : uint8_t {
    SVC_KEYBOARD = 1,        // INT 16h, non-blocking part
    SVC_KEYBOARD_READY = 2,  // ZF=0 when a key for the read in AH is there
    SVC_VIDEO = 3,
    SVC_DOS = 4,
    SVC_TERMINATE20 = 5,
    SVC_HOST_RETURN = 6,  // the foreground stub's interrupt came back
    SVC_EQUIPMENT = 7,    // INT 11h
    SVC_MEMORY_SIZE = 8,  // INT 12h
    SVC_IDLE28 = 9,
    SVC_SYSTEM = 10,        // INT 15h
    SVC_KEYBOARD_IRQ = 11,  // INT 09h: ZF=0 when the key was Ctrl-Break
    SVC_BREAK_DONE = 12,    // INT 09h after INT 1Bh: the BIOS stores 0000
    SVC_DOS_BREAK = 13,     // DOS's INT 1Bh: a Ctrl-Break for DOS's next check
    // INT 21h after a call that was not done: ZF clear when it stops for
    // INT 23h (BreakDue) or INT 24h (CriticalDue); else it waits for a key.
    SVC_BREAK_DUE = 14,
    SVC_BREAK_RETURNED = 15,  // INT 23h came back: end the program or go on
    SVC_CRITICAL_DUE = 16,
    SVC_CRITICAL_ENTER = 17,   // the registers INT 24h gets
    SVC_CRITICAL_ANSWER = 18,  // INT 24h came back with its answer in AL
    SVC_CRITICAL_RESULT = 19,  // the call's result; ZF clear: made again (Retry)
    SVC_CRITICAL_PROMPT = 20,  // DOS's INT 24h: the message and the question
    SVC_CRITICAL_KEY = 21,     // a key for the question: ZF clear while no answer
};

// Addresses the ROM image publishes in its table at F000:E000.
struct RomTable {
    uint16_t int08, int1c, int16, int10, int21, int20, int28, int11, int12, iretStub;
    uint16_t keyboardHlt, idle, foreground, int15, int09, dosHlt;
    uint16_t int1bDos, int23, int24;
};
static_assert(sizeof(RomTable) == 19 * 2, "the ROM's table is 19 words");
// Where each address lies in the table: rom.asm places every entry at the
// offset of the same name in rom_services.inc, which the build checks.
constexpr uint16_t ROM_TABLE_INT08 = offsetof(RomTable, int08);
constexpr uint16_t ROM_TABLE_INT1C = offsetof(RomTable, int1c);
constexpr uint16_t ROM_TABLE_INT16 = offsetof(RomTable, int16);
constexpr uint16_t ROM_TABLE_INT10 = offsetof(RomTable, int10);
constexpr uint16_t ROM_TABLE_INT21 = offsetof(RomTable, int21);
constexpr uint16_t ROM_TABLE_INT20 = offsetof(RomTable, int20);
constexpr uint16_t ROM_TABLE_INT28 = offsetof(RomTable, int28);
constexpr uint16_t ROM_TABLE_INT11 = offsetof(RomTable, int11);
constexpr uint16_t ROM_TABLE_INT12 = offsetof(RomTable, int12);
constexpr uint16_t ROM_TABLE_IRET_STUB = offsetof(RomTable, iretStub);
constexpr uint16_t ROM_TABLE_KEYBOARD_HLT = offsetof(RomTable, keyboardHlt);
constexpr uint16_t ROM_TABLE_IDLE = offsetof(RomTable, idle);
constexpr uint16_t ROM_TABLE_FOREGROUND = offsetof(RomTable, foreground);
constexpr uint16_t ROM_TABLE_INT15 = offsetof(RomTable, int15);
constexpr uint16_t ROM_TABLE_INT09 = offsetof(RomTable, int09);
constexpr uint16_t ROM_TABLE_DOS_HLT = offsetof(RomTable, dosHlt);
constexpr uint16_t ROM_TABLE_INT1B_DOS = offsetof(RomTable, int1bDos);
constexpr uint16_t ROM_TABLE_INT23 = offsetof(RomTable, int23);
constexpr uint16_t ROM_TABLE_INT24 = offsetof(RomTable, int24);

struct DosCall;

// Each component keeps its own state and reaches the others through the
// core; what stays here is the run loop (run_loop.cpp: the ROM's services to
// their components, time to the devices), the bus (ports.cpp), the ROM and
// the BIOS data area (bios.cpp) and the machine's API (machine.cpp).
struct Core {
    Core(const Profile& profile, std::filesystem::path drive);
    ~Core();

    Profile profile;
    std::vector<uint8_t> memory;
    Cpu cpu{*this, memory};
    Clock clock{cpu, profile.instructionsPerSecond};
    RomTable rom{};

    // --- run_loop.cpp: the run loop and the ROM's services
    bool inHostInterrupt = false;  // the CPU's registers are saved around a host-issued interrupt
    RunResult pending{};           // what a service decided (exit, resident, error)
    bool programRunning = false;
    uint64_t deadline = 0;                     // of the Execute in progress, 0: none
    uint64_t runLimit = 60 * kUnitsPerSecond;  // per Execute without a result; 0: none
    uint64_t refreshUnits = 0;                 // Run and Resume: TimeReached after this long
    uint64_t RunDeadline() const { return refreshUnits ? clock.Now() + refreshUnits : 0; }
    void StopWith(Stop stop, int code = 0, std::string error = {});
    void Fail(std::string error) { StopWith(Stop::Error, 0, std::move(error)); }
    // Runs guest code until a service stops it or the deadline (time units) passes.
    RunResult Execute(uint64_t deadline);
    bool TakePendingInterrupt(uint32_t linear, bool* blocked, bool* shadow);
    std::optional<RunResult> WaitInHalt(uint16_t cs, uint16_t ip, uint64_t now, uint64_t due);
    std::optional<RunResult> RunSlice(uint32_t linear, uint64_t now, uint64_t due, bool blocked, bool shadow);
    void RaiseDueTicks();  // the ticks due by now to the interrupt controller
    void EnterIdle();
    // With no program running: runs until the CPU is back in the idle loop
    // with no interrupt requested or in service.
    RunResult SettleIdle();
    void OnInterrupt(uint32_t vector);
    void OnService(uint8_t id);

    // --- ports.cpp: the devices on the bus
    Pic pic;
    Pit pit;
    Speaker speaker;
    Crtc crtc;
    uint8_t PortIn(uint16_t port);
    void PortOut(uint16_t port, uint8_t value);

    // --- bios.cpp: the ROM, the BIOS data area and INT 15h; the keyboard
    // and video services as components
    void LoadRom();
    void InitBiosData();
    uint8_t& Byte(uint16_t seg, uint16_t off) { return memory[(uint32_t(seg) << 4) + off]; }
    uint16_t Word(uint16_t seg, uint16_t off) const;
    void SetWord(uint16_t seg, uint16_t off, uint16_t value);
    void SystemService();  // INT 15h
    KeyboardBios keyboard{*this, memory};
    VideoBios video{*this};

    // --- DOS: INT 21h and the process (dos.cpp), its files, memory,
    // console input, Ctrl-Break and critical errors with the floppy drives;
    // the loader
    bool ownDrive = false;  // drive C: is a temporary directory, removed with the machine
    DosFiles files;
    DosMemory dosMemory;
    Dos dos{*this};
    DosConsole console{*this};
    DosBreak dosBreak{*this};
    FloppyDrives floppies{profile.floppyDrives};
    DosCritical critical{*this};
    Loader loader{*this};
    bool hostReturned = false;  // the host-issued interrupt came back to its stub
    uint16_t foregroundSs = kIdleStackSegment, foregroundSp = kForegroundStackTop;
};

// The registers of one INT 21h call, and how it ends: AX and the caller's
// carry from a DOS error code (0: success).
struct DosCall {
    Core& c;
    uint16_t ax, bx, cx, dx, ds, es, di;
    uint8_t ah, al;

    explicit DosCall(Core& core)
        : c(core),
          ax(core.cpu.Reg16(UC_X86_REG_AX)),
          bx(core.cpu.Reg16(UC_X86_REG_BX)),
          cx(core.cpu.Reg16(UC_X86_REG_CX)),
          dx(core.cpu.Reg16(UC_X86_REG_DX)),
          ds(core.cpu.Reg16(UC_X86_REG_DS)),
          es(core.cpu.Reg16(UC_X86_REG_ES)),
          di(core.cpu.Reg16(UC_X86_REG_DI)),
          ah(uint8_t(ax >> 8)),
          al(uint8_t(ax)) {}
    void Finish(int error, uint16_t resultAx) const {
        c.cpu.SetReg16(UC_X86_REG_AX, error ? uint16_t(error) : resultAx);
        c.cpu.SetCallerFlag(platform::FLAG_CF, error != 0);
        if (error) c.critical.NoteError(uint16_t(error));
    }
    std::string Name() const { return c.dos.ReadString(ds, dx); }
};

// DOS 8.3 form of one path component: upper case, name cut to 8, extension to 3.
std::string DosComponent(std::string_view component);
bool ValidHostComponent(std::string_view name);
// "NAME.EXT" -> 11 bytes blank-padded, '*' expanded to '?'.
std::string FcbPattern(std::string_view component);

}  // namespace pcsim::detail
