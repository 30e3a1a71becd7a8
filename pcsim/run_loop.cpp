// The machine's run loop: it feeds the host's keys and the timer's ticks to
// their devices, takes the interrupt the controller asks for, lets a halted
// CPU wait and runs the CPU in slices between; and the ROM's host services,
// each handed to its component. Time is counted from the instructions run.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_IF;
constexpr uint64_t kMaxSlice = 2'000'000;

}  // namespace

void Core::StopWith(Stop stop, int code, std::string error) {
    pending = RunResult{stop, code, std::move(error)};
    cpu.StopForService();
}

void Core::OnInterrupt(uint32_t vector) {
    uint16_t cs = cpu.Reg16(UC_X86_REG_CS), ip = cpu.Reg16(UC_X86_REG_IP);
    if (vector == SVC_INTERRUPT && cs == kRomSegment) {
        uint8_t id = Byte(cs, ip);
        cpu.SetReg16(UC_X86_REG_IP, uint16_t(ip + 1));
        OnService(id);
        return;
    }
    bool defaultHandler = Word(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(vector) + 2)) == kRomSegment &&
                          Word(VECTOR_TABLE_SEGMENT, VectorOffset(vector)) == rom.iretStub;
    if ((vector == 0 || vector == 6) && defaultHandler) {
        char text[96];
        snprintf(text, sizeof text, "%s at %04X:%04X", vector ? "invalid opcode" : "divide error", cs, ip);
        Fail(text);
        return;
    }
    cpu.EnterVector(uint8_t(vector));
}

