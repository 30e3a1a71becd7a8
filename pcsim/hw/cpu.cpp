// The CPU: Unicorn in 16-bit real mode, stepped in slices of counted
// instructions. Software interrupts are done here as the CPU does them (push
// FLAGS, CS, IP; clear IF and TF; jump through the IVT) so that guest programs
// can hook and chain any vector; "int 0FFh" inside the ROM segment reaches a
// host service instead. Timer interrupts are delivered between slices.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>

#include "pcsim/core.h"
#include "platform/cpu_flags.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_IF;
using platform::FLAG_TF;
constexpr uint64_t kNever = 0x200000;  // an address no code runs at
constexpr uint64_t kMaxSlice = 2'000'000;
constexpr size_t kBlockCacheSize = 1 << 16;
// Translations before the CPU is renewed: a few MB of its code buffer.
constexpr uint64_t kTranslationsPerRenewal = 20'000;

// Opcodes the interrupt logic looks at: STI, POP SS and MOV Sreg, r/m16 hold
// the next interrupt off for one instruction (with MOV, when its ModRM reg
// field names SS); HLT waits for one.
constexpr uint8_t kOpSti = 0xFB, kOpPopSs = 0x17, kOpMovSreg = 0x8E, kOpHlt = 0xF4;
constexpr uint8_t kSregSs = 2;

void BlockHook(uc_engine*, uint64_t address, uint32_t size, void* user) {
    static_cast<Core*>(user)->OnBlock(address, size);
}
void InterruptHook(uc_engine*, uint32_t vector, void* user) { static_cast<Core*>(user)->OnInterrupt(vector); }
uint32_t InHook(uc_engine*, uint32_t port, int size, void* user) {
    auto* core = static_cast<Core*>(user);
    uint32_t value = 0;
    for (int i = 0; i < size; i++) value |= uint32_t(core->PortIn(uint16_t(port + i))) << (8 * i);
    return value;
}
void OutHook(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
    auto* core = static_cast<Core*>(user);
    for (int i = 0; i < size; i++) core->PortOut(uint16_t(port + i), uint8_t(value >> (8 * i)));
}
// Called for each new link between translated blocks, which is once for
// each block translated.
void TranslationHook(uc_engine*, uc_tb*, uc_tb*, void* user) { static_cast<Core*>(user)->OnTranslation(); }
void VideoWriteHook(uc_engine*, uc_mem_type, uint64_t, int, int64_t, void* user) {
    static_cast<Core*>(user)->videoStores++;
}

}  // namespace

void Core::InitCpu() {
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) throw std::runtime_error("pcsim: uc_open failed");
    uc_mem_map_ptr(uc, 0, kMemorySize, UC_PROT_ALL, memory.data());
    blockCache.assign(kBlockCacheSize, BlockEntry{});
    // Every hook is installed before the first start.
    uc_hook h;
    uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(BlockHook), this, 1, 0);
    uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(InterruptHook), this, 1, 0);
    uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(InHook), this, 1, 0, UC_X86_INS_IN);
    uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(OutHook), this, 1, 0, UC_X86_INS_OUT);
    uc_hook_add(uc, &h, UC_HOOK_EDGE_GENERATED, reinterpret_cast<void*>(TranslationHook), this, 1, 0);
    uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(VideoWriteHook), this, 0xB0000, 0xBFFFF);
}

uint16_t Core::Reg16(int reg) const {
    uint16_t v = 0;
    uc_reg_read(uc, reg, &v);
    return v;
}

void Core::SetReg16(int reg, uint16_t value) { uc_reg_write(uc, reg, &value); }

uint32_t Core::Flags() const {
    uint32_t f = 0;
    uc_reg_read(uc, UC_X86_REG_EFLAGS, &f);
    return f;
}

void Core::SetFlags(uint32_t flags) { uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags); }

