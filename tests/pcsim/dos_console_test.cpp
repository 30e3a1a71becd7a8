// DOS's console input functions as a caller sees them: what each reads,
// echoes and reports, and the line input's editing keys.
#include <gtest/gtest.h>

#include "tests/pcsim/dos_calls.h"
#include "tests/pcsim/dos_probe.h"

namespace pcsim::test {
namespace {

constexpr uint16_t kF1 = 0x3B00, kF3 = 0x3D00, kEnter = 0x1C0D, kBackspace = 0x0E08, kEsc = 0x011B;

uint16_t Key(char ch) { return uint16_t(ch); }  // the character is what DOS reads

// The single-character functions, with the keys typed before each call.
TEST(DosConsole, CharacterFunctions) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        uint16_t ax, dx;
        uint8_t al;
        int zf;  // of the caller's flags; -1: not looked at
        const char* echo;
    };
    const Case cases[] = {
        {"01h reads and echoes", {Key('a')}, 0x0100, 0, 'a', -1, "a"},
        {"07h reads without echo", {Key('a')}, 0x0700, 0, 'a', -1, ""},
        {"07h gives Ctrl-C as 03h", {0x2E03}, 0x0700, 0, 0x03, -1, ""},
        {"08h reads without echo", {Key('b')}, 0x0800, 0, 'b', -1, ""},
        {"01h gives an extended key as 00h", {kF1}, 0x0100, 0, 0x00, -1, ""},
        {"06h takes a key", {Key('c')}, 0x0600, 0x00FF, 'c', 0, ""},
        {"06h finds none", {}, 0x0600, 0x00FF, 0x00, 1, ""},
        {"06h writes DL", {}, 0x0600, 'z', 0x00, -1, "z"},
        {"0Bh: a key is there", {Key('d')}, 0x0B00, 0, 0xFF, -1, ""},
        {"0Bh: none", {}, 0x0B00, 0, 0x00, -1, ""},
        {"0Ch empties the buffer, then 06h finds none", {Key('e')}, 0x0C06, 0x00FF, 0x00, 1, ""},
        {"0Ch empties the buffer, then 0Bh is not run", {Key('e')}, 0x0C0B, 0, 0x0B, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        for (uint16_t k : c.keys) m.PressKey(k);
        Regs in = Ax(c.ax);
        in.dx = c.dx;
        Regs out = m.Interrupt(0x21, in);
        EXPECT_EQ(out.ax & 0xFF, c.al);
        if (c.zf >= 0) {
            EXPECT_EQ((out.flags & kZF) != 0, c.zf == 1);
        }
        EXPECT_EQ(m.ScreenLine(0).substr(0, std::string(c.echo).size() + 1), std::string(c.echo) + " ");
    }
}

// An extended key reads as 00h and then, at the next call, its scan code.
TEST(DosConsole, ExtendedKeyGivesItsScanCodeNext) {
    Machine m;
    m.PressKey(kF3);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x0800)).ax & 0xFF, 0x00);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x0B00)).ax & 0xFF, 0xFF);  // the scan code still waits
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x0800)).ax & 0xFF, kF3 >> 8);
}

