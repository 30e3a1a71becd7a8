// pcsim: a PC with our own BIOS and DOS, for deterministic tests of real-mode
// programs and for running them in a terminal.
//
// A Machine owns one guest: 1 MiB + HMA of memory, a CPU in real mode, the
// interrupt controller, timer, speaker, keyboard, text video and a DOS whose
// drive C: is a host directory. Everything that happens is a function of the
// calls made on it: virtual time is counted from executed guest instructions,
// so two runs of the same scenario give the same results and counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios_rom.h"
#include "platform/regs.h"

namespace pcsim {

// What kind of PC the machine is. The named presets are what the command line
// offers; tests may combine the fields freely.
struct Profile {
    uint8_t videoMode = 3;              // 3: colour text at B800h, 7: monochrome at B000h
    uint8_t rows = 25;                  // 25, 43 or 50
    bool egaInfo = true;                // answers INT 10h AH=12h BL=10h
    int displayCode = 8;                // INT 10h AX=1A00h active display code; -1: not answered
    uint8_t rowsByte = 0xFF;            // BIOS data byte 0084h; 0xFF: rows - 1 (0 on old adapters)
    uint8_t modelByte = BIOS_MODEL_AT;  // at BIOS_ROM_MODEL
    uint16_t signatureWord = 0;         // at BIOS_ROM_SIGNATURE
    bool enhancedKeyboard = true;       // INT 16h functions 05h, 10h, 11h, 12h exist
    uint8_t dosMajor = 5, dosMinor = 0;
    // Guest instructions per virtual second: the speed of the machine's processor
    // against its clock (timer, ticks, tones).
    uint64_t instructionsPerSecond = 10'000'000;
    // DOS manages the upper range C000h-EFFFh (as MS-DOS with DOS=UMB and an
    // upper memory manager): without it the conventional chain ends at A000h,
    // there is no upper chain and linking it (INT 21h 5803h) is refused.
    bool upperMemoryBlocks = true;
    // Floppy drives: 0, none (A: and B: are invalid drives); 1, one drive that
    // DOS gives both letters, B: being A:'s phantom (DOS asks for the other
    // diskette when a program turns from one letter to the other); 2, A: and
    // B. A drive holds no diskette (it is not ready) until InsertDiskette.
    uint8_t floppyDrives = 0;
    // DOS looks for a Ctrl-Break at every function even with BREAK OFF, as
    // FreeDOS's kernel does (MS-DOS then looks only in its console I/O).
    bool breakEveryCall = false;

