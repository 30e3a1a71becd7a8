// Ctrl-Break as DOS handles it, seen by a probe program (fixtures/dosprobe.asm):
// which calls look for it, what INT 23h's answers do, and how a program
// ended by it leaves DOS.
#include <gtest/gtest.h>

#include "tests/pcsim/dos_probe.h"

namespace pcsim::test {
namespace {

using Probe = DosProbe;

// Ctrl-Break while the probe waits in function 01h or 08h: DOS echoes ^C and
// calls INT 23h. An IRET or a far return with CF clear goes on with the call
// (it waits again and reads the next key); CF set, or DOS's own handler, ends
// the program as a Ctrl-Break end, with INT 23h and INT 24h put back.
TEST(DosBreak, Int23AnswerDecidesWhetherTheCallGoesOn) {
    struct Case {
        char handler;
        bool goesOn;
    };
    const Case cases[] = {{'d', false}, {'i', true}, {'c', false}, {'k', true}, {'r', true}, {'n', false}};
    for (char function : {'1', '8'}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("function 0") + function + ", INT 23h " + c.handler);
            Probe p;
            const uint32_t int23 = p.Vector(0x23), int24 = p.Vector(0x24);
            ASSERT_EQ(p.Run(std::string{c.handler, 'F', '-', function}).stop, Stop::WaitingForInput);
            p.m.PressCtrlBreak();
            RunResult r = p.m.Resume();
            EXPECT_TRUE(p.OnScreen("^C"));
            EXPECT_EQ(p.Seen(kProbeBreakCalls), c.handler == 'd' ? 0 : 1);
            if (c.goesOn) {
                ASSERT_EQ(r.stop, Stop::WaitingForInput);
                p.m.PressKey(0x2D78);
                r = p.m.Resume();
                ASSERT_EQ(r.stop, Stop::Exited);
                EXPECT_EQ(r.exitCode, kProbeCameBack);
                EXPECT_EQ(p.Seen(kProbeCallAx), 'x');
                EXPECT_EQ(p.ExitCode(), 0x0080);
                EXPECT_EQ(p.LineAfter("^C")[0] == 'x', function == '1');  // 01h echoes, 08h does not
            } else {
                ASSERT_EQ(r.stop, Stop::Exited);
                EXPECT_EQ(r.exitCode, 0);
                EXPECT_EQ(p.ExitCode(), 0x0100);  // ended by Ctrl-Break
            }
            EXPECT_EQ(p.ExitCode(), 0);  // given once
            EXPECT_EQ(p.Vector(0x23), int23);
            EXPECT_EQ(p.Vector(0x24), int24);
            EXPECT_FALSE(p.m.ProgramRunning());
        }
    }
}

// Which calls look for a break: the console functions always (a Ctrl-C typed
// as a key counts), 06h and 07h never (07h reads the break as 03h), every
// other function only with BREAK ON, or always in a DOS that checks every
// call.
TEST(DosBreak, ConsoleFunctionsCheckAndOthersOnlyWithBreakOn) {
    struct Case {
        const char* tail;
        bool ctrlBreak;  // else Ctrl-C typed as a key
        bool breaks;
        bool everyCall = false;  // a DOS that looks at every function even with BREAK OFF
    };
    const Case cases[] = {
        {"iF-1", false, true},                // 01h reads the Ctrl-C key as a break
        {"iF-8", false, true},                // so does 08h
        {"iF-7", true, false},                // 07h gives the break's key as 03h
        {"iF-7", false, false},               // and Ctrl-C as 03h
        {"iF-kPROBE.COM", true, false},       // the probe read 0000 itself; an open with BREAK OFF
        {"iF+kPROBE.COM", true, true},        // and with BREAK ON
        {"iF-kPROBE.COM", true, true, true},  // with BREAK OFF in a DOS that checks every call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tail) + (c.ctrlBreak ? " Ctrl-Break" : " Ctrl-C") +
                     (c.everyCall ? ", every call checks" : ""));
        Profile profile;
        profile.breakEveryCall = c.everyCall;
        Probe p(profile);
        ASSERT_EQ(p.Run(c.tail).stop, Stop::WaitingForInput);
        if (c.ctrlBreak) p.m.PressCtrlBreak();
        else p.m.PressKey(0x2E03);
        RunResult r = p.m.Resume();
        if (r.stop == Stop::WaitingForInput) {  // the read goes on after the break
            p.m.PressKey(0x2D78);
            r = p.m.Resume();
        }
        ASSERT_EQ(r.stop, Stop::Exited);
        EXPECT_EQ(r.exitCode, kProbeCameBack);
        EXPECT_EQ(p.Seen(kProbeBreakCalls), c.breaks ? 1 : 0);
        EXPECT_EQ(p.OnScreen("^C"), c.breaks);
        const char function = c.tail[3];
        if (function == '7') {
            EXPECT_EQ(p.Seen(kProbeCallAx), 0x03);
        } else if (function == 'k') {
            EXPECT_EQ(p.Seen(kProbeCallCf), 0);  // the open went on
        } else {
            EXPECT_EQ(p.Seen(kProbeCallAx), 'x');
        }
    }
}

