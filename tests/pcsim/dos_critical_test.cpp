// Critical errors and floppy drives, seen by the probe program
// (fixtures/dosprobe.asm): INT 24h's registers and answers for a drive
// without a diskette and a write-protected one, DOS's own handler, and the
// phantom drive B: of a one-floppy machine with IOCTL 440Eh/440Fh.
#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "tests/pcsim/dos_calls.h"
#include "tests/pcsim/dos_probe.h"

namespace pcsim::test {
namespace {

// A probe with floppy drives: A: without a diskette, B: write-protected
// with OLD.TXT on it (two drives), or one drive with B: its phantom.
struct Floppies : DosProbe {
    std::filesystem::path wp;
    explicit Floppies(uint8_t drives = 2) : DosProbe(WithFloppies(drives)) {
        wp = m.DriveDirectory() / "disk-b";
        if (drives == 2) {
            m.InsertDiskette(1, wp, true);
            std::ofstream(wp / "OLD.TXT") << "old";
        }
    }
    static Profile WithFloppies(uint8_t drives) {
        Profile p;
        p.floppyDrives = drives;
        return p;
    }
};

// Each answer of a program's INT 24h for each error: what the handler gets
// (AH: write, area, answers allowed; AL the drive; DI the error) and what the
// call gives back. Ignore, not offered for a name, counts as Fail; Retry
// makes the call again (the probe answers Fail the second time); Abort ends
// the program as a critical-error end.
TEST(DosCritical, HandlerAnswersForNotReadyAndWriteProtected) {
    struct Operation {
        const char* call;  // the probe's call and name
        uint8_t ah, al, di;
    };
    const Operation operations[] = {
        {"oA:\\X.TXT", 0x1C, 0, 0x02},    // open on A:, no diskette: a read of the directory
        {"wB:\\NEW.TXT", 0x1D, 1, 0x00},  // create on write-protected B:
        {"WB:\\OLD.TXT", 0x3F, 1, 0x00},  // a handle write there: data area, Ignore offered
        {"fA", 0x1A, 0, 0x02},            // free space of A:: its FAT
    };
    struct Answer {
        char answer;
        int calls;  // of INT 24h
    };
    const Answer answers[] = {{'F', 1}, {'R', 2}, {'I', 1}, {'A', 1}};
    for (const Operation& op : operations) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(op.call) + " answered " + a.answer);
            Floppies f;
            RunResult r = f.Run(std::string("d") + a.answer + "-" + op.call);
            ASSERT_EQ(r.stop, Stop::Exited);
            EXPECT_EQ(f.Seen(kProbeHandlerAh), op.ah);
            EXPECT_EQ(f.Seen(kProbeHandlerAl), op.al);
            EXPECT_EQ(f.Seen(kProbeHandlerDi), op.di);
            EXPECT_EQ(f.Seen(kProbeCriticalCalls), a.calls);
            if (a.answer == 'A') {
                EXPECT_EQ(r.exitCode, 0);
                EXPECT_EQ(f.ExitCode(), 0x0200);
                continue;
            }
            EXPECT_EQ(r.exitCode, kProbeCameBack);
            const bool ignored = a.answer == 'I' && (op.ah & 0x20);
            if (ignored) {
                EXPECT_EQ(f.Seen(kProbeCallCf), 0);
                EXPECT_EQ(f.SeenWord(kProbeCallAx), 3);
            } else if (op.call[0] == 'f') {
                EXPECT_EQ(f.SeenWord(kProbeCallAx), 0xFFFF);  // function 36h's failure
            } else {
                EXPECT_EQ(f.Seen(kProbeCallCf), 1);
                EXPECT_EQ(f.SeenWord(kProbeCallAx), DOS_FAILED_ON_CRITICAL_ERROR);
            }
            EXPECT_EQ(Slurp(f.wp / "OLD.TXT"), "old");  // nothing reached the protected diskette
            EXPECT_FALSE(std::filesystem::exists(f.wp / "NEW.TXT"));
        }
    }
}

// DOS's own handler: the error line and the question on the console, keys
// that are no answer ignored, then R after the diskette went in (the call
// succeeds), F (error 83) or A (the program ends, type 2).
TEST(DosCritical, DefaultHandlerAsksAbortRetryFail) {
    struct Case {
        const char* call;
        const char* message;
        uint16_t key;
        bool insert;  // put a diskette into A: before the answer
    };
    const Case cases[] = {
        {"oA:\\X.TXT", "Not ready reading drive A", 0x1372, true},
        {"oA:\\X.TXT", "Not ready reading drive A", 0x2166, false},
        {"wB:\\NEW.TXT", "Write protect error writing drive B", 0x2166, false},
        {"wB:\\NEW.TXT", "Write protect error writing drive B", 0x1E61, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " key " + char(c.key));
        Floppies f;
        ASSERT_EQ(f.Run(std::string("dd-") + c.call).stop, Stop::WaitingForInput);
        EXPECT_TRUE(f.OnScreen(c.message));
        EXPECT_TRUE(f.OnScreen("Abort, Retry, Fail?"));
        f.m.PressKey(0x1769);  // 'i': not offered for a name
        ASSERT_EQ(f.m.Resume().stop, Stop::WaitingForInput);
        if (c.insert) {
            f.m.InsertDiskette(0, f.m.DriveDirectory() / "disk-a");
            std::ofstream(f.m.DriveDirectory() / "disk-a" / "X.TXT") << "x";
        }
        f.m.PressKey(c.key);
        RunResult r = f.m.Resume();
        ASSERT_EQ(r.stop, Stop::Exited);
        EXPECT_TRUE(f.OnScreen(std::string("Abort, Retry, Fail?") + char(c.key)));
        const char answer = char(c.key);
        if (answer == 'a') {
            EXPECT_EQ(f.ExitCode(), 0x0200);
        } else {
            EXPECT_EQ(r.exitCode, kProbeCameBack);
            EXPECT_EQ(f.Seen(kProbeCallCf), answer == 'r' ? 0 : 1);
            if (answer == 'f') {
                EXPECT_EQ(f.SeenWord(kProbeCallAx), DOS_FAILED_ON_CRITICAL_ERROR);
            }
        }
    }
}