void Core::Push(uint16_t value) {
    uint16_t sp = uint16_t(Reg16(UC_X86_REG_SP) - 2);
    SetReg16(UC_X86_REG_SP, sp);
    SetWord(Reg16(UC_X86_REG_SS), sp, value);
}

void Core::EnterVector(uint8_t vector) {
    uint32_t flags = Flags();
    Push(uint16_t(flags));
    Push(Reg16(UC_X86_REG_CS));
    Push(Reg16(UC_X86_REG_IP));
    SetFlags(flags & ~uint32_t(FLAG_IF | FLAG_TF));
    SetReg16(UC_X86_REG_CS, Word(0, uint16_t(vector * 4 + 2)));
    SetReg16(UC_X86_REG_IP, Word(0, uint16_t(vector * 4)));
}

void Core::SetCallerFlag(uint16_t mask, bool on) {
    uint16_t ss = Reg16(UC_X86_REG_SS), sp = Reg16(UC_X86_REG_SP);
    uint16_t f = Word(ss, uint16_t(sp + 4));
    SetWord(ss, uint16_t(sp + 4), on ? uint16_t(f | mask) : uint16_t(f & ~mask));
}

void Core::StopWith(Stop stop, int code, std::string error) {
    pending = RunResult{stop, code, std::move(error)};
    serviceStop = true;
    uc_emu_stop(uc);
}

void Core::FlushCode(uint32_t begin, uint32_t end) {
    if (end <= begin) return;
    uc_ctl_remove_cache(uc, begin, end);
    cacheGeneration++;
}

void Core::OnTranslation() {
    if (++translations >= kTranslationsPerRenewal) sliceBudget = 0;  // stop at the next block
}

// Unicorn never reuses the space of translations it dropped because the code
// was written (a flush of all translations does not give it back either), so
// a program that writes code would make it grow without end. A new CPU with
// the same registers starts with an empty code buffer.
void Core::RenewCpu() {
    static constexpr int kRegisters[] = {
        UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,    UC_X86_REG_ESI, UC_X86_REG_EDI,
        UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EIP, UC_X86_REG_EFLAGS, UC_X86_REG_CS,  UC_X86_REG_DS,
        UC_X86_REG_ES,  UC_X86_REG_SS,  UC_X86_REG_FS,  UC_X86_REG_GS,
    };
    uint32_t values[std::size(kRegisters)];
    for (size_t i = 0; i < std::size(kRegisters); i++) {
        values[i] = 0;
        uc_reg_read(uc, kRegisters[i], &values[i]);
    }
    uc_close(uc);
    InitCpu();
    for (size_t i = 0; i < std::size(kRegisters); i++) uc_reg_write(uc, kRegisters[i], &values[i]);
    translations = 0;
    renewals++;
}

void Core::OnBlock(uint64_t address, uint32_t size) {
    // A held interrupt is taken at the first block boundary with IF set.
    if (sliceCount >= sliceBudget || (irqWaiting && (Flags() & FLAG_IF))) {
        budgetStop = true;
        stopAddress = address;
        uc_emu_stop(uc);
        return;
    }
    uint32_t a = uint32_t(address);
    BlockEntry& e = blockCache[(a ^ (a >> 12) ^ size) & (kBlockCacheSize - 1)];
    if (e.address != a || e.size != size || e.generation != cacheGeneration) {
        uint32_t avail = a < kMemorySize ? std::min<uint32_t>(size, kMemorySize - a) : 0;
        e = BlockEntry{a, size, avail ? BlockInstructions(&memory[a], avail) : 1, cacheGeneration};
    }
    sliceCount += e.count;
    executed += e.count;
    lastBlockStart = a;
    lastBlockSize = size;
}

bool Core::InInterruptShadow(uint32_t linear) const {
    if (lastBlockSize == 0 || lastBlockStart + lastBlockSize != linear || linear > kMemorySize) return false;
    const uint8_t* insn = &memory[lastBlockStart + LastInstructionOffset(&memory[lastBlockStart], lastBlockSize)];
    return insn[0] == kOpSti || insn[0] == kOpPopSs || (insn[0] == kOpMovSreg && ((insn[1] >> 3) & 7) == kSregSs);
}

