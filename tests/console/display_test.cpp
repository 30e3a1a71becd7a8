// Display setup, the cursor routines, scrolling and the video writers, run
// natively against pcsim machines of each display kind through the host
// backend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "pcsim/machine.h"
#include "platform/bios_data.h"
#include "platform/platform.h"
#include "resident/startup.h"
#include "tests/console/attached_machine.h"
#include "tests/console/fresh_process.h"

namespace {

using Attached = AttachedMachine;

// The profile comes back as a copy, so a test can change fields such as displayCode or rowsByte
// without affecting other tests. The name must exist, since the lookup result is dereferenced
// unchecked.
pcsim::Profile Named(const char* name) { return *pcsim::Profile::Named(name); }

// ------------------------------------------------------------- DetectAdapter

struct AdapterCase {
    const char* name;
    pcsim::Profile profile;
    // Flags are 0 or 0xFF, never 1, and the tests compare the whole byte.
    uint8_t isColour;
    uint16_t videoBase;
    uint8_t needsRetraceSync;
    uint16_t insertShape, normalShape;
};

// Starts from the CGA profile and replaces the model byte and the display combination code, which
// leaves these two to decide the outcome. A displayCode of -1 stands for a BIOS that gives no
// answer to the display combination query.
pcsim::Profile NoEgaModel(uint8_t model, int displayCode) {
    pcsim::Profile p = Named("cga-xt");
    p.modelByte = model;
    p.displayCode = displayCode;
    return p;
}

TEST(DetectAdapter, EachDisplayKindGetsItsOutcome) {
    const std::vector<AdapterCase> cases = {
        {"vga", Named("vga"), 0xFF, 0xB800, 0, 0x0007, 0x0607},
        {"mode 7", Named("mda"), 0, 0xB000, 0, 0x000C, 0x0B0C},
        {"EGA, display code 1", Named("ega-mda"), 0, 0xB000, 0, 0x0007, 0x0607},
        {"EGA, display code 7", Named("ega-mono"), 0, 0xB800, 0, 0x0007, 0x0607},
        {"EGA, no display combination answer",
         [] {
             // A VGA with its display code taken away: without an answer the adapter must still
             // come out as colour, with plain writers.
             auto p = Named("vga");
             p.displayCode = -1;
             return p;
         }(),
         0xFF, 0xB800, 0, 0x0007, 0x0607},
        {"Compaq signature", Named("compaq"), 0, 0xB800, 0, 0x0007, 0x0607},
        {"PC model FFh", Named("cga-pc"), 0xFF, 0xB800, 0xFF, 0x0007, 0x0607},
        {"XT model FEh", Named("cga-xt"), 0xFF, 0xB800, 0xFF, 0x0007, 0x0607},
        {"XT model FBh", Named("cga-xt2"), 0xFF, 0xB800, 0xFF, 0x0007, 0x0607},
        {"model FAh, display code 1", NoEgaModel(0xFA, 1), 0, 0xB000, 0, 0x0007, 0x0607},
        {"model FAh, display code 7", NoEgaModel(0xFA, 7), 0, 0xB800, 0, 0x0007, 0x0607},
        {"model FAh, display code 8", NoEgaModel(0xFA, 8), 0xFF, 0xB800, 0, 0x0007, 0x0607},
        {"model FAh, no answer", NoEgaModel(0xFA, -1), 0xFF, 0xB800, 0, 0x0007, 0x0607},
        {"other model byte", NoEgaModel(0xFC, -1), 0xFF, 0xB800, 0, 0x0007, 0x0607},
    };
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Attached a(c.profile);
        DetectAdapter();
        EXPECT_EQ(isColour, c.isColour);
        EXPECT_EQ(videoBase, c.videoBase);
        // DetectAdapter alone leaves the segment at the adapter's base. The offset of the active
        // page comes in only with the later setup steps, as
        // ActivePageOneMovesTheVideoSegmentAndTheStartPosition shows.
        EXPECT_EQ(videoSegment, c.videoBase);
        EXPECT_EQ(needsRetraceSync, c.needsRetraceSync);
        EXPECT_EQ(insertCursorShape, c.insertShape);
        EXPECT_EQ(normalCursorShape, c.normalShape);
        // The status port follows the video mode and not the video base: "ega-mda" has its base at
        // B000 but still uses port 3DA.
        EXPECT_EQ(statusPort, c.profile.videoMode == 7 ? 0x3BA : 0x3DA);
    }
}