// Inside INT 24h DOS takes the console functions, 30h and 59h (which tells
// the error); anything else ends the run with an error that says so.
TEST(DosCritical, OnlyConsoleVersionAndErrorFunctionsInsideTheHandler) {
    Floppies allowed;
    RunResult r = allowed.Run("dV-oA:\\X.TXT");
    ASSERT_EQ(r.stop, Stop::Exited);
    EXPECT_EQ(allowed.Seen(8), 21);  // 59h inside: drive not ready
    EXPECT_EQ(allowed.SeenWord(kProbeCallAx), DOS_FAILED_ON_CRITICAL_ERROR);
    EXPECT_EQ(allowed.m.Interrupt(0x21, Ax(0x5900)).ax, DOS_FAILED_ON_CRITICAL_ERROR);

    Floppies refused;
    r = refused.Run("dX-oA:\\X.TXT");
    ASSERT_EQ(r.stop, Stop::Error);
    EXPECT_NE(r.error.find("function 3Eh inside the critical-error handler"), std::string::npos) << r.error;
}

// The host's own call (no program running) answered Abort: there is no
// program to end, so it fails.
TEST(DosCritical, AbortOfTheHostsCallFails) {
    Floppies f;
    f.m.PressKey(0x1E61);
    Dos dos{f.m};
    Regs r = dos.WithName(0x3D00, "A:\\X.TXT");
    EXPECT_EQ(dos.Error(r), DOS_FAILED_ON_CRITICAL_ERROR);
    EXPECT_TRUE(f.OnScreen("Abort, Retry, Fail?a"));
}

// One floppy drive with two letters: DOS asks for the diskette of the other
// letter through the console and waits for a key; 440Eh names the letter
// that used the drive last (0 for a drive of one letter), and after 440Fh
// sets it there is no prompt for that letter.
TEST(DosCritical, PhantomDriveAsksForTheOtherDiskette) {
    Floppies f(1);
    const auto disk = f.m.DriveDirectory() / "disk";
    f.m.InsertDiskette(0, disk);
    std::ofstream(disk / "X.TXT") << "x";
    auto map = [&](uint16_t al, uint8_t drive) {
        Regs in = Ax(uint16_t(0x4400 | al));
        in.bx = drive;
        return f.m.Interrupt(0x21, in);
    };
    EXPECT_EQ(map(0x0E, 1).ax & 0xFF, 1);
    EXPECT_EQ(map(0x0E, 3).ax & 0xFF, 0);  // C: has one letter

    ASSERT_EQ(f.Run("iF-oA:\\X.TXT").stop, Stop::Exited);
    EXPECT_FALSE(f.OnScreen("Insert diskette"));
    ASSERT_EQ(f.Run("iF-oB:\\X.TXT").stop, Stop::WaitingForInput);
    EXPECT_TRUE(f.OnScreen("Insert diskette for drive B: and press any key when ready"));
    f.m.PressKey(0x1C0D);
    ASSERT_EQ(f.m.Resume().stop, Stop::Exited);
    EXPECT_EQ(f.Seen(kProbeCallCf), 0);  // the open on B: went on
    EXPECT_EQ(map(0x0E, 1).ax & 0xFF, 2);
    EXPECT_EQ(map(0x0E, 2).ax & 0xFF, 2);

    EXPECT_EQ(map(0x0F, 1).ax & 0xFF, 1);
    f.m.Interrupt(0x10, Ax(0x0003));  // a clear screen
    ASSERT_EQ(f.Run("iF-oA:\\X.TXT").stop, Stop::Exited);
    EXPECT_FALSE(f.OnScreen("Insert diskette"));
    EXPECT_EQ(f.Seen(kProbeCallCf), 0);

    Floppies none(0);
    Regs r = none.m.Interrupt(0x21, [] {
        Regs in = Ax(0x440E);
        in.bx = 1;
        return in;
    }());
    EXPECT_TRUE(r.flags & kCF);
    EXPECT_EQ(r.ax, DOS_INVALID_DRIVE);
}

}  // namespace
}  // namespace pcsim::test