void Core::OnInterrupt(uint32_t vector) {
    uint16_t cs = Reg16(UC_X86_REG_CS), ip = Reg16(UC_X86_REG_IP);
    if (vector == 0xFF && cs == kRomSegment) {
        uint8_t id = Byte(cs, ip);
        SetReg16(UC_X86_REG_IP, uint16_t(ip + 1));
        OnService(id);
        return;
    }
    bool defaultHandler =
        Word(0, uint16_t(vector * 4 + 2)) == kRomSegment && Word(0, uint16_t(vector * 4)) == rom.iretStub;
    if ((vector == 0 || vector == 6) && defaultHandler) {
        char text[96];
        snprintf(text, sizeof text, "%s at %04X:%04X", vector ? "invalid opcode" : "divide error", cs, ip);
        Fail(text);
        return;
    }
    EnterVector(uint8_t(vector));
}

void Core::OnService(uint8_t id) {
    switch (id) {
    case SVC_KEYBOARD: keyboard.Service(); break;
    case SVC_KEYBOARD_READY: keyboard.Ready(); break;
    case SVC_VIDEO: video.Service(); break;
    case SVC_DOS: DosService(); break;
    case SVC_TERMINATE20: Terminate(0, false, 0); break;
    case SVC_HOST_RETURN:
        hostReturned = true;
        StopWith(Stop::TimeReached, 0);
        break;
    case SVC_EQUIPMENT: SetReg16(UC_X86_REG_AX, Word(BDA_SEGMENT, BDA_EQUIPMENT)); break;
    case SVC_MEMORY_SIZE: SetReg16(UC_X86_REG_AX, Word(BDA_SEGMENT, BDA_MEMORY_KB)); break;
    case SVC_IDLE28: break;
    case SVC_SYSTEM: SystemService(); break;
    case SVC_KEYBOARD_IRQ: keyboard.Irq(); break;
    case SVC_BREAK_DONE: keyboard.BreakDone(); break;
    case SVC_DOS_BREAK: dosBreak.Note(); break;
    case SVC_BREAK_DUE: dosBreak.DueService(); break;
    case SVC_BREAK_RETURNED: dosBreak.Returned(); break;
    case SVC_CRITICAL_DUE: critical.DueService(); break;
    case SVC_CRITICAL_ENTER: critical.Enter(); break;
    case SVC_CRITICAL_ANSWER: critical.Answered(); break;
    case SVC_CRITICAL_RESULT: critical.Result(); break;
    case SVC_CRITICAL_PROMPT: critical.Prompt(); break;
    case SVC_CRITICAL_KEY: critical.Key(); break;
    default: {
        char text[64];
        snprintf(text, sizeof text, "unknown ROM service %u", id);
        Fail(text);
    }
    }
}

uint64_t Core::InstructionTime() const {
    const uint64_t rate = profile.instructionsPerSecond;
    if (rate == kUnitsPerSecond || rate == 0) return executed;
    return uint64_t((unsigned __int128)executed * kUnitsPerSecond / rate);
}

uint64_t Core::InstructionsIn(uint64_t units) const {
    const uint64_t rate = profile.instructionsPerSecond;
    if (rate == kUnitsPerSecond || rate == 0) return std::max<uint64_t>(units, 1);
    return std::max<uint64_t>(uint64_t((unsigned __int128)units * rate / kUnitsPerSecond), 1);
}

uint64_t Core::Now() const {
    if (!realTime) return InstructionTime() + skipped;
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart).count();
    return uint64_t(ns) / (1'000'000'000 / kUnitsPerSecond);
}

double Core::NowMs() const { return double(Now()) * 1000.0 / double(kUnitsPerSecond); }

