// Keyboard, video and speaker as the BIOS and the hardware present them.
#include <gtest/gtest.h>

#include "platform/bios_data.h"
#include "tests/pcsim/fixture.h"

namespace pcsim::test {
namespace {

// --- system services (INT 15h)

// A handler at 0100:0000 (vector 60h) that announces a wait for a key and
// halts, as a keyboard filter does between two looks at the buffer.
void InstallAnnouncedHalt(Machine& m) {
    const uint8_t code[] = {0xB8, 0x02, 0x90, 0xCD, 0x15, 0xFB, 0xF4, 0xCF};  // mov ax,9002h; int 15h; sti; hlt; iret
    m.WriteMemory(Machine::Linear(Machine::kScratchSegment, 0), code, sizeof code);
    m.PokeWord(0, 0x60 * 4, 0);
    m.PokeWord(0, 0x60 * 4 + 2, Machine::kScratchSegment);
}

TEST(SystemBios, WaitAnnouncementAnsweredOtherFunctionsRefused) {
    Machine m;
    Regs busy = m.Interrupt(0x15, Ax(0x9002));
    EXPECT_EQ(busy.ax, 0x0002);
    EXPECT_FALSE(busy.flags & 0x0001);
    Regs other = m.Interrupt(0x15, Ax(0xC000));
    EXPECT_EQ(other.ax >> 8, 0x86);
    EXPECT_TRUE(other.flags & 0x0001);
}

TEST(SystemBios, AnAnnouncedHaltWaitsForAKeyLikeTheBiosRead) {
    Machine m;
    InstallAnnouncedHalt(m);
    // Nothing queued: the machine reports a wait for input, not a hang.
    try {
        m.Interrupt(0x60, Ax(0));
        ADD_FAILURE() << "the announced halt returned with no key queued";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("waiting for input"), std::string::npos) << e.what();
    }
    // A key two ticks on: the halt ends at an interrupt and the handler returns.
    const uint64_t ticks = m.Ticks();
    m.QueueKeys({0x1E61}, 2);
    m.Interrupt(0x60, Ax(0));
    EXPECT_LE(m.Ticks() - ticks, 2u);
}

// --- keyboard

struct KeyCase {
    uint16_t stored;
    int classic;        // what function 00h delivers; -1: the key is dropped
    uint16_t enhanced;  // what function 10h delivers
};

TEST(KeyboardBios, ClassicAndEnhancedReadsOfStoredCodes) {
    const KeyCase cases[] = {
        {0x3B00, 0x3B00, 0x3B00},  // F1
        {0x5400, 0x5400, 0x5400},  // Shift+F1
        {0x8500, -1, 0x8500},      // F11: enhanced keyboard only
        {0x8C00, -1, 0x8C00},      // Alt+F12
        {0xE00D, 0x1C0D, 0xE00D},  // keypad Enter
        {0xE02F, 0x352F, 0xE02F},  // keypad slash
        {0x48E0, 0x4800, 0x48E0},  // grey cursor up
        {0x1C0D, 0x1C0D, 0x1C0D},  // Enter
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.stored);
        Machine m;
        m.PressKey(c.stored);
        m.PressKey(0x1E61);  // 'a' behind it
        Regs peek = m.Interrupt(0x16, Ax(0x0100));
        EXPECT_FALSE(peek.flags & kZF);
        EXPECT_EQ(peek.ax, c.classic < 0 ? 0x1E61 : c.classic);
        EXPECT_EQ(m.Interrupt(0x16, Ax(0x0000)).ax, c.classic < 0 ? 0x1E61 : c.classic);

        Machine e;
        e.PressKey(c.stored);
        EXPECT_EQ(e.Interrupt(0x16, Ax(0x1100)).ax, c.enhanced);
        EXPECT_EQ(e.Interrupt(0x16, Ax(0x1000)).ax, c.enhanced);
    }
}

TEST(KeyboardBios, PeekLeavesTheKeyAndEmptyBufferSetsZero) {
    Machine m;
    // However often a host asks (the shell does while idle), it gets its answer.
    for (int i = 0; i < 100; i++) EXPECT_TRUE(m.Interrupt(0x16, Ax(0x0100)).flags & kZF);
    EXPECT_TRUE(m.Interrupt(0x16, Ax(0x1100)).flags & kZF);
    m.PressKey(0x0000);  // a key whose code is 0 is still a key
    Regs r = m.Interrupt(0x16, Ax(0x1100));
    EXPECT_FALSE(r.flags & kZF);
    EXPECT_EQ(r.ax, 0x0000);
    EXPECT_NE(m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD), m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL));
}