    // "vga" (default), "mda", "ega-mda" (display code 1), "ega-mono" (code 7),
    // "cga-pc" (model FFh), "cga-xt" (FEh), "cga-xt2" (FBh), "compaq",
    // "vga43", "vga50", "oldbios" (no enhanced keyboard functions), "dos2",
    // "noumb" (a DOS without upper memory), "floppy" (one floppy drive, B:
    // its phantom), "floppies" (two floppy drives), "breakall" (Ctrl-Break
    // seen at every DOS function).
    static std::optional<Profile> Named(std::string_view name);
    static std::vector<std::string> Names();
};

enum class Stop {
    Exited,           // the program ended (INT 21h 4Ch, INT 20h); exitCode holds AL
    Resident,         // the program went resident (INT 21h 31h); exitCode holds AL
    WaitingForInput,  // the program waits for a key and none is queued: it halted in
                      // the BIOS read or DOS's console read, or asked 64 times in a row
                      // whether a key is there
    TimeReached,      // AdvanceTime/RunFor: the requested time has passed
    Error,            // unsupported service, CPU fault, load failure: see error
};

struct RunResult {
    Stop stop = Stop::Error;
    int exitCode = 0;
    std::string error;
    // How an Exited program ended, as INT 21h 4Dh gives it in AH: 0 normally,
    // 1 through Ctrl-Break (INT 23h), 2 through a critical error's Abort.
    uint8_t endType = 0;
};

const char* StopName(Stop stop);

// Registers for Interrupt(): the system's own register set, so that the
// host backend passes its caller's as they are. All fields go in and come
// back out; the flags going in are the caller's status flags (Interrupt
// gives IF and the always-one bit itself).
using Regs = platform::Regs;

struct Mcb {
    uint16_t segment;  // of the MCB itself; the block starts at segment + 1
    char type;         // 'M' or 'Z'
    uint16_t owner;    // PSP segment, 0 when free, 8 for DOS
    uint16_t size;     // paragraphs
    std::string name;  // up to 8 characters, NULs removed
};

// An entry of DOS's file table in use: a file or device that one handle or
// more (of any PSP) still refer to.
struct FileTableEntry {
    std::string dosPath;  // C:\DIR\NAME.EXT, or the device's name
    int references;       // handles that refer to it
};

struct Tone {
    double frequency;  // Hz: 1193181 / divisor
    double startMs;    // virtual milliseconds since boot
    double stopMs;     // < 0 while still sounding
};

struct RunOptions {
    bool upperMemory = false;              // load into the C000h-EFFFh range
    std::vector<std::string> environment;  // extra "NAME=value" entries
};

namespace detail {
struct Core;
}

class Machine {
public:
    explicit Machine(const Profile& profile = Profile{}, std::filesystem::path drive = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const Profile& GetProfile() const;

    // Drive C:. Without a directory given, the machine makes a private one and
    // removes it on destruction. Names are DOS names (case and 8.3 do not matter).
    const std::filesystem::path& DriveDirectory() const;
    void PutFile(std::string_view dosName, std::string_view bytes);
    void PutHostFile(std::string_view dosName, const std::filesystem::path& hostFile);
    std::optional<std::string> ReadFile(std::string_view dosName) const;
    // DOS attribute bits: 01h read-only, 02h hidden, 04h system (10h directory
    // comes from the host). Kept by the machine, not on the host file.
    void SetAttributes(std::string_view dosName, uint8_t attributes);
    // Bytes that writes may still add to files; nullopt: unlimited.
    void SetDiskSpace(std::optional<uint64_t> bytes);
    // A diskette in floppy drive unit (0 A:, 1 B:): a host directory, its
    // files as on drive C:. Write-protected, every write DOS tries on it is
    // a critical error. Without a diskette the drive is not ready.
    void InsertDiskette(int unit, std::filesystem::path directory, bool writeProtected = false);
    void EjectDiskette(int unit);

    // Programs. commandTail is stored as DOS stores it (" a b": leading blank
    // included). The program path is a DOS path on C:.
    RunResult Run(std::string_view program, std::string_view commandTail = {}, const RunOptions& options = {});
    // Continue the program after WaitingForInput (or TimeReached).
    RunResult Resume();
    bool ProgramRunning() const;  // a program was started and has not ended
    uint16_t CurrentPsp() const;
    // Everything written to handles 1 and 2 since the last TakeOutput.
    std::string TakeOutput();
    const std::string& Output() const;

    // Time. Runs the current program (or the idle loop) for that long; timer
    // interrupts are delivered through the IVT on the way. With no program
    // running, it returns once the interrupt handlers have finished.
    RunResult AdvanceTime(double milliseconds);
    RunResult AdvanceTicks(uint32_t ticks);
    double VirtualMs() const;
    uint64_t Ticks() const;  // timer interrupts raised since boot
    // Advance the clock without running guest code; pending timer interrupts
    // are delivered the next time guest code runs.
    void Spend(uint64_t instructions);
    // The same up to the moment the next timer tick is due (host code that halts).
    void SpendUntilNextTick();
    // With no program running: deliver timer interrupts that are due, running
    // their handlers (the BIOS's and any hooks) to the end.
    void ServeInterrupts();

    // Keyboard. PressKey stores now (lost when the buffer is full, as on a
    // PC); QueueKeys types keys as the buffer has room, the first after the
    // given number of ticks. A queued 0000 (the code the BIOS stores for
    // it) is a Ctrl-Break, as PressCtrlBreak gives it.
    void PressKey(uint16_t keyCode);
    void QueueKeys(const std::vector<uint16_t>& keyCodes, uint32_t afterTicks = 0);
    size_t QueuedKeys() const;
    void SetShiftFlags(uint8_t flags17, uint8_t flags18 = 0);
    // Ctrl-Break as the keyboard gives it: the keyboard interrupt empties the
    // key buffer, sets the break flag, calls INT 1Bh and stores 0000. It is
    // taken the next time guest code runs with interrupts enabled. DOS's
    // note of a break taken while no program runs is dropped when Run
    // starts one (as the prompt that read it would).
    void PressCtrlBreak();
    // Takes DOS's note of a Ctrl-Break (set by its INT 1Bh) for a caller
    // that answers the break itself, so that DOS's next call does not echo
    // ^C for it a second time. Returns whether there was one.
    bool TakeDosBreak();

    // A software interrupt issued as a foreground program would: "int n" in
    // a ROM stub, so that hooks in the IVT see it. The flags are in.flags
    // with IF set as interruptsEnabled says (a program that calls with
    // interrupts enabled, unless a host keeps them off).
    // Throws std::runtime_error when it does not come back (it waits for a
    // key with none queued, ends the program, or hits an error).
    Regs Interrupt(uint8_t vector, const Regs& in, bool interruptsEnabled = true);
    // Issue interrupts on this stack (default: one of their own in DOS's area).
    void SetForegroundStack(uint16_t ss, uint16_t sp);

    // Screen: the active page of text video memory.
    int Rows() const;
    int Columns() const;
    std::string ScreenLine(int row) const;  // CP437 bytes, trailing blanks kept
    std::vector<std::string> ScreenText() const;
    uint8_t AttributeAt(int row, int column) const;
    uint8_t CharAt(int row, int column) const;
    // Cursor as the CRT controller shows it: row, column, and whether hidden.
    struct Cursor {
        int row, column;
        bool visible;
        uint16_t shape;
    };
    Cursor GetCursor() const;

    // Guest memory and ports.
    uint8_t* Memory();
    const uint8_t* Memory() const;
    static uint32_t Linear(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 4) + off; }
    uint8_t PeekByte(uint16_t seg, uint16_t off) const;
    uint16_t PeekWord(uint16_t seg, uint16_t off) const;
    void PokeByte(uint16_t seg, uint16_t off, uint8_t value);
    void PokeWord(uint16_t seg, uint16_t off, uint16_t value);
    // Host writes of code: the CPU forgets what it translated there.
    void WriteMemory(uint32_t linear, const void* data, size_t bytes);
    std::vector<uint8_t> ReadMemory(uint32_t linear, size_t bytes) const;
    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);

