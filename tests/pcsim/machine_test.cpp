// The machine core: timer interrupts through the IVT, held interrupts,
// virtual time, determinism, software interrupts from the host.
#include <gtest/gtest.h>

#include "platform/bios_data.h"
#include "platform/cpu_flags.h"
#include "tests/pcsim/fixture.h"

namespace pcsim::test {
namespace {

constexpr double kTickMs = 65536.0 * 1000.0 / 1193181.0;

TEST(MachineCore, GuestHookOnInt08SeesEveryTick) {
    Machine m;
    Install(m, "ticks", "TICKS.COM");
    RunResult r = m.Run("C:\\TICKS.COM", " T");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_EQ(r.exitCode, 18);  // the BIOS count moved once per tick the hook saw
    EXPECT_NEAR(m.VirtualMs(), 18 * kTickMs, kTickMs);
}

TEST(MachineCore, TickHeldWhileInterruptsDisabledArrivesRightAfterSti) {
    Machine m;
    Install(m, "ticks", "TICKS.COM");
    uint64_t before = m.Ticks();
    RunResult r = m.Run("C:\\TICKS.COM", " I");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_GE(m.Ticks() - before, 3u);  // several ticks passed while disabled
    EXPECT_EQ(r.exitCode, 0x01);        // none seen while disabled, one right after STI
}

TEST(MachineCore, StiShadowLetsHltTakeTheHeldTick) {
    Machine m;
    Install(m, "ticks", "TICKS.COM");
    RunResult r = m.Run("C:\\TICKS.COM", " H");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_EQ(r.exitCode, 1);
}

TEST(MachineCore, SameScenarioGivesSameCounts) {
    auto run = [] {
        Machine m;
        Install(m, "ticks", "TICKS.COM");
        m.Run("C:\\TICKS.COM", " I");
        m.Run("C:\\TICKS.COM", " T");
        return std::tuple(m.Instructions(), m.Ticks(), m.VirtualMs(), m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT));
    };
    EXPECT_EQ(run(), run());
}

TEST(MachineCore, BiosTickCountAndMidnight) {
    Machine m;
    m.AdvanceTicks(5);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), 5);
    // One tick before midnight: the count wraps and the midnight flag is set.
    m.PokeWord(BDA_SEGMENT, BDA_TICK_COUNT, 0x00AF);
    m.PokeWord(BDA_SEGMENT, BDA_TICK_COUNT + 2, 0x0018);
    m.AdvanceTicks(1);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), 0);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT + 2), 0);
    EXPECT_EQ(m.PeekByte(BDA_SEGMENT, BDA_MIDNIGHT), 1);
}

TEST(MachineCore, MaskedTimerHoldsTicksUntilUnmasked) {
    Machine m;
    m.AdvanceTicks(1);
    m.Out(0x20, 0x0B);  // read the in-service register: the handler sent its EOI
    EXPECT_EQ(m.In(0x20), 0);
    m.Out(0x21, 0x01);
    uint16_t before = m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT);
    m.Spend(10 * 549254);  // time passes without guest code running
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), before);
    m.Out(0x21, 0x00);
    m.AdvanceTime(1);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), before + 1);  // one request was held, not ten
}

TEST(MachineCore, InterruptFromHostGoesThroughIvtHooks) {
    Machine m;
    // INT 60h handler: BX := 1234h, return with carry set and ZF from the caller.
    const uint8_t code[] = {0xBB, 0x34, 0x12, 0xF9, 0xCA, 0x02, 0x00};  // mov bx; stc; retf 2
    m.WriteMemory(Machine::Linear(0x2000, 0), code, sizeof code);
    m.PokeWord(0, 0x60 * 4, 0x0000);
    m.PokeWord(0, 0x60 * 4 + 2, 0x2000);
    Regs r = m.Interrupt(0x60, Ax(0x0100));
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(r.ax, 0x0100);
    EXPECT_TRUE(r.flags & kCF);
}