// Function 0Ah: the keys typed, the buffer's size and template, and what the
// buffer and the screen hold after.
TEST(DosConsole, LineInputEditingKeys) {
    struct Case {
        const char* what;
        uint8_t max;
        std::string pattern;  // the template in the buffer on entry
        std::vector<uint16_t> keys;
        std::string line;
        std::string screen;  // the first line
        uint32_t bells;
    };
    const Case cases[] = {
        {"typed", 10, "", {Key('a'), Key('b'), Key('c'), kEnter}, "abc", "abc", 0},
        {"Backspace", 10, "", {Key('a'), Key('x'), kBackspace, Key('b'), kEnter}, "ab", "ab", 0},
        {"Backspace at the start", 10, "", {kBackspace, Key('a'), kEnter}, "a", "a", 0},
        {"Esc gives the line up", 10, "", {Key('x'), Key('y'), kEsc, Key('a'), kEnter}, "a", "xy\\", 0},
        {"F1 copies one", 10, "hello", {kF1, kF1, kEnter}, "he", "he", 0},
        {"F3 copies the rest", 10, "hello", {kF3, kEnter}, "hello", "hello", 0},
        {"typing moves through the template", 10, "hello", {Key('J'), kF3, kEnter}, "Jello", "Jello", 0},
        {"full: beeps", 4, "", {Key('a'), Key('b'), Key('c'), Key('d'), Key('e'), kEnter}, "abc", "abc", 2},
        {"F1 past the template's end", 10, "ab", {kF1, kF1, kF1, kEnter}, "ab", "ab", 0},
        {"no template: F3 copies nothing", 10, "", {kF3, Key('q'), kEnter}, "q", "q", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        Dos dos{m};
        std::string buffer{char(c.max), char(c.pattern.size())};
        buffer += c.pattern + "\r";
        m.WriteMemory(Machine::Linear(kScratch, 0x200), buffer.data(), buffer.size());
        for (uint16_t k : c.keys) m.PressKey(k);
        Regs in = Ax(0x0A00);
        in.ds = kScratch;
        in.dx = 0x200;
        dos.Call(in);
        EXPECT_EQ(m.PeekByte(kScratch, 0x201), c.line.size());
        auto bytes = m.ReadMemory(Machine::Linear(kScratch, 0x202), c.line.size() + 1);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.line + "\r");
        EXPECT_EQ(m.ScreenLine(0).substr(0, c.screen.size() + 1), c.screen + " ");
        EXPECT_EQ(m.Bells(), c.bells);
        // Enter echoes CR alone: the cursor stays on the line.
        EXPECT_EQ(m.GetCursor().row, c.screen == "xy\\" ? 1 : 0);
        EXPECT_EQ(m.GetCursor().column, 0);
    }
}

// A read of CON takes its line through the same editor, the line read
// before being the template, and gives it with CR LF.
TEST(DosConsole, ConsoleReadsEditWithTheLastLineAsTemplate) {
    Machine m;
    Dos dos{m};
    const std::vector<uint16_t> lines[] = {
        {Key('a'), Key('b'), Key('c'), kEnter},
        {kF1, kF3, kEnter},
        {Key('x'), kEsc, kF1, Key('y'), kEnter},
    };
    const char* expected[] = {"abc\r\n", "abc\r\n", "ay\r\n"};
    for (size_t i = 0; i < std::size(lines); i++) {
        SCOPED_TRACE(expected[i]);
        for (uint16_t k : lines[i]) m.PressKey(k);
        Regs r = dos.Io(0x3F00, 0, 80);
        ASSERT_EQ(dos.Error(r), 0);
        auto bytes = m.ReadMemory(Machine::Linear(kScratch, 0x1000), r.ax);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected[i]);
    }
    EXPECT_EQ(m.ScreenLine(2).substr(0, 3), "x\\ ");  // Esc, and the line again under it
    EXPECT_EQ(m.ScreenLine(3).substr(0, 3), "ay ");
}

// A Ctrl-C in a line being typed breaks it off; after an IRET from INT 23h
// the call starts over with an empty line.
TEST(DosConsole, CtrlCInLineInputBreaksAndStartsOver) {
    DosProbe p;
    for (uint16_t k : {Key('a'), Key('b'), uint16_t(0x2E03), Key('c'), Key('d'), kEnter}) p.m.PressKey(k);
    RunResult r = p.Run("iF-a");
    ASSERT_EQ(r.stop, Stop::Exited);
    EXPECT_EQ(p.Seen(kProbeBreakCalls), 1);
    EXPECT_EQ(p.Seen(8), 2);
    EXPECT_EQ(p.Seen(9), 'c');
    EXPECT_EQ(p.Seen(10), 'd');
    EXPECT_TRUE(p.OnScreen("ab^C"));
}

}  // namespace
}  // namespace pcsim::test