TEST(KeyboardBios, StoreFunctionFillsFifteenSlotsThenReportsFull) {
    Machine m;
    for (int i = 0; i < 15; i++) {
        Regs in = Ax(0x0500);
        in.cx = uint16_t(0x0200 + i);
        EXPECT_EQ(m.Interrupt(0x16, in).ax & 0xFF, 0) << i;
    }
    Regs in = Ax(0x0500);
    in.cx = 0x0101;
    EXPECT_EQ(m.Interrupt(0x16, in).ax & 0xFF, 1);
    m.PressKey(0x1E61);  // lost: the buffer is full
    for (int i = 0; i < 15; i++) EXPECT_EQ(m.Interrupt(0x16, Ax(0x1000)).ax, 0x0200 + i);
    EXPECT_TRUE(m.Interrupt(0x16, Ax(0x1100)).flags & kZF);
}

TEST(KeyboardBios, OldBiosHasNoStoreOrEnhancedFunctions) {
    Machine m(*Profile::Named("oldbios"));
    Regs in = Ax(0x0500);
    in.cx = 0x0101;
    EXPECT_EQ(m.Interrupt(0x16, in).ax, 0x0500);
    EXPECT_TRUE(m.Interrupt(0x16, Ax(0x0100)).flags & kZF);
    EXPECT_EQ(m.Interrupt(0x16, Ax(0x1000)).ax, 0x1000);
    EXPECT_EQ(m.Interrupt(0x16, Ax(0x1100)).ax, 0x1100);
}

TEST(KeyboardBios, ShiftFlags) {
    Machine m;
    m.SetShiftFlags(0x0A, 0x02);  // Alt and left Shift; the left Alt key is down
    EXPECT_EQ(m.Interrupt(0x16, Ax(0x0200)).ax & 0xFF, 0x0A);
    EXPECT_EQ(m.Interrupt(0x16, Ax(0x1200)).ax, 0x020A);
}

TEST(KeyboardBios, ReadWaitsUntilAQueuedKeyIsTyped) {
    Machine m;
    Install(m, "readkey", "READKEY.COM");
    RunResult r = m.Run("C:\\READKEY.COM", " 0");
    ASSERT_EQ(r.stop, Stop::WaitingForInput) << r.error;
    uint64_t ticks = m.Ticks();
    m.QueueKeys({0x1E61}, 3);
    r = m.Resume();
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_GE(m.Ticks(), ticks + 3);
    EXPECT_EQ(m.TakeOutput(), "1E61\r\n");
}

// A program that only asks whether a key is there is seen waiting after a few
// dozen empty peeks, not thousands, and gets the key typed then.
TEST(KeyboardBios, PeekLoopIsSeenWaitingSoon) {
    Machine m;
    Install(m, "readkey", "READKEY.COM");
    uint64_t before = m.Instructions();
    ASSERT_EQ(m.Run("C:\\READKEY.COM", " p").stop, Stop::WaitingForInput);
    EXPECT_LT(m.Instructions() - before, 2000u);
    m.PressKey(0x1E61);
    ASSERT_EQ(m.Resume().stop, Stop::Exited);
    EXPECT_EQ(m.TakeOutput(), "1E61\r\n");
}

// Ctrl-Break, while idle and while a program waits in the BIOS read: the
// typed-ahead keys are gone, INT 1Bh ran once, the break flag is set and the
// next read gets 0000.
TEST(KeyboardBios, CtrlBreakEmptiesTheBufferCallsInt1BAndStoresZero) {
    for (bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "during a read" : "idle");
        Machine m;
        // INT 1Bh: inc word [cs:6]; iret; the count at 2000:0006.
        const uint8_t handler[] = {0x2E, 0xFF, 0x06, 0x06, 0x00, 0xCF, 0, 0};
        m.WriteMemory(Machine::Linear(0x2000, 0), handler, sizeof handler);
        m.PokeWord(0, 0x1B * 4, 0);
        m.PokeWord(0, 0x1B * 4 + 2, 0x2000);
        if (reading) {
            Install(m, "readkey", "READKEY.COM");
            ASSERT_EQ(m.Run("C:\\READKEY.COM", " 0").stop, Stop::WaitingForInput);
        }
        m.PressKey(0x1E61);
        m.PressKey(0x3062);
        m.PressCtrlBreak();
        if (reading) {
            ASSERT_EQ(m.Resume().stop, Stop::Exited);
            EXPECT_EQ(m.TakeOutput(), "0000\r\n");
        } else {
            m.ServeInterrupts();
            EXPECT_EQ(m.Interrupt(0x16, Ax(0x0000)).ax, 0x0000);
        }
        EXPECT_EQ(m.PeekWord(0x2000, 6), 1);
        EXPECT_TRUE(m.PeekByte(BDA_SEGMENT, BDA_BREAK_FLAG) & BDA_BREAK_SEEN);
        EXPECT_TRUE(m.Interrupt(0x16, Ax(0x0100)).flags & kZF);  // nothing else in the buffer
    }
}