TEST(DetectAdapter, RepairsOnlyAMonochromeCursorShapeThatCannotBeRight) {
    struct Case {
        uint8_t mode;
        uint16_t biosShape, shapeAfter;
    };
    // The high byte is the cursor's start line and the low byte its end line. In mode 7, 0A0F is
    // replaced because of its end line and 0F0C because of its start line, while 0A0C stays
    // although it is not the default 0B0C. In mode 3 even 0000 is left alone.
    const Case cases[] = {
        {7, 0x0607, 0x0B0C}, {7, 0x0000, 0x0B0C}, {7, 0x0A0F, 0x0B0C}, {7, 0x0F0C, 0x0B0C},
        {7, 0x0A0C, 0x0A0C}, {3, 0x0607, 0x0607}, {3, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " shape " << std::hex << c.biosShape);
        pcsim::Profile p = Named(c.mode == 7 ? "mda" : "vga");
        Attached a(p);
        pcsim::Regs set;
        set.ax = 0x0100;
        set.cx = c.biosShape;
        a.machine.Interrupt(0x10, set);
        DetectAdapter();
        EXPECT_EQ(a.machine.GetCursor().shape, c.shapeAfter);
        // The shape is checked in the hardware cursor and in the BIOS data area, because a repair
        // that reached only one of them would leave the two in disagreement.
        EXPECT_EQ(a.machine.PeekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE), c.shapeAfter);
    }
}

// ------------------------------------------------------------ ReadVideoState

TEST(ReadVideoState, RowCountComesFromTheBiosOnlyWhenItIsPlausible) {
    struct Case {
        uint8_t rowsByte;
        uint16_t rows;
    };
    // The BIOS byte holds the number of the last row, so 24 means 25 rows. Values from 8 to 69 are
    // taken; 7 and 70, just outside that range, fall back to 25 rows.
    const Case cases[] = {{0, 25}, {7, 25}, {8, 9}, {24, 25}, {42, 43}, {49, 50}, {69, 70}, {70, 25}, {0xFE, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows byte " << int(c.rowsByte));
        pcsim::Profile p = Named("vga");
        p.rowsByte = c.rowsByte;
        Attached a(p);
        SetUpDisplay();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, 80);
        EXPECT_EQ(cellCount, c.rows * 80);
        // Each cell takes two bytes, character and attribute, so a row of 80 columns is 160 bytes
        // and 43 rows are 6880.
        EXPECT_EQ(screenBytes, c.rows * 160);
        EXPECT_EQ(rowBytes, 160);
    }
}

TEST(ReadVideoState, ActivePageOneMovesTheVideoSegmentAndTheStartPosition) {
    Attached a;
    pcsim::Regs page;
    page.ax = 0x0501;
    a.machine.Interrupt(0x10, page);
    pcsim::Regs place;
    place.ax = 0x0200;
    place.bx = 0x0100;
    place.dx = 0x0509;  // row 5, column 9 of page 1
    a.machine.Interrupt(0x10, place);
    // The page starts 1000h bytes into video memory. Divided by 16 that is 100h paragraphs, which
    // added to B800 gives the segment B900 expected below.
    ASSERT_EQ(a.machine.PeekWord(BDA_SEGMENT, BDA_PAGE_START), 0x1000);

    SetUpDisplay();
    EXPECT_EQ(videoSegment, 0xB900);
    EXPECT_EQ(activePage, 1);
    EXPECT_EQ(videoMode, 3);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(row, 5);

    // Output lands on page 1, and the cursor follows it there.
    attribute = 0x1E;
    ClearScreen();
    column = 2;
    row = 3;
    WriteString("page one");
    PlaceCursor();
    EXPECT_EQ(a.machine.ScreenLine(3).substr(2, 8), "page one");
    EXPECT_EQ(a.machine.AttributeAt(3, 2), 0x1E);
    // The first cell of page 0 must still be a blank with attribute 07. Had ClearScreen written to
    // the adapter's base, the attribute would be 1E.
    EXPECT_EQ(a.machine.PeekByte(0xB800, 0), 0x20);
    EXPECT_EQ(a.machine.PeekByte(0xB800, 1), 0x07);
    EXPECT_EQ(a.machine.GetCursor().row, 3);
    EXPECT_EQ(a.machine.GetCursor().column, 10);
    // The BIOS keeps one position word per page, so page 1's lies two bytes in. The text began at
    // column 2 and has 8 characters, which puts the cursor at column 10 of row 3: 030A.
    EXPECT_EQ(a.machine.PeekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS + 2), 0x030A);
}

