// The public face of a machine: boot, programs, time, keys, screen, memory.
#include "pcsim/machine.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>

#include "pcsim/core.h"

namespace pcsim {
namespace fs = std::filesystem;
using detail::Core;

const char* StopName(Stop stop) {
    switch (stop) {
    case Stop::Exited: return "exited";
    case Stop::Resident: return "resident";
    case Stop::WaitingForInput: return "waiting for input";
    case Stop::TimeReached: return "time reached";
    case Stop::Error: return "error";
    }
    return "?";
}

// Each branch starts from the default Profile and changes only the fields in which its preset
// differs, so a new field with a sensible default needs no edit here. Names match exactly, case
// included. An empty name counts as "vga", and an unknown one gives nullopt.
std::optional<Profile> Profile::Named(std::string_view name) {
    Profile p;
    if (name == "vga" || name.empty()) return p;
    if (name == "mda") {
        p.videoMode = 7;
        p.egaInfo = false;
        p.displayCode = -1;
        p.modelByte = BIOS_MODEL_XT;
        return p;
    }
    if (name == "ega-mda" || name == "ega-mono") {
        // Only the display code tells these two apart from "vga"; the video mode stays 3.
        p.displayCode = name == "ega-mda" ? 1 : 7;
        return p;
    }
    if (name == "cga-pc" || name == "cga-xt" || name == "cga-xt2") {
        p.egaInfo = false;
        p.displayCode = -1;
        p.modelByte = name == "cga-pc" ? BIOS_MODEL_PC : name == "cga-xt" ? BIOS_MODEL_XT : BIOS_MODEL_XT_LATER;
        p.enhancedKeyboard = false;
        return p;
    }
    if (name == "compaq") {
        p.egaInfo = false;
        p.displayCode = -1;
        p.signatureWord = BIOS_SIGNATURE_CO;
        return p;
    }
    if (name == "vga43" || name == "vga50") {
        // rowsByte keeps its 0xFF, so BIOS byte 0084h is derived from this count: 42 for 43 rows,
        // 49 for 50.
        p.rows = name == "vga43" ? 43 : 50;
        return p;
    }
    if (name == "oldbios") {
        p.enhancedKeyboard = false;
        return p;
    }
    if (name == "dos2") {
        p.dosMajor = 2;
        p.dosMinor = 11;
        return p;
    }
    if (name == "noumb") {
        p.upperMemoryBlocks = false;
        return p;
    }
    if (name == "breakall") {
        p.breakEveryCall = true;
        return p;
    }
    if (name == "floppy" || name == "floppies") {
        p.floppyDrives = name == "floppy" ? 1 : 2;
        return p;
    }
    return std::nullopt;
}

// Kept by hand beside Named: a preset added there has to be entered here too, or it works without
// being listed.
std::vector<std::string> Profile::Names() {
    return {"vga",   "mda",   "ega-mda", "ega-mono", "cga-pc", "cga-xt", "cga-xt2",  "compaq",
            "vga43", "vga50", "oldbios", "dos2",     "noumb",  "floppy", "floppies", "breakall"};
}

namespace detail {

namespace {

// Only makes up a path; the Core constructor creates the directory. The process id separates
// concurrent processes, the random number several machines within one process.
fs::path TemporaryDrive() {
    std::random_device rd;
    return fs::temp_directory_path() / ("pcsim-c-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// ownDrive has to come before files, because it tests dir before dir is moved away and because the
// initialiser of files reads it.
Core::Core(const Profile& p, fs::path dir)
    : profile(p),
      memory(kMemorySize, 0),
      ownDrive(dir.empty()),
      files(*this, ownDrive ? TemporaryDrive() : std::move(dir)),
      dosMemory(*this) {
    // Accepts a directory that already exists, and throws when it cannot make one, which ends
    // construction.
    fs::create_directories(files.Drive());
    LoadRom();
    InitBiosData();
    dos.Init();
    // Leaves the CPU in the idle state that Finish also restores after a program, so time can
    // advance before anything has been run.
    EnterIdle();
}

// Only a drive the machine made for itself is deleted; a directory given by the caller keeps its
// files. The error_code form is used so that a failed removal does not throw out of a destructor.
Core::~Core() {
    if (ownDrive) {
        std::error_code ec;
        fs::remove_all(files.Drive(), ec);
    }
}

}  // namespace detail

Machine::Machine(const Profile& profile, fs::path drive) : core_(std::make_unique<Core>(profile, std::move(drive))) {}

// Defined here because Core is an incomplete type in machine.h, and unique_ptr needs the full type
// to delete it.
Machine::~Machine() = default;

const Profile& Machine::GetProfile() const { return core_->profile; }
const fs::path& Machine::DriveDirectory() const { return core_->files.Drive(); }

void Machine::PutFile(std::string_view dosName, std::string_view bytes) {
    fs::path host;
    std::string dos;
    // Resolve returns 0 on success and fills in both the host path and the DOS path; only the host
    // path is needed here.
    if (core_->files.Resolve(std::string(dosName), &host, &dos) != 0)
        throw std::runtime_error("pcsim: bad DOS file name " + std::string(dosName));
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The source is read to its end before PutFile truncates the target, so a file copied onto itself
// keeps its contents.
void Machine::PutHostFile(std::string_view dosName, const fs::path& hostFile) {
    std::ifstream in(hostFile, std::ios::binary);
    if (!in) throw std::runtime_error("pcsim: cannot read " + hostFile.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    PutFile(dosName, bytes);
}

// A bad name and a file that cannot be opened both give nullopt; an empty file gives an empty
// string.
std::optional<std::string> Machine::ReadFile(std::string_view dosName) const {
    fs::path host;
    std::string dos;
    if (core_->files.Resolve(std::string(dosName), &host, &dos) != 0) return std::nullopt;
    std::ifstream in(host, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The attributes are filed under the DOS path that Resolve produces, not under the spelling the
// caller used. A name that does not resolve is ignored, where PutFile would throw.
void Machine::SetAttributes(std::string_view dosName, uint8_t attributes) {
    fs::path host;
    std::string dos;
    if (core_->files.Resolve(std::string(dosName), &host, &dos) == 0) core_->files.KeepAttributes(dos, attributes);
}

void Machine::SetDiskSpace(std::optional<uint64_t> bytes) { core_->files.SetDiskSpace(bytes); }

void Machine::InsertDiskette(int unit, fs::path directory, bool writeProtected) {
    // The limit is the profile's drive count: with one floppy drive only unit 0 is accepted,
    // although DOS gives that drive both letters.
    if (unit < 0 || unit >= core_->profile.floppyDrives)
        throw std::runtime_error("pcsim: no floppy drive " + std::to_string(unit));
    fs::create_directories(directory);
    core_->floppies.Insert(unit, detail::Diskette{std::move(directory), writeProtected});
}

void Machine::EjectDiskette(int unit) {
    if (unit >= 0 && unit < 2) core_->floppies.Eject(unit);
}

namespace {

// Results of Run, Resume and AdvanceTo pass through here. WaitingForInput and TimeReached leave
// the program in place to be continued; the other three end it and put the CPU back into its idle
// state.
RunResult Finish(Core& c, RunResult r) {
    if (r.stop == Stop::Exited || r.stop == Stop::Resident || r.stop == Stop::Error) {
        if (r.stop == Stop::Error && c.programRunning) {
            // The program cannot go on: end it as DOS would after a fatal error.
            c.files.CloseAllHandles(c.dos.CurrentPsp());
            // Handles and memory are both released by the current PSP, so the root PSP may be set
            // only after the two calls.
            c.dosMemory.FreeOwnedBy(c.dos.CurrentPsp());
            c.dos.SetCurrentPsp(detail::kRootPsp);
        }
        c.programRunning = false;
        c.dosMemory.EndLoadingHigh();
        c.EnterIdle();
    }
    return r;
}

}  // namespace

// Interrupts already due are served first, so that their handlers run in the idle machine and not
// inside the new program.
RunResult Machine::Run(std::string_view program, std::string_view commandTail, const RunOptions& options) {
    if (core_->programRunning) return RunResult{Stop::Error, 0, "a program is already running"};
    ServeInterrupts();
    core_->dosBreak.TakeNote();  // pressed before the program: its caller's
    // Load gives a result only when it fails; an empty optional means that the program is ready to
    // execute.
    if (std::optional<RunResult> error = core_->loader.Load(std::string(program), commandTail, options))
        return Finish(*core_, *error);
    return Finish(*core_, core_->Execute(core_->RunDeadline()));
}

RunResult Machine::Resume() { return Finish(*core_, core_->Execute(core_->RunDeadline())); }

bool Machine::ProgramRunning() const { return core_->programRunning; }
uint16_t Machine::CurrentPsp() const { return core_->dos.CurrentPsp(); }

std::string Machine::TakeOutput() {
    std::string out;
    // The swap hands over the text and empties DOS's buffer in one step, so the next call returns
    // only what was written since.
    out.swap(core_->dos.Output());
    return out;
}

const std::string& Machine::Output() const { return core_->dos.Output(); }

namespace {

// Time advanced with no program running ends with the interrupt handlers
// finished, so that what runs next (a program, a host-issued interrupt)
// never cuts into one.
RunResult AdvanceTo(Core& c, uint64_t deadline) {
    RunResult r = Finish(c, c.Execute(deadline));
    // The result of settling matters only when it is an error; otherwise the caller still gets
    // TimeReached, even if the handlers ran past the deadline.
    if (r.stop == Stop::TimeReached && !c.programRunning) {
        RunResult settled = c.SettleIdle();
        if (settled.stop == Stop::Error) return settled;
    }
    return r;
}

}  // namespace

RunResult Machine::AdvanceTime(double milliseconds) {
    uint64_t units = uint64_t(milliseconds * double(detail::kUnitsPerSecond) / 1000.0);
    // At least one unit, so that a request of zero, or one that truncates to zero, still sets a
    // deadline ahead of the present.
    return AdvanceTo(*core_, core_->clock.Now() + std::max<uint64_t>(units, 1));
}

RunResult Machine::AdvanceTicks(uint32_t ticks) {
    Core& c = *core_;
    // Up to the last tick, and a little after it so that its handler has run.
    uint64_t target = detail::Clock::TickTime(c.clock.Ticks() + ticks) + 2000;
    // With ticks 0 the target lies just after the last tick and may have passed already; the
    // maximum keeps the deadline in the future.
    return AdvanceTo(c, std::max(target, c.clock.Now() + 1));
}

double Machine::VirtualMs() const { return core_->clock.NowMs(); }
uint64_t Machine::Ticks() const { return core_->clock.Ticks(); }

void Machine::Spend(uint64_t instructions) {
    core_->clock.Skip(instructions);
    core_->RaiseDueTicks();
}

void Machine::SpendUntilNextTick() {
    Core& c = *core_;
    uint64_t due = detail::Clock::TickTime(c.clock.Ticks() + 1), now = c.clock.Now();
    // With the next tick due at 5000 and the clock at 4200, this skips 800 units. If the tick is
    // already due, one unit is skipped, so the clock still moves. In real-time mode the wall clock
    // decides and nothing is skipped.
    if (!c.clock.RealTime()) c.clock.Skip(due > now ? due - now : 1);
    c.RaiseDueTicks();
}

void Machine::ServeInterrupts() {
    Core& c = *core_;
    // SettleIdle is meant for the idle CPU; a running program takes its interrupts as it executes.
    if (c.programRunning) return;
    c.RaiseDueTicks();
    // The idle CPU is always left settled, so with nothing requested or in
    // service there is nothing to do.
    if (c.pic.isr == 0 && c.pic.Pending() < 0) return;
    RunResult r = c.SettleIdle();
    if (r.stop == Stop::Error) throw std::runtime_error("pcsim: " + r.error);
}

void Machine::PressKey(uint16_t keyCode) { core_->keyboard.StoreKey(keyCode); }

void Machine::PressCtrlBreak() { core_->keyboard.PressBreak(); }

bool Machine::TakeDosBreak() { return core_->dosBreak.TakeNote(); }

// The keys share one due tick and keep their order. Feeding at once lets keys that are already due
// enter the buffer before any guest code runs.
void Machine::QueueKeys(const std::vector<uint16_t>& keyCodes, uint32_t afterTicks) {
    uint64_t due = core_->clock.Ticks() + afterTicks;
    for (uint16_t k : keyCodes) core_->keyboard.Queue(k, due);
    core_->keyboard.FeedQueuedKeys();
}

size_t Machine::QueuedKeys() const { return core_->keyboard.Queued(); }

void Machine::SetShiftFlags(uint8_t flags17, uint8_t flags18) {
    core_->Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS) = flags17;
    core_->Byte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS_2) = flags18;
}

// The new stack is only noted here; Interrupt loads it into SS:SP at its next call.
void Machine::SetForegroundStack(uint16_t ss, uint16_t sp) {
    core_->foregroundSs = ss;
    core_->foregroundSp = sp;
}

namespace {

// The registers an interrupt from the host takes and gives back, besides FLAGS.
constexpr std::pair<int, uint16_t Regs::*> kInterruptRegs[] = {
    {UC_X86_REG_AX, &Regs::ax}, {UC_X86_REG_BX, &Regs::bx}, {UC_X86_REG_CX, &Regs::cx},
    {UC_X86_REG_DX, &Regs::dx}, {UC_X86_REG_SI, &Regs::si}, {UC_X86_REG_DI, &Regs::di},
    {UC_X86_REG_BP, &Regs::bp}, {UC_X86_REG_DS, &Regs::ds}, {UC_X86_REG_ES, &Regs::es},
};

}  // namespace

// Borrows the CPU for one call: the present context is saved, the caller's registers are loaded,
// and execution starts at a ROM stub that issues the interrupt. Afterwards the results are read
// and the old context is put back, so a suspended program or the idle loop carries on where it
// was.
Regs Machine::Interrupt(uint8_t vector, const Regs& in, bool interruptsEnabled) {
    Core& c = *core_;
    c.cpu.SaveContext();
    // The halt state is saved separately from the context, because Wake below clears it and a CPU
    // that was halted must be halted again afterwards.
    const detail::Cpu::Halt wasHalted = c.cpu.HaltState();
    for (auto [reg, field] : kInterruptRegs) c.cpu.SetReg16(reg, in.*field);
    // IF comes from the parameter alone, whatever in.flags holds: flags 0203h with
    // interruptsEnabled false become 0003h.
    const uint16_t flags = uint16_t((in.flags & ~platform::FLAG_IF) | (interruptsEnabled ? platform::FLAG_IF : 0));
    c.cpu.SetFlags(flags | platform::FLAG_ALWAYS_ONE);
    c.cpu.SetReg16(UC_X86_REG_SS, c.foregroundSs);
    c.cpu.SetReg16(UC_X86_REG_SP, c.foregroundSp);
    c.cpu.SetReg16(UC_X86_REG_CS, detail::kRomSegment);
    // The stubs stand five bytes apart, one for each vector: INT 21h is number 33, so its stub
    // starts 165 bytes after the first. The spacing must agree with the ROM's layout.
    c.cpu.SetReg16(UC_X86_REG_IP, uint16_t(c.rom.foreground + 5 * vector));
    c.cpu.Wake();
    // Cleared before the run and tested after it: this flag, not the stop reason, tells whether
    // the interrupt came back.
    c.hostReturned = false;
    // With no deadline the CPU runs until the stub's interrupt comes back, or
    // the program ends, an error stops it, or it waits for a key none queued.
    c.inHostInterrupt = true;
    RunResult r = c.Execute(0);
    c.inHostInterrupt = false;
    Regs out;
    // The registers must be read before RestoreContext overwrites them.
    for (auto [reg, field] : kInterruptRegs) out.*field = c.cpu.Reg16(reg);
    out.flags = uint16_t(c.cpu.Flags());
    c.cpu.RestoreContext();
    c.cpu.SetHaltState(wasHalted);
    bool returned = c.hostReturned;
    c.hostReturned = false;
    // Thrown only after the context and halt state are restored, so a caller that catches it finds
    // the CPU registers as they were before the call.
    if (!returned)
        throw std::runtime_error("pcsim: interrupt " + std::to_string(vector) + " did not return: " + StopName(r.stop) +
                                 (r.error.empty() ? "" : ": " + r.error));
    return out;
}

int Machine::Rows() const { return core_->profile.rows; }
// Read from the BIOS data area, so it follows a mode set by the guest, whereas Rows is fixed by
// the profile.
int Machine::Columns() const { return core_->Word(BDA_SEGMENT, BDA_COLUMNS); }

// A cell is two bytes, the character first and then its attribute. With 80 columns, row 1, column
// 2 is at byte (80 + 2) * 2 = 164 of the page, and its attribute at 165. Row and column must lie
// on the screen.
uint8_t Machine::CharAt(int row, int column) const {
    uint32_t a = (uint32_t(core_->video.Segment()) << 4) + uint32_t((row * Columns() + column) * 2);
    return core_->memory[a];
}

uint8_t Machine::AttributeAt(int row, int column) const {
    uint32_t a = (uint32_t(core_->video.Segment()) << 4) + uint32_t((row * Columns() + column) * 2);
    return core_->memory[a + 1];
}

std::string Machine::ScreenLine(int row) const {
    std::string s;
    for (int c = 0; c < Columns(); c++) s += char(CharAt(row, c));
    return s;
}

std::vector<std::string> Machine::ScreenText() const {
    std::vector<std::string> out;
    for (int r = 0; r < Rows(); r++) out.push_back(ScreenLine(r));
    return out;
}

Machine::Cursor Machine::GetCursor() const {
    const detail::Crtc& crtc = core_->crtc;
    // Both CRTC addresses count character cells, so the difference is the position within the
    // displayed page: cursor 2213 with start 2048 gives 165, which at 80 columns is row 2, column
    // 5.
    int pos = crtc.Pair(CRTC_CURSOR_HIGH) - crtc.Pair(CRTC_START_HIGH);
    uint16_t shape = crtc.Pair(CRTC_CURSOR_START);
    const uint8_t start = crtc.Register(CRTC_CURSOR_START), end = crtc.Register(CRTC_CURSOR_END);
    // The cursor is hidden either by its off bit or by a start line below its end line, such as
    // start 7 with end 6.
    bool visible = !(start & CRTC_CURSOR_OFF) && (start & CRTC_SCAN_LINE_BITS) <= (end & CRTC_SCAN_LINE_BITS);
    // The guest can write the column count, and a zero there would divide by zero below.
    int cols = Columns() ? Columns() : 80;
    return Cursor{pos / cols, pos % cols, visible, shape};
}

uint8_t* Machine::Memory() { return core_->memory.data(); }
const uint8_t* Machine::Memory() const { return core_->memory.data(); }
// The address does not wrap at 1 MiB: FFFF:FFFF is 10FFEFh, inside the HMA that the memory array
// includes.
uint8_t Machine::PeekByte(uint16_t seg, uint16_t off) const { return core_->memory[Linear(seg, off)]; }
// The offset of the high byte wraps within the segment: a word at offset FFFFh takes its high byte
// from offset 0, not from the next linear address. PokeWord stores the same way.
uint16_t Machine::PeekWord(uint16_t seg, uint16_t off) const {
    return uint16_t(PeekByte(seg, off) | PeekByte(seg, uint16_t(off + 1)) << 8);
}
// Stores without telling the CPU, so changes to guest code belong in WriteMemory, which flushes
// the translations.
void Machine::PokeByte(uint16_t seg, uint16_t off, uint8_t value) { core_->memory[Linear(seg, off)] = value; }
void Machine::PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
    PokeByte(seg, off, uint8_t(value));
    PokeByte(seg, uint16_t(off + 1), uint8_t(value >> 8));
}

void Machine::WriteMemory(uint32_t linear, const void* data, size_t bytes) {
    // This check comes first so that the subtraction below cannot wrap around. A write that runs
    // past the end of memory is cut short there.
    if (linear >= detail::kMemorySize) return;
    bytes = std::min<size_t>(bytes, detail::kMemorySize - linear);
    std::memcpy(&core_->memory[linear], data, bytes);
    core_->cpu.FlushCode(linear, uint32_t(linear + bytes));
}

// Gives fewer bytes than asked for when the range crosses the end of memory, and none when it
// starts beyond it, so callers should go by the size of the result.
std::vector<uint8_t> Machine::ReadMemory(uint32_t linear, size_t bytes) const {
    if (linear >= detail::kMemorySize) return {};
    bytes = std::min<size_t>(bytes, detail::kMemorySize - linear);
    return std::vector<uint8_t>(core_->memory.begin() + linear, core_->memory.begin() + linear + long(bytes));
}

uint8_t Machine::In(uint16_t port) { return core_->PortIn(port); }
void Machine::Out(uint16_t port, uint8_t value) { core_->PortOut(port, value); }

std::vector<Mcb> Machine::Mcbs() const {
    // Unlinked, the conventional chain ends in front of DOS's block at 9FFFh,
    // from which the upper chain goes on.
    std::vector<Mcb> out = core_->dosMemory.Chain(detail::kFirstMcb);
    // When the chains are linked, the first walk has already gone on into upper memory, and
    // appending the upper chain would list its blocks twice. A last segment below the link block
    // shows that the walk stopped short of it.
    if (core_->profile.upperMemoryBlocks && (out.empty() || out.back().segment < detail::kUpperLinkMcb)) {
        std::vector<Mcb> upper = core_->dosMemory.Chain(detail::kUpperLinkMcb);
        out.insert(out.end(), upper.begin(), upper.end());
    }
    return out;
}

// Table slots without references are left out, so a position in the result is not the slot's
// number in DOS's table.
std::vector<FileTableEntry> Machine::OpenFiles() const {
    std::vector<FileTableEntry> out;
    for (const detail::OpenFile& f : core_->files.Table())
        if (f.refs > 0) out.push_back({f.dosPath, f.refs});
    return out;
}

const std::vector<Tone>& Machine::Tones() const { return core_->speaker.Tones(); }
uint32_t Machine::Bells() const { return core_->video.Bells(); }
uint64_t Machine::Instructions() const { return core_->cpu.Executed(); }
uint64_t Machine::VideoStores() const { return core_->cpu.VideoStores(); }
void Machine::AddVideoStores(uint64_t stores) { core_->cpu.AddVideoStores(stores); }

void Machine::SetRunLimit(double virtualSeconds) {
    core_->runLimit = uint64_t(virtualSeconds * double(detail::kUnitsPerSecond));
}

void Machine::SetRefreshInterval(double milliseconds) {
    // The fraction is dropped, so an interval shorter than one unit becomes 0, which means no
    // interval.
    core_->refreshUnits = uint64_t(milliseconds * double(detail::kUnitsPerSecond) / 1000.0);
}

void Machine::SetRealTime(bool on) { core_->clock.SetRealTime(on); }

RunResult RunLettingTimePass(Machine& m, std::string_view program, std::string_view commandTail, double idleLimitMs) {
    RunResult r = m.Run(program, commandTail);
    constexpr double kStepMs = 250;
    // The idle total covers the whole run and is not reset when the program gets going again. It
    // grows in whole steps, so a limit of 600 ms allows three of them, 750 ms.
    for (double idle = 0; r.stop == Stop::WaitingForInput && idle < idleLimitMs; idle += kStepMs) {
        r = m.AdvanceTime(kStepMs);
        // Time passing is not a result in itself: the program is resumed until it waits again,
        // which starts another round, or ends. The time Resume takes is not added to the idle
        // total.
        if (r.stop == Stop::TimeReached) r = m.Resume();
    }
    return r;
}

ProgramResult RunProgram(const fs::path& hostExe, std::string_view commandTail, const Profile& profile,
                         const std::vector<uint16_t>& keys, double idleLimitMs) {
    Machine m(profile);
    // The host name is turned into a DOS name once, and that same name is used both to store the
    // file and to start it.
    std::string name = detail::DosComponent(hostExe.filename().string());
    m.PutHostFile(name, hostExe);
    // Queued before the start, so that the program finds keys at its first read instead of
    // stopping to wait.
    if (!keys.empty()) m.QueueKeys(keys);
    ProgramResult result;
    result.run = RunLettingTimePass(m, "C:\\" + name, commandTail, idleLimitMs);
    result.output = m.TakeOutput();
    return result;
}

}  // namespace pcsim