// --- video

struct ProfileCase {
    const char* name;
    uint8_t mode;
    bool egaAnswer;
    int displayCode;  // -1: AX=1A00h not answered
    uint16_t signature;
    uint8_t model;
    uint8_t rowsByte;
    uint16_t crtc;
};

TEST(VideoBios, ProfilesAnswerAsTheirAdapters) {
    const ProfileCase cases[] = {
        {"vga", 3, true, 8, 0, 0xFC, 24, 0x3D4},      {"mda", 7, false, -1, 0, 0xFE, 0, 0x3B4},
        {"ega-mda", 3, true, 1, 0, 0xFC, 24, 0x3D4},  {"ega-mono", 3, true, 7, 0, 0xFC, 24, 0x3D4},
        {"cga-pc", 3, false, -1, 0, 0xFF, 0, 0x3D4},  {"cga-xt", 3, false, -1, 0, 0xFE, 0, 0x3D4},
        {"cga-xt2", 3, false, -1, 0, 0xFB, 0, 0x3D4}, {"compaq", 3, false, -1, 0x4F43, 0xFC, 0, 0x3D4},
        {"vga43", 3, true, 8, 0, 0xFC, 42, 0x3D4},    {"vga50", 3, true, 8, 0, 0xFC, 49, 0x3D4},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(*Profile::Named(c.name));
        EXPECT_EQ(m.Interrupt(0x10, Ax(0x0F00)).ax, 80 << 8 | c.mode);
        Regs ega = Ax(0x1200);
        ega.bx = 0xFF10;
        ega.cx = 0xFFFF;
        EXPECT_EQ(m.Interrupt(0x10, ega).bx != 0xFF10, c.egaAnswer);
        Regs dcc = m.Interrupt(0x10, Ax(0x1A00));
        if (c.displayCode < 0) {
            EXPECT_NE(dcc.ax & 0xFF, 0x1A);
        } else {
            EXPECT_EQ(dcc.ax & 0xFF, 0x1A);
            EXPECT_EQ(dcc.bx & 0xFF, c.displayCode);
        }
        EXPECT_EQ(m.PeekWord(0xF000, 0xFFEA), c.signature);
        EXPECT_EQ(m.PeekByte(0xF000, 0xFFFE), c.model);
        EXPECT_EQ(m.PeekByte(BDA_SEGMENT, BDA_ROWS_MINUS_ONE), c.rowsByte);
        EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_CRTC_PORT), c.crtc);
        EXPECT_EQ(m.PeekByte(BDA_SEGMENT, BDA_VIDEO_MODE), c.mode);
    }
}

TEST(VideoBios, CursorShapeAndPositionReachTheCrtController) {
    Machine m;
    Regs pos = Ax(0x0200);
    pos.dx = 0x0C28;  // row 12, column 40
    m.Interrupt(0x10, pos);
    Machine::Cursor c = m.GetCursor();
    EXPECT_EQ(c.row, 12);
    EXPECT_EQ(c.column, 40);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS), 0x0C28);
    Regs hide = Ax(0x0100);
    hide.cx = 0x2020;
    m.Interrupt(0x10, hide);
    EXPECT_FALSE(m.GetCursor().visible);
    Regs read = m.Interrupt(0x10, Ax(0x0300));
    EXPECT_EQ(read.cx, 0x2020);
    EXPECT_EQ(read.dx, 0x0C28);
    // Programs also place the cursor through the CRT controller ports directly.
    m.Out(0x3D4, 0x0E);
    m.Out(0x3D5, 0x00);
    m.Out(0x3D4, 0x0F);
    m.Out(0x3D5, 81);
    EXPECT_EQ(m.GetCursor().row, 1);
    EXPECT_EQ(m.GetCursor().column, 1);
}