uint64_t Core::TickTime(uint64_t tick) const { return tick * 65536 * kUnitsPerSecond / TIMER_CLOCK_HZ; }

void Core::RaiseDueTicks() {
    uint64_t now = Now();
    while (now >= TickTime(ticksRaised + 1)) {
        ticksRaised++;
        pic.Raise(0);
    }
}

void Core::EnterIdle() {
    SetReg16(UC_X86_REG_SS, kIdleStackSegment);
    SetReg16(UC_X86_REG_SP, kIdleStackTop);
    SetReg16(UC_X86_REG_CS, kRomSegment);
    SetReg16(UC_X86_REG_IP, rom.idle);
    halted = false;
    haltWaitsForKey = false;
    lastBlockSize = 0;
}

RunResult Core::SettleIdle() {
    constexpr uint64_t kStep = 1000;  // time units between looks
    for (uint64_t spent = 0; spent < 2 * TickTime(1); spent += kStep) {
        uint16_t ip = Reg16(UC_X86_REG_IP);
        bool atIdle = Reg16(UC_X86_REG_CS) == kRomSegment && ip >= rom.idle && ip <= rom.idle + 4;
        if (atIdle && pic.isr == 0 && pic.Pending() < 0) return RunResult{Stop::TimeReached, 0, {}};
        RunResult r = Execute(Now() + kStep);
        if (r.stop == Stop::Error) return r;
        if (r.stop != Stop::TimeReached)
            return RunResult{Stop::Error, 0, "a program ended inside an interrupt handler"};
    }
    return RunResult{Stop::Error, 0, "interrupt handlers did not return to the idle loop"};
}

// Runs the CPU until a result: the program ends, stays resident, waits for a
// key, an error, or (with a deadline) the time is reached. Each pass feeds
// queued keys and due ticks, then takes a pending interrupt, waits in a halt,
// or runs one slice of instructions.
RunResult Core::Execute(uint64_t until) {
    deadline = until;
    const uint64_t hardStop = deadline ? deadline + TickTime(1) : 0;
    // Past the deadline (or from the start), a run without a result is a hang.
    const uint64_t limitAt = std::max(deadline, Now()) + runLimit;
    for (;;) {
        keyboard.FeedQueuedKeys();
        RaiseDueTicks();
        const uint64_t now = Now();
        if (runLimit && !realTime && now > limitAt) {
            char text[128];
            snprintf(text, sizeof text, "no result after %.0f s of virtual time, at %04X:%04X",
                     double(runLimit) / kUnitsPerSecond, Reg16(UC_X86_REG_CS), Reg16(UC_X86_REG_IP));
            return RunResult{Stop::Error, 0, text};
        }
        if (deadline && now >= deadline && (pic.isr == 0 || now >= hardStop))
            return RunResult{Stop::TimeReached, 0, {}};

        const uint16_t cs = Reg16(UC_X86_REG_CS), ip = Reg16(UC_X86_REG_IP);
        const uint32_t linear = (uint32_t(cs) << 4) + ip;
        bool blocked = false, shadow = false;
        if (TakePendingInterrupt(linear, &blocked, &shadow)) continue;
        // The next moment the loop must look again: the next tick or the deadline.
        uint64_t due = TickTime(ticksRaised + 1);
        if (deadline) due = std::min(due, deadline);
        std::optional<RunResult> result =
            halted ? WaitInHalt(cs, ip, now, due) : RunSlice(linear, now, due, blocked, shadow);
        if (result) return *result;
    }
}

// A pending IRQ is taken when IF is set, except right after STI or a load of
// SS, where the next instruction runs first (the CPU translates it as a block
// of its own: *shadow). *blocked: it waits for IF.
bool Core::TakePendingInterrupt(uint32_t linear, bool* blocked, bool* shadow) {
    const int irq = pic.Pending();
    if (irq < 0) return false;
    const bool enabled = Flags() & FLAG_IF;
    *shadow = enabled && !halted && InInterruptShadow(linear);
    if (enabled && !*shadow) {
        pic.Acknowledge(irq);
        halted = false;
        haltWaitsForKey = false;
        EnterVector(uint8_t(8 + irq));
        return true;
    }
    *blocked = !enabled;
    return false;
}