// --------------------------------------------------------- SelectVideoWriters

TEST(SelectVideoWriters, OutputStartsAtTheCursor) {
    for (const char* name : {"vga", "cga-xt"}) {
        SCOPED_TRACE(name);
        Attached a(Named(name));
        pcsim::Regs place;
        place.ax = 0x0200;
        place.dx = 0x0C22;
        a.machine.Interrupt(0x10, place);
        SetUpDisplay();
        EXPECT_EQ(column, 0x22);
        EXPECT_EQ(row, 0x0C);
    }
}

TEST(InitDisplay, RunsOnce) {
    // InitDisplay acts only on its first call in a process, so a process of its own keeps other
    // tests from using that call up. The values changed between the two calls must survive the
    // second one.
    std::string answer = InFreshProcess([] {
        Attached a(Named("mda"));
        InitDisplay();
        std::string first = std::to_string(videoBase) + " " + std::to_string(rows);
        column = 40;
        row = 20;
        rows = 7;
        InitDisplay();
        return first + " / " + std::to_string(column) + " " + std::to_string(row) + " " + std::to_string(rows);
    });
    EXPECT_EQ(answer, std::to_string(0xB000) + " 25 / 40 20 7");
}

// ----------------------------------------------------------------- writers

// The synchronised writers wait for the start of a horizontal retrace before
// every cell. The host backend lets time pass with every platform call, so
// the waits show as elapsed time: at least one display line (63.5 us) per
// cell, where the plain form needs a fraction of one line for the whole run.
TEST(VideoWriters, SynchronisedFormWaitsForARetraceBeforeEveryCell) {
    constexpr double kLineMs = 0.0635;
    const char text[] = "thirty characters of run text.";
    static_assert(sizeof text - 1 == 30);
    for (const char* name : {"vga", "cga-xt"}) {
        SCOPED_TRACE(name);
        Attached a(Named(name));
        SetUpDisplay();
        const bool synchronised = needsRetraceSync != 0;
        struct Step {
            const char* what;
            std::function<void()> run;
        };
        // Each step writes to a screen row of its own, at offsets 160 bytes apart, so that the
        // contents can be checked together after the loop. The order matters for MoveCells, which
        // copies the row that StoreText filled.
        const Step steps[] = {
            {"StoreText", [&] { StoreText(0, text, 30, 0x07); }},
            {"FillCells", [&] { FillCells(160, Cell('*', 0x70), 30); }},
            {"StoreString", [&] { StoreString(320, text, 0x07); }},
            {"StoreCell x30",
             [&] {
                 for (uint16_t i = 0; i < 30; ++i) StoreCell(uint16_t(480 + 2 * i), Cell('+', 7));
             }},
            {"MoveCells", [&] { MoveCells(640, 0, 30); }},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const double before = a.machine.VirtualMs();
            s.run();
            const double elapsed = a.machine.VirtualMs() - before;
            if (synchronised) {
                // MoveCells waits twice per cell: before the read and before the store.
                const int waits = std::string(s.what) == "MoveCells" ? 60 : 30;
                // The first wait may begin just before a retrace and cost next to nothing, so n
                // waits guarantee only n - 1 full lines. For 30 waits that is 29 x 0.0635, about
                // 1.84 ms.
                EXPECT_GE(elapsed, (waits - 1) * kLineMs);
            } else if (std::string(s.what) != "StoreCell x30") {
                // The thirty StoreCell calls are left out of this limit because each is a call of
                // its own and adds its own time, even with the plain writers.
                EXPECT_LT(elapsed, kLineMs);
            }
        }
        EXPECT_EQ(a.machine.ScreenLine(0).substr(0, 30), text);
        // The 31st character is compared as well, to show that the fill stops after 30 cells.
        EXPECT_EQ(a.machine.ScreenLine(1).substr(0, 31), std::string(30, '*') + " ");
        EXPECT_EQ(a.machine.AttributeAt(1, 29), 0x70);
        EXPECT_EQ(a.machine.ScreenLine(2).substr(0, 30), text);
        EXPECT_EQ(a.machine.ScreenLine(3).substr(0, 30), std::string(30, '+'));
        EXPECT_EQ(a.machine.ScreenLine(4).substr(0, 30), text);
    }
}

