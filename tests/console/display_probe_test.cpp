// Display setup and the renderer in the DOS build: DISPROBE.EXE runs in pcsim
// on each display kind, with InitDisplay as its start-up step, as both
// programs run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcsim/machine.h"
#include "platform/bios_data.h"

namespace {

// Dereferences the lookup without a check, so the name must be one that pcsim knows.
pcsim::Profile Named(const char* name) { return *pcsim::Profile::Named(name); }

// The caller passes the machine in, so BIOS calls made on it beforehand are what InitDisplay finds
// when DISPROBE starts. EXPECT is used because gtest's ASSERT macros need a function that returns
// void.
std::string State(pcsim::Machine& m) {
    m.PutHostFile("DISPROBE.EXE", DISPROBE_EXE);
    const pcsim::RunResult run = m.Run("DISPROBE.EXE", " STATE");
    EXPECT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    return m.TakeOutput();
}

TEST(DisplayProbe, InitDisplayInTheProgramStart) {
    struct Case {
        const char* profile;
        const char* state;
    };
    // All values are hexadecimal: 0019 0050 is 25 rows by 80 columns, and 0032 in the vga50 line
    // is 50 rows.
    const Case cases[] = {
        // base seg  port colour sync insert normal rows cols col row
        {"vga", "B800 B800 03DA 00FF 0000 0007 0607 0019 0050 0000 0000\r\n"},
        {"mda", "B000 B000 03BA 0000 0000 000C 0B0C 0019 0050 0000 0000\r\n"},
        {"ega-mda", "B000 B000 03DA 0000 0000 0007 0607 0019 0050 0000 0000\r\n"},
        {"ega-mono", "B800 B800 03DA 0000 0000 0007 0607 0019 0050 0000 0000\r\n"},
        {"cga-xt", "B800 B800 03DA 00FF 00FF 0007 0607 0019 0050 0000 0000\r\n"},
        {"compaq", "B800 B800 03DA 0000 0000 0007 0607 0019 0050 0000 0000\r\n"},
        {"vga50", "B800 B800 03DA 00FF 0000 0007 0607 0032 0050 0000 0000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        pcsim::Machine m(Named(c.profile));
        EXPECT_EQ(State(m), c.state);
    }
}

TEST(DisplayProbe, StartsOnTheActivePageWhereTheCursorStands) {
    pcsim::Machine m;
    pcsim::Regs r;
    // INT 10h function 05h makes page 1 active. That page starts 1000h bytes into video memory,
    // which is 100h paragraphs, so the segment goes from base B800 to B900.
    r.ax = 0x0501;
    m.Interrupt(0x10, r);
    r = pcsim::Regs{};
    r.ax = 0x0200;
    // DH is the row and DL the column, so 0A21 is row 0Ah, column 21h. DISPROBE prints the column
    // first: 0021 000A.
    r.bx = 0x0100;
    r.dx = 0x0A21;
    m.Interrupt(0x10, r);
    EXPECT_EQ(State(m), "B800 B900 03DA 00FF 0000 0007 0607 0019 0050 0021 000A\r\n");
}

TEST(DisplayProbe, MonochromeCursorRepairedAtStart) {
    pcsim::Machine m(Named("mda"));
    pcsim::Regs r;
    // Gives the monochrome display the cursor shape of a colour one, which the start-up has to
    // replace with 0B0C.
    r.ax = 0x0100;
    r.cx = 0x0607;
    m.Interrupt(0x10, r);
    // The printed state does not matter here; the program runs only for what InitDisplay does to
    // the cursor.
    State(m);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE), 0x0B0C);
    EXPECT_EQ(m.GetCursor().shape, 0x0B0C);
}

// The same full-screen template drawn by the plain and by the synchronised
// writers gives the same screen.
TEST(DisplayProbe, FullScreenBoxWithEitherWriterForm) {
    for (const char* profile : {"vga", "cga-xt"}) {
        SCOPED_TRACE(profile);
        pcsim::Machine m(Named(profile));
        m.PutHostFile("DISPROBE.EXE", DISPROBE_EXE);
        // The first key wait comes before the drawing. The key press starts it, and the second
        // wait means that the box is complete.
        ASSERT_EQ(m.Run("DISPROBE.EXE", " BOX").stop, pcsim::Stop::WaitingForInput);
        m.PressKey(0x1C0D);
        ASSERT_EQ(m.Resume().stop, pcsim::Stop::WaitingForInput);
        EXPECT_EQ(m.ScreenLine(0), "\xC9" + std::string(78, '\xCD') + "\xBB");
        EXPECT_EQ(m.ScreenLine(1), "\xBA KEY FILE EDITOR " + std::string(61, ' ') + "\xBA");
        // The title text and the right border on the same line carry different attributes, so a
        // change of attribute within the template is checked too.
        EXPECT_EQ(m.AttributeAt(1, 2), 0x1F);
        EXPECT_EQ(m.AttributeAt(1, 79), 0x17);
        EXPECT_EQ(m.ScreenLine(2), "\xC7" + std::string(78, '\xC4') + "\xB6");
        for (int r = 3; r < 24; r++) EXPECT_EQ(m.ScreenLine(r), "\xBA" + std::string(78, ' ') + "\xBA") << r;
        EXPECT_EQ(m.ScreenLine(24), "\xC8" + std::string(78, '\xCD') + "\xBC");
    }
}

}  // namespace