// The caller's FLAGS as the interrupt pushed them: the status flags of
// in.flags, IF as the caller asks (set unless it says otherwise, whatever
// in.flags holds), and the bit the 8086 always keeps set.
TEST(MachineCore, InterruptFromHostRunsWithTheInterruptFlagTheCallerAsksFor) {
    Machine m;
    // INT 60h handler: BX := the FLAGS word the INT pushed.
    const uint8_t code[] = {0x89, 0xE5, 0x8B, 0x5E, 0x04, 0xCF};  // mov bp, sp; mov bx, [bp+4]; iret
    m.WriteMemory(Machine::Linear(0x2000, 0), code, sizeof code);
    m.PokeWord(0, 0x60 * 4, 0x0000);
    m.PokeWord(0, 0x60 * 4 + 2, 0x2000);
    struct Case {
        const char* what;
        uint16_t flags;
        bool enabled;
        uint16_t pushed;
    } cases[] = {
        {"no flags given", 0x0000, true, kIF | platform::FLAG_ALWAYS_ONE},
        {"carry given", kCF, true, kCF | kIF | platform::FLAG_ALWAYS_ONE},
        {"IF given, interrupts disabled", kIF, false, platform::FLAG_ALWAYS_ONE},
        {"zero given, interrupts disabled", kZF, false, kZF | platform::FLAG_ALWAYS_ONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Regs in;
        in.flags = c.flags;
        EXPECT_EQ(m.Interrupt(0x60, in, c.enabled).bx, c.pushed);
    }
}

TEST(MachineCore, HostInterruptThatWaitsForAKeyThrowsAndLeavesTheMachineUsable) {
    Machine m;
    EXPECT_THROW(m.Interrupt(0x16, Ax(0x0000)), std::runtime_error);  // no key to read
    m.PressKey(0x1E61);
    EXPECT_EQ(m.Interrupt(0x16, Ax(0x0000)).ax, 0x1E61);
    RunResult r = m.AdvanceTicks(2);
    ASSERT_EQ(r.stop, Stop::TimeReached) << r.error;
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), 2);
}

TEST(MachineCore, HostInterruptDuringATickHandlerLeavesItIntact) {
    // An INT 08h hook that works after the BIOS handler returned to it:
    // pushf; call far [cs:10h]; inc word [cs:14h]; iret.
    const uint8_t hook[] = {0x9C, 0x2E, 0xFF, 0x1E, 0x10, 0x00, 0x2E, 0xFF, 0x06, 0x14, 0x00, 0xCF};
    // Stop the clock at every point of the first tick's handlers, issue an
    // interrupt from the host there, then let the handlers finish.
    for (int at = 0; at < 120; at++) {
        SCOPED_TRACE(at);
        Machine m;
        m.WriteMemory(Machine::Linear(0x2000, 0), hook, sizeof hook);
        m.PokeWord(0x2000, 0x10, m.PeekWord(0, 0x20));
        m.PokeWord(0x2000, 0x12, m.PeekWord(0, 0x22));
        m.PokeWord(0, 0x20, 0x0000);
        m.PokeWord(0, 0x22, 0x2000);
        m.AdvanceTime((549254 + at) / 10000.0);
        EXPECT_EQ(m.Interrupt(0x10, Ax(0x0F00)).ax & 0xFF, 3);
        RunResult r = m.AdvanceTicks(3);
        ASSERT_EQ(r.stop, Stop::TimeReached) << r.error;
        EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), 4);
        EXPECT_EQ(m.PeekWord(0x2000, 0x14), 4);
    }
}

TEST(MachineCore, UnsupportedDosFunctionEndsTheRunNamingIt) {
    Machine m;
    std::vector<Mcb> boot = m.Mcbs();
    Install(m, "dosfail", "DOSFAIL.COM");
    RunResult r = m.Run("C:\\DOSFAIL.COM");
    EXPECT_EQ(r.stop, Stop::Error);
    EXPECT_NE(r.error.find("99h"), std::string::npos) << r.error;
    EXPECT_EQ(m.Mcbs().size(), boot.size());  // the program's memory went back
    EXPECT_FALSE(m.ProgramRunning());
}

TEST(MachineCore, RunawayProgramEndsWithAnErrorInsteadOfHanging) {
    Machine m;
    m.SetRunLimit(1.0);
    m.PutFile("SPIN.COM", std::string("\xEB\xFE", 2));         // jmp $
    m.PutFile("NAP.COM", std::string("\xFB\xF4\xEB\xFD", 4));  // sti; hlt; jmp back
    for (const char* program : {"SPIN.COM", "NAP.COM"}) {
        RunResult r = m.Run(program);
        EXPECT_EQ(r.stop, Stop::Error) << program;
        EXPECT_NE(r.error.find("no result"), std::string::npos) << r.error;
        EXPECT_FALSE(m.ProgramRunning());
    }
    EXPECT_EQ(m.AdvanceTime(3000).stop, Stop::TimeReached);  // a long advance is not a hang
}

}  // namespace
}  // namespace pcsim::test