TEST(VideoWriters, MoveCellsCopiesLowestCellFirst) {
    for (const char* name : {"vga", "cga-xt"}) {
        SCOPED_TRACE(name);
        Attached a(Named(name));
        SetUpDisplay();
        StoreText(0, "abcdefgh", 8, 0x07);
        // Offset 4 is cell 2, so cells 2 to 7 go to cells 0 to 5, and the old "gh" stays in cells
        // 6 and 7. Copying from the highest cell down would overwrite cells before they are read
        // and give "ghghghgh".
        MoveCells(0, 4, 6);  // overlapping, towards lower addresses, as the teletype scroll does
        EXPECT_EQ(a.machine.ScreenLine(0).substr(0, 8), "cdefghgh");
    }
}

// ------------------------------------------------- screen and cursor routines

TEST(ClearScreen, BlanksEveryCellAndMovesNothing) {
    Attached a(Named("vga50"));
    SetUpDisplay();
    // A marker directly after the 50 rows of 160 bytes; it shows whether ClearScreen stores one
    // cell too many.
    a.machine.PokeWord(0xB800, uint16_t(50 * 160), 0x1234);  // first cell behind the screen
    column = 17;
    row = 33;
    PlaceCursor();
    attribute = 0x4E;
    ClearScreen();
    for (int r = 0; r < 50; r++) {
        ASSERT_EQ(a.machine.ScreenLine(r), std::string(80, ' ')) << "row " << r;
        ASSERT_EQ(a.machine.AttributeAt(r, 0), 0x4E);
        ASSERT_EQ(a.machine.AttributeAt(r, 79), 0x4E);
    }
    EXPECT_EQ(a.machine.PeekWord(0xB800, uint16_t(50 * 160)), 0x1234);
    EXPECT_EQ(column, 17);
    EXPECT_EQ(row, 33);
    EXPECT_EQ(a.machine.GetCursor().row, 33);
    EXPECT_EQ(a.machine.GetCursor().column, 17);
}

TEST(PlaceCursor, HardwareCursorAndBiosRecordAgree) {
    struct Case {
        uint16_t column, row;
    };
    for (const Case& c : {Case{0, 0}, Case{79, 24}, Case{34, 12}}) {
        Attached a;
        SetUpDisplay();
        column = c.column;
        row = c.row;
        PlaceCursor();
        const auto cursor = a.machine.GetCursor();
        EXPECT_EQ(cursor.row, c.row);
        EXPECT_EQ(cursor.column, c.column);
        pcsim::Regs read;
        read.ax = 0x0300;
        const pcsim::Regs bios = a.machine.Interrupt(0x10, read);
        // INT 10h function 03h returns the row in DH and the column in DL, so row 12, column 34
        // reads back as 0C22.
        EXPECT_EQ(bios.dx, uint16_t(c.row << 8 | c.column));
    }
    Attached a;
    SetUpDisplay();
    // The column comes first here, while the BIOS word has the row in its high byte: column 61 of
    // row 3 is 033D.
    PlaceCursorAt(61, 3);
    EXPECT_EQ(a.machine.GetCursor().row, 3);
    EXPECT_EQ(a.machine.GetCursor().column, 61);
    EXPECT_EQ(a.machine.PeekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS), 0x033D);
}

TEST(Cursor, HideAndShapeGoThroughTheBios) {
    Attached a;
    SetUpDisplay();
    HideCursor();
    EXPECT_FALSE(a.machine.GetCursor().visible);
    // Bit 5 of the start line, the 20h in the high byte, switches the cursor off. Setting an
    // ordinary shape clears it and so shows the cursor again.
    EXPECT_EQ(a.machine.PeekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE), 0x2020);
    SetCursorShape(0x000C);
    EXPECT_TRUE(a.machine.GetCursor().visible);
    EXPECT_EQ(a.machine.GetCursor().shape, 0x000C);
}