TEST(VideoBios, ModeSetShowsPageZeroHomesTheCursorAndBlanksUnlessBitSeven) {
    Machine m;
    m.Interrupt(0x10, Ax(0x0501));  // page 1, its cursor moved, a letter on it
    Regs pos = Ax(0x0200);
    pos.bx = 0x0100;
    pos.dx = 0x0305;
    m.Interrupt(0x10, pos);
    m.Interrupt(0x10, Ax(0x0E41));
    m.PokeWord(0xB800, 0, 0x1E5A);  // 'Z' at the top left of page 0
    m.Interrupt(0x10, Ax(0x0083));  // mode 3, video memory kept
    EXPECT_EQ(m.PeekByte(BDA_SEGMENT, BDA_ACTIVE_PAGE), 0);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_PAGE_START), 0);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS + 2), 0);  // page 1's cursor
    EXPECT_EQ(m.CharAt(0, 0), 'Z');
    EXPECT_EQ(m.GetCursor().row, 0);
    EXPECT_EQ(m.GetCursor().column, 0);
    m.Interrupt(0x10, Ax(0x0003));
    EXPECT_EQ(m.CharAt(0, 0), ' ');
    EXPECT_EQ(m.AttributeAt(0, 0), 0x07);
    m.Interrupt(0x10, Ax(0x0007));  // monochrome: B000h and the 3B4h controller
    EXPECT_EQ(m.PeekByte(BDA_SEGMENT, BDA_VIDEO_MODE), 7);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_CRTC_PORT), 0x3B4);
    EXPECT_EQ(m.Interrupt(0x10, Ax(0x0F00)).ax, 80 << 8 | 7);
}

// Each mode's geometry as programs read it: INT 10h AH=0Fh and the BIOS data
// area. Text in a 40-column mode wraps at 40; in a graphics mode (pixels,
// which pcsim does not draw) teletype moves the cursor only. A mode number
// the BIOS does not know leaves the mode as it was.
TEST(VideoBios, ModesSetTheirColumnsPageSizeAndMemory) {
    struct Mode {
        uint8_t mode;
        int columns;
        uint16_t pageBytes;
        bool text;
    };
    for (const Mode& c :
         {Mode{0, 40, 0x800, true}, Mode{1, 40, 0x800, true}, Mode{2, 80, 0x1000, true}, Mode{3, 80, 0x1000, true},
          Mode{4, 40, 0x4000, false}, Mode{6, 80, 0x4000, false}, Mode{0x13, 40, 0x4000, false}}) {
        SCOPED_TRACE(int(c.mode));
        Machine m;
        m.PokeWord(0xB800, 0, 0x1E5A);
        m.Interrupt(0x10, Ax(c.mode));
        EXPECT_EQ(m.Interrupt(0x10, Ax(0x0F00)).ax, c.columns << 8 | c.mode);
        EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_PAGE_BYTES), c.pageBytes);
        EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_CRTC_PORT), 0x3D4);
        EXPECT_EQ(m.PeekWord(0xB800, 0), c.text ? 0x0720 : 0x0000);  // cleared
        for (int i = 0; i < c.columns + 1; i++) m.Interrupt(0x10, Ax(0x0E41));
        EXPECT_EQ(m.GetCursor().row, 1);
        EXPECT_EQ(m.GetCursor().column, 1);
        EXPECT_EQ(m.PeekByte(0xB800, uint16_t(c.columns * 2)), c.text ? 'A' : 0);
    }
    Machine m;
    m.Interrupt(0x10, Ax(0x0001));
    m.Interrupt(0x10, Ax(0x0009));  // no such mode
    EXPECT_EQ(m.Interrupt(0x10, Ax(0x0F00)).ax, 40 << 8 | 1);
}

TEST(VideoBios, ScrollDownMovesTheWindowAndBlanksItsTopRow) {
    Machine m;
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) m.PokeWord(0xB800, uint16_t((r * 80 + c) * 2), uint16_t(0x0700 | ('A' + r)));
    Regs s = Ax(0x0701);
    s.bx = 0x1E00;
    s.cx = 0x070B;  // row 7, column 11
    s.dx = 0x101E;  // row 16, column 30
    m.Interrupt(0x10, s);
    EXPECT_EQ(m.CharAt(7, 11), ' ');
    EXPECT_EQ(m.AttributeAt(7, 30), 0x1E);
    EXPECT_EQ(m.CharAt(8, 11), 'A' + 7);
    EXPECT_EQ(m.CharAt(16, 30), 'A' + 15);
    EXPECT_EQ(m.CharAt(7, 10), 'A' + 7);    // left of the window: untouched
    EXPECT_EQ(m.CharAt(17, 11), 'A' + 17);  // below: untouched
}