// The CPU halted: a key ends the BIOS's and DOS's waits at the keyboard;
// otherwise time passes to the next moment the loop must look again (slept
// in real time, skipped in virtual time).
std::optional<RunResult> Core::WaitInHalt(uint16_t cs, uint16_t ip, uint64_t now, uint64_t due) {
    const bool atKeyboard =
        haltWaitsForKey ||
        (cs == kRomSegment && (ip == uint16_t(rom.keyboardHlt + 1) || ip == uint16_t(rom.dosHlt + 1)));
    if (atKeyboard && keyboard.WaitCanProgress()) {
        halted = false;  // a key arrived: the keyboard interrupt would wake the CPU
        haltWaitsForKey = false;
        return std::nullopt;
    }
    if (!(Flags() & FLAG_IF)) {
        char text[80];
        snprintf(text, sizeof text, "HLT with interrupts disabled at %04X:%04X", cs, ip - 1);
        return RunResult{Stop::Error, 0, text};
    }
    if (pic.imr & 1) return RunResult{Stop::Error, 0, "HLT with the timer interrupt masked"};
    if (atKeyboard && keyboard.Queued() == 0 && (!deadline || realTime)) return RunResult{Stop::WaitingForInput, 0, {}};
    if (due > now) {
        if (realTime)
            std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * (1'000'000'000 / kUnitsPerSecond)));
        else skipped += due - now;
    }
    return std::nullopt;
}

// One slice of instructions up to the next moment the loop must look again
// (one block in an interrupt shadow); it ends early at a service call, which
// may bring a result, or at HLT.
std::optional<RunResult> Core::RunSlice(uint32_t linear, uint64_t now, uint64_t due, bool blocked, bool shadow) {
    if (translations >= kTranslationsPerRenewal && !inHostInterrupt) RenewCpu();
    uint64_t budget = realTime ? 200'000 : std::min<uint64_t>(InstructionsIn(due > now ? due - now : 1), kMaxSlice);
    if (shadow) budget = 1;  // one block: the shadowed instruction
    irqWaiting = blocked;
    sliceCount = 0;
    sliceBudget = budget;
    budgetStop = false;
    serviceStop = false;
    const uc_err err = uc_emu_start(uc, linear, kNever, 0, 0);
    irqWaiting = false;
    if (budgetStop) {
        const uint16_t ncs = Reg16(UC_X86_REG_CS);
        SetReg16(UC_X86_REG_IP, uint16_t(stopAddress - (uint32_t(ncs) << 4)));
    }
    if (err != UC_ERR_OK) {
        char text[128];
        snprintf(text, sizeof text, "CPU stopped: %s at %04X:%04X", uc_strerror(err), Reg16(UC_X86_REG_CS),
                 Reg16(UC_X86_REG_IP));
        return RunResult{Stop::Error, 0, text};
    }
    if (serviceStop) {
        serviceStop = false;
        return pending;
    }
    if (budgetStop) return std::nullopt;
    const uint32_t at = (uint32_t(Reg16(UC_X86_REG_CS)) << 4) + Reg16(UC_X86_REG_IP);
    if (at > 0 && at <= kMemorySize && memory[at - 1] == kOpHlt) {
        halted = true;
        haltWaitsForKey = keyWaitAnnounced;  // an announcement holds for one HLT
        keyWaitAnnounced = false;
        return std::nullopt;
    }
    char text[96];
    snprintf(text, sizeof text, "CPU stopped unexpectedly at %04X:%04X", Reg16(UC_X86_REG_CS), Reg16(UC_X86_REG_IP));
    return RunResult{Stop::Error, 0, text};
}

}  // namespace pcsim::detail