TEST(SaveCursor, NestedPairsReadOnceAndRestoreOnce) {
    Attached a;
    SetUpDisplay();
    // Changes the cursor through the BIOS and not through the console routines, as other code
    // might do between a save and its restore.
    auto biosCursor = [&](uint16_t shape, uint16_t position) {
        pcsim::Regs r;
        r.ax = 0x0100;
        r.cx = shape;
        a.machine.Interrupt(0x10, r);
        r.ax = 0x0200;
        r.bx = 0;
        r.dx = position;
        a.machine.Interrupt(0x10, r);
    };
    auto now = [&] {
        return std::make_pair(a.machine.PeekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE),
                              a.machine.PeekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS));
    };
    using Pair = std::pair<uint16_t, uint16_t>;

    biosCursor(0x0607, 0x0203);
    SaveCursor();
    biosCursor(0x2020, 0x0405);
    SaveCursor();
    biosCursor(0x0007, 0x0607);
    SaveCursor();
    // The depth is -1 while nothing is saved, so three saves bring it to 2. Only the first one
    // read the cursor; the shapes and positions set later must not replace the saved pair.
    EXPECT_EQ(cursorSaveDepth, 2);
    EXPECT_EQ(savedCursorShape, 0x0607);
    EXPECT_EQ(savedCursorPosition, 0x0203);

    // The two inner restores only count down and leave the cursor as it is. The third, which
    // brings the depth back to -1, writes the saved shape and position. A save without its restore
    // would therefore keep the next outer save from reading the cursor.
    RestoreCursor();
    EXPECT_EQ(now(), Pair(0x0007, 0x0607));
    RestoreCursor();
    EXPECT_EQ(now(), Pair(0x0007, 0x0607));
    RestoreCursor();
    EXPECT_EQ(now(), Pair(0x0607, 0x0203));
    EXPECT_EQ(a.machine.GetCursor().row, 2);
    EXPECT_EQ(a.machine.GetCursor().column, 3);
    EXPECT_EQ(cursorSaveDepth, -1);
}

TEST(ScrollWindow, MovesOnlyTheWindowAndBlanksTheLineThatComesIn) {
    struct Case {
        int16_t lines;
        int firstNewRow;  // row of the window that shows the window's old top row
        int blankFrom, blankTo;
    };
    // The window covers rows 7 to 16. With -1 its contents move down and row 7 becomes blank; with
    // 1 they move up and row 16 becomes blank, the old top row falling out at row 6. A count of 0
    // blanks the whole window, so firstNewRow is not used there.
    const Case cases[] = {{-1, 8, 7, 7}, {1, 6, 16, 16}, {0, -1, 7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Attached a;
        SetUpDisplay();
        for (uint16_t r = 0; r < 25; r++) {
            // Each row is filled with its own letter, so a cell shows which row it came from.
            std::string line(80, char('A' + r));
            StoreText(uint16_t(r * 160), line.data(), 80, 0x07);
        }
        column = 11;
        row = 7;
        attribute = 0x30;
        // The window's top left corner is the current column and row; the arguments give its
        // width, height and the lines to scroll. It covers columns 11 to 30.
        ScrollWindow(20, 10, c.lines);
        for (int r = 0; r < 25; r++) {
            const std::string line = a.machine.ScreenLine(r);
            SCOPED_TRACE(testing::Message() << "row " << r << ": " << line);
            EXPECT_EQ(line.substr(0, 11), std::string(11, char('A' + r)));
            EXPECT_EQ(line.substr(31), std::string(49, char('A' + r)));
            const std::string window = line.substr(11, 20);
            if (r < 7 || r > 16) {
                EXPECT_EQ(window, std::string(20, char('A' + r)));
            } else if (r >= c.blankFrom && r <= c.blankTo) {
                EXPECT_EQ(window, std::string(20, ' '));
                EXPECT_EQ(a.machine.AttributeAt(r, 11), 0x30);
                EXPECT_EQ(a.machine.AttributeAt(r, 30), 0x30);
            } else {
                // Example for one line up: row 10 shows 'A' + 7 + (10 - 6), which is 'L', the
                // letter that row 11 had before.
                EXPECT_EQ(window, std::string(20, char('A' + 7 + (r - c.firstNewRow))));
            }
        }
        EXPECT_EQ(column, 11);
        EXPECT_EQ(row, 7);
    }
}

TEST(WriteString, StoresAndAdvancesWithoutClipping) {
    Attached a;
    SetUpDisplay();
    column = 76;
    row = 2;
    attribute = 0x1F;
    const char text[] = "edge!";
    // The result points past the closing NUL, five characters and one more, so that strings stored
    // one after another can be written in turn.
    EXPECT_EQ(WriteString(text), text + 6);
    // The column may run past the screen's edge: 76 + 5 is 81, and row stays at 2. The fifth
    // character lands at the start of the next row only because the rows adjoin in video memory,
    // so a caller must set column and row anew before it places the cursor.
    EXPECT_EQ(column, 81);
    EXPECT_EQ(a.machine.ScreenLine(2).substr(76), "edge");
    EXPECT_EQ(a.machine.ScreenLine(3).substr(0, 1), "!");
    EXPECT_EQ(a.machine.AttributeAt(3, 0), 0x1F);
}

}  // namespace