TEST(VideoBios, TeletypeWritesWrapsAndScrolls) {
    Machine m;
    for (char ch : std::string("AB\r\nC")) m.Interrupt(0x10, Ax(uint16_t(0x0E00 | uint8_t(ch))));
    EXPECT_EQ(m.ScreenLine(0).substr(0, 3), "AB ");
    EXPECT_EQ(m.ScreenLine(1).substr(0, 2), "C ");
    EXPECT_EQ(m.GetCursor().row, 1);
    EXPECT_EQ(m.GetCursor().column, 1);
    for (int i = 0; i < 24; i++) m.Interrupt(0x10, Ax(0x0E0A));
    EXPECT_EQ(m.ScreenLine(0).substr(0, 2), "C ");  // scrolled up by one line
    m.Interrupt(0x10, Ax(0x0E07));
    EXPECT_EQ(m.Bells(), 1u);
}

TEST(VideoBios, GuestStoresIntoVideoMemoryAreCountedAndShown) {
    Machine m;
    Install(m, "box", "BOX.COM");
    m.PressKey(0x1E61);
    RunResult r = m.Run("C:\\BOX.COM");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(m.VideoStores(), 15u);  // three rows of five cells, one word store each
    EXPECT_EQ(m.ScreenLine(1).substr(0, 5),
              "\xBA"
              "PC!"
              "\xBA");
    EXPECT_EQ(m.AttributeAt(2, 4), 0x1E);
}

TEST(VideoBios, RetraceBitsFollowVirtualTime) {
    Machine m;
    int high = 0, low = 0;
    for (int i = 0; i < 200; i++) {
        (m.In(0x3DA) & 1 ? high : low)++;
        m.Spend(37);
    }
    EXPECT_GT(high, 0);
    EXPECT_GT(low, high);  // retrace is the short part of each line
}

TEST(Speaker, ToneFromTimerChannelTwoIsRecorded) {
    Machine m;
    Install(m, "beep", "BEEP.COM");
    RunResult r = m.Run("C:\\BEEP.COM");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    ASSERT_EQ(m.Tones().size(), 1u);
    const Tone& t = m.Tones()[0];
    EXPECT_NEAR(t.frequency, 1193181.0 / 5965, 1e-9);
    EXPECT_NEAR(t.stopMs - t.startMs, 5 * 54.925, 54.925);
}

// Timer channel 0 as programs read it: a latch command holds the count until
// both bytes are read, the read-back command gives the status (output level,
// access, mode), and the count falls 1,193 a millisecond in mode 2 (rate
// generator, the BIOS's setting) and 2,386 in mode 3 (square wave).
uint16_t LatchedCount(Machine& m) {
    m.Out(0x43, 0x00);
    const uint8_t low = m.In(0x40);
    m.Spend(5000);  // the latch holds while time passes
    return uint16_t(low | m.In(0x40) << 8);
}

TEST(Timer, ChannelZeroLatchReadBackAndCountingModes) {
    struct Case {
        uint8_t control;
        uint8_t status;
        int perMs;
    };
    for (const Case& c : {Case{0, 0x34, 1193}, Case{0x36, 0x36, 2386}}) {
        SCOPED_TRACE(c.perMs);
        Machine m;
        if (c.control) {
            m.Out(0x43, c.control);
            m.Out(0x40, 0);
            m.Out(0x40, 0);
        }
        m.Out(0x43, 0xE2);
        EXPECT_EQ(m.In(0x40) & 0x3F, c.status);
        m.Spend(3000);
        const uint16_t first = LatchedCount(m);
        const uint16_t second = LatchedCount(m);  // 500 us later
        EXPECT_NEAR(uint16_t(first - second), c.perMs / 2, 3);
        m.Out(0x43, 0x00);
        m.Spend(20000);
        m.Out(0x43, 0x00);  // a second latch before the first is read changes nothing
        const uint16_t held = uint16_t(m.In(0x40) | m.In(0x40) << 8);
        EXPECT_NEAR(uint16_t(second - held), c.perMs / 2, 3);
    }
}

}  // namespace
}  // namespace pcsim::test