void Core::OnService(uint8_t id) {
    switch (id) {
    case SVC_KEYBOARD: keyboard.Service(); break;
    case SVC_KEYBOARD_READY: keyboard.Ready(); break;
    case SVC_VIDEO: video.Service(); break;
    case SVC_DOS: dos.Service(); break;
    case SVC_TERMINATE20: dos.Terminate(0, false, 0); break;
    case SVC_HOST_RETURN:
        hostReturned = true;
        StopWith(Stop::TimeReached, 0);
        break;
    case SVC_EQUIPMENT: cpu.SetReg16(UC_X86_REG_AX, Word(BDA_SEGMENT, BDA_EQUIPMENT)); break;
    case SVC_MEMORY_SIZE: cpu.SetReg16(UC_X86_REG_AX, Word(BDA_SEGMENT, BDA_MEMORY_KB)); break;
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

void Core::RaiseDueTicks() {
    if (clock.TakeDueTicks()) pic.Raise(0);
}

void Core::EnterIdle() {
    cpu.SetReg16(UC_X86_REG_SS, kIdleStackSegment);
    cpu.SetReg16(UC_X86_REG_SP, kIdleStackTop);
    cpu.SetReg16(UC_X86_REG_CS, kRomSegment);
    cpu.SetReg16(UC_X86_REG_IP, rom.idle);
    cpu.Wake();
    cpu.ForgetLastBlock();
}

RunResult Core::SettleIdle() {
    constexpr uint64_t kStep = 1000;  // time units between looks
    for (uint64_t spent = 0; spent < 2 * Clock::TickTime(1); spent += kStep) {
        uint16_t ip = cpu.Reg16(UC_X86_REG_IP);
        bool atIdle = cpu.Reg16(UC_X86_REG_CS) == kRomSegment && ip >= rom.idle && ip <= rom.idle + 4;
        if (atIdle && pic.isr == 0 && pic.Pending() < 0) return RunResult{Stop::TimeReached, 0, {}};
        RunResult r = Execute(clock.Now() + kStep);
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
    const uint64_t hardStop = deadline ? deadline + Clock::TickTime(1) : 0;
    // Past the deadline (or from the start), a run without a result is a hang.
    const uint64_t limitAt = std::max(deadline, clock.Now()) + runLimit;
    for (;;) {
        keyboard.FeedQueuedKeys();
        RaiseDueTicks();
        const uint64_t now = clock.Now();
        if (runLimit && !clock.RealTime() && now > limitAt) {
            char text[128];
            snprintf(text, sizeof text, "no result after %.0f s of virtual time, at %04X:%04X",
                     double(runLimit) / kUnitsPerSecond, cpu.Reg16(UC_X86_REG_CS), cpu.Reg16(UC_X86_REG_IP));
            return RunResult{Stop::Error, 0, text};
        }
        if (deadline && now >= deadline && (pic.isr == 0 || now >= hardStop))
            return RunResult{Stop::TimeReached, 0, {}};

        const uint16_t cs = cpu.Reg16(UC_X86_REG_CS), ip = cpu.Reg16(UC_X86_REG_IP);
        const uint32_t linear = (uint32_t(cs) << 4) + ip;
        bool blocked = false, shadow = false;
        if (TakePendingInterrupt(linear, &blocked, &shadow)) continue;
        // The next moment the loop must look again: the next tick or the deadline.
        uint64_t due = Clock::TickTime(clock.Ticks() + 1);
        if (deadline) due = std::min(due, deadline);
        std::optional<RunResult> result =
            cpu.Halted() ? WaitInHalt(cs, ip, now, due) : RunSlice(linear, now, due, blocked, shadow);
        if (result) return *result;
    }
}

// A pending IRQ is taken when IF is set, except right after STI or a load of
// SS, where the next instruction runs first (the CPU translates it as a block
// of its own: *shadow). *blocked: it waits for IF.
bool Core::TakePendingInterrupt(uint32_t linear, bool* blocked, bool* shadow) {
    const int irq = pic.Pending();
    if (irq < 0) return false;
    const bool enabled = cpu.Flags() & FLAG_IF;
    *shadow = enabled && !cpu.Halted() && cpu.InInterruptShadow(linear);
    if (enabled && !*shadow) {
        pic.Acknowledge(irq);
        cpu.Wake();
        cpu.EnterVector(uint8_t(8 + irq));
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
        cpu.HaltState().waitsForKey ||
        (cs == kRomSegment && (ip == uint16_t(rom.keyboardHlt + 1) || ip == uint16_t(rom.dosHlt + 1)));
    if (atKeyboard && keyboard.WaitCanProgress()) {
        cpu.Wake();  // a key arrived: the keyboard interrupt would wake the CPU
        return std::nullopt;
    }
    if (!(cpu.Flags() & FLAG_IF)) {
        char text[80];
        snprintf(text, sizeof text, "HLT with interrupts disabled at %04X:%04X", cs, ip - 1);
        return RunResult{Stop::Error, 0, text};
    }
    if (pic.imr & 1) return RunResult{Stop::Error, 0, "HLT with the timer interrupt masked"};
    if (atKeyboard && keyboard.Queued() == 0 && (!deadline || clock.RealTime()))
        return RunResult{Stop::WaitingForInput, 0, {}};
    if (due > now) {
        if (clock.RealTime())
            std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * (1'000'000'000 / kUnitsPerSecond)));
        else clock.Skip(due - now);
    }
    return std::nullopt;
}

// One slice of instructions up to the next moment the loop must look again
// (one block in an interrupt shadow); it ends early at a service call, which
// may bring a result, or at HLT.
std::optional<RunResult> Core::RunSlice(uint32_t linear, uint64_t now, uint64_t due, bool blocked, bool shadow) {
    uint64_t budget =
        clock.RealTime() ? 200'000 : std::min<uint64_t>(clock.InstructionsIn(due > now ? due - now : 1), kMaxSlice);
    if (shadow) budget = 1;  // one block: the shadowed instruction
    std::string error;
    switch (cpu.RunSlice(linear, budget, blocked, !inHostInterrupt, &error)) {
    case Cpu::SliceEnd::Budget:
    case Cpu::SliceEnd::Halt: return std::nullopt;
    case Cpu::SliceEnd::Service: return pending;
    case Cpu::SliceEnd::Error: break;
    }
    return RunResult{Stop::Error, 0, error};
}

}  // namespace pcsim::detail