    std::vector<Mcb> Mcbs() const;  // conventional chain, then the upper chain
    std::vector<FileTableEntry> OpenFiles() const;
    const std::vector<Tone>& Tones() const;
    uint32_t Bells() const;  // BEL characters written through the BIOS

    uint64_t Instructions() const;  // guest instructions executed
    uint64_t VideoStores() const;   // guest stores into B000h-BFFFh
    // Stores that a host made into video memory in the guest's place (the
    // platform backend), so that they count the same.
    void AddVideoStores(uint64_t stores);

    // A run, resume, interrupt or time advance that has no result after this
    // much virtual time ends with an error (default 60 s; 0: no limit).
    void SetRunLimit(double virtualSeconds);

    // Ticks and tones follow the wall clock instead of executed instructions
    // (the terminal front end): a one-second wait takes one second.
    void SetRealTime(bool on);
    // Run and Resume come back with TimeReached after at most this much time
    // while the program runs on, so that a front end can show the screen and
    // pass keys meanwhile (the program continues with Resume or AdvanceTime);
    // 0 (the default): only with a result.
    void SetRefreshInterval(double milliseconds);

    // A guest scratch area that DOS does not hand out (64 KiB at 0100:0000),
    // for hosts that pass buffers to services.
    static constexpr uint16_t kScratchSegment = 0x0100;

private:
    std::unique_ptr<detail::Core> core_;
};

// Runs the program on m like Machine::Run, but while it waits for input with
// nothing queued, time goes on (so that its own timeouts can fire), up to
// idleLimitMs of virtual time in all; then the result is WaitingForInput.
RunResult RunLettingTimePass(Machine& m, std::string_view program, std::string_view commandTail = {},
                             double idleLimitMs = 10000);

// Runs one program on a fresh machine: the host file is put on C: under its
// own name and started with the command tail, with the keys queued. While it
// waits for input with nothing queued, time goes on (so its own timeouts can
// fire), up to idleLimitMs of virtual time in all; then the result is
// WaitingForInput.
struct ProgramResult {
    RunResult run;
    std::string output;  // handles 1 and 2
};
ProgramResult RunProgram(const std::filesystem::path& hostExe, std::string_view commandTail = {},
                         const Profile& profile = Profile{}, const std::vector<uint16_t>& keys = {},
                         double idleLimitMs = 10000);

}  // namespace pcsim