// The status call finds a Ctrl-C typed ahead before the program asks: a
// table case of its own since it never waits.
TEST(DosBreak, StatusFindsTypedAheadCtrlC) {
    Probe p;
    p.m.PressKey(0x2E03);
    RunResult r = p.Run("iF-s");
    ASSERT_EQ(r.stop, Stop::Exited);
    EXPECT_EQ(p.Seen(kProbeBreakCalls), 1);
    EXPECT_EQ(p.Seen(kProbeCallAx) & 0xFF, 0x00);  // the Ctrl-C was taken: nothing waits
}

// Reads and writes of CON through handles look for a break with BREAK OFF
// too: a Ctrl-C typed into a line read with 3Fh, and a write with 40h after
// the program read the break's 0000 itself through INT 16h. DOS's own
// INT 23h ends each program, the written text not shown.
TEST(DosBreak, HandleIoOfTheConsoleChecks) {
    struct Case {
        const char* fixture;
        const char* tail;
        bool ctrlBreak;  // else a typed Ctrl-C after an 'a'
    };
    const Case cases[] = {{"readline", "", false}, {"readkey", " 0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Machine m;
        Install(m, c.fixture, "P.COM");
        ASSERT_EQ(m.Run("C:\\P.COM", c.tail).stop, Stop::WaitingForInput);
        if (c.ctrlBreak) {
            m.PressCtrlBreak();
        } else {
            m.PressKey(0x1E61);
            m.PressKey(0x2E03);
        }
        RunResult r = m.Resume();
        ASSERT_EQ(r.stop, Stop::Exited);
        EXPECT_EQ(m.Interrupt(0x21, Ax(0x4D00)).ax, 0x0100);
        EXPECT_EQ(m.TakeOutput(), "^C\r\n");
    }
}

// A queued 0000 is a Ctrl-Break, and the keys queued after it come after
// the keyboard interrupt emptied the buffer for it.
TEST(DosBreak, QueuedZeroKeyIsCtrlBreak) {
    Probe p;
    p.m.QueueKeys({0x0000, 0x2D78});
    RunResult r = p.Run("iF-1");
    ASSERT_EQ(r.stop, Stop::Exited);
    EXPECT_EQ(p.Seen(kProbeBreakCalls), 1);
    EXPECT_EQ(p.Seen(kProbeCallAx), 'x');
}

// A Ctrl-Break while no program runs belongs to the host (a shell that read
// the 0000): its own DOS call after it gets the ^C and goes on, DOS having no
// program to end; a program started later does not see the break.
TEST(DosBreak, BreakWithNoProgramRunning) {
    for (bool hostCall : {true, false}) {
        SCOPED_TRACE(hostCall ? "the host's call" : "the next program");
        Probe p;
        p.m.PressCtrlBreak();
        p.m.ServeInterrupts();
        EXPECT_EQ(p.m.Interrupt(0x16, Ax(0x0000)).ax, 0x0000);
        if (hostCall) {
            Regs out = Ax(0x0200);
            out.dx = 'x';
            EXPECT_NO_THROW(p.m.Interrupt(0x21, out));
            EXPECT_EQ(p.LineAfter("^C")[0], 'x');
            continue;
        }
        p.m.PressKey(0x1579);
        ASSERT_EQ(p.Run("iF-8").stop, Stop::Exited);
        EXPECT_EQ(p.Seen(kProbeBreakCalls), 0);
        EXPECT_EQ(p.Seen(kProbeCallAx), 'y');
    }
}

// Function 33h: BREAK's state, set and read back; the boot drive.
TEST(DosBreak, BreakFlagFunction) {
    Machine m;
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x3300)).dx & 0xFF, 0);
    Regs set = Ax(0x3301);
    set.dx = 1;
    m.Interrupt(0x21, set);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x3300)).dx & 0xFF, 1);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x3305)).dx & 0xFF, 3);  // C:
}

}  // namespace
}  // namespace pcsim::test
